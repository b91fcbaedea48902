#include "desktop/DesktopMain.h"

int main() { poplab::desktop::runInWindow(poplab::programs::kFleapop); }

/*
 * Runs fleapop in the desktop window and returns its exit status.
 */
#include "desktop/DesktopMain.h"

int main() { return poplab::desktop::runInWindow(poplab::programs::kFleapop); }

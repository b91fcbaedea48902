/*
 * Runs germpop in the desktop window with the command line's options.
 */
#include "desktop/DesktopMain.h"

int main(int argc, char** argv) {
  return poplab::desktop::runInWindow(poplab::programs::kGermpop,
                                      poplab::desktop::desktopOptions({argv + 1, argv + argc}));
}

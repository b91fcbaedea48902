/*
 * Puts a process-wide Xlib error handler in front of the previous one, swallowing only BadWindow
 * on SendEvent.
 */
#include "platform/sdl/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace poplab::platform {

namespace {
XErrorHandler gDefault = nullptr;

extern "C" int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return gDefault ? gDefault(display, error) : 0;
}
}  // namespace

void toleratePassedWindowErrors() {
  XErrorHandler previous = XSetErrorHandler(onXError);
  // On a repeated call the previous handler is onXError itself; kept as gDefault, it would call
  // itself endlessly.
  if (previous != onXError) gDefault = previous;
}

}  // namespace poplab::platform

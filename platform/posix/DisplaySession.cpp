/*
 * Decides from DISPLAY and WAYLAND_DISPLAY, an empty variable counting as unset; with both set,
 * named is true and xOnly stays empty.
 */
#include "platform/os/DisplaySession.h"

#include <cstdlib>

namespace poplab::os {

namespace {
const char* setOrNull(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}
}  // namespace

DisplaySession displaySession() {
  const char* x = setOrNull("DISPLAY");
  const bool wayland = setOrNull("WAYLAND_DISPLAY") != nullptr;
  DisplaySession session;
  session.named = x || wayland;
  if (x && !wayland) session.xOnly = x;
  return session;
}

}  // namespace poplab::os

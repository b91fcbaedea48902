/*
 * Copies the value before unsetenv(), after which getenv()'s pointer may no longer be valid.
 */
#include "platform/os/Environment.h"

#include <cstdlib>

namespace poplab::os {

std::optional<std::string> takeVariable(const char* name) {
  std::optional<std::string> value;
  if (const char* v = std::getenv(name)) value = v;
  unsetenv(name);
  return value;
}

}  // namespace poplab::os

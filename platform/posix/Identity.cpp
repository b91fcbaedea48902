/*
 * Looks up the real user's account entry and the host name, turning a failed lookup into an empty
 * string.
 */
#include "platform/os/Identity.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace poplab::os {

std::string userName() {
  // Is -1 when the system states no size; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  // The name field is "full name,room,work phone,home phone,other".
  std::string full = found->pw_gecos ? found->pw_gecos : "";
  full = full.substr(0, full.find(','));
  while (!full.empty() && full.back() == ' ') full.pop_back();
  while (!full.empty() && full.front() == ' ') full.erase(0, 1);
  return full.empty() ? std::string(found->pw_name ? found->pw_name : "") : full;
}

std::string computerName() {
  // The last byte stays zero, so a name cut short still ends.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace poplab::os

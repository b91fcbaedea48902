#include "platform/os/ProgramFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace poplab::os {

std::string besideThisProgram(const std::string& path) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) return path;
  self.resize(static_cast<std::size_t>(n));
  const auto slash = self.find_last_of('/');
  if (slash == std::string::npos) return path;
  return self.substr(0, slash + 1) + path.substr(path.find_last_of('/') + 1);
}

int probeProgramFile(const std::string& path) {
  // O_PATH opens nothing: no read permission needed (an execute-only file qualifies), no wait for
  // a FIFO's writer, no device driver woken. It still takes a file handle, as opening did.
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = EACCES;
  else if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0)
    error = errno;
  ::close(fd);
  return error;
}

}  // namespace poplab::os

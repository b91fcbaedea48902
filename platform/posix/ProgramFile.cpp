#include "platform/posix/ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace poplab::platform {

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

}  // namespace poplab::platform

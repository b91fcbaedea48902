#include "platform/posix/ScreenshotFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Png.h"
#include "platform/os/UserFolders.h"

namespace poplab::platform {

namespace {

constexpr int kMaxNumber = 999;

// The picture written into `fd`, flushed to the disk. False with errno set on failure.
bool writeAll(const host::Framebuffer& fb, int fd) {
  const int copy = dup(fd);
  if (copy < 0) return false;
  std::FILE* file = fdopen(copy, "wb");
  if (!file) {
    const int saved = errno;
    close(copy);
    errno = saved;
    return false;
  }
  bool ok = writePng(fb, file);
  int saved = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && fsync(fd) != 0) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok;
}

// Gives the complete unnamed file `fd` the name `path`; fails with EEXIST when the name is taken.
int linkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Without /proc: by the file handle itself (allowed to privileged users only).
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// Renames the complete temporary file to `path` unless that name is taken (EEXIST).
int renameFree(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that kind of rename: a second name, then the temporary one goes.
  if (link(temp.c_str(), path.c_str()) == 0) {
    unlink(temp.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  if (errno != EPERM && errno != EOPNOTSUPP) return errno;
  // No hard links either (FAT): a rename onto a name checked free.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return EEXIST;
  return rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

mode_t fileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string pictureFolder() { return os::picturesFolder(); }

ScreenshotResult saveScreenshot(const host::Framebuffer& fb, const std::string& folder,
                                const std::string& program, std::time_t when) {
  ScreenshotResult result;
  char stamp[32];
  tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = "poplab-" + program + "-" + stamp + "-";

  std::string temp;  // the hidden temporary file, when the folder takes no unnamed one
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, fileMode());
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temp = folder + "/.poplab-" + program + "-XXXXXX.part";
    fd = mkostemps(temp.data(), 5, O_CLOEXEC);  // O_EXCL: never through a link
    if (fd >= 0) fchmod(fd, fileMode());
  }
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  int error = writeAll(fb, fd) ? 0 : errno;
  for (int n = 1; error == 0 && n <= kMaxNumber; ++n) {
    const std::string name = stem + std::to_string(n) + ".png";
    const std::string path = folder + "/" + name;
    const int step = temp.empty() ? linkUnnamed(fd, path) : renameFree(temp, path);
    if (step == EEXIST) {
      if (n == kMaxNumber) error = EEXIST;
      continue;
    }
    if (step == 0) {
      result.saved = true;
      result.fileName = name;
      temp.clear();
    }
    error = step;
    break;
  }
  if (!temp.empty()) unlink(temp.c_str());
  close(fd);
  result.error = result.saved ? 0 : (error ? error : EIO);
  return result;
}

std::string screenshotFailureForUser(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "нет места на диске";
    case ENOENT:
    case ENOTDIR:
      return "нет папки для снимков";
    case EACCES:
    case EPERM:
      return "нет права записи в папку";
    case EROFS:
      return "диск только для чтения";
    case EEXIST:
      return "все имена на эту секунду заняты";
    default:
      return std::string("ошибка записи (") + std::strerror(error) + ")";
  }
}

std::string screenshotFailureForLog(int error) {
  if (error == EEXIST) return "every name for this second is taken";
  return std::strerror(error);
}

}  // namespace poplab::platform

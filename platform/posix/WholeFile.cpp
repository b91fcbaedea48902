#include "platform/os/WholeFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

namespace poplab::os {

namespace {

// Hidden names tried for an unnamed file that is to take another file's place.
constexpr int kHiddenNameTries = 100;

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

// `pattern` with its last "XXXXXX" made six random letters and digits.
std::string uniqueName(std::string pattern) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand random(seed());
  const std::size_t at = pattern.rfind("XXXXXX");
  for (std::size_t i = 0; i < 6; ++i) pattern[at + i] = kLetters[random() % (sizeof kLetters - 1)];
  return pattern;
}

mode_t modeOf(FileMode mode) {
  if (mode != kUsualMode) return static_cast<mode_t>(mode);
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WholeFile::WholeFile(std::string folder, std::string hiddenName, FileMode fileMode)
    : folder_(std::move(folder)), hiddenName_(std::move(hiddenName)) {
  const mode_t mode = modeOf(fileMode);
  // Without /proc only privileged users can name an unnamed file: a hidden one then.
  const bool unnamed = access("/proc/self/fd", X_OK) == 0;
  if (unnamed) fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (!unnamed || (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    std::string temp = folder_ + "/" + hiddenName_;
    const std::size_t suffix = temp.size() - temp.rfind("XXXXXX") - 6;
    fd_ = mkostemps(temp.data(), static_cast<int>(suffix), O_CLOEXEC);  // O_EXCL: never through a link
    if (fd_ >= 0) temp_ = std::move(temp);
  }
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  fchmod(fd_, mode);  // as asked, whatever the umask
}

WholeFile::~WholeFile() {
  if (!temp_.empty()) unlink(temp_.c_str());
  if (fd_ >= 0) close(fd_);
}

int WholeFile::fail(int error) {
  if (error == 0) error = EIO;
  if (error_ == 0) error_ = error;
  return error;
}

bool WholeFile::write(std::string_view data) {
  while (error_ == 0 && !data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n == 0 ? ENOSPC : errno);
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return error_ == 0;
}

bool WholeFile::write(const std::function<bool(std::FILE*)>& writer) {
  if (error_) return false;
  const int copy = dup(fd_);
  if (copy < 0) {
    fail(errno);
    return false;
  }
  std::FILE* file = fdopen(copy, "wb");
  if (!file) {
    const int error = errno;
    close(copy);
    fail(error);
    return false;
  }
  errno = 0;
  bool ok = writer(file);
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) fail(error);
  return ok;
}

bool WholeFile::sync() {
  if (error_ == 0 && !synced_) {
    if (fsync(fd_) != 0) fail(errno);
    synced_ = true;
  }
  return error_ == 0;
}

int WholeFile::nameAsNew(const std::string& name) {
  if (!sync()) return error_;
  const std::string path = folder_ + "/" + name;
  const int step = temp_.empty() ? linkUnnamed(fd_, path) : renameFree(temp_, path);
  if (step == 0) {
    temp_.clear();
  } else if (step != EEXIST) {
    fail(step);
  }
  return step;
}

int WholeFile::replace(const std::string& name) {
  if (!sync()) return error_;
  if (temp_.empty()) {
    // An unnamed file cannot take another's place: first it gets a hidden name of its own.
    int step = EEXIST;
    for (int i = 0; i < kHiddenNameTries && step == EEXIST; ++i) {
      std::string temp = folder_ + "/" + uniqueName(hiddenName_);
      step = linkUnnamed(fd_, temp);
      if (step == 0) temp_ = std::move(temp);
    }
    if (step != 0) return fail(step);
  }
  if (rename(temp_.c_str(), (folder_ + "/" + name).c_str()) != 0) return fail(errno);
  temp_.clear();
  return 0;
}

}  // namespace poplab::os

/*
 * Implements the appended file over one descriptor, which open() sets and the destructor closes. A
 * caller opens, takes a lock on a part, reads or appends, then unlocks. The locks belong to the
 * open file description, so they also exclude another AppendFile in this process that opened the
 * same file. Failing steps leave their errno in error_, which later successes do not reset.
 */
#include "platform/os/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace poplab::os {

namespace {

// How often a lock held by another program is tried again.
constexpr auto kLockRetry = std::chrono::milliseconds(20);

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for append() to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

AppendFile::Opened AppendFile::open(const std::string& path, FileMode mode) {
  // Never through a link, never blocking on a FIFO or a device.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
               mode == kUsualMode ? 0666 : static_cast<mode_t>(mode));
  if (fd_ < 0) {
    error_ = errno;
    if (error_ == ELOOP || error_ == EISDIR || error_ == ENXIO || error_ == EWOULDBLOCK)
      return Opened::NotAPlainFile;
    return Opened::Failed;
  }
  struct stat st {};
  // O_NONBLOCK lets a FIFO or device open at once, so the type is checked on the descriptor, not
  // on the path.
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return Opened::NotAPlainFile;
  return Opened::Yes;
}

namespace {
// The byte that stands for what is made of the rows: far past any journal's end.
constexpr off_t kDerivedByte = off_t{1} << 62;

struct flock rangeOf(AppendFile::Part part, short type) {
  // Zeroed because open file description locks require l_pid to be 0.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  // Rows covers bytes 0 to 2^62 - 1 and Derived only byte 2^62, so neither lock blocks the other.
  lock.l_start = part == AppendFile::Part::Rows ? 0 : kDerivedByte;
  lock.l_len = part == AppendFile::Part::Rows ? kDerivedByte : 1;
  return lock;
}
}  // namespace

void AppendFile::unlock(Part part) {
  struct flock lock = rangeOf(part, F_UNLCK);
  fcntl(fd_, F_OFD_SETLK, &lock);
}

bool AppendFile::lock(std::chrono::milliseconds patience, Part part) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    struct flock lock = rangeOf(part, F_WRLCK);
    if (fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
    error_ = errno;
    if (error_ != EAGAIN && error_ != EACCES && error_ != EINTR) return error_ == EINVAL || error_ == ENOLCK;
    // Checked after a try, so zero patience still gets one; 50 ms gives tries at about 0, 20, 40
    // and 60 ms.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
}

std::optional<std::int64_t> AppendFile::size() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    error_ = errno;
    return std::nullopt;
  }
  return st.st_size;
}

std::optional<std::string> AppendFile::read(std::int64_t size) { return readAt(0, size); }

std::optional<std::pair<std::uint64_t, std::uint64_t>> AppendFile::identity() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    error_ = errno;
    return std::nullopt;
  }
  return std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
}

std::optional<std::string> AppendFile::readAt(std::int64_t offset, std::int64_t size) {
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd_, text.data() + got, text.size() - got,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Drops the unfilled zeros: 10 bytes asked from offset 95 of a 100-byte file give 5.
  text.resize(got);
  return text;
}

bool AppendFile::append(std::string_view text) {
  // A failed append is cut back to this size, so the Rows lock must be held: rows another program
  // added meanwhile would be cut off too.
  const std::optional<std::int64_t> before = size();
  if (!before) return false;
  if (writeAll(fd_, text) && fdatasync(fd_) == 0) return true;
  // Saved before the calls below can overwrite errno.
  error_ = errno;
  if (ftruncate(fd_, static_cast<off_t>(*before)) == 0) fdatasync(fd_);
  return false;
}

}  // namespace poplab::os

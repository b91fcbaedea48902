// A plain file that records are appended to whole or not at all, as other programs may have it
// open too: opened never through a link and never blocking (a FIFO, a device), locked the way
// spreadsheets and other programs lock files (fcntl), read whole, and appended to by one write
// that is taken back if it did not land whole (a full disk): no torn record, no earlier one lost.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/os/WholeFile.h"

namespace poplab::os {

class AppendFile {
 public:
  enum class Opened { Yes, NotAPlainFile, Failed };

  AppendFile() = default;
  // Closing it lets go of the lock.
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens `path` for reading and appending, made empty with `mode` if missing. A link, a
  // folder, a FIFO or a device is not a plain file; Failed: see error().
  Opened open(const std::string& path, FileMode mode);
  // The errno of the last step that failed.
  int error() const { return error_; }

  // What a lock is taken on: the file's rows (all its bytes as another program's lock of the
  // whole file sees them), or a byte far past them that stands for what is made of the rows
  // (a chart), so that what is made of them is made in turn without holding up the rows.
  enum class Part { Rows, Derived };
  // A write lock on `part`, held until unlock() or until it is closed. While another program
  // holds one, tries again for up to `patience`; false if it is still held then (or the lock
  // failed). A file system without locks counts as locked.
  bool lock(std::chrono::milliseconds patience, Part part = Part::Rows);
  void unlock(Part part);
  // Its size now; nothing on failure.
  std::optional<std::int64_t> size();
  // Its first `size` bytes (fewer if it is shorter); nothing on failure.
  std::optional<std::string> read(std::int64_t size);
  // `size` bytes from `offset` on (fewer if it is shorter); nothing on failure.
  std::optional<std::string> readAt(std::int64_t offset, std::int64_t size);
  // What tells this file from another of the same name later (its device and inode); nothing on
  // failure.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity();
  // Appends `text` by one write and flushes it to the disk; false if it did not land whole,
  // and then whatever part of it landed is taken back.
  bool append(std::string_view text);

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace poplab::os

// A file that appears whole or not at all: it is written into a file without a name in its
// folder (or, where the file system cannot make one, a hidden temporary one), flushed to the
// disk, and only then given its name. A file never named leaves nothing behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace poplab::os {

// A file's permissions as POSIX writes them (0644: the owner may write it, everyone read it); a
// system without them keeps its own. kUsualMode: what a new file gets by default (the umask's).
using FileMode = int;
inline constexpr FileMode kUsualMode = -1;

class WholeFile {
 public:
  // Begins a file in `folder` with permissions `mode`. `hiddenName` is the hidden temporary's
  // name where one is needed, its "XXXXXX" made unique: ".picture-XXXXXX.part".
  WholeFile(std::string folder, std::string hiddenName, FileMode mode);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // 0 while every step went well, else the errno of the one that failed; nothing is done after.
  int error() const { return error_; }

  // Appends `data`; false on failure (see error()).
  bool write(std::string_view data);
  // Lets `writer` write through stdio; it returns false, errno set, on failure.
  bool write(const std::function<bool(std::FILE*)>& writer);

  // Gives the complete file the name `name` in its folder, unless anything (a file, a link) has
  // that name: then EEXIST, and another name may be tried. 0 once named, else the errno.
  int nameAsNew(const std::string& name);
  // Gives the complete file the name `name` in place of a file of that name: a reader opens the
  // old file or the new one, never a part. 0 once named, else the errno.
  int replace(const std::string& name);

 private:
  // Keeps the errno of the first failed step (EIO if none was set); returns `error`.
  int fail(int error);
  bool sync();

  std::string folder_, hiddenName_;
  int fd_ = -1;
  std::string temp_;  // the hidden temporary's path while it has one
  bool synced_ = false;
  int error_ = 0;
};

}  // namespace poplab::os

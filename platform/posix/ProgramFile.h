// Whether a program file can be started, asked without ever blocking: a FIFO or a device is not
// opened for reading, only looked at.
#pragma once

#include <string>

namespace poplab::platform {

// 0 if `path` names a regular file this user may execute, else the errno that says why not:
// ENOENT or ENOTDIR when it is missing, EACCES when it exists but cannot run (a folder, a FIFO, a
// device, a file without execute permission), EMFILE or ENFILE without a free file handle.
int probeProgramFile(const std::string& path);

}  // namespace poplab::platform

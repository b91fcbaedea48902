// The program files the hosts start: found beside this program's own file, and checked before
// the hand-over without ever blocking.
#pragma once

#include <string>

namespace poplab::os {

// The program file named by the last part of `path` ("fleapop"; with the system's suffix for
// programs where it has one), in the folder of this program's own file: the three programs stand
// side by side, wherever the current folder is (an installed launcher started from a home folder
// must not run a fleapop that happens to stand there). `path` as it stands when the system does
// not say where this program is.
std::string besideThisProgram(const std::string& path);

// 0 if `path` names a regular file this user may start, else the errno value that says why not:
// ENOENT or ENOTDIR when it is missing, EACCES when it exists but cannot run (a folder, a FIFO, a
// device, a file without execute permission), EMFILE or ENFILE without a free file handle. A FIFO
// or a device is only looked at, never opened for reading.
int probeProgramFile(const std::string& path);

}  // namespace poplab::os

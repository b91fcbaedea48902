#include "platform/os/ReplaceProcess.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/Signals.h"
#include "platform/posix/SignalsAtExec.h"

namespace poplab::os {

int replaceProcess(const std::string& file, const std::string& name, const EnvironmentEntry& entry) {
  setenv(entry.name.c_str(), entry.value.c_str(), 1);
  char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
  releaseSignalsForExec();
  execv(file.c_str(), argv);
  const int error = errno;
  catchSignals();
  unsetenv(entry.name.c_str());
  return error;
}

}  // namespace poplab::os

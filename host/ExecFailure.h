// What a system refusal to start a program file is called, as the PC's run-time wrote it:
// "run-time error R6006" and "- bad format on exec", and their kin for too little memory and a
// bad environment.
#pragma once

#include <cerrno>

namespace poplab::host {

struct ExecFailure {
  const char* code;  // "run-time error R6006"
  const char* text;  // "- bad format on exec"
};

inline ExecFailure execFailureOf(int error) {
  switch (error) {
    case ENOMEM:
      return {"run-time error R6005", "- not enough memory on exec"};
    case E2BIG:
      return {"run-time error R6007", "- bad environment on exec"};
    default:  // ENOEXEC, and every other refusal
      return {"run-time error R6006", "- bad format on exec"};
  }
}

}  // namespace poplab::host

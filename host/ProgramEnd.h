// How a program ends: with an exit status, or by handing over to another program with the keys
// still waiting. A program's routine returns it up to its host's main (Console::run). A host
// that must end the program from outside (its window closed, a signal) throws it from its wait
// instead, and the stack unwinds to the same place. Either way every object on the way is
// destroyed, so what must be finished (the journal's last row) finishes in its own destructor.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace poplab::host {

struct HandOver {
  std::string path;               // "./fleapop"
  std::vector<std::string> keys;  // the keys still waiting, oldest first
};

struct ProgramEnd {
  int status = 0;
  std::optional<HandOver> handOver;  // the program to run next, if any
};

}  // namespace poplab::host

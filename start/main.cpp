/*
 * Starts the launcher as a desktop program: the SDL host is opened first with the name, title and
 * icon, the console is built on it, and runMain takes over and never returns.
 */
#include <iterator>
#include <string>

#include "appicon/WindowIcon.h"
#include "platform/sdl/SdlHost.h"
#include "programs/ProgramMain.h"

int main() {
  using namespace poplab;
  const programs::Program& program = programs::kStart;
  auto host =
      platform::SdlHost::openOrExit({std::string(program.file),
                                     std::string(program.title),
                                     appicon::kWindowIconSize,
                                     {std::begin(appicon::kWindowIcon), std::end(appicon::kWindowIcon)}});
  console::Console con(*host, std::string(program.module));
  programs::runMain(program, con);
}

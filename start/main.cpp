#include <string>

#include "appicon/AppIcon.h"
#include "platform/sdl/SdlHost.h"
#include "programs/ProgramMain.h"

int main() {
  using namespace poplab;
  const programs::Program& program = programs::kStart;
  auto host = platform::SdlHost::openOrExit(
      {std::string(program.file), std::string(program.title), 64, appicon::drawAppIcon(64)});
  console::Console con(*host, std::string(program.module));
  programs::runMain(program, con);
}

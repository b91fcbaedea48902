// germpop as it was before runs were kept: the same program with no journal, for the
// journal's window benchmark to compare with.
#include <string>

#include "appicon/AppIcon.h"
#include "lab/RunProgram.h"
#include "platform/sdl/SdlHost.h"

int main() {
  using namespace poplab;
  const programs::Program& program = programs::kGermpop;
  auto host = platform::SdlHost::open(
      {std::string(program.file), std::string(program.title), 64, appicon::drawAppIcon(64)});
  if (!host) return 1;
  console::Console con(*host, std::string(program.module));
  return lab::run(program, con);
}

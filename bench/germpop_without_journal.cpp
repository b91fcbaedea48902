// germpop as it was before runs were kept: the same program with no journal, for the
// journal's window benchmark to compare with.
#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "germpop/Identity.h"
#include "platform/sdl/SdlHost.h"

int main() {
  using namespace poplab;
  auto host = platform::SdlHost::openOrExit({germpop::kName, germpop::kTitle, 64, appicon::drawAppIcon(64)});
  console::Console con(*host, germpop::kModule);
  experiment::experimentMain(con, experiment::microbeProfile());
}

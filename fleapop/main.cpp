#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "fleapop/Identity.h"
#include "platform/sdl/SdlHost.h"

int main() {
  using namespace poplab;
  auto host = platform::SdlHost::openOrExit({fleapop::kName, fleapop::kTitle, 64, appicon::drawAppIcon(64)});
  console::Console con(*host, fleapop::kModule);
  experiment::experimentMain(con, experiment::daphniaProfile());
}

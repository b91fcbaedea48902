#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "launcher/LauncherMain.h"
#include "platform/sdl/SdlHost.h"
#include "start/Identity.h"

int main() {
  using namespace poplab;
  auto host = platform::SdlHost::openOrExit({start::kName, start::kTitle, 64, appicon::drawAppIcon(64)});
  console::Console con(*host, start::kModule);
  launcher::launcherMain(con);
}

#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "launcher/LauncherMain.h"
#include "platform/sdl/SdlHost.h"

int main() {
  auto host = poplab::platform::SdlHost::openOrExit(
      {"start", "Лабораторные работы по исследованию роста численности популяций", 64,
       poplab::appicon::drawAppIcon(64)});
  poplab::console::Console con(*host, "START");
  poplab::launcher::launcherMain(con);
}

#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "platform/sdl/SdlHost.h"

int main() {
  auto host = poplab::platform::SdlHost::openOrExit(
      {"germpop", "Изучение роста популяции бактерий (модельный эксперимент)", 64,
       poplab::appicon::drawAppIcon(64)});
  poplab::console::Console con(*host, "GERMPOP1");
  poplab::experiment::experimentMain(con, poplab::experiment::microbeProfile());
}

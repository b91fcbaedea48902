/*
 * Chooses a program's routine by its profile: both experiments share experimentMain and differ
 * only in the profile passed, while the launcher is reached by leaving the switch.
 */
#include "programs/ProgramMain.h"

#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"

namespace poplab::programs {

void runMain(const Program& program, console::Console& con) {
  switch (program.profile) {
    // No break follows, because experimentMain does not come back; if it did, control would run on
    // into the next case.
    case Profile::Daphnia:
      experiment::experimentMain(con, experiment::daphniaProfile());
    case Profile::Microbe:
      experiment::experimentMain(con, experiment::microbeProfile());
    case Profile::Launcher:
      break;
  }
  launcher::launcherMain(con);
}

}  // namespace poplab::programs

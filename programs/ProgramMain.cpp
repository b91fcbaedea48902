#include "programs/ProgramMain.h"

#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"

namespace poplab::programs {

void runMain(const Program& program, console::Console& con, experiment::RunJournal* journal) {
  switch (program.profile) {
    case Profile::Daphnia:
      experiment::experimentMain(con, experiment::daphniaProfile(), journal);
    case Profile::Microbe:
      experiment::experimentMain(con, experiment::microbeProfile(), journal);
    case Profile::Launcher:
      break;
  }
  launcher::launcherMain(con);
}

std::optional<journal::Experiment> journalOf(const Program& program) {
  switch (program.profile) {
    case Profile::Daphnia:
      return journal::Experiment::Daphnia;
    case Profile::Microbe:
      return journal::Experiment::Microbes;
    case Profile::Launcher:
      break;
  }
  return std::nullopt;
}

}  // namespace poplab::programs

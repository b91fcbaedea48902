/*
 * Turns a program's profile into the routine that runs it and into the experiment its runs belong
 * to. The header's run() asks journalOf() first and opens a journal only if it names an
 * experiment, then calls runMain().
 */
#include "lab/RunProgram.h"

#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"

namespace poplab::lab {

host::ProgramEnd runMain(const programs::Program& program, console::Console& con,
                         experiment::RunJournal* journal) {
  switch (program.profile) {
    case programs::Profile::Daphnia:
      return experiment::experimentMain(con, experiment::daphniaProfile(), journal);
    case programs::Profile::Microbe:
      return experiment::experimentMain(con, experiment::microbeProfile(), journal);
    case programs::Profile::Launcher:
      return launcher::launcherMain(con);
  }
  // Reached only when the profile is none of the enumerators; the launcher is the fallback.
  return launcher::launcherMain(con);
}

std::optional<journal::Experiment> journalOf(const programs::Program& program) {
  switch (program.profile) {
    case programs::Profile::Daphnia:
      return journal::Experiment::Daphnia;
    case programs::Profile::Microbe:
      return journal::Experiment::Microbes;
    case programs::Profile::Launcher:
      break;
  }
  return std::nullopt;
}

}  // namespace poplab::lab

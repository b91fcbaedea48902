// Runs a program of the table on a console: the launcher's menu, or the experiment with the
// program's profile. What every host's main calls once it has its console.
#pragma once

#include <optional>

#include "console/Console.h"
#include "experiment/RunJournal.h"
#include "journal/Run.h"
#include "programs/Programs.h"

namespace poplab::lab {

// Never returns: the program ends, or hands over to the next one. An experiment's finished
// runs go to `journal`, if given.
[[noreturn]] void runMain(const programs::Program& program, console::Console& con,
                          experiment::RunJournal* journal = nullptr);

// Whose journal an experiment program's runs are; none for the launcher.
std::optional<journal::Experiment> journalOf(const programs::Program& program);

}  // namespace poplab::lab

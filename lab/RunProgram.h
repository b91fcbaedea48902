// Runs a program of the table on a console: the launcher's menu, or the experiment with the
// program's profile. What every host's main calls once it has its console.
#pragma once

#include <memory>
#include <optional>

#include "console/Console.h"
#include "experiment/RunJournal.h"
#include "host/ProgramEnd.h"
#include "journal/Run.h"
#include "programs/Programs.h"

namespace poplab::lab {

// Whose journal an experiment program's runs are; none for the launcher.
std::optional<journal::Experiment> journalOf(const programs::Program& program);

// The program's routine: it ends, or hands over to the next one. An experiment's finished runs
// go to `journal`, if given.
[[nodiscard]] host::ProgramEnd runMain(const programs::Program& program, console::Console& con,
                                       experiment::RunJournal* journal = nullptr);

// The whole program: its routine run to the end on `con`, an experiment's finished runs in the
// journal `openJournal(experiment)` makes (a std::unique_ptr to a RunJournal, destroyed, and so
// finished, before a hand-over is carried out). Returns the exit status (Console::run).
template <typename JournalOpener>
int run(const programs::Program& program, console::Console& con, JournalOpener&& openJournal) {
  return con.run([&] {
    std::unique_ptr<experiment::RunJournal> journal;
    if (const auto experiment = journalOf(program)) journal = openJournal(*experiment);
    return runMain(program, con, journal.get());
  });
}

// The same with no journal.
inline int run(const programs::Program& program, console::Console& con) {
  return con.run([&] { return runMain(program, con); });
}

}  // namespace poplab::lab

// The desktop's journal: one CSV for each experiment in a folder, and the class's chart beside
// it as an SVG.
//
// A run's row is appended whole or not at all, under a lock that other programs honour
// (AppendFile): a failed or short write is taken back, so no torn row and no earlier row lost,
// also on a full disk. A file that cannot be read as a journal (edited into another table,
// another separator, not a plain file, held locked by another program) is never rewritten: a
// new journal is begun beside it ("Дафнии (2).csv"). The chart is written whole before it takes
// the old one's place (WholeFile), so a reader never sees half a picture.
#pragma once

#include <functional>
#include <string>

#include "experiment/RunJournal.h"
#include "journal/Run.h"
#include "platform/files/BackgroundWorker.h"
#include "texts/DesktopTexts.h"

namespace poplab::platform {

struct JournalWrite {
  bool kept = false;
  std::string fileName;  // the CSV the row went to (or was to go to)
  // Why a journal was begun beside the first one, and the first one's name.
  texts::JournalBeside beside = texts::JournalBeside::None;
  std::string firstFileName;
  int error = 0;       // errno of what failed
  int chartError = 0;  // the chart was not updated: the errno of why
};

// Where the journals are: "poplab" in the user's documents folder (~/Документы on a Russian
// desktop).
std::string journalFolder();

// Appends `run` to the experiment's journal in `folder` (made if missing) and redraws the
// chart. Blocks: at most a few seconds waiting for another program's lock.
JournalWrite appendToJournal(const std::string& folder, journal::Experiment experiment,
                             const journal::Run& run);

// What the window's title says about it, in Russian: "опыт записан в журнал: ..." or
// "опыт не записан в журнал: <причина>".
std::string journalMessage(const JournalWrite& write);

// Runs kept off the program's thread (BackgroundWorker): keep() returns at once; each result is
// said through `say` (from the writing thread).
class JournalFile final : public experiment::RunJournal {
 public:
  JournalFile(journal::Experiment experiment, std::string folder,
              std::function<void(const std::string&)> say);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  void keep(const std::array<std::int16_t, 20>& counts) override;
  // Returns once every run kept so far is written (or has failed), however long the disk takes:
  // a finished run is the class's data. Before the program ends; the destructor does the same.
  void finish();

 private:
  journal::Experiment experiment_;
  std::string folder_;
  std::function<void(const std::string&)> say_;
  BackgroundWorker worker_;
};

}  // namespace poplab::platform

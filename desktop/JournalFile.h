// The desktop's journal: one CSV for each experiment in a folder, and the chart of its newest
// lesson beside it as an SVG.
//
// A run's row is appended whole or not at all, under a lock that other programs honour
// (AppendFile), held only while the row is written: a failed or short write is taken back, so
// no torn row and no earlier row lost, also on a full disk. A file that cannot be read as a
// journal (edited into another table, another separator, not a plain file, not writable, held
// locked by another program) is never rewritten: a new journal is begun beside it
// ("Дафнии (2).csv"). The chart is written whole before it takes the old one's place
// (WholeFile), so a reader never sees half a picture.
//
// What the chart needs (the newest lesson's runs, how many the file holds) is kept between runs
// (JournalMemory): a run reads only what was added to the file since, by this program or others.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "experiment/RunJournal.h"
#include "journal/Chart.h"
#include "journal/Csv.h"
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
  std::string reason;  // NotAJournal: the line that did not read ("строка 3: не дата «…»")
  int error = 0;       // errno of what failed
  int chartError = 0;  // the chart was not updated: the errno of why
};

// Where the journals are: "poplab" in the user's documents folder (~/Документы on a Russian
// desktop).
std::string journalFolder();

// What a program knows of a journal file from its last run: where it was read to and what of
// it the chart needs.
struct JournalMemory {
  std::string path;
  std::uint64_t device = 0, inode = 0;
  std::int64_t readTo = 0;      // bytes of the file read
  journal::ReadJournal layout;  // its experiment, columns and line ends (no runs)
  std::size_t runs = 0;         // runs the file holds
  journal::ChartRuns lesson;    // the newest lesson's
};

// Appends `run` to the experiment's journal in `folder` (made if missing) and redraws the
// chart of its newest lesson. Blocks: at most a few seconds waiting for another program's
// lock. `memory` (if given) is what the last run learnt of the file, and learns this one.
JournalWrite appendToJournal(const std::string& folder, journal::Experiment experiment,
                             const journal::Run& run, JournalMemory* memory = nullptr);

// Learns from a journal's `text` (its first bytes, or if `memory` knows the file already, the
// bytes added since it read to) what the chart needs. False if it is no journal of
// `experiment`; then `why` says the line.
bool learnJournal(JournalMemory& memory, journal::Experiment experiment, std::string_view text,
                  std::string* why = nullptr);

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
  // The writing thread's.
  JournalMemory memory_;
  bool named_ = false;
  std::string pupil_, computer_;
  BackgroundWorker worker_;
};

}  // namespace poplab::platform

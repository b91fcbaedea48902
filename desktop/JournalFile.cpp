#include "desktop/JournalFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "platform/os/AppendFile.h"
#include "platform/os/UserFolders.h"
#include "platform/os/WholeFile.h"

namespace poplab::platform {

namespace {

namespace fs = std::filesystem;
using journal::Experiment;
using texts::JournalBeside;

// A journal larger than this is not one a class made: it is not read, a new one is begun.
constexpr std::int64_t kLargestJournal = 64 << 20;
// How long a lock held by another program is waited for before a journal is begun beside it.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr int kMostJournals = 20;
constexpr os::FileMode kFileMode = 0644;

// The chart, written whole, then in the old one's place.
int writeChart(const std::string& folder, const std::string& name, const std::string& svg) {
  os::WholeFile file(folder, "." + name + ".XXXXXX", kFileMode);
  file.write(svg);
  return file.error() ? file.error() : file.replace(name);
}

std::string stemFor(Experiment experiment, int n) {
  std::string stem(journal::namesOf(experiment).fileStem);
  return n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
}

}  // namespace

std::string journalFolder() { return os::documentsFolder() + "/poplab"; }

JournalWrite appendToJournal(const std::string& folder, Experiment experiment, const journal::Run& run) {
  JournalWrite result;
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    result.error = made.value();
    return result;
  }
  for (int n = 1; n <= kMostJournals; ++n) {
    const std::string stem = stemFor(experiment, n);
    const std::string name = stem + ".csv";
    const std::string path = folder + "/" + name;
    result.fileName = name;
    auto beside = [&](JournalBeside why) {
      if (result.beside != JournalBeside::None) return;
      result.beside = why;
      result.firstFileName = stemFor(experiment, 1) + ".csv";
    };
    os::AppendFile file;
    const os::AppendFile::Opened opened = file.open(path, kFileMode);
    if (opened == os::AppendFile::Opened::Failed) {
      result.error = file.error();
      return result;
    }
    if (opened == os::AppendFile::Opened::NotAPlainFile) {
      beside(JournalBeside::NotAPlainFile);
      continue;
    }
    // A spreadsheet that has the file open keeps its own lock file beside it: its next save
    // would drop what is appended now.
    if (fs::exists(folder + "/.~lock." + name + "#") || !file.lock(kLockPatience)) {
      beside(JournalBeside::OpenInAnotherProgram);
      continue;
    }
    const std::optional<std::int64_t> size = file.size();
    if (!size) {
      result.error = file.error();
      return result;
    }
    std::vector<journal::Run> runs;
    std::string row;
    if (*size == 0) {
      row = journal::journalText(experiment, {run});
    } else {
      if (*size > kLargestJournal) {
        beside(JournalBeside::TooLarge);
        continue;
      }
      const auto text = file.read(*size);
      if (!text) {
        result.error = file.error();
        return result;
      }
      journal::ReadJournal read = journal::readJournal(*text);
      if (read.experiment != experiment) {
        beside(JournalBeside::NotAJournal);
        continue;
      }
      row = journal::appendedRow(read, run);
      runs = std::move(read.runs);
    }
    if (!file.append(row)) {
      result.error = file.error();
      return result;
    }
    result.kept = true;
    runs.push_back(run);
    result.chartError = writeChart(folder, stem + ".svg", journal::chartSvg(experiment, runs));
    return result;
  }
  result.error = EBUSY;
  return result;
}

std::string journalMessage(const JournalWrite& write) {
  if (!write.kept) return texts::journalNotKept(write.error);
  return texts::journalKept(write.fileName, write.beside, write.firstFileName, write.chartError);
}

JournalFile::JournalFile(Experiment experiment, std::string folder,
                         std::function<void(const std::string&)> say)
    : experiment_(experiment), folder_(std::move(folder)), say_(std::move(say)) {}

JournalFile::~JournalFile() { finish(); }

void JournalFile::keep(const std::array<std::int16_t, 20>& counts) {
  worker_.post([experiment = experiment_, folder = folder_, say = say_,
                run = journal::Run{journal::localStampNow(), counts}] {
    const JournalWrite result = appendToJournal(folder, experiment, run);
    if (say) say(journalMessage(result));
  });
}

void JournalFile::finish() { worker_.finish(BackgroundWorker::kNoDeadline); }

}  // namespace poplab::platform

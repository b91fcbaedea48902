#include "desktop/JournalFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>

#include "journal/Names.h"
#include "platform/os/AppendFile.h"
#include "platform/os/Identity.h"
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
// A chart's hidden temporary older than this is one a program left when it was killed.
constexpr auto kLeftTemporaryAge = std::chrono::minutes(2);

// Removes the hidden temporaries of chart `name` (".Дафнии.svg.XXXXXX") that killed programs
// left; a fresh one may be another program's chart being written.
void removeLeftTemporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  const auto now = fs::file_time_type::clock::now();
  for (; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code e;
    if (!it->is_regular_file(e) || e || it->is_symlink(e)) continue;
    const auto written = fs::last_write_time(it->path(), e);
    if (!e && now - written > kLeftTemporaryAge) fs::remove(it->path(), e);
  }
}

// The chart, written whole, then in the old one's place.
int writeChart(const std::string& folder, const std::string& name, const std::string& svg) {
  removeLeftTemporaries(folder, name);
  os::WholeFile file(folder, "." + name + ".XXXXXX", kFileMode);
  file.write(svg);
  return file.error() ? file.error() : file.replace(name);
}

std::string stemFor(Experiment experiment, int n) {
  std::string stem(journal::namesOf(experiment).fileStem);
  return n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
}

// A spreadsheet that has the file open keeps its own lock file beside it: its next save would
// drop what is appended now. Only a plain file of that name is one; whatever else is there (a
// link, a loop of links, a name too long) says nothing and stops no run.
bool openInSpreadsheet(const std::string& folder, const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder + "/.~lock." + name + "#", error);
  return !error && status.type() == fs::file_type::regular;
}

// Whether anything has the name `path` (not following a link); false where that cannot be told.
bool exists(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !error && status.type() != fs::file_type::not_found;
}

// Counts a run into what the memory keeps for the chart: a newer lesson begins the chart anew.
void learnRun(JournalMemory& memory, journal::Run run) {
  const journal::Date date = journal::dateOf(run.at);
  ++memory.runs;
  if (!memory.lesson.lesson || date > *memory.lesson.lesson) {
    memory.lesson = {};
    memory.lesson.lesson = date;
  }
  if (date == *memory.lesson.lesson) memory.lesson.add(run);
}

// Each line of `text`: `line(view)` for each; the last one even when not ended. Lines end in
// "\n" or "\r\n" (found quickly), or in "\r" alone (an old Mac's).
template <class Line>
void eachLine(std::string_view text, Line line) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
    std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    std::string_view whole = text.substr(at, end - at);
    at = end + 1;
    for (std::size_t r; (r = whole.find('\r')) != std::string_view::npos; whole.remove_prefix(r + 1))
      if (r > 0) line(whole.substr(0, r));
    if (!whole.empty()) line(whole);
  }
}

}  // namespace

std::string journalFolder() { return os::documentsFolder() + "/poplab"; }

bool learnJournal(JournalMemory& memory, Experiment experiment, std::string_view text, std::string* why) {
  if (text.empty()) return memory.layout.experiment == experiment;
  std::string_view body = text;
  const bool first = !memory.layout.experiment;
  if (first) {
    std::size_t bodyStart = 0;
    memory.layout = journal::readJournalHead(text, &bodyStart);
    if (memory.layout.experiment != experiment) {
      if (why && !memory.layout.problems.empty()) *why = journal::problemText(memory.layout.problems.front());
      if (why && memory.layout.experiment) *why = "журнал другого опыта";
      memory.layout.experiment.reset();
      return false;
    }
    body.remove_prefix(bodyStart);
  }
  memory.layout.endsWithLineEnd = text.back() == '\n' || text.back() == '\r';
  const journal::Columns& columns = memory.layout.columns;
  if (!first) {
    // Rows added since: few, each read whole.
    eachLine(body, [&](std::string_view line) {
      if (auto run = journal::readRow(columns, line)) learnRun(memory, std::move(*run));
    });
    return true;
  }
  // The whole file, perhaps years of lessons, in one pass: each row's counts and date only,
  // summed up for the newest lesson so far; its rows are read whole at the end if few enough
  // to be drawn one by one.
  memory.runs = 0;
  std::optional<journal::Date> newest;
  journal::Tally newestTally;
  std::vector<std::string_view> newestRows;
  eachLine(body, [&](std::string_view line) {
    journal::Counts counts{};
    journal::Date date;
    if (!journal::readRowCounts(columns, line, counts, &date)) return;
    ++memory.runs;
    if (newest && date < *newest) return;
    if (!newest || date > *newest) {
      newest = date;
      newestTally = {};
      newestRows.clear();
    }
    newestTally.add(counts);
    if (newestTally.runs <= journal::kMostRunsDrawn) newestRows.push_back(line);
  });
  memory.lesson = {};
  memory.lesson.lesson = newest;
  if (!newest) return true;
  if (newestTally.runs > journal::kMostRunsDrawn) {
    // Too many to draw one by one: only their sums are shown.
    memory.lesson.first = memory.lesson.last = *newest;
    memory.lesson.tally = newestTally;
    return true;
  }
  for (const std::string_view line : newestRows)
    if (auto run = journal::readRow(columns, line)) memory.lesson.add(*run);
  return true;
}

JournalWrite appendToJournal(const std::string& folder, Experiment experiment, const journal::Run& run,
                             JournalMemory* kept) {
  JournalMemory scratch;
  JournalMemory& memory = kept ? *kept : scratch;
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
    auto beside = [&](JournalBeside why, std::string reason = {}) {
      if (result.beside != JournalBeside::None) return;
      result.beside = why;
      result.firstFileName = stemFor(experiment, 1) + ".csv";
      result.reason = std::move(reason);
    };
    {
      os::AppendFile file;
      const bool existed = exists(path);
      const os::AppendFile::Opened opened = file.open(path, kFileMode);
      if (opened == os::AppendFile::Opened::Failed) {
        // A file of the journal's name that may not be written (read-only, another user's):
        // left as it is, with a journal beside it. A folder that may not be written is said.
        if (existed && (file.error() == EACCES || file.error() == EPERM)) {
          beside(JournalBeside::NotWritable);
          continue;
        }
        result.error = file.error();
        return result;
      }
      if (opened == os::AppendFile::Opened::NotAPlainFile) {
        beside(JournalBeside::NotAPlainFile);
        continue;
      }
      if (openInSpreadsheet(folder, name)) {
        beside(JournalBeside::OpenInAnotherProgram);
        continue;
      }
      const auto identity = file.identity();
      const std::optional<std::int64_t> size = file.size();
      if (!size || !identity) {
        result.error = file.error();
        return result;
      }
      if (*size > kLargestJournal) {
        beside(JournalBeside::TooLarge);
        continue;
      }
      // What was added since the last run (all of it for a file not known yet), read before
      // the lock: others may append meanwhile.
      const bool known = memory.path == path && memory.device == identity->first &&
                         memory.inode == identity->second && memory.readTo <= *size &&
                         memory.layout.experiment;
      if (!known) {
        memory = {};
        memory.path = path;
        memory.device = identity->first, memory.inode = identity->second;
      }
      std::string why;
      auto learnUpTo = [&](std::int64_t to) {
        if (to <= memory.readTo) return true;
        const auto text = file.readAt(memory.readTo, to - memory.readTo);
        if (!text) return false;
        if (!learnJournal(memory, experiment, *text, &why)) {
          memory = {};
          return true;
        }
        memory.readTo += static_cast<std::int64_t>(text->size());
        return true;
      };
      if (!learnUpTo(*size)) {
        result.error = file.error();
        return result;
      }
      if (*size > 0 && !memory.layout.experiment) {
        beside(JournalBeside::NotAJournal, why);
        continue;
      }
      // The lock is held only for what others may have added meanwhile and the row itself.
      if (!file.lock(kLockPatience)) {
        beside(JournalBeside::OpenInAnotherProgram);
        continue;
      }
      const std::optional<std::int64_t> now = file.size();
      if (!now) {
        result.error = file.error();
        return result;
      }
      if (*now < memory.readTo) {
        // Made shorter meanwhile (saved by a spreadsheet): read anew.
        const std::string keptPath = memory.path;
        memory = {};
        memory.path = keptPath;
        memory.device = identity->first, memory.inode = identity->second;
      }
      if (!learnUpTo(*now)) {
        result.error = file.error();
        return result;
      }
      if (*now > 0 && !memory.layout.experiment) {
        beside(JournalBeside::NotAJournal, why);
        continue;
      }
      std::string row;
      if (*now == 0) {
        row = journal::journalText(experiment, {run});
        memory.layout = journal::readJournalHead(row);
      } else {
        row = journal::appendedRow(memory.layout, run);
      }
      if (!file.append(row)) {
        result.error = file.error();
        memory = {};
        return result;
      }
      file.unlock(os::AppendFile::Part::Rows);
      memory.readTo = *now + static_cast<std::int64_t>(row.size());
      memory.layout.endsWithLineEnd = true;
      learnRun(memory, run);
      result.kept = true;
      // Charts are drawn in turn, each with every row appended before it: the last one drawn
      // holds every run, however many programs end runs at once.
      if (file.lock(kLockPatience, os::AppendFile::Part::Derived) && file.lock(kLockPatience)) {
        const std::optional<std::int64_t> end = file.size();
        if (end && !learnUpTo(*end)) memory = {};
        file.unlock(os::AppendFile::Part::Rows);
      }
      if (memory.layout.experiment != experiment) return result;  // changed meanwhile: the next run draws it
      memory.lesson.inJournal = memory.runs;
      result.chartError = writeChart(folder, stem + ".svg", journal::chartSvg(experiment, memory.lesson));
      return result;
    }  // the lock on the chart is let go of here
  }
  result.error = EBUSY;
  return result;
}

std::string journalMessage(const JournalWrite& write) {
  if (!write.kept) return texts::journalNotKept(write.error);
  return texts::journalKept(write.fileName, write.beside, write.firstFileName, write.chartError,
                            write.reason);
}

JournalFile::JournalFile(Experiment experiment, std::string folder,
                         std::function<void(const std::string&)> say)
    : experiment_(experiment), folder_(std::move(folder)), say_(std::move(say)) {}

JournalFile::~JournalFile() { finish(); }

void JournalFile::keep(const std::array<std::int16_t, 20>& counts) {
  worker_.post([this, run = journal::Run{journal::localStampNow(), counts}]() mutable {
    // Who and where, asked once and off the program's thread (the account may be a network's).
    if (!named_) {
      pupil_ = os::userName();
      computer_ = os::computerName();
      named_ = true;
    }
    run.pupil = pupil_;
    run.computer = computer_;
    const JournalWrite result = appendToJournal(folder_, experiment_, run, &memory_);
    if (say_) say_(journalMessage(result));
  });
}

void JournalFile::finish() { worker_.finish(BackgroundWorker::kNoDeadline); }

}  // namespace poplab::platform

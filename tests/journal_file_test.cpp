// The desktop's journal files, for real: a new folder, files people edited, a full disk, a
// write torn by a full disk, a read-only disk, a lock held by another program, and many
// programs ending runs at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/JournalFile.h"
#include "journal/Csv.h"

using namespace poplab;
using journal::Experiment;
using JRun = journal::Run;
using platform::appendToJournal;
using platform::journalMessage;
namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/poplab-journal-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempFolder() {
    umount2(path_.c_str(), MNT_DETACH);
    fs::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  // A small file system of its own, `size` bytes.
  bool mountSmall(const char* size) {
    return mount("tmpfs", path_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }

 private:
  std::string path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

JRun runOf(int k) {
  JRun r;
  r.at = {2026, 12, 23, 10 + k / 3600 % 10, k / 60 % 60, k % 60};
  r.pupil = "Петрова Анна";
  r.computer = "class-" + std::to_string(k % 30);
  for (int i = 0; i < 20; ++i)
    r.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(6 + i * 2 + k % 7);
  return r;
}

std::vector<JRun> runsIn(const std::string& path, Experiment e = Experiment::Daphnia) {
  const journal::ReadJournal read = journal::readJournal(contents(path));
  EXPECT_EQ(read.experiment, e) << path;
  return read.runs;
}

TEST(JournalFile, ANewFolderGetsAJournalAndItsChartAndRunsFollowInOrder) {
  TempFolder temp;
  const std::string folder = temp.path() + "/Документы/poplab";  // not there yet
  std::vector<JRun> runs;
  for (int k = 0; k < 3; ++k) {
    runs.push_back(runOf(k));
    const auto w = appendToJournal(folder, Experiment::Daphnia, runs.back());
    EXPECT_TRUE(w.kept);
    EXPECT_EQ(journalMessage(w), "опыт записан в журнал: Дафнии.csv");
  }
  EXPECT_EQ(contents(folder + "/Дафнии.csv"), journal::journalText(Experiment::Daphnia, runs));
  const std::string svg = contents(folder + "/Дафнии.svg");
  EXPECT_NE(svg.find("3 опыта"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_TRUE(appendToJournal(folder, Experiment::Microbes, runOf(9)).kept);
  EXPECT_EQ(runsIn(folder + "/Бактерии.csv", Experiment::Microbes), std::vector<JRun>{runOf(9)});
  // Nothing else is left in the folder: no temporary file of the chart.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Бактерии.csv", "Бактерии.svg", "Дафнии.csv", "Дафнии.svg"}));
}

TEST(JournalFile, AFileAPersonEditedIsAppendedToOrLeftAloneWithANewJournalBesideIt) {
  const std::string header = journal::headerRow(Experiment::Daphnia);
  const std::string a = journal::runRow(runOf(1));
  struct Case {
    const char* what;
    std::string text;
    bool appended;  // else left alone, and the run goes to "Дафнии (2).csv"
  };
  const Case cases[] = {
      {"extra columns, comments, Windows line ends",
       "\xEF\xBB\xBFОпыты 7Б\r\n" + header + ";Кто\r\n" + a + ";Петя\r\n", true},
      {"rows removed, no line end at the end", header + "\n" + a, true},
      {"saved with another separator",
       [&] {
         std::string s = header + "\n" + a + "\n";
         for (char& c : s)
           if (c == ';') c = ',';
         return s;
       }(),
       false},
      {"another table", "Имя;Оценка\nПетя;5\n", false},
      {"the other experiment's journal", journal::journalText(Experiment::Microbes, {runOf(1)}), false},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string first = temp.path() + "/Дафнии.csv";
    put(first, c.text);
    const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(2));
    ASSERT_TRUE(w.kept) << c.what;
    const std::string now = contents(first);
    if (c.appended) {
      EXPECT_EQ(now.substr(0, c.text.size()), c.text) << c.what;  // nothing before it changed
      EXPECT_EQ(runsIn(first).back(), runOf(2)) << c.what;
      EXPECT_EQ(journalMessage(w), "опыт записан в журнал: Дафнии.csv");
    } else {
      EXPECT_EQ(now, c.text) << c.what;
      EXPECT_EQ(runsIn(temp.path() + "/Дафнии (2).csv"), std::vector<JRun>{runOf(2)}) << c.what;
      EXPECT_EQ(journalMessage(w),
                "опыт записан в журнал: Дафнии (2).csv (новый файл: Дафнии.csv не читается как журнал)");
      EXPECT_TRUE(fs::exists(temp.path() + "/Дафнии (2).svg"));
      // The next run goes to the new journal too.
      EXPECT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(3)).kept);
      EXPECT_EQ(runsIn(temp.path() + "/Дафнии (2).csv").size(), 2u);
      EXPECT_EQ(contents(first), c.text);
    }
  }
}

TEST(JournalFile, NeverWritesThroughALinkNorWaitsOnAFifo) {
  TempFolder temp;
  const std::string elsewhere = temp.path() + "/elsewhere.txt";
  put(elsewhere, "не журнал");
  fs::create_symlink(elsewhere, temp.path() + "/Дафнии.csv");
  mkfifo((temp.path() + "/Дафнии (2).csv").c_str(), 0644);
  fs::create_directory(temp.path() + "/Дафнии (3).csv");
  const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(1));
  EXPECT_TRUE(w.kept);
  EXPECT_EQ(w.fileName, "Дафнии (4).csv");
  EXPECT_EQ(contents(elsewhere), "не журнал");
  EXPECT_EQ(runsIn(temp.path() + "/Дафнии (4).csv"), std::vector<JRun>{runOf(1)});
}

TEST(JournalFile, AFullDiskKeepsEveryEarlierRowAndLeavesNoTornRow) {
  // Two rows' worth of room left, then none; and a row that finds room for its first bytes
  // only (the disk's last page), which must be taken back.
  TempFolder temp;
  if (!temp.mountSmall("16k")) GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
  const std::string path = temp.path() + "/Дафнии.csv";
  std::vector<JRun> runs = {runOf(1)};
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runs[0]).kept);
  // Fill the journal to 20 bytes short of its page's end and the rest of the disk to the brim.
  {
    std::string pad = journal::journalText(Experiment::Daphnia, runs);
    JRun r = runOf(2);
    while (pad.size() + journal::runRow(r).size() + 2 < 4096 - 20) {
      pad += journal::runRow(r) + "\r\n";
      runs.push_back(r);
      r = runOf(static_cast<int>(runs.size()) + 1);
    }
    pad += std::string(4096 - 20 - pad.size() - 2, ' ') + "\r\n";  // a blank line, as people leave them
    put(path, pad);
    fs::remove(temp.path() + "/Дафнии.svg");
    std::ofstream filler(temp.path() + "/filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string before = contents(path);
  ASSERT_EQ(before.size(), 4096u - 20);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(100 + attempt));
    EXPECT_FALSE(w.kept);
    EXPECT_EQ(journalMessage(w), "опыт не записан в журнал: нет места на диске");
    EXPECT_EQ(contents(path), before) << attempt;
  }
  EXPECT_EQ(runsIn(path), runs);
  // Room again: the next run is kept whole after the earlier ones.
  fs::remove(temp.path() + "/filler");
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(200)).kept);
  runs.push_back(runOf(200));
  EXPECT_EQ(runsIn(path), runs);
}

// A disk with room for a row in the journal's last page but none for a new chart: the run is
// kept and the title says the chart was not redrawn; the old chart stays whole, and no part of
// the new one is left anywhere.
TEST(JournalFile, AFullDiskKeepsTheRowThatFitsAndTheOldChartWhole) {
  TempFolder temp;
  if (!temp.mountSmall("32k")) GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(1)).kept);
  const std::string chart = contents(temp.path() + "/Дафнии.svg");
  {
    std::ofstream filler(temp.path() + "/filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(2));
  EXPECT_TRUE(w.kept);
  EXPECT_EQ(journalMessage(w), "опыт записан в журнал: Дафнии.csv; график не обновлён: нет места на диске");
  EXPECT_EQ(runsIn(temp.path() + "/Дафнии.csv"), (std::vector<JRun>{runOf(1), runOf(2)}));
  EXPECT_EQ(contents(temp.path() + "/Дафнии.svg"), chart);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(temp.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "Дафнии.csv", "Дафнии.svg"}));
}

TEST(JournalFile, AReadOnlyDiskOrAFolderThatCannotBeMadeIsSaidAndChangesNothing) {
  TempFolder temp;
  if (!temp.mountSmall("64k")) GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(1)).kept);
  const std::string before = contents(temp.path() + "/Дафнии.csv");
  ASSERT_EQ(mount(nullptr, temp.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(2));
  EXPECT_FALSE(w.kept);
  EXPECT_EQ(journalMessage(w), "опыт не записан в журнал: папка журнала только для чтения");
  EXPECT_EQ(contents(temp.path() + "/Дафнии.csv"), before);
  w = appendToJournal(temp.path() + "/poplab", Experiment::Daphnia, runOf(2));
  EXPECT_FALSE(w.kept);
  EXPECT_EQ(journalMessage(w), "опыт не записан в журнал: папка журнала только для чтения");
  // A file where the folder should be.
  TempFolder other;
  put(other.path() + "/poplab", "");
  w = appendToJournal(other.path() + "/poplab", Experiment::Daphnia, runOf(2));
  EXPECT_FALSE(w.kept);
  EXPECT_EQ(journalMessage(w).rfind("опыт не записан в журнал: ", 0), 0u);
}

TEST(JournalFile, AJournalLockedOrOpenInAnotherProgramGetsANewJournalBesideIt) {
  TempFolder temp;
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(1)).kept);
  const std::string path = temp.path() + "/Дафнии.csv";
  const std::string before = contents(path);
  {
    // Another program holds a lock on the whole file for longer than a run is waited for.
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(2));
    EXPECT_TRUE(w.kept);
    EXPECT_EQ(journalMessage(w),
              "опыт записан в журнал: Дафнии (2).csv (новый файл: Дафнии.csv открыт в другой программе)");
    close(fd);
  }
  {
    // A spreadsheet has it open (its lock file beside it): its next save would drop a new row.
    put(temp.path() + "/.~lock.Дафнии.csv#", "1,teacher,pc,23.12.2026 10:00,");
    EXPECT_EQ(appendToJournal(temp.path(), Experiment::Daphnia, runOf(3)).fileName, "Дафнии (2).csv");
    fs::remove(temp.path() + "/.~lock.Дафнии.csv#");
  }
  EXPECT_EQ(contents(path), before);
  EXPECT_EQ(runsIn(temp.path() + "/Дафнии (2).csv"), (std::vector<JRun>{runOf(2), runOf(3)}));
  // A lock held only a moment (another program of the lab) is waited for.
  const int fd = open(path.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  std::thread release([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(fd);
  });
  EXPECT_EQ(appendToJournal(temp.path(), Experiment::Daphnia, runOf(4)).fileName, "Дафнии.csv");
  release.join();
  EXPECT_EQ(runsIn(path), (std::vector<JRun>{runOf(1), runOf(4)}));
}

TEST(JournalFile, ProgramsEndingRunsAtTheSameMomentLoseNoRowAndTearNone) {
  TempFolder temp;
  constexpr int kPrograms = 6, kRuns = 15;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) < 0) _exit(2);  // all start together
      int failed = 0;
      for (int k = 0; k < kRuns; ++k)
        if (!appendToJournal(temp.path(), Experiment::Daphnia, runOf(p * 100 + k)).kept) ++failed;
      _exit(failed);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // the start signal: every reader's read returns
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<JRun> runs = runsIn(temp.path() + "/Дафнии.csv");
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(kPrograms * kRuns));
  // Every line whole: the header and one row a run, nothing else.
  const std::string text = contents(temp.path() + "/Дафнии.csv");
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), runs.size() + 1);
  for (int p = 0; p < kPrograms; ++p)
    for (int k = 0; k < kRuns; ++k)
      EXPECT_NE(std::find(runs.begin(), runs.end(), runOf(p * 100 + k)), runs.end());
  EXPECT_NE(contents(temp.path() + "/Дафнии.svg").find("90 опытов"), std::string::npos);
}

TEST(JournalFile, KeepsRunsOffTheProgramsThreadAndSaysEach) {
  TempFolder temp;
  std::vector<std::string> said;
  std::mutex saidMutex;
  {
    platform::JournalFile journal(Experiment::Microbes, temp.path(), [&](const std::string& text) {
      std::lock_guard lock(saidMutex);
      said.push_back(text);
    });
    for (int k = 0; k < 3; ++k) journal.keep(runOf(k).counts);
    journal.finish();
    EXPECT_EQ(said.size(), 3u);
  }
  const std::vector<JRun> runs = runsIn(temp.path() + "/Бактерии.csv", Experiment::Microbes);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].counts, runOf(2).counts);
  EXPECT_EQ(said[0], "опыт записан в журнал: Бактерии.csv");
}

}  // namespace

// The desktop's journal files, for real: a new folder, files people edited, a full disk, a
// write torn by a full disk, a read-only disk, a lock held by another program, and many
// programs ending runs at the same moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pwd.h>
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
    bool appended;         // else left alone, and the run goes to "Дафнии (2).csv"
    std::string why = {};  // then: why, as the title says it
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
       false, "строка 1: нет строки заголовка журнала (Дата;Время;Ученик;Компьютер;…)"},
      {"another table", "Имя;Оценка\nПетя;5\n", false,
       "строка 1: нет строки заголовка журнала (Дата;Время;Ученик;Компьютер;…)"},
      {"rows before the header", a + "\n" + header + "\n", false,
       "строка 1: опыт до строки заголовка (Дата;Время;Ученик;Компьютер;…)"},
      {"the other experiment's journal", journal::journalText(Experiment::Microbes, {runOf(1)}), false,
       "журнал другого опыта"},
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
                "опыт записан в журнал: Дафнии (2).csv (новый файл: Дафнии.csv не читается как журнал: " +
                    c.why + ")")
          << c.what;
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
  // Who made them: the account's full name (else its login), and this computer.
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string gecos = account->pw_gecos ? account->pw_gecos : "";
  const std::string full = gecos.substr(0, gecos.find(','));
  EXPECT_EQ(runs[0].pupil, full.empty() ? std::string(account->pw_name) : full);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(runs[0].computer, host);
}

// A journal with lessons behind it: the chart shows the newest lesson and says how many runs
// the journal holds, also when a Russian spreadsheet saved the file (its dates 23.12.26) and when
// other programs appended rows between this program's runs.
TEST(JournalFile, TheChartShowsTheNewestLessonOfTheWholeJournal) {
  TempFolder temp;
  const std::string path = temp.path() + "/Дафнии.csv";
  std::string calc = "Дата;Время;Ученик;Компьютер";
  for (int n = 1; n <= 20; ++n) calc += ";День " + std::to_string(n);
  calc += "\n";
  for (int k = 0; k < 8; ++k) {  // an older lesson, then this one's first runs, as Calc saves them
    const JRun r = runOf(k);
    std::string row = (k < 5 ? "15.09.26;" : "23.12.26;") + std::to_string(r.at.hour) + ":" +
                      (r.at.minute < 10 ? "0" : "") + std::to_string(r.at.minute) + ";\"" + r.pupil + "\";" +
                      r.computer;
    for (const auto c : r.counts) row += ";" + std::to_string(c);
    calc += row + "\n";
  }
  put(path, calc);
  platform::JournalMemory memory;
  auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(100), &memory);
  ASSERT_TRUE(w.kept);
  EXPECT_EQ(w.fileName, "Дафнии.csv");
  std::string chart = contents(temp.path() + "/Дафнии.svg");
  EXPECT_NE(chart.find("урок 23.12.2026: 4 опыта; в журнале всего 9"), std::string::npos)
      << chart.substr(0, 900);
  // Another program's run lands between two of this one's.
  EXPECT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(101)).kept);
  EXPECT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(102), &memory).kept);
  chart = contents(temp.path() + "/Дафнии.svg");
  EXPECT_NE(chart.find("урок 23.12.2026: 6 опытов; в журнале всего 11"), std::string::npos);
  // A new day is a new lesson.
  JRun tomorrow = runOf(103);
  tomorrow.at.day = 24;
  EXPECT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, tomorrow, &memory).kept);
  EXPECT_NE(contents(temp.path() + "/Дафнии.svg").find("урок 24.12.2026: 1 опыт; в журнале всего 12"),
            std::string::npos);
  EXPECT_EQ(runsIn(path).size(), 12u);
  // Saved again by the spreadsheet (a new file in its place, shorter): read anew.
  put(path + ".new", calc);
  fs::rename(path + ".new", path);
  EXPECT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(104), &memory).kept);
  EXPECT_NE(contents(temp.path() + "/Дафнии.svg").find("урок 23.12.2026: 4 опыта; в журнале всего 9"),
            std::string::npos);
}

// A teacher opens the journal in LibreOffice Calc with a Russian locale (the CSV dialog's
// defaults: ";", UTF-8), corrects it and saves it as CSV: the desktop reads the same runs from
// what Calc wrote and goes on appending to it. Also a journal from before the pupil's columns,
// whose dates Calc turns into 23.12.26.
TEST(JournalFile, AJournalSavedByARussianCalcIsReadAsTheSameRuns) {
  ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0) << "needs libreoffice-calc-nogui";
  TempFolder temp;
  std::vector<JRun> runs;
  for (int k = 0; k < 3; ++k) runs.push_back(runOf(k * 61));
  runs[1].pupil = "Сидоров; Иван \"Ваня\"";  // a name a spreadsheet must quote
  std::string old = "Дата;Время";
  for (int n = 1; n <= 20; ++n) old += ";День " + std::to_string(n);
  old += "\r\n";
  for (const JRun& r : runs) {
    std::string row = journal::runRow(r);
    const std::size_t counts = row.find(";" + r.computer + ";") + r.computer.size() + 1;
    old += "23.12.2026;" + journal::timeText(r.at) + row.substr(counts) + "\r\n";
  }
  const struct {
    const char* what;
    std::string text;
    bool named;
  } cases[] = {{"today's journal", journal::journalText(Experiment::Daphnia, runs), true},
               {"a journal from before the pupil's columns", old, false}};
  for (const auto& c : cases) {
    fs::create_directories(temp.path() + "/in");
    fs::create_directories(temp.path() + "/class");
    // Latin names for Calc: with a locale the system lacks it cannot map others.
    put(temp.path() + "/in/journal.csv", c.text);
    // A Russian Calc: its locale from LC_ALL (it needs no system locale for that).
    const std::string convert =
        "cd '" + temp.path() + "' && LC_ALL=ru_RU.UTF-8 HOME='" + temp.path() +
        "' soffice --headless --infilter=CSV:59,34,76,1,,1049 --convert-to "
        "'csv:Text - txt - csv (StarCalc):59,34,76,1,,1049' --outdir class in/journal.csv "
        ">/dev/null 2>&1 && mv class/journal.csv class/Дафнии.csv";
    ASSERT_EQ(std::system(convert.c_str()), 0) << c.what;
    const std::string saved = contents(temp.path() + "/class/Дафнии.csv");
    ASSERT_NE(saved, c.text) << c.what;  // Calc's own form: no mark, its line ends, its quotes
    if (!c.named) {
      EXPECT_NE(saved.find("\n23.12.26;"), std::string::npos) << saved;
    }
    std::vector<JRun> expected = runs;
    if (!c.named)
      for (JRun& r : expected) r.pupil = "без имени", r.computer = "";
    EXPECT_EQ(journal::readJournal(saved).runs, expected) << c.what << "\n" << saved;
    EXPECT_TRUE(journal::readJournal(saved).problems.empty()) << c.what;
    platform::JournalMemory memory;
    const auto w = appendToJournal(temp.path() + "/class", Experiment::Daphnia, runOf(500), &memory);
    EXPECT_EQ(journalMessage(w), "опыт записан в журнал: Дафнии.csv") << c.what;
    // Appended in the file's own columns: a journal without the pupil's keeps no name.
    expected.push_back(runOf(500));
    if (!c.named) expected.back().pupil = "без имени", expected.back().computer = "";
    EXPECT_EQ(runsIn(temp.path() + "/class/Дафнии.csv"), expected) << c.what;
    EXPECT_NE(contents(temp.path() + "/class/Дафнии.svg").find("урок 23.12.2026: 4 опыта"), std::string::npos)
        << c.what;
    fs::remove_all(temp.path() + "/in");
    fs::remove_all(temp.path() + "/class");
  }
}

// The path of a spreadsheet's lock file beside the journal that cannot be looked at (a loop of
// links, a path longer than the system takes) stops no run.
TEST(JournalFile, ALockFilePathThatCannotBeLookedAtKeepsTheRun) {
  TempFolder temp;
  fs::create_symlink(".~lock.Дафнии.csv#", temp.path() + "/.~lock.Дафнии.csv#");  // a link to itself
  const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(1));
  EXPECT_TRUE(w.kept);
  EXPECT_EQ(w.fileName, "Дафнии.csv");
  EXPECT_EQ(runsIn(temp.path() + "/Дафнии.csv"), std::vector<JRun>{runOf(1)});

  // A folder deep enough that the journal's path fits the system's limit and the lock file's
  // does not.
  std::string deep = temp.path();
  const std::string part(200, 'd');
  while (deep.size() + part.size() + 1 + std::string("/Дафнии.csv").size() < PATH_MAX - 1) deep += "/" + part;
  deep += "/" + std::string(PATH_MAX - 2 - deep.size() - std::string("/Дафнии.csv").size() - 1, 'e');
  ASSERT_LT(deep.size() + std::string("/Дафнии.csv").size(), static_cast<std::size_t>(PATH_MAX));
  ASSERT_GE(deep.size() + std::string("/.~lock.Дафнии.csv#").size(), static_cast<std::size_t>(PATH_MAX));
  std::error_code made;
  fs::create_directories(deep, made);
  ASSERT_FALSE(made) << made.message();
  const auto d = appendToJournal(deep, Experiment::Daphnia, runOf(2));
  EXPECT_TRUE(d.kept) << journalMessage(d);
  EXPECT_EQ(d.fileName, "Дафнии.csv");
}

// A journal this account may not write (read-only, no rights at all, another user's) is left as
// it is and named; the run goes to a journal beside it. Run as another user when the test runs
// as root, whom no file mode stops.
TEST(JournalFile, AJournalThatMayNotBeWrittenIsNamedAndTheRunKeptBesideIt) {
  const uid_t nobody = 65534;
  for (const mode_t mode : {0444, 0000, 0644}) {
    TempFolder temp;
    ASSERT_EQ(chmod(temp.path().c_str(), 0777), 0);
    const std::string first = temp.path() + "/Дафнии.csv";
    put(first, journal::journalText(Experiment::Daphnia, {runOf(1)}));
    ASSERT_EQ(chmod(first.c_str(), mode), 0);
    const bool asNobody = geteuid() == 0;
    if (!asNobody && mode == 0644) continue;  // another user's file needs root to make
    if (asNobody && mode == 0644) {
      ASSERT_EQ(chown(first.c_str(), 0, 0), 0);  // root's, writable by root only
    }                                            // root's, writable by root only
    int message[2];
    ASSERT_EQ(pipe(message), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(message[0]);
      if (asNobody && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
      const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(2));
      const std::string said = journalMessage(w);
      if (write(message[1], said.data(), said.size()) < 0) _exit(4);
      _exit(w.kept ? 0 : 1);
    }
    close(message[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(message[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<std::size_t>(n));
    close(message[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode << ": " << said;
    EXPECT_EQ(said, "опыт записан в журнал: Дафнии (2).csv (новый файл: Дафнии.csv закрыт для записи)")
        << mode;
    chmod(first.c_str(), 0644);
    EXPECT_EQ(runsIn(first), std::vector<JRun>{runOf(1)}) << mode;
    EXPECT_EQ(runsIn(temp.path() + "/Дафнии (2).csv"), std::vector<JRun>{runOf(2)}) << mode;
  }
}

// Hidden temporaries of the chart that killed programs left are removed by the next chart; one
// being written now (fresh) is not.
TEST(JournalFile, TemporaryChartFilesLeftByAKilledProgramAreRemoved) {
  TempFolder temp;
  const std::string old1 = temp.path() + "/.Дафнии.svg.a1B2c3", old2 = temp.path() + "/.Дафнии.svg.zzzzzz";
  const std::string fresh = temp.path() + "/.Дафнии.svg.Fresh1",
                    other = temp.path() + "/.Бактерии.svg.a1B2c3";
  for (const std::string& p : {old1, old2, fresh, other}) put(p, "<svg");
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& p : {old1, old2, other}) fs::last_write_time(p, longAgo);
  ASSERT_TRUE(appendToJournal(temp.path(), Experiment::Daphnia, runOf(1)).kept);
  EXPECT_FALSE(fs::exists(old1));
  EXPECT_FALSE(fs::exists(old2));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));  // the other experiment's is its own chart's to remove
}

// The desktop entry's "Журнал опытов" hands xdg-open the folder as a file:// address, and takes
// XDG_DOCUMENTS_DIR only when it is an absolute path.
TEST(JournalFile, TheJournalFolderHelperOpensAFileAddress) {
  TempFolder temp;
  const std::string bin = temp.path() + "/bin";
  fs::create_directories(bin);
  put(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/opened\"\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string home = temp.path() + "/home";
  fs::create_directories(home + "/Documents");
  const struct {
    std::string documents, folder;
  } cases[] = {
      {"-documents", home + "/Documents/poplab"},         // relative, an option's look: ignored
      {"http:/example.org", home + "/Documents/poplab"},  // relative too
      {home + "/-Мои документы 100%", home + "/-Мои документы 100%/poplab"},
  };
  for (const auto& c : cases) {
    fs::remove(home + "/opened");
    const std::string command = "env -i PATH='" + bin + "' HOME='" + home + "' XDG_DOCUMENTS_DIR='" +
                                c.documents + "' " + POPLAB_JOURNAL_FOLDER_PATH;
    EXPECT_EQ(std::system(command.c_str()), 0) << c.documents;
    std::string opened = contents(home + "/opened");
    ASSERT_FALSE(opened.empty()) << c.documents;
    opened.pop_back();  // the newline
    ASSERT_EQ(opened.rfind("file:///", 0), 0u) << opened;
    std::string decoded;
    for (std::size_t i = 7; i < opened.size(); ++i) {
      if (opened[i] == '%' && i + 2 < opened.size()) {
        decoded += static_cast<char>(std::stoi(opened.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += opened[i];
      }
    }
    EXPECT_EQ(decoded, c.folder) << opened;
    EXPECT_EQ(opened.find(' '), std::string::npos) << opened;  // one word, every blank written %20
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
  }
}

// Thirty programs ending runs at the same moment on a journal of 30 MB: every run lands in that
// one journal, none beside it.
// A program's first run reads a long journal quickly (counts and dates only, names for the runs
// drawn), and later runs only what was added: either way the chart is the one the whole reading
// of the file gives, on rows in every shape people and spreadsheets leave, in moved columns,
// with a newest lesson small enough to draw each run and one too large for that.
TEST(JournalFile, TheQuickReadingGivesTheChartTheWholeReadingGives) {
  const std::string moved = [] {
    std::string h = "Заметка;Время;Дата;Компьютер;Ученик";
    for (int n = 20; n >= 1; --n) h += ";День " + std::to_string(n);
    return h + ";Итог";
  }();
  // One row of `r` in the columns of `c`, written in shape `k`.
  auto rowOf = [](const journal::Columns& c, const JRun& r, int k) {
    std::vector<std::string> f(c.fewest);
    const std::string y = std::to_string(r.at.year), m = std::to_string(r.at.month),
                      d = std::to_string(r.at.day);
    const std::string mm = (r.at.month < 10 ? "0" : "") + m, dd = (r.at.day < 10 ? "0" : "") + d;
    const std::string dates[] = {y + "-" + mm + "-" + dd, dd + "." + mm + "." + y,
                                 dd + "." + mm + "." + y.substr(2), " " + y + "-" + mm + "-" + dd + " ",
                                 y + "-" + m + "-" + d};
    f[static_cast<std::size_t>(c.date)] = dates[k % 5];
    const std::string t = journal::timeText(r.at);
    const std::string times[] = {t, t.substr(0, 5), t.substr(t[0] == '0' ? 1 : 0)};
    f[static_cast<std::size_t>(c.time)] = times[k % 3];
    const std::string names[] = {r.pupil, "\"Сидоров; Иван \"\"Ваня\"\"\"", "", "Петров Пётр "};
    f[static_cast<std::size_t>(c.pupil)] = names[k % 4];
    f[static_cast<std::size_t>(c.computer)] = r.computer;
    for (std::size_t i = 0; i < journal::kSamples; ++i) {
      const std::string n = std::to_string(r.counts[i]);
      const std::string counts[] = {n, (n.size() < 4 ? "0" : "") + n, " " + n, "\"" + n + "\"", n};
      f[static_cast<std::size_t>(c.samples[i])] = counts[(k / 3 + i) % 5];
    }
    std::string row;
    for (std::size_t i = 0; i < f.size(); ++i) row += (i ? ";" : "") + f[i];
    return row;
  };
  // Rows that are no runs, in either lesson: they count nowhere.
  auto spoilt = [](std::string row, std::string noDate, int k) -> std::string {
    switch (k % 8) {
      case 0:
        return row.substr(0, row.size() / 2);  // too few columns
      case 1:
        return row + "x";  // a count that is no number
      case 2:
        return "Среднее;" + row;
      case 3:
        return "";
      case 4:
        return "# проверить";
      case 5:
        return row.replace(row.rfind(';') + 1, std::string::npos, "12345");  // five digits
      case 6:
        return row.replace(row.rfind(';') + 1, std::string::npos, std::string(30, '9'));
      default:
        return noDate;  // 30 February
    }
  };
  for (const std::string& header : {journal::headerRow(Experiment::Daphnia), moved}) {
    for (const int newestRuns : {40, 350}) {
      const journal::Columns columns = journal::readJournalHead(header + "\r\n").columns;
      std::string text = (header == moved ? "" : std::string(journal::kByteOrderMark)) + header + "\r\n";
      const char* ends[] = {"\r\n", "\n", "\r"};
      int k = 0;
      auto add = [&](int month, int day, int runs) {
        for (int n = 0; n < runs; ++n, ++k) {
          JRun r = runOf(k * 37);
          r.at.month = month, r.at.day = day;
          r.counts[static_cast<std::size_t>(k % 20)] = static_cast<std::int16_t>(k % 1000);
          const std::string row = rowOf(columns, r, k);
          JRun noDate = r;
          noDate.at.month = 2, noDate.at.day = 30;
          text += (k % 11 == 5 ? spoilt(row, rowOf(columns, noDate, k), k / 11) : row) +
                  ends[k % 7 == 0 ? 1 + k / 7 % 2 : 0];
        }
      };
      add(9, 15, 120);
      add(12, 24, newestRuns / 2);
      add(10, 2, 90);  // an older lesson after the newest one's first runs
      add(12, 24, newestRuns - newestRuns / 2);
      const journal::ReadJournal whole = journal::readJournal(text);
      ASSERT_EQ(whole.experiment, Experiment::Daphnia);
      ASSERT_FALSE(whole.problems.empty());
      const journal::ChartRuns expected =
          journal::chartRuns(whole.runs, {journal::newestLesson(whole.runs), ""});
      ASSERT_GT(expected.tally.runs, newestRuns * 8 / 10);
      const std::string wanted = journal::chartSvg(Experiment::Daphnia, expected);
      // Read at once, and in two parts, the second as a later run finds it added.
      const std::size_t half = text.find('\n', text.size() / 2) + 1;
      for (const std::size_t split : {text.size(), half}) {
        platform::JournalMemory memory;
        ASSERT_TRUE(
            platform::learnJournal(memory, Experiment::Daphnia, std::string_view(text).substr(0, split)));
        ASSERT_TRUE(
            platform::learnJournal(memory, Experiment::Daphnia, std::string_view(text).substr(split)));
        EXPECT_EQ(memory.runs, whole.runs.size()) << newestRuns << " " << split;
        memory.lesson.inJournal = memory.runs;
        // Whole pictures are long: on a difference only the headings are shown.
        EXPECT_TRUE(journal::chartSvg(Experiment::Daphnia, memory.lesson) == wanted)
            << newestRuns << " " << split << ": " << journal::chartSubtitle(memory.lesson) << " / "
            << journal::chartSubtitle(expected);
      }
    }
  }
}

TEST(JournalFile, ThirtyProgramsOnALargeJournalAllLandInIt) {
  TempFolder temp;
  const std::string path = temp.path() + "/Дафнии.csv";
  {
    std::string text = journal::journalText(Experiment::Daphnia, {});
    JRun old = runOf(0);
    old.at.month = 9;
    const std::string row = journal::runRow(old) + "\r\n";
    while (text.size() < (30u << 20)) text += row;
    put(path, text);
  }
  const std::size_t before = runsIn(path).size();
  constexpr int kPrograms = 30;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) < 0) _exit(2);
      const auto w = appendToJournal(temp.path(), Experiment::Daphnia, runOf(1000 + p));
      _exit(w.kept && w.fileName == "Дафнии.csv" ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<JRun> runs = runsIn(path);
  EXPECT_EQ(runs.size(), before + kPrograms);
  for (int p = 0; p < kPrograms; ++p)
    EXPECT_NE(std::find(runs.begin(), runs.end(), runOf(1000 + p)), runs.end());
  EXPECT_FALSE(fs::exists(temp.path() + "/Дафнии (2).csv"));
  // The chart drawn last holds every one of this lesson's runs.
  EXPECT_NE(contents(temp.path() + "/Дафнии.svg")
                .find("урок 23.12.2026: 30 опытов; в журнале всего " + std::to_string(before + kPrograms)),
            std::string::npos);
}

}  // namespace

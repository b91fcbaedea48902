// The journal of the real programs in a real window: a finished run lands in the documents
// folder with the counts the screen shows, the title confirms it for a few seconds, and a
// folder that cannot be made is said there instead.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "experiment/ExperimentProfile.h"
#include "journal/Csv.h"
#include "programs/Programs.h"
#include "tests/ExperimentFlow.h"
#include "tests/HeadlessScreens.h"
#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;

namespace {

// germpop from its title through the memo and one run shortened by Shift presses.
std::string runOnce(Desktop& desk, Program& germpop) {
  const std::string w = desk.waitForWindow("germpop");
  if (w.empty()) return w;
  desk.waitForScreen(w, wintest::headlessTitle(experiment::microbeProfile()), 10);
  desk.key(w, {"space"});
  desk.waitForScreen(w, wintest::headlessMemo(experiment::microbeProfile()), 120);
  desk.key(w, {"F1", "space"});
  desk.key(w, std::vector<std::string>(30, "Shift_L"), 60);
  static_cast<void>(germpop);
  return w;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JournalWindow, AFinishedRunIsKeptWithTheScreensCountsAndConfirmedInTheTitle) {
  Xvfb x;
  LabFolder lab({"germpop"});
  const std::string docs = lab.path() + "/Документы";
  Desktop desk(x, lab);
  Program germpop(x, lab, "germpop", {}, {"XDG_DOCUMENTS_DIR=" + docs});
  const std::string w = runOnce(desk, germpop);
  ASSERT_FALSE(w.empty()) << germpop.stderrText();
  EXPECT_EQ(desk.waitForTitle(w, "опыт записан", 30), "опыт записан в журнал: Бактерии.csv");
  // The title comes back after a few seconds.
  EXPECT_EQ(desk.waitForTitle(w, std::string(programs::kGermpop.title), 10),
            std::string(programs::kGermpop.title));
  const auto shot = desk.printScreen(w);
  ASSERT_TRUE(shot);
  const std::vector<int> shown = test::sideTableCounts(wintest::toFramebuffer(*shot));
  ASSERT_EQ(shown.size(), 20u);
  const journal::ReadJournal read = journal::readJournal(contents(docs + "/poplab/Бактерии.csv"));
  ASSERT_EQ(read.experiment, journal::Experiment::Microbes);
  ASSERT_EQ(read.runs.size(), 1u);
  EXPECT_EQ(std::vector<int>(read.runs[0].counts.begin(), read.runs[0].counts.end()), shown);
  // The chart of the lesson being held: today's, one run.
  EXPECT_NE(contents(docs + "/poplab/Бактерии.svg").find(": 1 опыт</text>"), std::string::npos);
  kill(germpop.pid(), SIGTERM);
  EXPECT_EQ(germpop.waitForExit(10), 143);
}

// The window closed during the last pause, right after the 20th dot: the run is complete and
// kept, written before the program ends.
TEST(JournalWindow, ARunClosedInItsLastPauseIsKept) {
  Xvfb x;
  LabFolder lab({"germpop"});
  const std::string docs = lab.path() + "/docs";
  Desktop desk(x, lab);
  wintest::XClient client(x.display());
  ASSERT_TRUE(client.ok());
  Program germpop(x, lab, "germpop", {}, {"XDG_DOCUMENTS_DIR=" + docs});
  const std::string w = desk.waitForWindow("germpop");
  ASSERT_FALSE(w.empty()) << germpop.stderrText();
  desk.waitForScreen(w, wintest::headlessTitle(experiment::microbeProfile()), 10);
  desk.key(w, {"space"});
  desk.waitForScreen(w, wintest::headlessMemo(experiment::microbeProfile()), 120);
  desk.key(w, {"F1", "space"});
  desk.key(w, std::vector<std::string>(19, "Shift_L"), 120);  // to the 20th sample, not past it
  std::vector<int> shown;
  const double until = wintest::monotonicSeconds() + 20;
  while (shown.size() < 20 && wintest::monotonicSeconds() < until) {
    if (const auto shot = desk.printScreen(w)) shown = test::sideTableCounts(wintest::toFramebuffer(*shot));
  }
  ASSERT_EQ(shown.size(), 20u);
  client.requestClose(w);
  EXPECT_EQ(germpop.waitForExit(10), 0);
  const journal::ReadJournal read = journal::readJournal(contents(docs + "/poplab/Бактерии.csv"));
  ASSERT_EQ(read.runs.size(), 1u);
  EXPECT_EQ(std::vector<int>(read.runs[0].counts.begin(), read.runs[0].counts.end()), shown);
}

TEST(JournalWindow, AJournalThatCannotBeWrittenIsSaidInTheTitle) {
  Xvfb x;
  LabFolder lab({"germpop"});
  const std::string docs = lab.path() + "/docs";
  std::ofstream(docs) << "a file where the documents folder should be";
  Desktop desk(x, lab);
  Program germpop(x, lab, "germpop", {}, {"XDG_DOCUMENTS_DIR=" + docs});
  const std::string w = runOnce(desk, germpop);
  ASSERT_FALSE(w.empty()) << germpop.stderrText();
  EXPECT_EQ(desk.waitForTitle(w, "опыт не записан", 30), "опыт не записан в журнал: нет папки для журнала");
  kill(germpop.pid(), SIGTERM);
  EXPECT_EQ(germpop.waitForExit(10), 143);
}

}  // namespace

// The three programs in one folder as one whole: the launcher's keys, the hand-over both ways,
// and every way a hand-over can fail, with the real programs under Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/HeadlessScreens.h"
#include "tests/TestSupport.h"
#include "tests/window/Desktop.h"

using namespace poplab;
using console::VideoMode;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;

namespace {

TEST(System, LauncherKeysInTheOrderTyped) {
  struct Case {
    std::vector<std::string> keys;
    const char* next;  // the program that comes up, or "" when the launcher ends
  };
  const Case cases[] = {
      {{"x", "2"}, "fleapop"},
      {{"2", "1"}, "fleapop"},
      {{"0"}, ""},
      {{"KP_1", "Num_Lock", "KP_1", "Num_Lock"}, "germpop"},  // the keypad's 1 counts with Num Lock on
  };
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  for (const auto& c : cases) {
    Program start(x, lab, "start");
    const std::string w = desk.waitForWindow("start");
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10));
    desk.key(w, c.keys, 20);
    if (std::string(c.next).empty()) {
      EXPECT_EQ(start.waitForExit(10), 0);
      continue;
    }
    const std::string next = desk.waitForWindow(c.next);
    ASSERT_FALSE(next.empty()) << c.next << " did not come up; the process "
                               << (start.waitForExit(0) ? "had ended" : "still runs") << "; "
                               << start.stderrText();
    const auto title = desk.waitForScreen(
        next,
        wintest::headlessTitle(std::string(c.next) == "fleapop" ? experiment::daphniaProfile()
                                                                : experiment::microbeProfile()),
        10);
    ASSERT_TRUE(title);
    EXPECT_EQ(wintest::differingPixels(*title, wintest::headlessTitle(std::string(c.next) == "fleapop"
                                                                          ? experiment::daphniaProfile()
                                                                          : experiment::microbeProfile())),
              0)
        << c.next;
    kill(start.pid(), SIGTERM);
    EXPECT_EQ(start.waitForExit(10), 143);
  }
}

// Leaving germpop with "x" and typing "1": the key reaches the launcher, which starts germpop
// again.
TEST(System, KeysTypedAfterLeavingAnExperimentReachTheLauncher) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  Program germpop(x, lab, "germpop");
  std::string w = desk.waitForWindow("germpop");
  ASSERT_FALSE(w.empty());
  const auto title = wintest::headlessTitle(experiment::microbeProfile());
  ASSERT_TRUE(desk.waitForScreen(w, title, 10));
  desk.key(w, {"space"});
  // Typed during the memo: they wait, then the first ends the wait for any key and the space
  // bar starts the run at once; Shift presses cut its pauses short.
  ASSERT_TRUE(desk.waitForChange(w, desk.grab(w)));  // the memo has begun
  desk.key(w, {"a", "space"});
  const double end = wintest::monotonicSeconds() + 120;
  std::string caption;
  while (wintest::monotonicSeconds() < end) {
    desk.key(w, std::vector<std::string>(10, "Shift_L"), 50);
    const auto shot = desk.printScreen(w);
    if (shot && (caption = test::textAt(wintest::toFramebuffer(*shot), VideoMode::Work, 25, 50, 19)) ==
                    test::asShown(VideoMode::Work, "итог 1 эксперимента"))
      break;
  }
  ASSERT_EQ(caption, test::asShown(VideoMode::Work, "итог 1 эксперимента"));
  // "x" leaves; "1", typed once the launcher's window is up, reaches the launcher.
  desk.key(w, {"x"});
  const std::string menu = desk.waitForWindow("start");
  ASSERT_FALSE(menu.empty()) << germpop.stderrText();
  desk.key(menu, {"1"});
  const auto again = desk.waitForScreen(desk.waitForWindow("germpop"), title, 10);
  ASSERT_TRUE(again);
  EXPECT_EQ(wintest::differingPixels(*again, title), 0) << germpop.stderrText();
  kill(germpop.pid(), SIGTERM);
  EXPECT_EQ(germpop.waitForExit(10), 143);
}

// Every way the hand-over to germpop can fail, from the launcher's "1": something that cannot
// be started is reported on the screen (the check never blocks, also on a FIFO), a file that
// starts but is no program fails after close-down.
TEST(System, FailedHandOversReportAndEnd) {
  Xvfb x;
  struct Case {
    const char* what;
    int error;  // the report that shows, 0 for none
    int status;
    const char* stderrText;
  };
  const Case cases[] = {
      {"missing", ENOENT, 0, ""},
      {"unreadable", EACCES, 0, ""},
      {"a folder", EACCES, 0, ""},
      {"a FIFO", EACCES, 0, ""},
      {"a device", EACCES, 0, ""},
      {"not executable", EACCES, 0, ""},
      {"no free file handle", EMFILE, 0, ""},
  };
  for (const auto& c : cases) {
    LabFolder lab({"start"});
    const std::string germpop = lab.path() + "/germpop";
    const std::string what = c.what;
    std::vector<std::string> wrapper;
    if (what == "unreadable") {
      std::ofstream(germpop) << "x";
      chmod(germpop.c_str(), 0);
      wrapper = wintest::asUser();  // root may open anything: the file's mode counts for a user
    } else if (what == "a folder") {
      std::filesystem::create_directory(germpop);
    } else if (what == "a FIFO") {
      ASSERT_EQ(mkfifo(germpop.c_str(), 0777), 0);
    } else if (what == "a device") {
      std::filesystem::create_symlink("/dev/null", germpop);
    } else if (what == "not executable") {
      std::filesystem::copy_file(std::string(POPLAB_PROGRAM_DIR) + "/germpop", germpop);
      chmod(germpop.c_str(), 0644);
    }
    Desktop desk(x, lab);
    Program start(x, lab, "start", wrapper);
    const std::string w = desk.waitForWindow("start");
    ASSERT_FALSE(w.empty()) << c.what << start.stderrText();
    ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10)) << c.what;
    if (c.error == EMFILE) {
      // No free file handle: the soft limit goes down to the lowest handle not in use.
      int lowest = 0;
      while (access(("/proc/" + std::to_string(start.pid()) + "/fd/" + std::to_string(lowest)).c_str(),
                    F_OK) == 0)
        ++lowest;
      int status = -1;
      wintest::runCommand(
          {"prlimit", "--pid", std::to_string(start.pid()), "--nofile=" + std::to_string(lowest) + ":"},
          desk.env(), &status);
      ASSERT_EQ(status, 0);
    }
    // "1", and "2" typed right after it, during the report's short pause: dropped.
    const platform::RgbImage menu = desk.grab(w);
    desk.key(w, {"1", "2"}, 20);
    if (c.error == EMFILE) {
      // The report is on the screen at once; PrintScreen needs a file handle to save it.
      EXPECT_TRUE(desk.waitForChange(w, menu)) << c.what;
      wintest::runCommand({"prlimit", "--pid", std::to_string(start.pid()), "--nofile=256:"}, desk.env());
    }
    if (c.error) {
      const auto report = desk.waitForScreen(w, wintest::headlessLauncher(c.error), 10);
      ASSERT_TRUE(report) << c.what;
      EXPECT_EQ(wintest::differingPixels(*report, wintest::headlessLauncher(c.error)), 0) << c.what;
      EXPECT_FALSE(start.waitForExit(0.6)) << c.what;  // still waiting for its key
      desk.key(w, {"a"});
    }
    EXPECT_EQ(start.waitForExit(10), c.status) << c.what;
    EXPECT_EQ(start.stderrText(), c.stderrText) << c.what;
  }
}

// A program the user may run but not read (mode 111) is started, not refused.
TEST(System, AnExecuteOnlyProgramIsStarted) {
  Xvfb x;
  LabFolder lab;
  chmod((lab.path() + "/germpop").c_str(), 0111);
  Desktop desk(x, lab);
  Program start(x, lab, "start", wintest::asUser());
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty()) << start.stderrText();
  ASSERT_TRUE(desk.waitForStillPicture(w));
  desk.key(w, {"1"});
  EXPECT_FALSE(desk.waitForWindow("germpop").empty()) << start.stderrText();
  kill(start.pid(), SIGTERM);
  EXPECT_EQ(start.waitForExit(10), 143);
}

}  // namespace

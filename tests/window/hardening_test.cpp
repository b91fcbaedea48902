// What a classroom does to the programs, done for real under Xvfb: screenshots into a full disk
// or a missing folder with stderr closed, windows handed over with any place and size, a window
// destroyed from outside, signals in every state, and the chords of the space bar.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "experiment/ExperimentProfile.h"
#include "programs/Programs.h"
#include "tests/HeadlessScreens.h"
#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;
namespace fs = std::filesystem;

namespace {

const std::string kLauncherTitle(programs::kStart.title);

// Waits until the window's title is `expected` (or starts with it); returns the last one read.
std::string waitForName(Desktop& desk, const std::string& window, const std::string& expected,
                        double timeout = 5) {
  const double end = wintest::monotonicSeconds() + timeout;
  std::string name;
  do {
    name = desk.windowName(window);
    if (name.rfind(expected, 0) == 0) return name;
    wintest::sleepSeconds(0.05);
  } while (wintest::monotonicSeconds() < end);
  return name;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

TEST(Hardening, ScreenshotsAreConfirmedInTheTitleAndNeverLeaveABrokenFile) {
  Xvfb x;
  LabFolder lab({"start"});
  Desktop desk(x, lab);
  struct Case {
    const char* what;
    std::string folder;
    bool fill;          // a small file system, full
    bool closedStderr;  // stderr a pipe nobody reads: a failed save's message must not end it
    const char* title;
    const char* stderrLine;  // each failed save's line on stderr
  };
  const Case cases[] = {
      {"saved", lab.pictures(), false, false, "снимок сохранён: poplab-start-", ""},
      {"missing folder", lab.path() + "/no-such-folder", false, true,
       "снимок не сохранён: нет папки для снимков", ""},
      {"full disk", lab.pictures(), true, false, "снимок не сохранён: нет места на диске",
       "start: screenshot not saved in "},
  };
  for (const auto& c : cases) {
    for (const auto& name : filesIn(lab.pictures())) fs::remove(lab.pictures() + "/" + name);
    if (c.fill) {
      if (mount("tmpfs", lab.pictures().c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
      std::ofstream(lab.pictures() + "/filler") << std::string(8000, 'x');
    }
    std::vector<std::string> wrapper;
    if (c.closedStderr) wrapper = {"bash", "-c", "exec \"$0\" 2> >(exit 0)"};
    Program start(x, lab, "start", wrapper, {"XDG_PICTURES_DIR=" + c.folder});
    const std::string w = desk.waitForWindow("start");
    ASSERT_FALSE(w.empty()) << c.what;
    ASSERT_TRUE(desk.waitForStillPicture(w)) << c.what;  // the menu is drawn
    // As a class does: the key pressed again and again, to be sure.
    desk.key(w, std::vector<std::string>(c.fill ? 50 : 1, "Print"), 20);
    const std::string title = waitForName(desk, w, c.title);
    EXPECT_EQ(title.rfind(c.title, 0), 0u) << c.what << ": " << title;
    std::vector<std::string> files = filesIn(lab.pictures());
    std::erase(files, "filler");
    if (std::string(c.what) == "saved") {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(title, std::string("снимок сохранён: ") + files[0]);
      platform::RgbImage image;
      ASSERT_TRUE(platform::readPng(lab.pictures() + "/" + files[0], image));
      EXPECT_EQ(wintest::differingPixels(image, wintest::headlessLauncher()), 0);
      // The confirmation goes after a few seconds.
      EXPECT_EQ(waitForName(desk, w, kLauncherTitle, 10), kLauncherTitle);
    } else {
      EXPECT_TRUE(files.empty()) << c.what << ": " << files.front();
    }
    EXPECT_FALSE(start.waitForExit(0.3)) << c.what << ": it ended";
    desk.key(w, {"0"});
    EXPECT_EQ(start.waitForExit(10), 0) << c.what;
    if (!c.closedStderr) {
      const std::string log = start.stderrText();
      const std::string line = c.stderrLine;
      if (line.empty()) {
        EXPECT_EQ(log, "") << c.what;
      } else {
        EXPECT_EQ(log.rfind(line + lab.pictures() + ": No space left on device\n", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 50) << log;
      }
    }
    if (c.fill) umount2(lab.pictures().c_str(), MNT_DETACH);
  }
}

// A pictures folder on a file system that stops taking writes (a stalled network home, a frozen
// disk): the memo goes on typing while the screenshot waits, and once the folder takes writes
// again the file comes whole and is confirmed.
TEST(Hardening, AStalledPicturesFolderHoldsUpNeitherTheMemoNorTheWindow) {
  LabFolder lab({"fleapop"});
  const std::string image = lab.path() + "/pictures.img", folder = lab.path() + "/stalled";
  fs::create_directories(folder);
  const std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  int status = -1;
  wintest::runCommand({"truncate", "-s", "16M", image}, env, &status);
  if (status == 0) wintest::runCommand({"mkfs.ext4", "-q", "-F", image}, env, &status);
  if (status == 0) wintest::runCommand({"mount", "-o", "loop", image, folder}, env, &status);
  if (status != 0) GTEST_SKIP() << "an ext4 image on a loop device needs root and e2fsprogs";
  // Thawed and gone before the lab folder is removed, whatever happens below.
  struct Mounted {
    const std::vector<std::string>& env;
    const std::string& folder;
    ~Mounted() {
      wintest::runCommand({"fsfreeze", "-u", folder}, env);
      wintest::runCommand({"umount", "-l", folder}, env);
    }
  } mounted{env, folder};

  Xvfb x;
  Desktop desk(x, lab);
  wintest::XClient xc(x.display());
  Program fleapop(x, lab, "fleapop", {}, {"XDG_PICTURES_DIR=" + folder});
  const std::string w = desk.waitForWindow("fleapop");
  ASSERT_FALSE(w.empty()) << fleapop.stderrText();
  desk.key(w, {"space"});
  // The memo is being typed.
  const platform::RgbImage title = xc.grab(w);
  const double typing = wintest::monotonicSeconds() + 10;
  while (wintest::differingPixels(xc.grab(w), title) == 0 && wintest::monotonicSeconds() < typing)
    wintest::sleepSeconds(0.1);
  wintest::runCommand({"fsfreeze", "-f", folder}, env, &status);
  ASSERT_EQ(status, 0);
  desk.key(w, {"Print"});
  wintest::sleepSeconds(0.3);
  const platform::RgbImage before = xc.grab(w);
  wintest::sleepSeconds(1.5);
  EXPECT_GT(wintest::differingPixels(xc.grab(w), before), 0) << "the memo stopped while the folder stalled";
  const std::string fleapopTitle(programs::kFleapop.title);
  EXPECT_EQ(desk.windowName(w), fleapopTitle);

  wintest::runCommand({"fsfreeze", "-u", folder}, env, &status);
  ASSERT_EQ(status, 0);
  const std::string confirmed = waitForName(desk, w, "снимок сохранён: ", 10);
  ASSERT_EQ(confirmed.rfind("снимок сохранён: ", 0), 0u) << confirmed;
  const std::string name = confirmed.substr(std::string("снимок сохранён: ").size());
  platform::RgbImage saved;
  ASSERT_TRUE(platform::readPng(folder + "/" + name, saved));
  EXPECT_EQ(saved.height, 350);
  kill(fleapop.pid(), SIGTERM);
  EXPECT_EQ(fleapop.waitForExit(10), 143);
}

// A Russian desktop keeps its pictures folder in user-dirs.dirs, not in the environment.
TEST(Hardening, ScreenshotsGoWhereTheDesktopsUserDirsSay) {
  Xvfb x;
  LabFolder lab({"start"});  // also the home folder
  Desktop desk(x, lab);
  struct Case {
    const char* line;
    const char* folder;  // under the home folder
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Изображения\"", "Изображения"},
      // A relative path is no folder of the desktop's: the English one stands.
      {"XDG_PICTURES_DIR=\"Изображения\"", "Pictures"},
  };
  for (const Case& c : cases) {
    for (const char* folder : {"Изображения", "Pictures"}) {
      fs::remove_all(lab.path() + "/" + folder);
      fs::create_directory(lab.path() + "/" + folder);
    }
    fs::create_directories(lab.path() + "/.config");
    std::ofstream(lab.path() + "/.config/user-dirs.dirs")
        << "# This file is written by xdg-user-dirs-update\n"
           "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
        << c.line << "\n";
    Program start(x, lab, "start", {}, {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME"});
    const std::string w = desk.waitForWindow("start");
    ASSERT_FALSE(w.empty()) << c.line;
    ASSERT_TRUE(desk.waitForStillPicture(w)) << c.line;  // the menu is drawn
    desk.key(w, {"Print"});
    const std::string title = waitForName(desk, w, "снимок сохранён: ");
    const std::string folder = lab.path() + "/" + c.folder;
    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u) << c.line << ": " << title;
    EXPECT_EQ(title, "снимок сохранён: " + files[0]);
    platform::RgbImage image;
    ASSERT_TRUE(platform::readPng(folder + "/" + files[0], image));
    EXPECT_EQ(wintest::differingPixels(image, wintest::headlessLauncher()), 0);
    const char* other = std::string(c.folder) == "Pictures" ? "Изображения" : "Pictures";
    EXPECT_TRUE(filesIn(lab.path() + "/" + other).empty()) << c.line;
    desk.key(w, {"0"});
    EXPECT_EQ(start.waitForExit(10), 0) << c.line;
  }
}

// No window manager: windows stand where they ask to.
TEST(Hardening, AHandedOverWindowStaysOnTheScreenAndAWindowKeepsItsRealPlace) {
  Xvfb x(false);
  LabFolder lab;
  Desktop desk(x, lab);
  struct Case {
    const char* what;
    std::string handover;
    Desktop::Geometry expected;
  };
  const Case cases[] = {
      {"far off the screen", "v1;window=32767,32767,640,480,0", {640, 544, 640, 480}},
      {"larger than the screen", "v1;window=0,0,16384,16384,0", {0, 0, 1280, 960}},
      {"as it was", "v1;window=100,50,800,600,0", {100, 50, 800, 600}},
  };
  for (const auto& c : cases) {
    Program fleapop(x, lab, "fleapop", {}, {"POPLAB_HANDOVER=" + c.handover});
    const std::string w = desk.waitForWindow("fleapop");
    ASSERT_FALSE(w.empty()) << c.what;
    const auto g = desk.geometry(w);
    EXPECT_EQ(g.x, c.expected.x) << c.what;
    EXPECT_EQ(g.y, c.expected.y) << c.what;
    EXPECT_EQ(g.width, c.expected.width) << c.what;
    EXPECT_EQ(g.height, c.expected.height) << c.what;
  }
  // Moved to 0,0, the launcher hands over where it really stands.
  Program start(x, lab, "start");
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty());
  desk.xdotool({"windowmove", "--sync", w, "0", "0"});
  ASSERT_EQ(desk.geometry(w).x, 0);
  desk.key(w, {"2"});
  const std::string next = desk.waitForWindow("fleapop");
  ASSERT_FALSE(next.empty()) << start.stderrText();
  EXPECT_EQ(desk.geometry(next).x, 0);
  EXPECT_EQ(desk.geometry(next).y, 0);
  kill(start.pid(), SIGTERM);
  EXPECT_EQ(start.waitForExit(10), 143);
}

TEST(Hardening, AWindowDestroyedFromOutsideEndsItAsClosingDoes) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    double after;
  };
  const Case cases[] = {
      {"calibrating", {}, 0.2},
      {"waiting on the title", {}, 1.5},
      {"typing the memo", {"space"}, 1.0},
  };
  for (const auto& c : cases) {
    Program germpop(x, lab, "germpop");
    const std::string w = desk.waitForWindow("germpop");
    ASSERT_FALSE(w.empty()) << c.what;
    if (c.keys.empty()) {
      wintest::sleepSeconds(c.after);  // the state is a time after the start: nothing shows it
    } else {
      // The title, then the keys, until the memo shows.
      ASSERT_TRUE(desk.waitForStillPicture(w)) << c.what;
      const platform::RgbImage title = desk.grab(w);
      desk.key(w, c.keys);
      ASSERT_TRUE(desk.waitForChange(w, title)) << c.what;
    }
    desk.xdotool({"windowclose", w});
    EXPECT_EQ(germpop.waitForExit(10), 0) << c.what;
    EXPECT_EQ(germpop.stderrText(), "") << c.what;
  }
}

TEST(Hardening, SignalsEndTheProgramInEveryStateUnlessIgnoredFromTheStart) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> keys;
    double after;
    int signal, status;
  };
  const Case cases[] = {
      {"launcher waiting", "start", {}, 0.5, SIGINT, 130},
      {"calibrating", "germpop", {}, 0.2, SIGTERM, 143},
      {"title waiting", "germpop", {}, 1.5, SIGINT, 130},
      {"typing the memo", "fleapop", {"space"}, 1.0, SIGTERM, 143},
  };
  for (const auto& c : cases) {
    Program p(x, lab, c.program);
    const std::string w = desk.waitForWindow(c.program);
    ASSERT_FALSE(w.empty()) << c.what;
    if (c.keys.empty()) {
      wintest::sleepSeconds(c.after);  // the state is a time after the start: nothing shows it
    } else {
      // The title, then the keys, until the memo shows.
      ASSERT_TRUE(desk.waitForStillPicture(w)) << c.what;
      const platform::RgbImage title = desk.grab(w);
      desk.key(w, c.keys);
      ASSERT_TRUE(desk.waitForChange(w, title)) << c.what;
    }
    kill(p.pid(), c.signal);
    EXPECT_EQ(p.waitForExit(10), c.status) << c.what;
  }
  // Started in the background with SIGINT ignored: it stays ignored, SIGTERM still ends it, and
  // so it is across a hand-over.
  Program start(x, lab, "start", {"sh", "-c", "trap '' INT; exec \"$0\""});
  std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty());
  kill(start.pid(), SIGINT);
  EXPECT_FALSE(start.waitForExit(0.5));
  desk.key(w, {"1"});
  ASSERT_FALSE(desk.waitForWindow("germpop").empty());
  kill(start.pid(), SIGINT);
  EXPECT_FALSE(start.waitForExit(0.5));
  kill(start.pid(), SIGTERM);
  EXPECT_EQ(start.waitForExit(10), 143);
}

// The PC gave the space character with Ctrl or Alt held too: each ends the title's wait.
TEST(Hardening, CtrlAndAltSpaceActAsTheSpaceBar) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  const auto title = wintest::headlessTitle(experiment::microbeProfile());
  for (const char* chord : {"ctrl+space", "alt+space"}) {
    Program germpop(x, lab, "germpop");
    const std::string w = desk.waitForWindow("germpop");
    ASSERT_FALSE(w.empty()) << chord;
    ASSERT_TRUE(desk.waitForScreen(w, title, 10)) << chord;
    wintest::sleepSeconds(1.5);  // past the calibration second: waiting for the space bar
    const platform::RgbImage shown = desk.grab(w);
    desk.key(w, {chord});
    EXPECT_TRUE(desk.waitForChange(w, shown, 5)) << chord << ": still on the title";
    const auto shot = desk.printScreen(w);
    ASSERT_TRUE(shot) << chord;
    EXPECT_EQ(shot->height, 350) << chord << ": still on the title";
    kill(germpop.pid(), SIGTERM);
    EXPECT_EQ(germpop.waitForExit(10), 143);
  }
}

}  // namespace

// The real programs in a real window under Xvfb: keys sent as a person types them, screens read
// from PrintScreen's PNG files and compared with what the headless host draws for the same flow.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>

#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/HeadlessScreens.h"
#include "tests/TestSupport.h"
#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab;
using console::VideoMode;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::XClient;
using wintest::Xvfb;

namespace {

std::string captionOf(const platform::RgbImage& shot) {
  return test::textAt(wintest::toFramebuffer(shot), VideoMode::Work, 25, 50, 19);
}

// The road of a typical use: the launcher, "2", fleapop's title, the memo, a run, and back.
// The test helper that reads text off a screenshot: a picture taller than the work screen (a
// grab of a larger window) gives the screen's rows and no more.
TEST(Desktop, APictureTallerThanTheScreenGivesTheScreensRows) {
  platform::RgbImage tall;
  tall.width = 640;
  tall.height = 480;
  tall.pixels.assign(640u * 480u, host::kEgaPalette[1]);
  for (int x = 0; x < 640; ++x) tall.pixels[349u * 640u + static_cast<unsigned>(x)] = host::kEgaPalette[15];
  const host::Framebuffer fb = wintest::toFramebuffer(tall);
  EXPECT_EQ(fb.height, host::Framebuffer::kMaxHeight);
  EXPECT_EQ(fb.index(0, 0), 1);
  EXPECT_EQ(fb.index(639, 349), 15);
}

TEST(Window, StartFleapopTitleSpaceMemoF1ShiftAndBackToTheSameMenu) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  Program fleapop(x, lab, "start");
  const std::string first = desk.waitForWindow("start");
  ASSERT_FALSE(first.empty()) << fleapop.stderrText();
  const auto menu1 = desk.waitForScreen(first, wintest::headlessLauncher(), 10);
  ASSERT_TRUE(menu1);
  EXPECT_EQ(wintest::differingPixels(*menu1, wintest::headlessLauncher()), 0);
  desk.key(first, {"2"});
  const std::string w = desk.waitForWindow("fleapop");
  ASSERT_FALSE(w.empty()) << fleapop.stderrText();

  // The title screen, to the pixel, and the PNG's pixel shape of a 4:3 screen.
  const auto title = desk.waitForScreen(w, wintest::headlessTitle(experiment::daphniaProfile()), 10);
  ASSERT_TRUE(title);
  EXPECT_EQ(wintest::differingPixels(*title, wintest::headlessTitle(experiment::daphniaProfile())), 0);
  EXPECT_EQ(title->physX, 12u);
  EXPECT_EQ(title->physY, 5u);

  // The space bar; the memo typed out to its end.
  desk.key(w, {"space"});
  const auto memoExpected = wintest::headlessMemo(experiment::daphniaProfile());
  const double typingStart = wintest::monotonicSeconds();
  const auto memo = desk.waitForScreen(w, memoExpected, 120);
  ASSERT_TRUE(memo);
  EXPECT_EQ(wintest::differingPixels(*memo, memoExpected), 0);
  EXPECT_EQ(memo->physX, 48u);
  EXPECT_EQ(memo->physY, 35u);
  const double typing = wintest::monotonicSeconds() - typingStart;
  EXPECT_GT(typing, 20.0);  // about 25 ms a character
  EXPECT_LT(typing, 120.0);

  // F1 is "another key": it ends the wait for any key, and the space bar then starts the run.
  desk.key(w, {"F1"});
  wintest::sleepSeconds(0.3);
  auto shot = desk.printScreen(w);
  ASSERT_TRUE(shot);
  EXPECT_EQ(wintest::differingPixels(*shot, memoExpected), 0);
  desk.key(w, {"space"});
  const double runStart = wintest::monotonicSeconds();
  // Shift alone ends the one-second pauses: 20 presses make the run short.
  std::vector<std::string> shifts(30, "Shift_L");
  desk.key(w, shifts, 60);
  std::string caption;
  while (wintest::monotonicSeconds() - runStart < 30) {
    shot = desk.printScreen(w);
    if (shot && (caption = captionOf(*shot)) == test::asShown(VideoMode::Work, "итог 1 эксперимента")) break;
    wintest::sleepSeconds(0.2);
  }
  EXPECT_EQ(caption, test::asShown(VideoMode::Work, "итог 1 эксперимента"));
  EXPECT_LT(wintest::monotonicSeconds() - runStart, 15.0);  // not 20 s of pauses

  // The daphnia program drops the first key; the second leaves for the launcher, which draws
  // its menu.
  desk.key(w, {"q", "x"});
  const std::string menu = desk.waitForWindow("start");
  ASSERT_FALSE(menu.empty()) << fleapop.stderrText();
  const auto launcher = desk.waitForScreen(menu, wintest::headlessLauncher(), 10);
  ASSERT_TRUE(launcher);
  EXPECT_EQ(wintest::differingPixels(*launcher, wintest::headlessLauncher()), 0);
  desk.key(menu, {"0"});
  EXPECT_EQ(fleapop.waitForExit(10), 0);
}

TEST(Window, ClosingTheWindowOrASignalEndsTheProgram) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  XClient client(x.display());
  ASSERT_TRUE(client.ok());
  {
    Program start(x, lab, "start");
    const std::string w = desk.waitForWindow("start");
    ASSERT_FALSE(w.empty());
    client.requestClose(w);
    EXPECT_EQ(start.waitForExit(10), 0) << start.stderrText();
  }
  for (const auto& [sig, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}}) {
    Program germpop(x, lab, "germpop");
    ASSERT_FALSE(desk.waitForWindow("germpop").empty());
    kill(germpop.pid(), sig);  // during the calibration second or on the title
    EXPECT_EQ(germpop.waitForExit(10), status) << sig << germpop.stderrText();
  }
}

// The host keys, on desktops that keep PrintScreen and know F11: Ctrl+F5 saves the same PNG,
// F11 toggles fullscreen as Alt+Enter does, and none of them is a key for the program: the
// hand-over report, waiting for one key, still waits after all of them.
TEST(Window, CtrlF5SavesTheScreenF11TogglesFullscreenAndNeitherReachesTheProgram) {
  Xvfb x;
  LabFolder lab({"start"});
  Desktop desk(x, lab);
  Program start(x, lab, "start");
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty());
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10));
  const auto printed = desk.printScreen(w);
  const auto ctrlF5 = desk.printScreen(w, 5, "ctrl+F5");
  ASSERT_TRUE(printed && ctrlF5);
  EXPECT_EQ(wintest::differingPixels(*ctrlF5, *printed), 0);
  EXPECT_EQ(wintest::differingPixels(*ctrlF5, wintest::headlessLauncher()), 0);
  EXPECT_EQ(ctrlF5->physX, printed->physX);

  const auto windowed = desk.geometry(w);
  for (const char* toggle : {"F11", "alt+Return"}) {
    desk.key(w, {toggle});
    const auto full = desk.waitForSize(w, 1280, 1024);
    EXPECT_EQ(full.width, 1280) << toggle;
    EXPECT_EQ(full.height, 1024) << toggle;
    desk.key(w, {toggle});
    const auto back = desk.waitForSize(w, windowed.width, windowed.height);
    EXPECT_EQ(back.width, windowed.width) << toggle;
    EXPECT_EQ(back.height, windowed.height) << toggle;
  }

  // germpop is missing: "1" brings the report, which waits for one key.
  desk.key(w, {"1"});
  const auto report = wintest::headlessLauncher(ENOENT);
  ASSERT_TRUE(desk.waitForScreen(w, report, 10));
  desk.key(w, {"F11", "F11", "ctrl+F5", "alt+Return", "alt+Return", "Print"}, 300);
  const auto shot = desk.printScreen(w, 5, "ctrl+F5");
  ASSERT_TRUE(shot);
  EXPECT_EQ(wintest::differingPixels(*shot, report), 0);
  EXPECT_FALSE(start.waitForExit(0.5)) << "a host key answered the report";
  desk.key(w, {"a"});
  EXPECT_EQ(start.waitForExit(10), 0);
}

TEST(Window, WithoutADisplayOneLineOnStderrInTheUsersLanguageAndStatusOne) {
  LabFolder lab;
  struct Case {
    std::vector<std::string> env;
    std::string line;
  } cases[] = {
      {{}, "start: cannot open a window: no display (DISPLAY is not set)\n"},
      {{"LANG=ru_RU.UTF-8"}, "start: не удаётся открыть окно: нет экрана (не задана переменная DISPLAY)\n"},
      // A display named that no server answers: the X library's own words stay off the terminal.
      {{"LANG=ru_RU.UTF-8", "DISPLAY=:9873"}, "start: не удаётся открыть окно: нет связи с экраном :9873\n"},
      {{"LANG=en_GB.UTF-8", "DISPLAY=:9873"},
       "start: cannot open a window: cannot connect to the display :9873\n"},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::vector<std::string> env = c.env;
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    const std::string out =
        wintest::runCommand({"sh", "-c", "cd '" + lab.path() + "' && ./start 2>&1"}, env, &status);
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_EQ(out, c.line);
  }
}

TEST(Window, ResizedAndFullscreenThePictureStaysFourByThreeAndExactAndGoesAlong) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  XClient client(x.display());
  Program start(x, lab, "start");
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty());
  const auto expected = wintest::headlessLauncher();
  ASSERT_TRUE(desk.waitForScreen(w, expected, 10));
  // A wide window: black bars left and right, the grey picture 4:3 in the middle.
  client.resize(w, 1000, 500);
  // Until the resized window shows its picture again: at its new size, grey in the middle and,
  // where it is wider than 4:3, black at both sides (the server keeps the old picture's pixels
  // in a resized window until the program draws).
  auto grabWhen = [&](const std::string& window, int width, int height) {
    const double end = wintest::monotonicSeconds() + 10;
    const auto drawn = [&](const platform::RgbImage& g) {
      if (g.width != width || g.height != height || g.at(width / 2, height / 2) != 0xAAAAAAu) return false;
      return width * 3 <= height * 4 || (g.at(0, height / 2) == 0 && g.at(width - 1, height / 2) == 0);
    };
    platform::RgbImage g = client.grab(window);
    while (!drawn(g) && wintest::monotonicSeconds() < end) {
      wintest::sleepSeconds(0.02);
      g = client.grab(window);
    }
    return g;
  };
  const auto shown = grabWhen(w, 1000, 500);
  ASSERT_EQ(shown.width, 1000);
  ASSERT_EQ(shown.height, 500);
  int left = 0;
  while (left < shown.width && shown.at(left, 250) == 0) ++left;
  int right = shown.width - 1;
  while (right >= 0 && shown.at(right, 250) == 0) --right;
  EXPECT_NEAR(right - left + 1, 500 * 4 / 3, 2);
  EXPECT_NEAR(left, (1000 - 666) / 2, 2);
  EXPECT_EQ(shown.at(left + 5, 5), 0xAAAAAAu);
  // Alt+Enter: fullscreen, still the exact picture, and no key for the program.
  desk.key(w, {"alt+Return"});
  const auto full = grabWhen(w, 1280, 1024);
  EXPECT_EQ(full.width, 1280);
  EXPECT_EQ(full.height, 1024);
  const auto shot = desk.printScreen(w);
  ASSERT_TRUE(shot);
  EXPECT_EQ(wintest::differingPixels(*shot, expected), 0);
  // The next program takes the window's place: still fullscreen.
  desk.key(w, {"2"});
  const std::string next = desk.waitForWindow("fleapop");
  ASSERT_FALSE(next.empty());
  const auto nextShown = grabWhen(next, 1280, 1024);
  EXPECT_EQ(nextShown.width, 1280);
  EXPECT_EQ(nextShown.height, 1024);
  kill(start.pid(), SIGTERM);
  EXPECT_EQ(start.waitForExit(10), 143);
}

}  // namespace

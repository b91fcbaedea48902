// The desktop host with the real programs under Xvfb: where it looks for the programs, the
// clock it keeps, how it fails at exec, and how it treats signals, chords and titles.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/HeadlessScreens.h"
#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;

namespace {

// A script that leaves a mark where it ran: a program a hand-over must not start.
void plantProgram(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/planted-ran\"\nsleep 30\n";
  chmod(path.c_str(), 0755);
}

// The installed launcher run from another folder, by its full path.
std::vector<std::string> runFrom(const LabFolder& installed) {
  return {"sh", "-c", "exec \"$1\"", "sh", installed.path() + "/start"};
}

// Live processes (zombies aside) whose program file is `file`, apart from `except`.
std::vector<pid_t> othersRunning(const std::string& file, pid_t except) {
  std::vector<pid_t> found;
  const std::filesystem::path wanted = std::filesystem::canonical(file);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (pid == except || error || exe != wanted) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') continue;
    found.push_back(pid);
  }
  return found;
}

// The launcher's window once its menu is shown; empty if it is not within 10 s.
std::string launcherMenu(Desktop& desk) {
  const std::string w = desk.waitForWindow("start");
  return !w.empty() && desk.waitForScreen(w, wintest::headlessLauncher(), 10) ? w : "";
}

// Waits up to the time for no other process to run `file`.
bool noOtherRuns(const std::string& file, pid_t except, double timeoutSeconds) {
  for (const double end = wintest::monotonicSeconds() + timeoutSeconds;; wintest::sleepSeconds(0.02)) {
    if (othersRunning(file, except).empty()) return true;
    if (wintest::monotonicSeconds() > end) return false;
  }
}

TEST(DesktopHost, ProgramsAreLookedUpBesideTheLauncherNotInTheCurrentFolder) {
  Xvfb x;
  LabFolder installed;
  LabFolder elsewhere(std::vector<std::string>{});
  plantProgram(elsewhere.path(), "fleapop");
  Desktop desk(x, elsewhere);
  Program start(x, elsewhere, "start", runFrom(installed));
  const std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  desk.key(w, {"2"});
  EXPECT_FALSE(desk.waitForWindow("fleapop").empty()) << start.stderrText();
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/planted-ran"));
}

TEST(DesktopHost, AProgramMissingBesideTheLauncherIsReportedEvenIfTheCurrentFolderHasOne) {
  Xvfb x;
  LabFolder installed({"start", "fleapop"});
  LabFolder elsewhere(std::vector<std::string>{});
  plantProgram(elsewhere.path(), "germpop");
  Desktop desk(x, elsewhere);
  Program start(x, elsewhere, "start", runFrom(installed));
  const std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  desk.key(w, {"1"});
  const auto report = desk.waitForScreen(w, wintest::headlessLauncher(ENOENT), 10);
  ASSERT_TRUE(report);
  EXPECT_EQ(wintest::differingPixels(*report, wintest::headlessLauncher(ENOENT)), 0);
  wintest::sleepSeconds(0.6);  // keys typed during the report's short pause are dropped
  desk.key(w, {"a"});
  EXPECT_EQ(start.waitForExit(10), 0);
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/planted-ran"));
}

// A file that passes the check but that the system refuses to run.
TEST(DesktopHost, AProgramTheSystemRefusesIsReportedInTheWindowThenAKey) {
  Xvfb x;
  const auto expected = wintest::headlessScreen(
      "START", [](console::Console& c) { return launcher::launcherMain(c); }, {{1.0, "1"}},
      [](platform::HeadlessHost& h) { h.setExecError("./germpop", ENOEXEC); });
  struct Case {
    const char* what;
    std::string content;
  };
  std::string otherArchitecture;
  {
    std::ifstream in(std::string(POPLAB_PROGRAM_DIR) + "/germpop", std::ios::binary);
    otherArchitecture.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(otherArchitecture.size(), 20u);
    otherArchitecture[18] = '\xB7';  // e_machine: AArch64
    otherArchitecture[19] = '\0';
  }
  const Case cases[] = {
      {"a script whose interpreter is missing", "#!/nonexistent/interpreter\necho hello\n"},
      {"a text without #!", "this is a text, not a program\n"},
      {"an empty file", ""},
      {"another architecture's program", otherArchitecture},
  };
  for (const Case& c : cases) {
    LabFolder lab({"start"});
    {
      std::ofstream out(lab.path() + "/germpop", std::ios::binary);
      out << c.content;
    }
    chmod((lab.path() + "/germpop").c_str(), 0755);
    Desktop desk(x, lab);
    Program start(x, lab, "start");
    const std::string first = desk.waitForWindow("start");
    ASSERT_FALSE(first.empty()) << c.what << start.stderrText();
    ASSERT_TRUE(desk.waitForScreen(first, wintest::headlessLauncher(), 10)) << c.what;
    desk.key(first, {"1"});
    // The window closes for the hand-over; the report comes in a new window where it stood
    // (the X server may give it the same id).
    std::string w;
    std::optional<platform::RgbImage> report;
    for (double end = wintest::monotonicSeconds() + 10;
         (!report || wintest::differingPixels(*report, expected) != 0) &&
         wintest::monotonicSeconds() < end;) {
      w = desk.waitForWindow("start", 1);
      if (!w.empty()) report = desk.waitForScreen(w, expected, 1);
    }
    ASSERT_TRUE(report) << c.what << start.stderrText();
    EXPECT_EQ(wintest::differingPixels(*report, expected), 0) << c.what;
    // What held the launcher's memory for the exec has gone with the refusal.
    EXPECT_TRUE(noOtherRuns(lab.path() + "/start", start.pid(), 5)) << c.what;
    wintest::sleepSeconds(0.6);
    EXPECT_FALSE(start.waitForExit(0.1)) << c.what;  // waiting for its key
    desk.key(w, {"a"});
    EXPECT_EQ(start.waitForExit(10), 255) << c.what;
    EXPECT_EQ(start.stderrText(), "run-time error R6006\n- bad format on exec\n") << c.what;
  }
}

// A closed terminal or a logout ends the program as SIGTERM does: by its own exit, with the
// window closed and nothing half written left behind.
TEST(DesktopHost, SighupEndsTheProgramAsSigtermDoes) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  for (const char* program : {"start", "fleapop"}) {
    Program p(x, lab, program);
    ASSERT_FALSE(desk.waitForWindow(program).empty()) << program;
    wintest::sleepSeconds(0.3);
    kill(p.pid(), SIGHUP);
    EXPECT_EQ(p.waitForExit(10), 129) << program;
    EXPECT_FALSE(p.killedBySignal()) << program;
  }
}

// A signal that comes while the window closes for a hand-over ends the run: the next program
// does not start. The launcher is held there by the X server holding its requests.
TEST(DesktopHost, ASigtermDuringTheHandOverEndsTheRun) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  wintest::XClient xc(x.display());
  ASSERT_TRUE(xc.ok());
  for (const int sig : {SIGTERM, SIGHUP}) {
    Program start(x, lab, "start");
    const std::string w = launcherMenu(desk);
    ASSERT_FALSE(w.empty()) << start.stderrText();
    desk.xdotool({"windowfocus", "--sync", w});
    xc.holdServer(true);
    xc.pressKey("2");
    wintest::sleepSeconds(0.5);  // the launcher took the key and waits for the server
    kill(start.pid(), sig);
    wintest::sleepSeconds(0.1);
    xc.holdServer(false);
    EXPECT_EQ(start.waitForExit(5), 128 + sig) << sig;
    EXPECT_TRUE(desk.waitForWindow("fleapop", 0.5).empty()) << sig;
  }
}

// Chords typed in one burst, as on-screen keyboards and remote tools type them, give what they
// give when typed slowly: Ctrl+0 and Alt+0 do not end the launcher, Ctrl+1 and Alt+1 start
// nothing; the plain key still does.
TEST(DesktopHost, AChordTypedInOneBurstIsJudgedByTheModifiersItWasTypedWith) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  wintest::XClient xc(x.display());
  ASSERT_TRUE(xc.ok());
  Program start(x, lab, "start");
  const std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  desk.xdotool({"windowfocus", "--sync", w});
  for (int i = 0; i < 6; ++i) {
    for (const char* modifier : {"Control_L", "Alt_L", "Control_R"}) {
      xc.chord({modifier, "0"});
      xc.chord({modifier, "1"});
    }
  }
  wintest::sleepSeconds(0.5);
  EXPECT_FALSE(start.waitForExit(0.1));
  EXPECT_TRUE(desk.waitForWindow("germpop", 0.2).empty());
  xc.chord({"0"});
  EXPECT_EQ(start.waitForExit(5), 0);
}

bool covers(const Desktop::Geometry& g, int width, int height) {
  return g.x == 0 && g.y == 0 && g.width == width && g.height == height;
}

// Waits until the window's geometry satisfies `done`; the last geometry read.
Desktop::Geometry waitForGeometry(Desktop& desk, const std::string& w,
                                  const std::function<bool(const Desktop::Geometry&)>& done) {
  Desktop::Geometry g;
  for (double end = wintest::monotonicSeconds() + 5; wintest::monotonicSeconds() < end;) {
    g = desk.geometry(w);
    if (done(g)) break;
    wintest::sleepSeconds(0.05);
  }
  return g;
}

// With no window manager (a kiosk): F11 and Alt+Enter cover the screen and go back, a press
// costs no wait for an answer that never comes, and a hand-over keeps the fullscreen state.
TEST(DesktopHost, FullscreenWorksWithoutAWindowManager) {
  constexpr int kWidth = 1280, kHeight = 1024;
  Xvfb x(false, kWidth, kHeight);
  LabFolder lab;
  Desktop desk(x, lab);
  Program start(x, lab, "start");
  const std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  const Desktop::Geometry windowed = desk.geometry(w);
  ASSERT_FALSE(covers(windowed, kWidth, kHeight));
  for (const char* key : {"F11", "alt+Return"}) {
    desk.key(w, {key});
    EXPECT_TRUE(
        covers(waitForGeometry(desk, w, [&](auto g) { return covers(g, kWidth, kHeight); }), kWidth, kHeight))
        << key;
    const auto shot = desk.waitForScreen(w, wintest::headlessLauncher(), 5);
    ASSERT_TRUE(shot) << key;
    EXPECT_EQ(wintest::differingPixels(*shot, wintest::headlessLauncher()), 0) << key;
    desk.key(w, {key});
    const auto back = waitForGeometry(desk, w, [&](auto g) { return !covers(g, kWidth, kHeight); });
    EXPECT_EQ(back.width, windowed.width) << key;
    EXPECT_EQ(back.height, windowed.height) << key;
  }
  // Forty presses, then the key that hands over: no press waits for the server (before, each
  // stood about 100 ms).
  std::vector<std::string> keys(40, "F11");
  keys.push_back("F11");  // an odd count: fullscreen for the hand-over
  keys.push_back("2");
  const double typed = wintest::monotonicSeconds();
  desk.key(w, keys, 10);  // 10 ms apart: closer, X11 presses would pass for auto-repeats
  const std::string next = desk.waitForWindow("fleapop");
  EXPECT_LT(wintest::monotonicSeconds() - typed, 3.0);
  ASSERT_FALSE(next.empty()) << start.stderrText();
  const auto handed = waitForGeometry(desk, next, [&](auto g) { return covers(g, kWidth, kHeight); });
  EXPECT_TRUE(covers(handed, kWidth, kHeight))
      << handed.x << "," << handed.y << " " << handed.width << "x" << handed.height;
  desk.key(next, {"F11"});
  const auto back = waitForGeometry(desk, next, [&](auto g) { return !covers(g, kWidth, kHeight); });
  EXPECT_EQ(back.width, windowed.width);
  EXPECT_EQ(back.height, windowed.height);
}

// The regular files in `folder`.
int filesIn(const std::string& folder) {
  std::error_code error;
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder, error))
    if (e.is_regular_file() && e.file_size() > 0) ++n;
  return n;
}

// Whether the process has a file of `folder` mapped.
bool mapsFileIn(pid_t pid, const std::string& folder) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(" " + folder + "/") != std::string::npos) return true;
  return false;
}

// The launcher's start compiles the keyboard's compose table (which the input method reads at
// every start) into the user's cache folder; the experiment it hands over to maps it instead of
// reading the table again, and takes its keys as before. A folder the user names in
// XCOMPOSECACHE is the one used; where the folder cannot be made (a FIFO stands in its way), the
// programs read the table as before, and say nothing of it.
TEST(DesktopHost, TheKeyboardsComposeTableIsCompiledOnceInTheUsersCache) {
  enum class Cache { Ours, Named, Blocked };
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  Xvfb x;
  for (const Cache cache : {Cache::Ours, Cache::Named, Cache::Blocked}) {
    SCOPED_TRACE(static_cast<int>(cache));
    LabFolder lab;
    ASSERT_EQ(chown(lab.path().c_str(), user, -1), 0);  // the user's home
    std::vector<std::string> env = {"LANG=C.UTF-8"};
    const std::string own = lab.path() + "/own table", ours = lab.path() + "/.cache/poplab/compose";
    if (cache == Cache::Named) {
      std::filesystem::create_directory(own);
      ASSERT_EQ(chown(own.c_str(), user, -1), 0);
      env.push_back("XCOMPOSECACHE=" + own);
    }
    if (cache == Cache::Blocked) {
      std::filesystem::create_directory(lab.path() + "/.cache");
      ASSERT_EQ(chown((lab.path() + "/.cache").c_str(), user, -1), 0);
      ASSERT_EQ(mkfifo((lab.path() + "/.cache/poplab").c_str(), 0600), 0);
    }
    const std::string table = cache == Cache::Named ? own : ours;
    const int tables = cache == Cache::Blocked ? 0 : 1;
    Desktop desk(x, lab);
    Program start(x, lab, "start", wintest::asUser(), env);
    const std::string w = launcherMenu(desk);
    ASSERT_FALSE(w.empty()) << start.stderrText();
    EXPECT_EQ(filesIn(table), tables) << table;
    if (cache == Cache::Named) {
      EXPECT_FALSE(std::filesystem::exists(lab.path() + "/.cache/poplab"));
    }
    desk.key(w, {"2"});
    const std::string f = desk.waitForWindow("fleapop");
    ASSERT_FALSE(f.empty()) << start.stderrText();
    EXPECT_EQ(mapsFileIn(start.pid(), table), tables == 1) << table;
    ASSERT_TRUE(desk.waitForScreen(f, wintest::headlessTitle(experiment::daphniaProfile()), 10));
    const auto title = desk.grab(f);
    desk.key(f, {"space"});
    EXPECT_TRUE(desk.waitForChange(f, title));
    EXPECT_EQ(start.stderrText(), "");
    kill(start.pid(), SIGTERM);
    EXPECT_EQ(start.waitForExit(10), 143);
  }
}

// The launcher's memory is let go beside the next program, by a process that shares it until
// the exec: that process holds none of the launcher's files (the old window closes with the
// exec), ends soon after, and is no child of the next program.
TEST(DesktopHost, NothingOfTheLauncherOutlivesItsHandOver) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  Program start(x, lab, "start");
  const std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  desk.key(w, {"2"});
  ASSERT_FALSE(desk.waitForWindow("fleapop").empty()) << start.stderrText();
  EXPECT_TRUE(desk.waitForWindow("start", 0.2).empty());
  EXPECT_TRUE(noOtherRuns(lab.path() + "/start", -1, 5));
  int children = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(start.pid()) + "/task"))
    if (std::ifstream(entry.path() / "children").peek() != std::ifstream::traits_type::eof()) ++children;
  EXPECT_EQ(children, 0);
}

// Under a window manager that reads only the legacy title (WM_NAME), the title is the program's
// own, not its UTF-8 bytes read as Latin-1; and under evilwm a window handed over again and
// again stays where it stood (before, it moved 1 px up and left each time).
TEST(DesktopHost, TheLegacyTitleReadsRightAndHandOversDoNotMoveTheWindow) {
  Xvfb x;
  LabFolder lab({"start"});
  // A launcher under fleapop's name: "2" hands over to a launcher again.
  std::filesystem::copy_file(lab.path() + "/start", lab.path() + "/fleapop");
  Desktop desk(x, lab);
  wintest::XClient xc(x.display());
  ASSERT_TRUE(xc.ok());
  Program start(x, lab, "start");
  std::string w = launcherMenu(desk);
  ASSERT_FALSE(w.empty()) << start.stderrText();
  EXPECT_EQ(xc.legacyTitle(w), desk.windowName(w));
  EXPECT_NE(desk.windowName(w).find("снимок"), std::string::npos);  // Cyrillic: the confirmation
  const Desktop::Geometry first = desk.geometry(w);
  for (int i = 0; i < 30; ++i) {
    desk.key(w, {"2"});
    const std::string program = "fleapop";
    // The next window: once the picture is up, it stands where it will stay.
    std::optional<platform::RgbImage> shot;
    for (double end = wintest::monotonicSeconds() + 10;
         (!shot || wintest::differingPixels(*shot, wintest::headlessLauncher()) != 0) &&
         wintest::monotonicSeconds() < end;) {
      w = desk.waitForWindow(program, 1);
      if (!w.empty()) shot = desk.waitForScreen(w, wintest::headlessLauncher(), 1);
    }
    ASSERT_TRUE(shot) << i;
    const Desktop::Geometry g = desk.geometry(w);
    ASSERT_EQ(g.x, first.x) << "hand-over " << i + 1 << start.stderrText();
    ASSERT_EQ(g.y, first.y) << "hand-over " << i + 1;
    EXPECT_EQ(g.width, first.width);
    EXPECT_EQ(g.height, first.height);
  }
}

// A session script's "evilwm & poplab": the window manager comes up just as the launcher's
// window is mapped, and takes it before the window is focused. The launcher shows its menu and
// stays until ended, every time, with nothing on stderr. The starts run side by side, each on its
// own display, the manager started a few milliseconds apart from the program.
TEST(DesktopHost, TheLauncherStartsTogetherWithItsWindowManager) {
  constexpr int kStarts = 20;
  LabFolder lab({"start"});
  std::vector<std::unique_ptr<Xvfb>> displays;
  std::vector<std::unique_ptr<Program>> programs;
  for (int i = 0; i < kStarts; ++i) {
    displays.push_back(std::make_unique<Xvfb>(false));
    // Half with the manager first, as the script has it; half with the program first.
    if (i % 2 == 0) displays.back()->startWindowManager();
    programs.push_back(std::make_unique<Program>(*displays.back(), lab, "start"));
    if (i % 2 == 1) {
      wintest::sleepSeconds(0.001 * (i % 10));
      displays.back()->startWindowManager();
    }
  }
  for (int i = 0; i < kStarts; ++i) {
    Desktop desk(*displays[static_cast<std::size_t>(i)], lab);
    Program& start = *programs[static_cast<std::size_t>(i)];
    const std::string w = desk.waitForWindow("start", 20);
    ASSERT_FALSE(w.empty()) << "start " << i << ": " << start.stderrText();
    EXPECT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10)) << "start " << i;
    EXPECT_FALSE(start.waitForExit(0)) << "start " << i << ": " << start.stderrText();
  }
  for (int i = 0; i < kStarts; ++i) {
    Program& start = *programs[static_cast<std::size_t>(i)];
    kill(start.pid(), SIGTERM);
    EXPECT_TRUE(start.waitForExit(10)) << "start " << i;
    EXPECT_EQ(start.stderrText(), "") << "start " << i;
  }
}

// Docks and task bars show the three programs as one application: the class part of WM_CLASS
// is "poplab" in every window, the instance part the program's file name, before and after a
// hand-over.
TEST(DesktopHost, EveryWindowIsOfTheOneApplicationPoplab) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  wintest::XClient xc(x.display());
  ASSERT_TRUE(xc.ok());
  using Class = std::pair<std::string, std::string>;
  Program start(x, lab, "start");
  const std::string first = desk.waitForWindow("start");
  ASSERT_FALSE(first.empty()) << start.stderrText();
  EXPECT_EQ(xc.windowClass(first), Class("start", "poplab"));
  ASSERT_TRUE(desk.waitForScreen(first, wintest::headlessLauncher(), 10));
  desk.key(first, {"2"});
  const std::string next = desk.waitForWindow("fleapop");
  ASSERT_FALSE(next.empty()) << start.stderrText();
  EXPECT_EQ(xc.windowClass(next), Class("fleapop", "poplab"));
  Program germpop(x, lab, "germpop");
  const std::string third = desk.waitForWindow("germpop");
  ASSERT_FALSE(third.empty()) << germpop.stderrText();
  EXPECT_EQ(xc.windowClass(third), Class("germpop", "poplab"));
}

// A wall clock that stands still (a broken clock, a frozen virtual machine's time) holds no
// title screen: the programs count time on the monotonic clock from the time of day at start.
TEST(DesktopHost, AStandingWallClockDoesNotHoldTheTitleScreen) {
  Xvfb x;
  LabFolder lab;
  Desktop desk(x, lab);
  Program fleapop(x, lab, "fleapop", {"faketime", "-f", "2026-12-23 10:00:00"},
                  {"FAKETIME_DONT_FAKE_MONOTONIC=1"});
  const std::string w = desk.waitForWindow("fleapop");
  ASSERT_FALSE(w.empty()) << fleapop.stderrText();
  wintest::sleepSeconds(2.0);  // the title's calibration takes just over a second
  desk.key(w, {"space"});
  // The memo comes in work mode: 350 rows.
  std::optional<platform::RgbImage> shot;
  for (double end = wintest::monotonicSeconds() + 5; wintest::monotonicSeconds() < end;) {
    shot = desk.printScreen(w);
    if (shot && shot->height == 350) break;
    wintest::sleepSeconds(0.2);
  }
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->height, 350);
}

}  // namespace

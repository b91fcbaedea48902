// The desktop host with the real programs under Xvfb: where it looks for the programs, the
// clock it keeps, how it fails at exec, and how it treats signals, chords and titles.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/HeadlessScreens.h"
#include "tests/window/Desktop.h"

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

TEST(DesktopHost, ProgramsAreLookedUpBesideTheLauncherNotInTheCurrentFolder) {
  Xvfb x;
  LabFolder installed;
  LabFolder elsewhere(std::vector<std::string>{});
  plantProgram(elsewhere.path(), "fleapop");
  Desktop desk(x, elsewhere);
  Program start(x, elsewhere, "start", runFrom(installed));
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty()) << start.stderrText();
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10));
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
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty()) << start.stderrText();
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessLauncher(), 10));
  desk.key(w, {"1"});
  const auto report = desk.waitForScreen(w, wintest::headlessLauncher(ENOENT), 10);
  ASSERT_TRUE(report);
  EXPECT_EQ(wintest::differingPixels(*report, wintest::headlessLauncher(ENOENT)), 0);
  wintest::sleepSeconds(0.6);  // keys typed during the report's short pause are dropped
  desk.key(w, {"a"});
  EXPECT_EQ(start.waitForExit(10), 0);
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/planted-ran"));
}

}  // namespace

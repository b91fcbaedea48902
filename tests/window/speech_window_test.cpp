// The desktop's speech with a real speech-dispatcher (its voice writes what it says to a file):
// asked for with `start --speak`, which the launcher hands on to the experiment, or by the
// desktop's screen reader setting, the experiment's screens and the memo's first line are said,
// in Russian, as the window shows them; asked for by neither, nothing is said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/Cp866.h"
#include "experiment/ExperimentProfile.h"
#include "platform/speech/SpokenText.h"
#include "tests/HeadlessScreens.h"
#include "tests/SpeechServer.h"
#include "tests/window/Desktop.h"

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;

namespace {

// The memo's first line with words, as it is to be said.
std::string memosFirstLine() {
  for (const auto& line : experiment::daphniaProfile().memoLines) {
    const std::string said = platform::spokenText({cp866::toUtf8(line)});
    if (!said.empty()) return said;
  }
  return {};
}

TEST(SpeechWindow, TheMemosFirstLineIsSpokenWhenAskedFor) {
  const struct {
    const char* what;
    bool option, setting, spoken;
  } cases[] = {{"start --speak", true, false, true},
               {"the screen reader on", false, true, true},
               {"neither", false, false, false}};
  const std::string firstLine = memosFirstLine();
  ASSERT_FALSE(firstLine.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpeechServer server;
    ASSERT_TRUE(server.start());
    Xvfb x;
    LabFolder lab;
    Desktop desk(x, lab);
    const std::string config = lab.path() + "/config";
    std::filesystem::create_directories(config + "/glib-2.0/settings");
    std::ofstream(config + "/glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=" << (c.setting ? "true" : "false")
        << "\n";
    const std::vector<std::string> speak = {"/bin/sh", "-c", "exec \"$0\" --speak"};
    Program start(
        x, lab, "start", c.option ? speak : std::vector<std::string>{},
        {"SPEECHD_ADDRESS=" + server.address(), "GSETTINGS_BACKEND=keyfile", "XDG_CONFIG_HOME=" + config});
    const std::string menu = desk.waitForWindow("start");
    ASSERT_FALSE(menu.empty()) << start.stderrText();
    ASSERT_TRUE(desk.waitForScreen(menu, wintest::headlessLauncher(), 10));
    desk.key(menu, {"2"});
    const std::string w = desk.waitForWindow("fleapop");
    ASSERT_FALSE(w.empty()) << start.stderrText();
    ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessTitle(experiment::daphniaProfile()), 10));
    desk.key(w, {"space"});
    if (c.spoken) {
      EXPECT_TRUE(server.waitForSpoken("ru: " + firstLine + "\n", 60)) << server.spoken();
    } else {
      // The whole memo typed out, and not a word said.
      EXPECT_TRUE(desk.waitForScreen(w, wintest::headlessMemo(experiment::daphniaProfile()), 120));
      EXPECT_EQ(server.spoken(), "");
    }
  }
}

}  // namespace

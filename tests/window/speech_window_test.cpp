// The desktop's speech with a real speech-dispatcher (its voice writes what it says to a file):
// asked for with `start --speak`, which the launcher hands on to the experiment, or by the
// desktop's screen reader setting, the experiment's screens and the memo's first line are said,
// in Russian, as the window shows them; asked for by neither, nothing is said.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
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

// A settings folder of the lab's own with the screen reader on or off (read through GSettings'
// keyfile back end); the XDG_CONFIG_HOME to give the programs.
std::string screenReaderSetting(const LabFolder& lab, bool on) {
  const std::string config = lab.path() + "/config";
  std::filesystem::create_directories(config + "/glib-2.0/settings");
  std::ofstream(config + "/glib-2.0/settings/keyfile")
      << "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=" << (on ? "true" : "false") << "\n";
  return config;
}

// From the launcher by "2" to fleapop's title and on with the space bar: then the memo's first
// line is heard, or the whole memo is typed out and not a word said.
void throughTheMemo(Desktop& desk, Program& start, test::SpeechServer& server, bool spoken) {
  const std::string menu = desk.waitForWindow("start");
  ASSERT_FALSE(menu.empty()) << start.stderrText();
  ASSERT_TRUE(desk.waitForScreen(menu, wintest::headlessLauncher(), 10));
  desk.key(menu, {"2"});
  const std::string w = desk.waitForWindow("fleapop");
  ASSERT_FALSE(w.empty()) << start.stderrText();
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessTitle(experiment::daphniaProfile()), 10));
  desk.key(w, {"space"});
  if (spoken) {
    EXPECT_TRUE(server.waitForSpoken("ru: " + memosFirstLine() + "\n", 60)) << server.spoken();
  } else {
    EXPECT_TRUE(desk.waitForScreen(w, wintest::headlessMemo(experiment::daphniaProfile()), 120));
    EXPECT_EQ(server.spoken(), "");
  }
}

TEST(SpeechWindow, TheMemosFirstLineIsSpokenWhenAskedFor) {
  const struct {
    const char* what;
    bool option, setting, spoken;
  } cases[] = {{"start --speak", true, false, true},
               {"the screen reader on", false, true, true},
               {"neither", false, false, false}};
  ASSERT_FALSE(memosFirstLine().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpeechServer server;
    ASSERT_TRUE(server.start());
    Xvfb x;
    LabFolder lab;
    Desktop desk(x, lab);
    const std::string config = screenReaderSetting(lab, c.setting);
    const std::vector<std::string> speak = {"/bin/sh", "-c", "exec \"$0\" --speak"};
    Program start(
        x, lab, "start", c.option ? speak : std::vector<std::string>{},
        {"SPEECHD_ADDRESS=" + server.address(), "GSETTINGS_BACKEND=keyfile", "XDG_CONFIG_HOME=" + config});
    ASSERT_NO_FATAL_FAILURE(throughTheMemo(desk, start, server, c.spoken));
  }
}

// The folder the loader finds a library in, as the programs would.
std::string folderOfLibrary(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return {};
  return std::filesystem::canonical(map->l_name).parent_path().string();
}

// A command that runs the program, with its arguments, on this system with the files named by
// `pattern` in `folder` gone, as on a computer without their package: the program's own mount
// namespace shows the folder through an overlay they are removed from.
std::vector<std::string> withoutFiles(const std::string& folder, const std::string& pattern,
                                      const std::string& arguments) {
  const std::string script =
      "set -e; mount --make-rprivate /; d=$(mktemp -d); mount -t tmpfs none \"$d\"; mkdir \"$d/u\" \"$d/w\" "
      "\"$d/m\"; mount -t overlay none -o \"lowerdir=" +
      folder + ",upperdir=$d/u,workdir=$d/w\" \"$d/m\"; rm \"$d\"/m/" + pattern + "; mount --bind \"$d/m\" " +
      folder + "; exec \"$0\" " + arguments;
  return {"unshare", "--map-root-user", "--mount", "/bin/sh", "-c", script};
}

// Without speech-dispatcher's client library the lab runs as ever and each program says once, in
// the terminal's language, why it is silent; without GIO the screen reader's setting cannot be
// read (taken as off), and speech asked for with --speak needs no GIO.
TEST(SpeechWindow, AMissingLibraryLeavesTheLabRunningSilent) {
  const std::string speechd = folderOfLibrary("libspeechd.so.2");
  const std::string gio = folderOfLibrary("libgio-2.0.so.0");
  ASSERT_FALSE(speechd.empty() || gio.empty()) << "libspeechd2 and libglib2.0-0 are not installed";
  // A chroot, or a kernel that keeps user namespaces to root, gives no namespace of its own.
  int status = -1;
  const std::string refused = wintest::runCommand(
      {"/bin/sh", "-c", "unshare --map-root-user --mount true 2>&1"}, {"PATH=/usr/bin:/bin"}, &status);
  if (status != 0) GTEST_SKIP() << "no user and mount namespace here to take a library away: " << refused;
  const struct {
    const char* what;
    std::string folder, pattern;
    bool option, setting, spoken;
    const char* lang;
    std::string said;  // each program's line on stderr, after its name
  } cases[] = {
      {"no libspeechd, --speak, an English terminal", speechd, "libspeechd.so.2*", true, false, false, "C",
       ": speech is off: cannot load libspeechd.so.2 (package libspeechd2): "},
      {"no libspeechd, the screen reader on, a Russian terminal", speechd, "libspeechd.so.2*", false, true,
       false, "ru_RU.UTF-8", ": речь отключена: не загружается libspeechd.so.2 (пакет libspeechd2): "},
      {"no GIO, the screen reader on", gio, "libgio-2.0.so.0*", false, true, false, "C", ""},
      {"no GIO, --speak", gio, "libgio-2.0.so.0*", true, false, true, "C", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SpeechServer server;
    ASSERT_TRUE(server.start());
    Xvfb x;
    LabFolder lab;
    Desktop desk(x, lab);
    const std::string config = screenReaderSetting(lab, c.setting);
    Program start(
        x, lab, "start", withoutFiles(c.folder, c.pattern, c.option ? "--speak" : ""),
        {"SPEECHD_ADDRESS=" + server.address(), "GSETTINGS_BACKEND=keyfile", "XDG_CONFIG_HOME=" + config,
         std::string("LANG=") + c.lang, "LC_ALL", "LC_MESSAGES", "LANGUAGE"});
    ASSERT_NO_FATAL_FAILURE(throughTheMemo(desk, start, server, c.spoken));
    // Both programs wrote to the same stderr: the launcher's line, then the experiment's.
    const std::string text = start.stderrText();
    if (c.said.empty()) {
      EXPECT_EQ(text, "");
    } else {
      const size_t first = text.find(std::string("start") + c.said);
      const size_t second = text.find(std::string("fleapop") + c.said);
      EXPECT_NE(first, std::string::npos) << text;
      EXPECT_NE(second, std::string::npos) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    }
  }
}

}  // namespace

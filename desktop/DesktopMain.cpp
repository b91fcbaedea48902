#include "desktop/DesktopMain.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "appicon/WindowIcon.h"
#include "desktop/JournalFile.h"
#include "lab/RunProgram.h"
#include "platform/sdl/SdlHost.h"
#include "platform/speech/ScreenReaderSetting.h"
#include "platform/speech/Speaker.h"

namespace poplab::desktop {

DesktopOptions desktopOptions(const std::vector<std::string>& arguments) {
  DesktopOptions options;
  options.speak = std::find(arguments.begin(), arguments.end(), "--speak") != arguments.end();
  return options;
}

int runInWindow(const programs::Program& program, const DesktopOptions& options) {
  auto host = platform::SdlHost::open({std::string(program.file),
                                       std::string(program.title),
                                       appicon::kWindowIconSize,
                                       {std::begin(appicon::kWindowIcon), std::end(appicon::kWindowIcon)}});
  if (!host) return 1;
  // The console shows its first frame at once.
  console::Console con(*host, std::string(program.module));
  // Spoken when asked for, here or by the program before, or when the desktop's screen reader
  // is on (looked up off this thread). Started after the first frame: the lookup loads GLib's
  // modules, which held up the window's start by several milliseconds. Text told before the
  // answer waits for it.
  const bool asked = options.speak || host->speechAsked();
  host->setSpeechAsked(asked);
  platform::Speaker speaker([asked] { return asked || platform::screenReaderOn(); });
  host->onScreenText([&speaker](const host::ScreenText& text) { speaker.say(text); });
  // Finished runs go to the documents folder, off this thread; the title says how it went.
  const int status = lab::run(program, con, [&host](journal::Experiment experiment) {
    return std::make_unique<platform::JournalFile>(
        experiment, platform::journalFolder(), [&host](const std::string& text) { host->announce(text); });
  });
  host->onScreenText({});  // the speaker goes before the console
  return status;
}

}  // namespace poplab::desktop

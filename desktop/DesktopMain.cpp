#include "desktop/DesktopMain.h"

#include <iterator>
#include <optional>
#include <string>

#include "appicon/WindowIcon.h"
#include "desktop/JournalFile.h"
#include "lab/RunProgram.h"
#include "platform/sdl/SdlHost.h"

namespace poplab::desktop {

void runInWindow(const programs::Program& program) {
  auto host =
      platform::SdlHost::openOrExit({std::string(program.file),
                                     std::string(program.title),
                                     appicon::kWindowIconSize,
                                     {std::begin(appicon::kWindowIcon), std::end(appicon::kWindowIcon)}});
  // Finished runs go to the documents folder, off this thread; the title says how it went.
  std::optional<platform::JournalFile> journal;
  if (const auto experiment = lab::journalOf(program)) {
    journal.emplace(*experiment, platform::journalFolder(),
                    [&host](const std::string& text) { host->announce(text); });
    host->onClosing([&journal] { journal->finish(); });
  }
  console::Console con(*host, std::string(program.module));
  lab::runMain(program, con, journal ? &*journal : nullptr);
}

}  // namespace poplab::desktop

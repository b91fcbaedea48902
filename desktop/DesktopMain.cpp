#include "desktop/DesktopMain.h"

#include <iterator>
#include <memory>
#include <string>

#include "appicon/WindowIcon.h"
#include "desktop/JournalFile.h"
#include "lab/RunProgram.h"
#include "platform/sdl/SdlHost.h"

namespace poplab::desktop {

int runInWindow(const programs::Program& program) {
  auto host = platform::SdlHost::open({std::string(program.file),
                                       std::string(program.title),
                                       appicon::kWindowIconSize,
                                       {std::begin(appicon::kWindowIcon), std::end(appicon::kWindowIcon)}});
  if (!host) return 1;
  console::Console con(*host, std::string(program.module));
  // Finished runs go to the documents folder, off this thread; the title says how it went.
  return lab::run(program, con, [&host](journal::Experiment experiment) {
    return std::make_unique<platform::JournalFile>(
        experiment, platform::journalFolder(), [&host](const std::string& text) { host->announce(text); });
  });
}

}  // namespace poplab::desktop

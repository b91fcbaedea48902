#include <iterator>
#include <string>

#include "appicon/WindowIcon.h"
#include "platform/posix/JournalFile.h"
#include "platform/sdl/SdlHost.h"
#include "programs/ProgramMain.h"

int main() {
  using namespace poplab;
  const programs::Program& program = programs::kFleapop;
  auto host =
      platform::SdlHost::openOrExit({std::string(program.file),
                                     std::string(program.title),
                                     appicon::kWindowIconSize,
                                     {std::begin(appicon::kWindowIcon), std::end(appicon::kWindowIcon)}});
  // Finished runs go to the documents folder, off this thread; the title says how it went.
  platform::JournalFile journal(*programs::journalOf(program), platform::journalFolder(),
                                [&host](const std::string& text) { host->announce(text); });
  host->onClosing([&journal] { journal.finish(); });
  console::Console con(*host, std::string(program.module));
  programs::runMain(program, con, &journal);
}

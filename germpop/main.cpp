#include "appicon/AppIcon.h"
#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "germpop/Identity.h"
#include "platform/posix/JournalFile.h"
#include "platform/sdl/SdlHost.h"

int main() {
  using namespace poplab;
  auto host = platform::SdlHost::openOrExit({germpop::kName, germpop::kTitle, 64, appicon::drawAppIcon(64)});
  // Finished runs go to the documents folder, off this thread; the title says how it went.
  platform::JournalFile journal(journal::Experiment::Microbes, platform::journalFolder(),
                                [&host](const std::string& text) { host->announce(text); });
  host->onClosing([&journal] { journal.finish(); });
  console::Console con(*host, germpop::kModule);
  experiment::experimentMain(con, experiment::microbeProfile(), &journal);
}

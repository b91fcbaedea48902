// The page: the three programs in one, each started afresh by its name as the page asks (the
// hand-over between them starts the next one in the same page).
#include <string_view>

#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "fleapop/Identity.h"
#include "germpop/Identity.h"
#include "launcher/LauncherMain.h"
#include "platform/web/PageJournal.h"
#include "platform/web/WebHost.h"
#include "start/Identity.h"

int main(int argc, char** argv) {
  using namespace poplab;
  const std::string_view name = argc > 1 ? argv[1] : start::kName;
  if (name == fleapop::kName) {
    platform::WebHost host({fleapop::kName, fleapop::kTitle});
    platform::PageJournal journal(journal::Experiment::Daphnia);
    console::Console con(host, fleapop::kModule);
    experiment::experimentMain(con, experiment::daphniaProfile(), &journal);
  }
  if (name == germpop::kName) {
    platform::WebHost host({germpop::kName, germpop::kTitle});
    platform::PageJournal journal(journal::Experiment::Microbes);
    console::Console con(host, germpop::kModule);
    experiment::experimentMain(con, experiment::microbeProfile(), &journal);
  }
  platform::WebHost host({start::kName, start::kTitle});
  console::Console con(host, start::kModule);
  launcher::launcherMain(con);
}

// The page: the three programs in one, each started afresh by its name as the page asks (the
// hand-over between them starts the next one in the same page).
#include <memory>
#include <string>

#include "lab/RunProgram.h"
#include "platform/web/PageJournal.h"
#include "platform/web/WebHost.h"

int main(int argc, char** argv) {
  using namespace poplab;
  const programs::Program* found = programs::find(argc > 1 ? argv[1] : "");
  const programs::Program& program = found ? *found : programs::kStart;
  platform::WebHost host({std::string(program.file), std::string(program.title)});
  console::Console con(host, std::string(program.module));
  // An experiment's finished runs go to the page's journal.
  const int status = lab::run(program, con, [](journal::Experiment experiment) {
    return std::make_unique<platform::PageJournal>(experiment);
  });
  host.finish(status);
  return status;
}

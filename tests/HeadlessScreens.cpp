/*
 * Plays a program against a simulated host and returns the picture left in the console's
 * framebuffer when the run ends. The launcher, title and memo helpers differ only in the program
 * they pass and the keys and file errors they script, all of which are in place before the run
 * starts.
 */
#include "tests/HeadlessScreens.h"

#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"

namespace poplab::wintest {

platform::RgbImage headlessScreen(const std::string& module,
                                  const std::function<host::ProgramEnd(console::Console&)>& program,
                                  const std::vector<std::pair<double, std::string>>& keys,
                                  const std::function<void(platform::HeadlessHost&)>& setup,
                                  double timeOfDay) {
  // The host's first clock reading comes one reading's time after its start.
  platform::HeadlessHost host(timeOfDay - host::kClockReadSeconds);
  console::Console con(host, module);
  for (const auto& [t, k] : keys) host.keyAt(t, k);
  // An empty std::function throws when called, and the default setup is empty.
  if (setup) setup(host);
  host.run(con, [&] { return program(con); });
  return platform::toRgb(con.screen.framebuffer());
}

platform::RgbImage headlessLauncher(int germpopError) {
  // With an error of 0 no key is scheduled, so the run ends on the menu; otherwise "1" arrives at
  // 1.0 s.
  return headlessScreen(
      "START", [](console::Console& c) { return launcher::launcherMain(c); },
      germpopError ? std::vector<std::pair<double, std::string>>{{1.0, "1"}}
                   : std::vector<std::pair<double, std::string>>{},
      [&](platform::HeadlessHost& h) {
        if (germpopError) h.setFileError("./germpop", germpopError);
      });
}

platform::RgbImage headlessTitle(const experiment::ExperimentProfile& profile) {
  return headlessScreen("TEST", [&](console::Console& c) { return experiment::experimentMain(c, profile); });
}

platform::RgbImage headlessMemo(const experiment::ExperimentProfile& profile) {
  // The space at 2.0 s is the only difference from headlessTitle: it takes the program past its
  // title.
  return headlessScreen("TEST", [&](console::Console& c) { return experiment::experimentMain(c, profile); },
                        {{2.0, " "}});
}

}  // namespace poplab::wintest

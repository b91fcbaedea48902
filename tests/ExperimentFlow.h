// A whole experiment program on the headless host, with helpers to read what its chart shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "experiment/ExperimentMain.h"
#include "platform/headless/HeadlessHost.h"

namespace poplab::test {

// Virtual times that fall safely inside the phases of a run of either program: the title waits
// from about 1.05 s, the memo is typed by about 37 s, a run lasts about 20 s.
inline constexpr double kOnTitle = 2.0;
inline constexpr double kAfterMemo = 60.0;

struct ExperimentFlow {
  explicit ExperimentFlow(const experiment::ExperimentProfile& p, double timeOfDay = 10 * 3600.0)
      : host(timeOfDay), con(host, "TESTPROG"), profile(p) {}

  platform::Outcome run() {
    return host.run(con, [&] { return experiment::experimentMain(con, profile); });
  }
  const host::Framebuffer& fb() const { return con.screen.framebuffer(); }
  // Title space, then a key and a space after the memo: the first run starts at kAfterMemo + 1.
  void throughMemo() {
    host.keyAt(kOnTitle, " ");
    host.keyAt(kAfterMemo, "a");
    host.keyAt(kAfterMemo + 1, " ");
  }

  platform::HeadlessHost host;
  console::Console con;
  const experiment::ExperimentProfile& profile;
};

struct SideTableLine {
  int sample = 0;
  int count = 0;
};
// The side table line of row `row`, if columns 70 to 79 read " n - count ".
std::optional<SideTableLine> sideTableLine(const host::Framebuffer& fb, int row);
// The 20 counts of the side table; empty where a line does not read.
std::vector<int> sideTableCounts(const host::Framebuffer& fb);
// A filled radius-3 dot of colour 1 centred at (x, y), and nothing of colour 1 just around it.
bool dotAt(const host::Framebuffer& fb, int x, int y);

}  // namespace poplab::test

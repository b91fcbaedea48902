// A class's journals made by the real programs on the headless host: each pupil runs fleapop
// and germpop ten times (each pupil's own clock, so their own random numbers), and their two
// CSV files are written as the desktop writes them. For the README's picture and the page's
// benchmark.
//   classjournal OUT_DIR [PUPILS] [RUNS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/Console.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "lab/RunProgram.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/MemoryJournal.h"

using namespace poplab;

namespace {

std::vector<journal::Run> pupilRuns(journal::Experiment experiment, double timeOfDay, int runs) {
  const bool daphnia = experiment == journal::Experiment::Daphnia;
  platform::HeadlessHost host(timeOfDay);
  console::Console con(host, "CLASS");
  platform::MemoryJournal journal(experiment, [&] {
    const int s = static_cast<int>(timeOfDay + host.now());
    return journal::Stamp{2026, 9, 15, s / 3600 % 24, s / 60 % 60, s % 60};
  });
  host.keyAt(2.0, " ");
  host.keyAt(60.0, "a");
  host.keyAt(61.0, " ");
  for (int k = 1; k <= runs; ++k) {
    const double end = 61.0 + 25.0 * k;
    if (daphnia) host.keyAt(end - 0.5, "x");
    host.keyAt(end, k < runs ? " " : "q");
  }
  host.run(con,
           [&] { return lab::runMain(daphnia ? programs::kFleapop : programs::kGermpop, con, &journal); });
  return journal.runs();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: classjournal OUT_DIR [PUPILS] [RUNS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int pupils = argc > 2 ? std::atoi(argv[2]) : 30;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  for (int p = 1; p <= pupils; ++p) {
    for (const auto e : {journal::Experiment::Daphnia, journal::Experiment::Microbes}) {
      // Each pupil at their own computer, a few seconds apart.
      const double start = 9 * 3600.0 + 600.0 + 7.3 * p + (e == journal::Experiment::Microbes ? 1800 : 0);
      char name[64];
      std::snprintf(name, sizeof name, "/ученик-%02d-", p);
      std::ofstream out(dir + name + std::string(journal::namesOf(e).fileStem) + ".csv", std::ios::binary);
      out << journal::journalText(e, pupilRuns(e, start, runs));
      if (!out) return 1;
    }
  }
  return 0;
}

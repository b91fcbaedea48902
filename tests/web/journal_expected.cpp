// What the page's journal is checked against, made by the headless host and the native journal
// module:
//   journal_expected runs CLOCK: the counts of fleapop's first two runs from that time of day
//     (the keys of the page test), one run a line, ";" between the counts;
//   journal_expected csv daphnia|microbes: the desktop's CSV file of the rows read from stdin.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "lab/RunProgram.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/MemoryJournal.h"

using namespace poplab;

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "runs") {
    platform::HeadlessHost host(std::atof(argv[2]) - host::kClockReadSeconds);
    console::Console con(host, "FLEAPOP1");
    platform::MemoryJournal journal(journal::Experiment::Daphnia);
    for (const auto& [t, k] : std::vector<std::pair<double, std::string>>{
             {2.0, " "}, {60.0, "a"}, {61.0, " "}, {90.0, "x"}, {90.5, " "}})
      host.keyAt(t, k);
    host.run(con, [&] { return lab::runMain(programs::kFleapop, con, &journal); });
    for (const auto& run : journal.runs()) {
      for (std::size_t i = 0; i < run.counts.size(); ++i) std::cout << (i ? ";" : "") << run.counts[i];
      std::cout << "\n";
    }
    return journal.runs().size() == 2 ? 0 : 1;
  }
  if (mode == "csv") {
    const auto experiment = journal::experimentByKey(argv[2]);
    if (!experiment) return 2;
    std::stringstream rows;
    rows << std::cin.rdbuf();
    const auto read = journal::readJournal(journal::headerRow(*experiment) + "\n" + rows.str());
    std::cout << journal::journalText(*experiment, read.runs);
    return 0;
  }
  std::fprintf(stderr, "usage: journal_expected runs CLOCK | csv daphnia|microbes\n");
  return 2;
}

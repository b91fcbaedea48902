// What keeping a run costs the desktop with a long journal: the CPU time of one run (the row
// appended, the chart of the newest lesson drawn and written) with 100,000 rows in the file,
// for a program's first run (it reads the file's dates once) and its next ones (only what was
// added), and the chart's size; with the rows spread over lessons as a school's journal is,
// and with all of them on one day. Also how long the program's end waits for a run still
// being written.
//   build/test/bench/journal_file_bench [rows]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/JournalFile.h"
#include "journal/Csv.h"

using namespace poplab;
namespace fs = std::filesystem;

namespace {

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

journal::Run runOf(int k, int lessons) {
  journal::Run r;
  // `lessons` days from September on, the newest last; each run a pupil of a class of 30.
  const int lesson = lessons == 1 ? 0 : k * lessons / 100000;
  r.at = {2026, 9 + lesson / 28 % 4, 1 + lesson % 28, 10 + k % 8, k % 60, (k * 7) % 60};
  r.pupil = "Ученик " + std::to_string(k % 30 + 1);
  r.computer = "class-" + std::to_string(k % 30 + 1);
  for (int i = 0; i < journal::kSamples; ++i)
    r.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(6 + (i * i + k * 13 + i * k) % 200);
  return r;
}

void measure(const char* what, int rows, int lessons) {
  char pattern[] = "/tmp/poplab-journal-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  {
    std::string text = journal::journalText(journal::Experiment::Daphnia, {});
    for (int k = 0; k < rows; ++k) text += journal::runRow(runOf(k, lessons)) + "\r\n";
    std::ofstream(folder + "/Дафнии.csv", std::ios::binary) << text;
    std::printf("%s: %d rows, %.1f MB\n", what, rows, static_cast<double>(text.size()) / 1e6);
  }
  platform::JournalMemory memory;
  journal::Run run = runOf(rows - 1, lessons);
  double start = cpuMs();
  platform::JournalWrite w = platform::appendToJournal(folder, journal::Experiment::Daphnia, run, &memory);
  const double first = cpuMs() - start;
  constexpr int kNext = 20;
  start = cpuMs();
  for (int k = 0; k < kNext; ++k)
    w = platform::appendToJournal(folder, journal::Experiment::Daphnia, run, &memory);
  const double next = (cpuMs() - start) / kNext;
  if (!w.kept) std::printf("  not kept: %s\n", platform::journalMessage(w).c_str());
  std::printf("  CPU per run: first %.1f ms, next %.2f ms; chart %.1f KB\n", first, next,
              static_cast<double>(fs::file_size(folder + "/Дафнии.svg")) / 1e3);
  // A program that ends right after a run: how long its end waits for the row and the chart.
  {
    platform::JournalFile file(journal::Experiment::Daphnia, folder, nullptr);
    file.keep(run.counts);
    const auto t = std::chrono::steady_clock::now();
    file.finish();
    std::printf("  the end waits %.1f ms for the first run of a program\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  measure("a school's journal, 200 lessons", rows, 200);
  measure("all on one day", rows, 1);
  return 0;
}

#include "page/PageJournal.h"

#include <emscripten.h>

#include <charconv>
#include <cmath>
#include <string>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "platform/web/PageBoundary.h"

namespace poplab::page {

void PageJournal::keep(const std::array<std::int16_t, 20>& counts) {
  const std::string row = journal::runRow({journal::localStampNow(), counts});
  const std::string_view key = journal::namesOf(experiment_).key;
  poplab_journal_keep(key.data(), static_cast<int>(key.size()), row.data(), static_cast<int>(row.size()));
}

namespace {

using journal::Experiment;
using platform::boundary::pageText;

std::string_view textOf(const char* text, int size) {
  return size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// The script names an experiment by its key; any other is the first, as a stored journal of
// an unknown kind never reaches here.
Experiment experimentOf(const char* key, int size) {
  return journal::experimentByKey(textOf(key, size)).value_or(Experiment::Daphnia);
}

// Rows in the CSV's own form, one a line, as the page keeps them.
std::vector<journal::Run> runsOfRows(Experiment experiment, std::string_view rows) {
  return journal::readJournal(journal::headerRow(experiment) + "\n" + std::string(rows)).runs;
}

// One decimal, with a comma: "12,5" (the counts' mean, never below 0). Without printf, whose
// floating point the page would otherwise carry.
std::string decimal(double v) {
  const long tenths = std::lround(v * 10);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
  return std::string(digits, end) + "," + static_cast<char>('0' + tenths % 10);
}

}  // namespace

// What the page's script asks of the journal module (see PageBoundary.h).
extern "C" {

EMSCRIPTEN_KEEPALIVE char* poplab_journal_read(const char* text, int textSize) {
  const journal::ReadJournal read = journal::readJournal(textOf(text, textSize));
  if (!read.experiment) return pageText("\n");
  std::string out(journal::namesOf(*read.experiment).key);
  out += "\n";
  for (const auto& run : read.runs) out += journal::runRow(run) + "\n";
  return pageText(out);
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_csv(const char* experiment, int experimentSize, const char* rows,
                                              int rowsSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  return pageText(journal::journalText(e, runsOfRows(e, textOf(rows, rowsSize))));
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_chart(const char* experiment, int experimentSize, const char* rows,
                                                int rowsSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  return pageText(journal::chartSvg(e, runsOfRows(e, textOf(rows, rowsSize))));
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_means(const char* experiment, int experimentSize, const char* rows,
                                                int rowsSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  const journal::SampleSummary summary = journal::summarize(runsOfRows(e, textOf(rows, rowsSize)));
  std::string out;
  for (const double mean : summary.mean) out += (out.empty() ? "" : ";") + decimal(mean);
  return pageText(out);
}

}  // extern "C"

}  // namespace poplab::page

/*
 * Joins the journal module to the page's script. A finished run goes out through keep() as one CSV
 * row under its experiment's key. Going the other way, the exported functions take text from the
 * script, have the journal module parse it, and answer through pageText(). Stored rows travel
 * without a header, which runsOfRows() puts back before reading. Only the sliced chart keeps state
 * between calls: begin gives an id, add feeds it rows, and end draws the chart and forgets it.
 */
#include "page/PageJournal.h"

#include <emscripten.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"
#include "platform/web/PageBoundary.h"

namespace poplab::page {

namespace {

// The first line of `text` and what follows it.
std::pair<std::string_view, std::string_view> firstLine(std::string_view text) {
  // Without a line end the second part is empty, so a field left out reads as empty. Both parts
  // are views into the text given, which must outlive them.
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

}  // namespace

void PageJournal::keep(const std::array<std::int16_t, 20>& counts) {
  // Who the page says makes the runs: "pupil\ncomputer".
  char* who = poplab_journal_who();
  // Null counts as two empty names. The text is copied before it is freed, and the copy must stay
  // alive while pupil and computer, views into it, are in use.
  const std::string whoText = who ? who : "\n";
  std::free(who);
  const auto [pupil, computer] = firstLine(whoText);
  journal::Run run{journal::localStampNow(), counts, std::string(pupil), std::string(computer)};
  const std::string row = journal::runRow(run);
  const std::string_view key = journal::namesOf(experiment_).key;
  poplab_journal_keep(key.data(), static_cast<int>(key.size()), row.data(), static_cast<int>(row.size()));
}

namespace {

using journal::Experiment;
using platform::boundary::pageText;

std::string_view textOf(const char* text, int size) {
  // With a size of 0 or less the pointer is not used at all.
  return size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// The script names an experiment by its key; any other is the first, as a stored journal of
// an unknown kind never reaches here.
Experiment experimentOf(const char* key, int size) {
  return journal::experimentByKey(textOf(key, size)).value_or(Experiment::Daphnia);
}

// Rows in the CSV's own form, one a line, as the page keeps them.
std::vector<journal::Run> runsOfRows(Experiment experiment, std::string_view rows) {
  // The reader accepts runs only after a header row, and this one also sets the columns to the
  // order runRow() writes. The reader's problems are dropped here, so a row that does not read as
  // a run is simply absent from the result.
  return journal::readJournal(journal::headerRow(experiment) + "\n" + std::string(rows)).runs;
}

// "2026-12-24" as a date; none for anything else (every run).
std::optional<journal::Date> isoDateOf(std::string_view text) {
  journal::Date d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t size, int& out) {
    // The number must fill its whole field: in "2026-1x-05" reading the month stops after "1",
    // short of the field's end, and the text is refused.
    return std::from_chars(text.data() + at, text.data() + at + size, out).ptr == text.data() + at + size;
  };
  if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return std::nullopt;
  return d;
}

// One decimal, with a comma: "12,5" (the counts' mean, never below 0). Without printf, whose
// floating point the page would otherwise carry.
std::string decimal(double v) {
  // 12.46 becomes 125 tenths, then "12" and "5". A negative value would give a negative remainder
  // and so no digit.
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
  // The answer's first line is the experiment's key, left empty when the text is no journal. Then
  // come the runs, marked "r" and rewritten in the standard column order, and the problems, marked
  // "p", with line number, tab and reason.
  std::string out(read.experiment ? journal::namesOf(*read.experiment).key : std::string_view());
  out += "\n";
  for (const auto& run : read.runs) out += "r" + journal::runRow(run) + "\n";
  for (const auto& problem : read.problems) out += "p" + std::to_string(problem.line) + "\t" + problem.what + "\n";
  return pageText(out);
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_csv(const char* experiment, int experimentSize, const char* rows,
                                              int rowsSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  return pageText(journal::journalText(e, runsOfRows(e, textOf(rows, rowsSize))));
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_chart(const char* experiment, int experimentSize, const char* rows,
                                                int rowsSize, const char* view, int viewSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  // The view is the lesson's date on the first line and the pupil after it; a first line that is
  // no date means no lesson is chosen.
  const auto [lesson, pupil] = firstLine(textOf(view, viewSize));
  return pageText(journal::chartSvg(e, runsOfRows(e, textOf(rows, rowsSize)),
                                    journal::ChartView{isoDateOf(lesson), std::string(pupil)}));
}

// A chart made a slice of rows at a time, so that a large journal never holds the page long.
namespace {
struct ChartInMaking {
  Experiment experiment;
  journal::ChartRuns shown;
};
std::map<int, ChartInMaking> chartsInMaking;
// Ids start at 1 and only go up, so an ended chart's id is not handed out again while the count
// lasts.
int lastChart = 0;
}  // namespace

EMSCRIPTEN_KEEPALIVE int poplab_journal_chart_begin(const char* experiment, int experimentSize, const char* view,
                                                    int viewSize) {
  const auto [lesson, pupil] = firstLine(textOf(view, viewSize));
  ChartInMaking chart{experimentOf(experiment, experimentSize), {}};
  chart.shown.lesson = isoDateOf(lesson);
  chart.shown.pupil = std::string(pupil);
  chartsInMaking.emplace(++lastChart, std::move(chart));
  return lastChart;
}

EMSCRIPTEN_KEEPALIVE void poplab_journal_chart_add(int id, const char* rows, int rowsSize) {
  const auto found = chartsInMaking.find(id);
  // An id that was never given, or whose chart has ended, is ignored.
  if (found == chartsInMaking.end()) return;
  journal::ChartRuns& shown = found->second.shown;
  for (const journal::Run& run : runsOfRows(found->second.experiment, textOf(rows, rowsSize))) {
    // Counted before the lesson is checked: of 300 runs with 25 on the lesson's day, inJournal
    // grows by 300 and 25 are added.
    ++shown.inJournal;
    if (!shown.lesson || journal::dateOf(run.at) == *shown.lesson) shown.add(run);
  }
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_chart_end(int id) {
  const auto found = chartsInMaking.find(id);
  if (found == chartsInMaking.end()) return pageText("");
  const std::string svg = journal::chartSvg(found->second.experiment, found->second.shown);
  // Erased only once the chart is drawn, since found refers to the entry; from here on the id is
  // unknown.
  chartsInMaking.erase(found);
  return pageText(svg);
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_rename(const char* experiment, int experimentSize, const char* rows,
                                                 int rowsSize, const char* who, int whoSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  // Three lines: the pupil and computer to look for, then the new name.
  const auto [pupil, rest] = firstLine(textOf(who, whoSize));
  const auto [computer, name] = firstLine(rest);
  std::string out;
  for (journal::Run& run : runsOfRows(e, textOf(rows, rowsSize))) {
    // Both names must match, so a namesake on another computer keeps the old name. A run stored
    // without a pupil is read as kNoName, so that is the name to look for. Runs that do not match
    // are written back too, as the answer holds every run read.
    if (run.pupil == pupil && run.computer == computer) run.pupil = std::string(name);
    out += journal::runRow(run) + "\n";
  }
  return pageText(out);
}

EMSCRIPTEN_KEEPALIVE char* poplab_journal_means(const char* experiment, int experimentSize, const char* rows,
                                                int rowsSize) {
  const Experiment e = experimentOf(experiment, experimentSize);
  const journal::SampleSummary summary = journal::summarize(runsOfRows(e, textOf(rows, rowsSize)));
  std::string out;
  // Means are parted by ";" because the comma is already the decimal sign, as in "12,5;13,0".
  for (const double mean : summary.mean) out += (out.empty() ? "" : ";") + decimal(mean);
  return pageText(out);
}

}  // extern "C"

}  // namespace poplab::page

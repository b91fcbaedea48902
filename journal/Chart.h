// The class's chart of one experiment as an SVG picture that fits any window and prints on one
// A4 landscape sheet: one lesson's runs (or all of them), each as a line while there are at most
// a few hundred, else the bands they fill; the mean of each sample as a thick line; one pupil's
// runs bold over the class's; axes in days or hours and individuals; and the notebook's table
// of each sample's mean, lowest and highest count. All in Russian.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "journal/Run.h"

namespace poplab::journal {

// Past this many runs the chart draws their bands instead of every line.
inline constexpr std::size_t kMostRunsDrawn = 300;

// Running totals of each sample over any number of runs: all the chart and the table need of
// runs that are not drawn one by one.
struct Tally {
  std::size_t runs = 0;
  std::array<double, kSamples> sum{}, sumOfSquares{};
  std::array<int, kSamples> lowest{}, highest{};
  void add(const Counts& counts);
};

struct SampleSummary {
  std::array<double, kSamples> mean{}, lowest{}, highest{};
  std::array<double, kSamples> spread{};  // the standard deviation
};

// The mean, lowest, highest count and spread of each sample (all 0 without runs).
SampleSummary summarize(const Tally& tally);
SampleSummary summarize(const std::vector<Run>& runs);

// What a chart shows of a journal.
struct ChartView {
  std::optional<Date> lesson;  // one lesson's runs; none: every run
  std::string pupil;           // whose runs are drawn bold over the class's; empty: nobody's
};

// The runs a chart shows, as much of them as it draws.
struct ChartRuns {
  std::optional<Date> lesson;  // as in ChartView
  Date first, last;            // the dates of the runs shown (when there are any)
  Tally tally;                 // every run shown
  std::vector<Run> drawn;      // every run shown while there are at most kMostRunsDrawn
  std::string pupil;           // as in ChartView
  std::vector<Run> bold;       // the pupil's among those shown
  std::size_t inJournal = 0;   // how many runs the whole journal holds
  // Adds a run shown; `drawn` is let go of once there are too many to draw.
  void add(const Run& run);
};

// The lessons (dates) of `runs`, oldest first, each once.
std::vector<Date> lessonsOf(const std::vector<Run>& runs);
// The newest lesson; none without runs.
std::optional<Date> newestLesson(const std::vector<Run>& runs);

// What `view` shows of the journal's `runs`.
ChartRuns chartRuns(const std::vector<Run>& runs, const ChartView& view);

std::string chartSvg(Experiment experiment, const ChartRuns& shown);
std::string chartSvg(Experiment experiment, const std::vector<Run>& runs, const ChartView& view = {});

// The chart's heading under its title: "урок 24.12.2026: 5 опытов; в журнале всего 301", or for
// every run "модельный эксперимент, 301 опыт, 15.09.2026 – 24.12.2026".
std::string chartSubtitle(const ChartRuns& shown);

}  // namespace poplab::journal

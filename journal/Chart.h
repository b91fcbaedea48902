// The class's chart of one experiment as an SVG picture for an A4 page: every run as a thin
// line with its dots, the mean of each sample as a thick line, the range from the lowest to the
// highest count as a light band, axes in days or hours and individuals, all in Russian.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "journal/Run.h"

namespace poplab::journal {

struct SampleSummary {
  std::array<double, kSamples> mean{}, lowest{}, highest{};
};

// The mean, lowest and highest count of each sample over `runs` (all 0 without runs).
SampleSummary summarize(const std::vector<Run>& runs);

std::string chartSvg(Experiment experiment, const std::vector<Run>& runs);

}  // namespace poplab::journal

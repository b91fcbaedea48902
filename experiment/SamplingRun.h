// One experiment: the chart, then 20 samples of the growth curve with a random perturbation,
// one a second, each listed in the side table and plotted as a filled dot.
#pragma once

#include <cstdint>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"

namespace poplab::experiment {

class SamplingRun {
 public:
  SamplingRun(console::Console& con, const ExperimentProfile& profile) : con_(con), profile_(profile) {}

  // Draws the chart and takes, lists and plots 20 samples from the read position on (from the
  // first value again when all 20 have been taken).
  void run();
  // The index of the next base value to take, 0 to 20.
  int readPosition() const { return readPosition_; }
  void rewind() { readPosition_ = 0; }

  void paintChartBackground();
  void drawAxes();
  // Adds one random perturbation, -8 to +7, to `value`.
  void perturbValue(std::int16_t& value);
  // The count a sample value shows: the value divided by the profile's divisor, rounded down.
  std::int16_t countOf(std::int16_t sampleValue) const;

 private:
  console::Console& con_;
  const ExperimentProfile& profile_;
  int readPosition_ = 0;
};

}  // namespace poplab::experiment

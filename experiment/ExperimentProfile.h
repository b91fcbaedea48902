// Everything in which the two experiment programs differ. Built into each program; never changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace poplab::experiment {

struct ExperimentProfile {
  std::string heading;                        // title screen, row 9; code page 866
  std::int16_t headingColumn = 1;             // (80 - length) / 2
  std::array<std::string, 19> memoLines;      // rows 5 to 23, from column 5; code page 866
  std::array<std::int16_t, 20> baseValues{};  // the growth curve, one value per sample
  std::int16_t countDivisor = 1;              // sample value per count; also pixels per count on the chart
  bool extraKeyBeforeChoice = false;          // one key is dropped before the deciding key
};

const ExperimentProfile& daphniaProfile();  // fleapop: 20 days
const ExperimentProfile& microbeProfile();  // germpop: 20 hours

}  // namespace poplab::experiment

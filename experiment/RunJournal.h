// Where an experiment program reports each run that completed all 20 samples. The program
// does not know where that goes: the main hands it the journal of its host.
#pragma once

#include <array>
#include <cstdint>

namespace poplab::experiment {

class RunJournal {
 public:
  virtual ~RunJournal() = default;

  // The 20 counts as the side table shows them, called as the 20th dot is drawn. Returns at
  // once: storing the run is the journal's business and never holds the program up.
  virtual void keep(const std::array<std::int16_t, 20>& counts) = 0;
};

}  // namespace poplab::experiment

// The runs of one experiment gathered from many journals, each run once: a run already present
// (same time, same 20 counts) is not added again. Adding is constant time, so a class's
// thousands of runs gather in one pass.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "journal/Run.h"

namespace poplab::journal {

class RunSet {
 public:
  // False if the run was there already.
  bool add(const Run& run);
  const std::vector<Run>& runs() const { return runs_; }
  void clear();

 private:
  std::vector<Run> runs_;
  std::unordered_set<std::string> seen_;
};

}  // namespace poplab::journal

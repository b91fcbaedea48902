/*
 * Keeps runs in order of first arrival, with a run's CSV row as its identity.
 */
#include "journal/RunSet.h"

#include "journal/Csv.h"

namespace poplab::journal {

bool RunSet::add(const Run& run) {
  if (!seen_.insert(runRow(run)).second) return false;
  runs_.push_back(run);
  return true;
}

void RunSet::clear() {
  runs_.clear();
  seen_.clear();
}

}  // namespace poplab::journal

// The headless host's journal: the runs kept in memory, for tests to read.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "experiment/RunJournal.h"
#include "journal/Run.h"

namespace poplab::platform {

class MemoryJournal final : public experiment::RunJournal {
 public:
  // `clock` stamps each run; the local time by default.
  explicit MemoryJournal(journal::Experiment experiment,
                         std::function<journal::Stamp()> clock = journal::localStampNow)
      : experiment_(experiment), clock_(std::move(clock)) {}

  void keep(const std::array<std::int16_t, 20>& counts) override { runs_.push_back({clock_(), counts}); }

  journal::Experiment experiment() const { return experiment_; }
  const std::vector<journal::Run>& runs() const { return runs_; }

 private:
  journal::Experiment experiment_;
  std::function<journal::Stamp()> clock_;
  std::vector<journal::Run> runs_;
};

}  // namespace poplab::platform

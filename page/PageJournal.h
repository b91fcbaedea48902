// The page's journal: each finished run goes to the page's script (page/script/journal*.js),
// which keeps it in the browser and shows the section "Журнал опытов". The same program also
// offers the journal module to that script: reading CSV files, writing the desktop's CSV,
// drawing the chart, the table's means (see PageBoundary.h).
#pragma once

#include "experiment/RunJournal.h"
#include "journal/Run.h"

namespace poplab::page {

class PageJournal final : public experiment::RunJournal {
 public:
  explicit PageJournal(journal::Experiment experiment) : experiment_(experiment) {}
  void keep(const std::array<std::int16_t, 20>& counts) override;

 private:
  journal::Experiment experiment_;
};

}  // namespace poplab::page

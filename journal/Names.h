// What the journal calls each experiment, in Russian: the files' names, the columns of the
// spreadsheet and the chart's words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "journal/Run.h"

namespace poplab::journal {

struct ExperimentNames {
  std::string_view key;         // "daphnia": stable, for storage keys and the page
  std::string_view fileStem;    // "Дафнии": the CSV and the SVG beside it
  std::string_view population;  // "популяции дафний": the chart's title
  std::string_view sampleWord;  // "День": the column of sample n is "День n"
  std::string_view timeAxis;    // "время, сутки"
};

const ExperimentNames& namesOf(Experiment experiment);
std::optional<Experiment> experimentByKey(std::string_view key);

}  // namespace poplab::journal

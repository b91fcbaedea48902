// What the journal calls each experiment, in Russian: the files' names, the columns of the
// spreadsheet, the chart's words and the page's heading.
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
  std::string_view heading;     // "Дафнии (20 суток)": its part of the page's journal
};

const ExperimentNames& namesOf(Experiment experiment);
std::optional<Experiment> experimentByKey(std::string_view key);

}  // namespace poplab::journal

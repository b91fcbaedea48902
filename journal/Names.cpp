#include "journal/Names.h"

namespace poplab::journal {

namespace {
const ExperimentNames kDaphnia{"daphnia", "Дафнии", "популяции дафний", "День", "время, сутки"};
const ExperimentNames kMicrobes{"microbes", "Бактерии", "популяции бактерий", "Час", "время, часы"};
}  // namespace

const ExperimentNames& namesOf(Experiment experiment) {
  return experiment == Experiment::Daphnia ? kDaphnia : kMicrobes;
}

std::optional<Experiment> experimentByKey(std::string_view key) {
  if (key == kDaphnia.key) return Experiment::Daphnia;
  if (key == kMicrobes.key) return Experiment::Microbes;
  return std::nullopt;
}

}  // namespace poplab::journal

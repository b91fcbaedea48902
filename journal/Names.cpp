/*
 * Holds one constant set of names for each experiment and looks it up both ways, from the enum to
 * the names and from the key back to the enum.
 */
#include "journal/Names.h"

namespace poplab::journal {

namespace {
const ExperimentNames kDaphnia{.key = "daphnia",
                               .fileStem = "Дафнии",
                               .population = "популяции дафний",
                               .sampleWord = "День",
                               .timeAxis = "время, сутки",
                               .heading = "Дафнии (20 суток)"};
const ExperimentNames kMicrobes{.key = "microbes",
                                .fileStem = "Бактерии",
                                .population = "популяции бактерий",
                                .sampleWord = "Час",
                                .timeAxis = "время, часы",
                                .heading = "Бактерии (20 часов)"};
}  // namespace

const ExperimentNames& namesOf(Experiment experiment) {
  // Whatever is not Daphnia gets the microbes' names, so a third experiment needs its own case
  // here and in experimentByKey().
  return experiment == Experiment::Daphnia ? kDaphnia : kMicrobes;
}

std::optional<Experiment> experimentByKey(std::string_view key) {
  // The match is exact, so an empty or differently cased key gives none.
  if (key == kDaphnia.key) return Experiment::Daphnia;
  if (key == kMicrobes.key) return Experiment::Microbes;
  return std::nullopt;
}

}  // namespace poplab::journal

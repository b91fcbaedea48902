#include "platform/web/PageJournal.h"

#include <emscripten.h>

#include <string>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"

extern "C" {
// library_journal.js: hands one row, in the CSV's own form, to the page's journal.
void poplab_journal_keep(const char* experimentKey, const char* row);
}

namespace poplab::platform {

void PageJournal::keep(const std::array<std::int16_t, 20>& counts) {
  const std::string row = journal::runRow({journal::localStampNow(), counts});
  poplab_journal_keep(std::string(journal::namesOf(experiment_).key).c_str(), row.c_str());
}

}  // namespace poplab::platform

// What the page's script asks of the journal module. It writes a UTF-8 text of `size` bytes
// into the room poplab_journal_room(size) gives, calls one of these, and reads the answer's
// poplab_journal_answer_size() bytes from the pointer returned.
namespace {

using poplab::journal::Experiment;

std::string gInput, gAnswer;

const char* answer(std::string text) {
  gAnswer = std::move(text);
  return gAnswer.c_str();
}

// Rows in the CSV's own form, one a line, as the page keeps them.
std::vector<poplab::journal::Run> runsOfRows(Experiment experiment, const std::string& rows) {
  return poplab::journal::readJournal(poplab::journal::headerRow(experiment) + "\n" + rows).runs;
}

Experiment experimentOf(int key) { return key == 1 ? Experiment::Microbes : Experiment::Daphnia; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* poplab_journal_room(int size) {
  gInput.assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return gInput.data();
}

EMSCRIPTEN_KEEPALIVE int poplab_journal_answer_size() { return static_cast<int>(gAnswer.size()); }

// A file's text: its experiment's key on the first line ("" if it is no journal), then its runs,
// one row a line in the CSV's own form. Nothing else of the file is passed on.
EMSCRIPTEN_KEEPALIVE const char* poplab_journal_read() {
  const poplab::journal::ReadJournal read = poplab::journal::readJournal(gInput);
  if (!read.experiment) return answer("\n");
  std::string text(poplab::journal::namesOf(*read.experiment).key);
  text += "\n";
  for (const auto& run : read.runs) text += poplab::journal::runRow(run) + "\n";
  return answer(std::move(text));
}

// The desktop's CSV file of the rows given (0 daphnia, 1 microbes).
EMSCRIPTEN_KEEPALIVE const char* poplab_journal_csv(int experiment) {
  const Experiment e = experimentOf(experiment);
  return answer(poplab::journal::journalText(e, runsOfRows(e, gInput)));
}

// The class's chart of the rows given, as on the desktop.
EMSCRIPTEN_KEEPALIVE const char* poplab_journal_chart(int experiment) {
  const Experiment e = experimentOf(experiment);
  return answer(poplab::journal::chartSvg(e, runsOfRows(e, gInput)));
}

}  // extern "C"

// The journal as a spreadsheet file: UTF-8 with a byte-order mark, ";" between fields, a header
// row in Russian (date, time, pupil, computer, then the 20 samples), one row a run in the order
// run. That is what LibreOffice Calc and Excel with a Russian locale open in columns by
// double-click. Dates are written 2026-12-24: Calc's default import takes that for a date.
//
// Reading is lenient with what people and spreadsheets do to such a file (columns moved or
// added, comment lines, rows removed, quoted fields, Windows or old Mac line ends, dates as a
// Russian Calc saves them: 24.12.26 or 24.12.2026, times without seconds, a file from before the
// pupil's column) but takes nothing from it except dates, times, names and whole numbers. What
// it passes over or refuses it says, with the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Run.h"

namespace poplab::journal {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kLineEnd = "\r\n";

// "Дата;Время;Ученик;Компьютер;День 1;...;День 20", without a line end.
std::string headerRow(Experiment experiment);
// "2026-12-23;17:46:01;Иванов Пётр;class-07;6;7;...", without a line end. A name with ";" or
// quotes is quoted; line ends and tabs in it become blanks.
std::string runRow(const Run& run);
// A whole journal file: the byte-order mark, the header and the runs, every line ended.
std::string journalText(Experiment experiment, const std::vector<Run>& runs);

// A line that was not read as a run, and why, in Russian.
struct LineProblem {
  int line = 0;      // 1 for the file's first line
  std::string what;  // "не дата «31.02.2026»"
  friend bool operator==(const LineProblem&, const LineProblem&) = default;
};
// "строка 3: не дата «31.02.2026»"
std::string problemText(const LineProblem& problem);

// Where a header row puts each column (-1: not there).
struct Columns {
  int date = -1, time = -1, pupil = -1, computer = -1;
  std::array<int, kSamples> samples{};
  std::size_t fewest = 0;  // a run's row has at least this many fields
};

struct ReadJournal {
  std::optional<Experiment> experiment;         // none: the text is not a journal
  std::vector<Run> runs;                        // the rows that read as runs, in file order
  std::vector<LineProblem> problems;            // rows passed over, or why it is no journal
  Columns columns;                              // the header's columns
  std::string lineEnd = std::string(kLineEnd);  // how the file's own lines end
  bool endsWithLineEnd = true;                  // false: the last line is not ended yet
};

// Reads a journal's text. It is one when a header row of either experiment comes before any
// run; rows that do not read as runs (comments, a mean someone added) are passed over and told
// in `problems`, blank ones silently. A text that is no journal has its reason as the only
// problem.
ReadJournal readJournal(std::string_view text);

// The header's part only: the experiment, the columns and the line ends of `head`, the file's
// beginning (its first few kilobytes do); `bodyStart` gets the offset just past the header row.
ReadJournal readJournalHead(std::string_view head, std::size_t* bodyStart = nullptr);

// One line as a run of a journal with `columns`; nothing (and `why`, if asked) if it is none.
// Blank lines say nothing in `why`.
std::optional<Run> readRow(const Columns& columns, std::string_view line, std::string* why = nullptr);

// Only the counts (and the date, if asked) of a line of a journal with `columns`: a run's names
// left unread, for runs that are only summed up; false if it is no run. Rows as written here
// are read in one quick walk.
bool readRowCounts(const Columns& columns, std::string_view line, Counts& counts, Date* date = nullptr);

// `run` as a row of a journal with `columns`: each field in its column, the others empty (a
// journal without the pupil's columns keeps none). Without columns: runRow().
std::string rowIn(const Columns& columns, const Run& run);

// What to append to the file read as `existing` so that `run` becomes its last row, in the
// file's own columns and line ends.
std::string appendedRow(const ReadJournal& existing, const Run& run);

// Dates and times. The file's: "2026-12-23", "17:46:01"; the Russian way for people:
// "23.12.2026".
std::string isoDate(const Date& date);
std::string russianDate(const Date& date);
std::string timeText(const Stamp& at);

}  // namespace poplab::journal

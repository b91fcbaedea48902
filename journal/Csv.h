// The journal as a spreadsheet file: UTF-8 with a byte-order mark, ";" between fields, a header
// row in Russian (date, time, then the 20 samples), one row a run in the order run. That is
// what LibreOffice Calc and Excel with a Russian locale open in columns by double-click.
//
// Reading is lenient with what people and spreadsheets do to such a file (extra columns,
// comment lines, rows removed, quoted fields, Windows or old Mac line ends) but takes nothing
// from it except dates, times and whole numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/Run.h"

namespace poplab::journal {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kLineEnd = "\r\n";

// "Дата;Время;День 1;...;День 20", without a line end.
std::string headerRow(Experiment experiment);
// "23.12.2026;17:46:01;6;7;...", without a line end.
std::string runRow(const Run& run);
// A whole journal file: the byte-order mark, the header and the runs, every line ended.
std::string journalText(Experiment experiment, const std::vector<Run>& runs);

struct ReadJournal {
  std::optional<Experiment> experiment;         // none: the text is not a journal
  std::vector<Run> runs;                        // the rows that read as runs, in file order
  std::string lineEnd = std::string(kLineEnd);  // how the file's own lines end
  bool endsWithLineEnd = true;                  // false: the last line is not ended yet
};

// Reads a journal's text. It is one when a header row of either experiment comes before any
// run; rows that do not read as runs (comments, a mean someone added) are passed over.
ReadJournal readJournal(std::string_view text);

// What to append to the file read as `existing` so that `run` becomes its last row, in the
// file's own line ends.
std::string appendedRow(const ReadJournal& existing, const Run& run);

// Date and time as a row writes them: "23.12.2026", "17:46:01".
std::string dateText(const Stamp& at);
std::string timeText(const Stamp& at);

}  // namespace poplab::journal

// The journal's own forms: the CSV as a spreadsheet with a Russian locale reads it, the CSV as
// people and spreadsheets leave it, and the class's chart read back through its own axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "journal/Chart.h"
#include "journal/Csv.h"
#include "journal/Names.h"

using namespace poplab::journal;
using JRun = poplab::journal::Run;

namespace {

// The counts climb by 3 from base, so base 6 gives 6, 9, 12 and so on up to 63. No two neighbours
// are equal, so a shifted or swapped column shows in a comparison. Tests below spell out this
// date, second, name and computer as literals, so a change here must be carried there.
JRun runOf(int minute, int base) {
  JRun r;
  r.at = {2026, 12, 23, 17, minute, 5};
  r.pupil = "Иванов Пётр";
  r.computer = "class-07";
  for (int i = 0; i < kSamples; ++i)
    r.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(base + 3 * i);
  return r;
}

// Empty pieces are kept, so "a;;b" gives three pieces and an empty text gives one empty piece. sep
// must not be empty, because the search would then never move on.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + sep.size())
    out.push_back(s.substr(from, at - from));
  // What follows the last separator is added even when empty: "a\r\n" split at "\r\n" gives "a"
  // and "". The test below uses that empty piece to prove that the last row was ended.
  out.push_back(s.substr(from));
  return out;
}

// The text is first taken apart by hand, without the journal's reader, so that a mistake shared by
// writer and reader cannot hide. The round trip through readJournal comes last.
TEST(JournalCsv, ThreeRunsReadAsASpreadsheetWithARussianLocaleReadsThem) {
  const std::vector<JRun> runs = {runOf(1, 6), runOf(2, 7), runOf(3, 5)};
  const std::string text = journalText(Experiment::Daphnia, runs);
  // Calc and Excel take UTF-8 from the byte-order mark, rows from the line ends, cells from ";".
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // The mark is three bytes long and would otherwise stick to the first header cell.
  std::vector<std::string> lines = split(text.substr(3), "\r\n");
  ASSERT_EQ(lines.back(), "");  // every row ended
  lines.pop_back();
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> header = {"Дата", "Время", "Ученик", "Компьютер"};
  for (int n = 1; n <= 20; ++n) header.push_back("День " + std::to_string(n));
  EXPECT_EQ(split(lines[0], ";"), header);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::vector<std::string> cells = split(lines[r + 1], ";");
    // Four describing columns and then 20 counts, which is why count i is looked up at cells[4 +
    // i] below.
    ASSERT_EQ(cells.size(), 24u);
    // The date in the form a spreadsheet's default import takes for a date in any locale, and
    // a time, so they become a date and a time, not text.
    EXPECT_EQ(cells[0], "2026-12-23");
    // regex_match must cover the whole cell, so a stray blank or quote fails too. The minutes 1 to
    // 3 come from the runOf calls above.
    EXPECT_TRUE(std::regex_match(cells[1], std::regex("17:0[123]:05"))) << cells[1];
    EXPECT_EQ(cells[2], "Иванов Пётр");
    EXPECT_EQ(cells[3], "class-07");
    for (int i = 0; i < 20; ++i) {
      // Plain whole numbers: no sign, no blank, nothing a spreadsheet could take for a formula.
      EXPECT_TRUE(std::regex_match(cells[4 + i], std::regex("[0-9]+")));
      EXPECT_EQ(std::stoi(cells[4 + i]), runs[r].counts[static_cast<std::size_t>(i)]);
    }
  }
  const ReadJournal back = readJournal(text);
  ASSERT_EQ(back.experiment, Experiment::Daphnia);
  EXPECT_EQ(back.runs, runs);
  // Index 23 is the last of the 24 columns: 4 + 20 - 1.
  EXPECT_TRUE(split(headerRow(Experiment::Microbes), ";")[23] == "Час 20");
}

// The same file through LibreOffice Calc itself (when installed), with a Russian locale and
// the CSV filter's options for ";" and UTF-8: a date, a time and 20 numbers in each row.
TEST(JournalCsv, LibreOfficeCalcReadsDatesTimesAndCountsInColumns) {
  if (std::system("command -v soffice >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) or unzip not installed";
  // mkdtemp writes the unique name over the X's, so this has to be a writable array, and dir may
  // be copied from it only afterwards.
  char folder[] = "/tmp/poplab-calc-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string dir = folder;
  const std::vector<JRun> runs = {runOf(1, 6), runOf(2, 7), runOf(3, 5)};
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the shell command reads it.
  std::ofstream(dir + "/Дафнии.csv", std::ios::binary) << journalText(Experiment::Daphnia, runs);
  // HOME points into the temporary folder, so the office's profile is made there and removed with
  // it. In the filter options 59 and 34 are the character codes of the semicolon and the double
  // quote. The steps are joined by &&, so a failure in one gives a non-zero status.
  const std::string convert = "cd '" + dir + "' && HOME='" + dir +
                              "' soffice --headless --infilter=CSV:59,34,76,1,,1049 --convert-to ods "
                              "Дафнии.csv >/dev/null 2>&1 && unzip -p Дафнии.ods content.xml > content.xml";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  std::ifstream in(dir + "/content.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> rows;
  // The non-greedy group ends at the nearest closing tag. A greedy one would swallow several rows
  // as one match.
  const std::regex row("<table:table-row[^>]*>(.*?)</table:table-row>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back((*it)[1]);
  // A header and three runs are needed. More rows are allowed, since the loop below looks just at
  // the first four.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_NE(rows[0].find("<text:p>Дата</text:p>"), std::string::npos);
  EXPECT_NE(rows[0].find("<text:p>День 20</text:p>"), std::string::npos);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& cells = rows[r + 1];
    EXPECT_NE(cells.find("office:date-value=\"2026-12-23\""), std::string::npos) << cells;
    EXPECT_NE(cells.find("office:time-value=\"PT17H0" + std::to_string(r + 1) + "M05S\""), std::string::npos)
        << cells;
    // Every count a number; equal neighbours may be written once, repeated.
    std::vector<int> counts;
    // Group 1 is the optional repeat number and group 2 the value. Date and time cells have
    // another value type, so they do not get among the counts.
    const std::regex number(
        R"re(<table:table-cell (?:table:number-columns-repeated="([0-9]+)" )?office:value-type="float" office:value="([0-9]+)")re");
    // insert adds the value as many times as the cell is repeated: a repeat of 3 with value 9 adds
    // 9, 9, 9, and a cell without the attribute adds its value once.
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), number); it != std::sregex_iterator();
         ++it)
      counts.insert(counts.end(), (*it)[1].matched ? std::stoul((*it)[1]) : 1u, std::stoi((*it)[2]));
    EXPECT_EQ(counts, std::vector<int>(runs[r].counts.begin(), runs[r].counts.end())) << cells;
  }
  std::filesystem::remove_all(dir);
}

// Two kinds of failure are told apart. A text with no usable header gives no experiment at all,
// while a good header followed by unusable rows still names its experiment and gives an empty list
// of runs.
TEST(JournalCsv, ReadsWhatPeopleAndSpreadsheetsLeaveAndRefusesOtherTables) {
  const JRun a = runOf(1, 6), b = runOf(2, 7);
  const std::string header = headerRow(Experiment::Daphnia);
  const std::string rowA = runRow(a), rowB = runRow(b);
  // Every cell gets its own quotes: the outer pair is added here and each ; becomes ";" with a
  // quote on both sides. The step of 3 jumps over the inserted text, which itself holds a ; that
  // the search would otherwise find again without end.
  std::string quoted = "\"" + rowA + "\"";
  for (std::size_t at = 0; (at = quoted.find(';', at)) != std::string::npos; at += 3)
    quoted.replace(at, 1, "\";\"");
  // Row b has the time 17:02:05, so removing the first ":05" leaves 17:02.
  std::string shortTime = rowB;
  shortTime.replace(shortTime.find(":05"), 3, "");
  struct Case {
    const char* what;
    std::string text;
    // nullopt means that the text must be refused as a journal.
    std::optional<Experiment> experiment;
    std::vector<JRun> runs;
  };
  // Seconds missing from the file are expected to read as 0, so the row without them equals b with
  // its second cleared.
  JRun bMinute = b;
  bMinute.at.second = 0;
  // rowA.substr(10) drops the ten characters of 2026-12-23 and keeps the ; after them, so a case
  // can put a date of another form in front of the same row.
  const Case cases[] = {
      {"Windows line ends, no mark",
       header + "\r\n" + rowA + "\r\n" + rowB + "\r\n",
       Experiment::Daphnia,
       {a, b}},
      {"Unix line ends", header + "\n" + rowA + "\n", Experiment::Daphnia, {a}},
      {"old Mac line ends", header + "\r" + rowA + "\r" + rowB, Experiment::Daphnia, {a, b}},
      {"extra columns and a comment column",
       header + ";Заметки\n" + rowA + ";7Б, Иванов\n",
       Experiment::Daphnia,
       {a}},
      {"comment lines and a mean row",
       "Опыты 7Б класса\n" + header + "\n# пропуск\n" + rowA + "\nСреднее;;6;7\n\n",
       Experiment::Daphnia,
       {a}},
      {"quoted by a spreadsheet", header + "\n" + quoted + "\n", Experiment::Daphnia, {a}},
      {"time saved without seconds", header + "\n" + shortTime + "\n", Experiment::Daphnia, {bMinute}},
      {"a Russian date", header + "\n23.12.2026" + rowA.substr(10) + "\n", Experiment::Daphnia, {a}},
      {"a Russian Calc's short date",
       header + "\n23.12.26" + rowA.substr(10) + "\n",
       Experiment::Daphnia,
       {a}},
      {"a date without leading zeros",
       header + "\n3.1.2027" + rowA.substr(10) + "\n",
       Experiment::Daphnia,
       {[&] {
         // The row differs from a in its date alone. In the dotted form the day comes first, so
         // 3.1.2027 is 3 January, not 1 March.
         JRun r = a;
         r.at.year = 2027, r.at.month = 1, r.at.day = 3;
         return r;
       }()}},
      {"a file from before the pupil's columns: its runs have no name",
       "Дата;Время" + header.substr(header.find(";День 1")) + "\n23.12.2026;17:01:05" +
           rowA.substr(rowA.find(";class-07;") + 9) + "\n",
       Experiment::Daphnia,
       {[&] {
         // The row in this case jumps from the time straight to the counts: the + 9 skips
         // ";class-07" and keeps the ; before the first count. The reader has to fill in the
         // placeholder name and an empty computer.
         JRun r = a;
         r.pupil = "без имени";
         r.computer = "";
         return r;
       }()}},
      {"columns moved by a spreadsheet",
       [&] {
         // Both columns are cut out with their trailing ; and put back at the end in reverse
         // order, in header and row alike. The run comes out right only if cells are found by
         // their titles and not by position.
         std::string h = header, r = rowA;
         h.replace(h.find("Ученик;Компьютер;"), std::string("Ученик;Компьютер;").size(), "");
         r.replace(r.find("Иванов Пётр;class-07;"), std::string("Иванов Пётр;class-07;").size(), "");
         return h + ";Компьютер;Ученик\n" + r + ";class-07;Иванов Пётр\n";
       }(),
       Experiment::Daphnia,
       {a}},
      {"rows removed: header alone", "\xEF\xBB\xBF" + header + "\r\n", Experiment::Daphnia, {}},
      {"the microbes' journal",
       headerRow(Experiment::Microbes) + "\n" + rowA + "\n",
       Experiment::Microbes,
       {a}},
      {"formula and text in count cells are no run",
       header + "\n" + rowA.substr(0, rowA.rfind(';')) + ";=1+1\n" + rowB.substr(0, rowB.rfind(';')) +
           ";7abc\n",
       Experiment::Daphnia,
       {}},
      {"negative and huge counts are no run",
       header + "\n" + rowA.substr(0, rowA.rfind(';')) + ";-5\n" + rowA.substr(0, rowA.rfind(';')) +
           ";99999\n",
       Experiment::Daphnia,
       {}},
      {"impossible dates are no run",
       header + "\n31.02.2026" + rowA.substr(10) + "\n",
       Experiment::Daphnia,
       {}},
      {"saved with commas",
       [&] {
         // The header is changed together with the row, so no known header is left and the whole
         // text is refused, not just the row.
         std::string s = header + "\n" + rowA + "\n";
         for (char& c : s)
           if (c == ';') c = ',';
         return s;
       }(),
       std::nullopt,
       {}},
      {"saved with tabs",
       [&] {
         std::string s = header + "\n" + rowA + "\n";
         for (char& c : s)
           if (c == ';') c = '\t';
         return s;
       }(),
       std::nullopt,
       {}},
      {"saved in Windows-1251",
       "\xc4\xe0\xf2\xe0;\xc2\xf0\xe5\xec\xff" + header.substr(header.find(";", 12)) + "\n" + rowA + "\n",
       std::nullopt,
       {}},
      {"runs before any header", rowA + "\n" + header + "\n" + rowB + "\n", std::nullopt, {}},
      {"empty", "", std::nullopt, {}},
      {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const ReadJournal read = readJournal(c.text);
    EXPECT_EQ(read.experiment, c.experiment) << c.what;
    EXPECT_EQ(read.runs, c.runs) << c.what;
  }
}

// appendedRow gets the parsed journal and returns just the text to add, so the line ends and
// column order must come from what readJournal noted about the file.
TEST(JournalCsv, AnAppendedRowKeepsTheFilesLineEndsAndEndsAnUnendedLastLine) {
  const JRun a = runOf(1, 6), b = runOf(2, 7);
  const std::string header = headerRow(Experiment::Daphnia);
  // An unended last line is ended first: after header, \r\n and a bare row, the addition begins
  // with \r\n. A lone header without a line end has none to copy, and \r\n is expected for it.
  const struct {
    std::string file, appended;
  } cases[] = {
      {journalText(Experiment::Daphnia, {a}), runRow(b) + "\r\n"},
      {header + "\n" + runRow(a) + "\n", runRow(b) + "\n"},
      {header + "\r\n" + runRow(a), "\r\n" + runRow(b) + "\r\n"},
      {header, "\r\n" + runRow(b) + "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appendedRow(readJournal(c.file), b), c.appended);
    EXPECT_EQ(readJournal(c.file + c.appended).runs.back(), b);
  }
  // A file whose columns a spreadsheet moved, or one from before the pupil's columns: the row
  // goes in the file's own columns, so that it reads back.
  std::string moved = header;
  // The header now starts with a column unknown to the journal and ends with computer and pupil in
  // swapped order. A row written in the standard order would put values under the wrong titles.
  moved.replace(moved.find("Ученик;Компьютер;"), std::string("Ученик;Компьютер;").size(), "");
  moved = "Заметки;" + moved + ";Компьютер;Ученик";
  EXPECT_EQ(readJournal(moved + "\n" + appendedRow(readJournal(moved), b)).runs, std::vector<JRun>{b});
  const std::string old = "Дата;Время" + header.substr(header.find(";День 1"));
  // The old columns have no place for a name or a computer, so both are lost in writing and the
  // run reads back as an unnamed one.
  JRun unnamed = b;
  unnamed.pupil = "без имени", unnamed.computer = "";
  EXPECT_EQ(readJournal(old + "\n" + appendedRow(readJournal(old), b)).runs, std::vector<JRun>{unnamed});
}

// The chart's points in counts, read back through the labels of its vertical axis.
struct ReadChart {
  // One inner list for each line drawn, in drawing order; empty when the chart shows bands instead
  // of lines.
  std::vector<std::vector<double>> runs;
  // These stay empty when their shape is not found in the picture, so tests check the size before
  // indexing.
  std::vector<double> mean, lowest, highest;
  std::string text;
};

// Reads pairs such as "12.5,40 20,38" and stops at the first thing that is not a number. Path
// letters must therefore be removed beforehand.
std::vector<std::pair<double, double>> pointsOf(const std::string& list) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(list);
  double x, y;
  char comma;
  while (in >> x >> comma >> y) points.push_back({x, y});
  return points;
}

// Heights in the picture are turned back into counts using nothing but the printed axis labels, so
// a chart whose lines and labels disagree fails. The patterns depend on the order of attributes in
// the SVG, which must be changed together with them.
ReadChart readChart(const std::string& svg) {
  ReadChart chart;
  chart.text = svg;
  std::smatch m;
  std::vector<std::pair<double, double>> ticks;  // (y, count)
  const std::regex tick(R"re(<text class="count" x="[0-9.]+" y="([0-9.]+)">([0-9]+)</text>)re");
  // A label's y is taken as 7 units below the level of its count, hence the subtraction. If the
  // chart moves its labels, this number must follow, or all counts read back are shifted.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it)
    ticks.push_back({std::stod((*it)[1]) - 7, std::stod((*it)[2])});
  // One label cannot give a scale, so the chart comes back with its text alone.
  if (ticks.size() < 2) return chart;
  const auto [y0, v0] = ticks.front();
  const auto [y1, v1] = ticks.back();
  // A straight line through the first and last labels. With count 0 at y 700 and count 100 at y
  // 100, a point at y 400 gives 0 + (-300) * 100 / (-600) = 50. The downward y axis needs no
  // special case, as the signs cancel.
  auto countAt = [&](double y) { return v0 + (y - y0) * (v1 - v0) / (y1 - y0); };
  auto values = [&](const std::vector<std::pair<double, double>>& points) {
    std::vector<double> v;
    for (const auto& p : points) v.push_back(countAt(p.second));
    return v;
  };
  // All runs are one path, each run a line of its own: "M" begins it, "L" and blanks go on.
  if (std::regex_search(svg, m, std::regex(R"re(<path id="each"[^>]* d="([^"]*)")re"))) {
    // "M1,2L3,4M5,6" becomes "M1,2 3,4M5,6", whose pieces between the M's are plain point lists.
    // The piece before the first M is empty and is skipped.
    std::string d = m[1];
    for (char& c : d)
      if (c == 'L') c = ' ';
    for (const std::string& line : split(d, "M"))
      if (!line.empty()) chart.runs.push_back(values(pointsOf(line)));
  }
  if (std::regex_search(svg, m, std::regex(R"re(<polyline id="mean"[^>]* points="([^"]*)")re")))
    chart.mean = values(pointsOf(m[1]));
  if (std::regex_search(svg, m, std::regex(R"re(<polygon id="range"[^>]* points="([^"]*)")re"))) {
    // The outline runs along the highest values from left to right and returns along the lowest
    // from right to left. Reading the last 20 points backwards therefore puts the lowest values in
    // sample order again. The polygon must have at least 20 points.
    const auto band = values(pointsOf(m[1]));
    chart.highest.assign(band.begin(), band.begin() + 20);
    chart.lowest.assign(band.rbegin(), band.rbegin() + 20);
  }
  return chart;
}

TEST(JournalChart, DrawsEveryRunItsMeanAndItsRangeOnTheCountsOfItsOwnAxis) {
  for (const Experiment e : {Experiment::Daphnia, Experiment::Microbes}) {
    std::vector<JRun> runs;
    for (int k = 0; k < 7; ++k) {
      // runOf supplies the stamp and names; its evenly rising counts are replaced below by lines
      // that cross. The lowest run is number 0 at the first sample but number 2 at the fourth, so
      // a range taken from one fixed run would fail.
      JRun r = runOf(k, 0);
      for (int i = 0; i < 20; ++i)
        r.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            (e == Experiment::Daphnia ? 6 : 30) + (i * i * 7 + k * 13 + i * k) % 47);
      runs.push_back(r);
    }
    const ReadChart chart = readChart(chartSvg(e, runs));
    ASSERT_EQ(chart.runs.size(), runs.size());
    ASSERT_EQ(chart.mean.size(), 20u);
    // highest is filled in the same branch as lowest, so this check covers both before they are
    // indexed.
    ASSERT_EQ(chart.lowest.size(), 20u);
    for (int i = 0; i < 20; ++i) {
      double sum = 0, lo = 1e9, hi = -1;
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const double c = runs[k].counts[static_cast<std::size_t>(i)];
        // The counts come back from coordinates written as text, so they are compared within 0.02
        // and not exactly.
        EXPECT_NEAR(chart.runs[k][static_cast<std::size_t>(i)], c, 0.02);
        sum += c, lo = std::min(lo, c), hi = std::max(hi, c);
      }
      EXPECT_NEAR(chart.mean[static_cast<std::size_t>(i)], sum / 7, 0.02) << i;
      EXPECT_NEAR(chart.lowest[static_cast<std::size_t>(i)], lo, 0.02) << i;
      EXPECT_NEAR(chart.highest[static_cast<std::size_t>(i)], hi, 0.02) << i;
    }
    // What it says, in Russian; no size of its own, so it fills a window or a sheet.
    EXPECT_NE(chart.text.find("viewBox=\"0 0 1100 754\""), std::string::npos);
    EXPECT_EQ(chart.text.find("mm\""), std::string::npos);
    EXPECT_NE(chart.text.find(std::string("Рост численности ") + std::string(namesOf(e).population)),
              std::string::npos);
    // All seven runs are of one day, so a single date is expected and not a span.
    EXPECT_NE(chart.text.find("7 опытов, 23.12.2026"), std::string::npos);
    EXPECT_NE(chart.text.find(std::string(namesOf(e).timeAxis)), std::string::npos);
    EXPECT_NE(chart.text.find("численность, особей"), std::string::npos);
  }
  // The Russian noun changes with the number: 1 and 301 take one form, 2 another, and 5, 7 and
  // 100000 a third.
  EXPECT_NE(chartSvg(Experiment::Daphnia, {runOf(1, 6)}).find("1 опыт,"), std::string::npos);
  EXPECT_NE(chartSvg(Experiment::Daphnia, {runOf(1, 6), runOf(2, 6)}).find("2 опыта,"), std::string::npos);
}

// Relative luminance of "#rrggbb", and the contrast of two colours, as WCAG reckons them.
double luminance(const std::string& hex) {
  double c[3];
  for (int i = 0; i < 3; ++i) {
    // The digit pairs start at 1, 3 and 5, past the #, and "ff" gives 1.0. A short form such as
    // "#fff" does not fit.
    const double v = std::stoi(hex.substr(1 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16) / 255.0;
    c[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}
// The order of the colours does not matter. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21.
double contrast(const std::string& a, const std::string& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Minutes repeat after 60 runs, so stamps are not unique in a large class. Counts lie between 6
// and 125.
std::vector<JRun> classRuns(int n, int day) {
  std::vector<JRun> runs;
  for (int k = 0; k < n; ++k) {
    JRun r = runOf(k % 60, 0);
    r.at.day = day;
    // Runs 0, 10, 20 and so on are hers, so a class of five has exactly one, which the bold line
    // test counts on.
    r.pupil = k % 10 == 0 ? "Сидорова Катя" : "Ученик " + std::to_string(k % 30);
    for (int i = 0; i < 20; ++i)
      r.counts[static_cast<std::size_t>(i)] =
          static_cast<std::int16_t>(6 + (i * i * 7 + k * 13 + i * k) % 120);
    runs.push_back(r);
  }
  return runs;
}

// One lesson of a journal, one pupil bold; past a few hundred runs the bands instead of every
// line, so that any journal's chart stays small; what it says; and what a board needs: numbers
// large enough, lines and bands that stand out of the white.
TEST(JournalChart, ALessonOnePupilBoldAndBandsPastAFewHundredRuns) {
  // The later lesson is appended last, because the summary below takes the final five runs as that
  // lesson. The sum of 301 is one past the limit for single lines, yet the lesson's five must
  // still be drawn as lines.
  std::vector<JRun> journal = classRuns(296, 15);
  for (const JRun& r : classRuns(5, 24)) journal.push_back(r);
  ChartView view;
  view.lesson = Date{2026, 12, 24};
  view.pupil = "Сидорова Катя";
  const std::string lesson = chartSvg(Experiment::Daphnia, journal, view);
  EXPECT_NE(lesson.find("урок 24.12.2026: 5 опытов; в журнале всего 301"), std::string::npos);
  const ReadChart read = readChart(lesson);
  // Her run stays among the five ordinary lines; the bold path comes in addition to them.
  EXPECT_EQ(read.runs.size(), 5u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lesson, m, std::regex(R"re(<path id="pupil"[^>]* d="([^"]*)")re")));
  EXPECT_EQ(std::count(m[1].first, m[1].second, 'M'), 1);  // her one run of the lesson
  EXPECT_NE(lesson.find("Сидорова Катя (1 опыт)"), std::string::npos);
  EXPECT_EQ(lessonsOf(journal), (std::vector<Date>{{2026, 12, 15}, {2026, 12, 24}}));
  EXPECT_EQ(newestLesson(journal), (Date{2026, 12, 24}));
  // Without a view the whole journal is charted, and its two days make a span of dates.
  EXPECT_NE(chartSvg(Experiment::Daphnia, journal).find("301 опыт, 15.12.2026 – 24.12.2026"),
            std::string::npos);

  // The notebook's table: each sample's mean, lowest and highest.
  const SampleSummary s = summarize(std::vector<JRun>(journal.end() - 5, journal.end()));
  // Cells are gathered in the order they stand in the SVG, so entry i is expected to belong to
  // sample i.
  auto cells = [&](const char* kind) {
    std::vector<std::string> out;
    const std::regex cell(std::string("<text class=\"") + kind + R"re(-cell"[^>]*>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(lesson.begin(), lesson.end(), cell); it != std::sregex_iterator();
         ++it)
      out.push_back((*it)[1]);
    return out;
  };
  ASSERT_EQ(cells("mean").size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    // The table writes a decimal comma, which stod would stop at in the default C locale. A mean
    // of 36.44 must appear as 36,4. Exact comparison works because a whole number divided by 10
    // gives the same double as the parsed decimal.
    EXPECT_EQ(std::stod(std::regex_replace(cells("mean")[i], std::regex(","), ".")),
              std::round(s.mean[i] * 10) / 10);
    EXPECT_EQ(std::stoi(cells("lowest")[i]), s.lowest[i]);
    EXPECT_EQ(std::stoi(cells("highest")[i]), s.highest[i]);
  }

  // Every line up to 300 runs; past that the bands and the mean, and a chart of any size small.
  {
    // (Found by hand: the path is far too long for std::regex.)
    const std::string full = chartSvg(Experiment::Daphnia, classRuns(300, 24));
    // The blank before d= matters: without it the search would stop at the id attribute, which
    // also ends in d=. If the path is absent, the inner search gives npos and so does the outer
    // one, and the ASSERT below catches both.
    const std::size_t at = full.find(" d=\"", full.find("<path id=\"each\""));
    ASSERT_NE(at, std::string::npos);
    // The + 4 steps over the blank, d, = and the opening quote.
    const std::string d = full.substr(at + 4, full.find('"', at + 4) - at - 4);
    EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 300);
  }
  const std::vector<JRun> many = classRuns(100000, 24);
  const std::string big = chartSvg(Experiment::Daphnia, many);
  // At most 1 MiB for 100000 runs, which a chart with a line for each run could not keep to.
  EXPECT_LE(big.size(), 1u << 20);
  const ReadChart bands = readChart(big);
  EXPECT_TRUE(bands.runs.empty());
  EXPECT_EQ(bands.mean.size(), 20u);
  EXPECT_NE(big.find("<polygon id=\"spread\""), std::string::npos);
  EXPECT_NE(big.find("100000 опытов"), std::string::npos);

  for (const std::string& svg : {lesson, big}) {
    // No size of its own: it fills a window, and a sheet.
    ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<svg [^>]*viewBox="0 0 ([0-9.]+) ([0-9.]+)")re")));
    const double height = std::stod(m[2]);
    EXPECT_FALSE(std::regex_search(svg, std::regex(R"re(<svg [^>]*(width|height)=)re")));
    // Axis numbers at least 1/40 of its height.
    const std::regex axis(
        R"re(<g font-size="([0-9.]+)" text-anchor="(end|middle)">\n<text class="(count|sample)")re");
    // Both axes must be found. Without this count, changed markup would match nothing and the size
    // check would pass without checking anything.
    int groups = 0;
    // A height of 754, for example, asks for numbers of at least 18.85 units.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), axis); it != std::sregex_iterator();
         ++it, ++groups)
      EXPECT_GE(std::stod((*it)[1]), height / 40);
    EXPECT_EQ(groups, 2);
    // Every line and band at least 3:1 against the white.
    const std::regex colour(
        R"re(<(path|polyline|polygon) id="(each|mean|pupil|range|spread)"[^>]* (stroke|fill)="(#[0-9a-f]{6})")re");
    // Lines are judged by their stroke and bands by their fill. A fill of "none" is not taken,
    // since the pattern wants six hex digits.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), colour); it != std::sregex_iterator(); ++it)
      EXPECT_GE(contrast((*it)[4], "#ffffff"), 3.0) << (*it)[2];
  }
}

// The chart file printed by a browser (Chromium's own print to PDF, its default margins): one
// A4 landscape sheet.
TEST(JournalChart, PrintsOnOneA4LandscapeSheet) {
  // Missing tools fail this test, whereas the Calc and rsvg-convert tests are skipped without
  // theirs.
  ASSERT_EQ(std::system("command -v chromium >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1"), 0)
      << "needs chromium and poppler-utils";
  char folder[] = "/tmp/poplab-print-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string dir = folder;
  std::ofstream(dir + "/chart.svg") << chartSvg(Experiment::Microbes, classRuns(30, 24));
  const std::string print = "cd '" + dir + "' && HOME='" + dir +
                            "' chromium --headless --no-sandbox --disable-gpu --print-to-pdf='" + dir +
                            "/chart.pdf' 'file://" + dir +
                            "/chart.svg' >/dev/null 2>&1 && pdfinfo chart.pdf > info.txt";
  ASSERT_EQ(std::system(print.c_str()), 0);
  std::ifstream in(dir + "/info.txt");
  const std::string info((std::istreambuf_iterator<char>(in)), {});
  // The line end after the 1 keeps 10 or more pages from matching.
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  // A4 is about 841.9 by 595.3 points, wide side first for landscape. The pattern leaves room for
  // rounding.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +841.9[0-9]* x 59[45].[0-9]* pts"))) << info;
  std::filesystem::remove_all(dir);
}

TEST(JournalChart, RendersAsAPicture) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert not installed";
  char folder[] = "/tmp/poplab-chart-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string svg = std::string(folder) + "/chart.svg", png = std::string(folder) + "/chart.png";
  std::vector<JRun> runs;
  for (int k = 0; k < 30; ++k) runs.push_back(runOf(k, 6 + k % 5));
  std::ofstream(svg) << chartSvg(Experiment::Daphnia, runs);
  EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg + "'").c_str()), 0);
  std::ifstream in(png, std::ios::binary);
  // Zeroed first, so that a picture that cannot be opened gives a plain mismatch and not a
  // comparison of leftover memory.
  char magic[8] = {};
  in.read(magic, 8);
  // A zero exit status alone would not prove that a picture was written, so the eight signature
  // bytes of a PNG are checked as well.
  EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");
  std::filesystem::remove_all(folder);
}

}  // namespace

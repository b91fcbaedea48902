/*
 * Turns journals of runs into semicolon-separated text and back, and builds the row to add to an
 * existing journal. Reading goes line by line: the head is searched for a header row, whose names
 * give the position of each column, and the rows after it are read by those positions, so the
 * column order may vary. Names and counts are checked strictly; a bad row becomes a numbered
 * problem and the reading goes on. Rows can be read whole or for their counts alone, the latter by
 * a quick walk with the general reading behind it. The columns must come from a header that was
 * recognised, as they serve as indexes.
 */
#include "journal/Csv.h"

#include <algorithm>
#include <charconv>

#include "journal/Names.h"

namespace poplab::journal {

namespace {

// headerRow writes these names and columnsOf looks for exactly the same bytes, so with another
// spelling here the journals already saved would lose their header.
constexpr std::string_view kDateColumn = "Дата", kTimeColumn = "Время", kPupilColumn = "Ученик",
                           kComputerColumn = "Компьютер";
constexpr const char* kHeaderStart = "Дата;Время;Ученик;Компьютер;…";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields of one line into `fields` (its strings reused): ";" between them, a field in
// double quotes may hold ";" and "".
void fieldsOf(std::string_view line, std::vector<std::string>& fields) {
  // Counts the fields of this line; `fields` may still hold more strings from a longer line before
  // it.
  std::size_t n = 0;
  // May grow the vector and so move its strings: a pointer from an earlier call is void
  // afterwards, which is why finish() runs before next().
  auto next = [&]() -> std::string& {
    if (n == fields.size()) fields.emplace_back();
    std::string& f = fields[n++];
    f.clear();
    return f;
  };
  std::string* field = &next();
  bool quoted = false;
  auto finish = [&] {
    const std::string_view t = trimmed(*field);
    // `t` points into *field itself, so the text is copied out before it is assigned back.
    if (t.size() != field->size()) *field = std::string(t);
  };
  // Only one line is seen here, so a quote left open runs to the end of that line and no further.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote stands for one: "a""b" in quotes reads as a"b. The second of the pair is
      // skipped, else it would close the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        *field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        *field += c;
      }
    } else if (c == '"' && trimmed(*field).empty()) {
      // Drops the blanks before the opening quote. A quote after other text does not open anything
      // and stays as a character.
      field->clear();
      quoted = true;
    } else if (c == ';') {
      finish();
      field = &next();
    } else {
      *field += c;
    }
  }
  // The last field has no ";" after it. An empty line thus gives one empty field, not none.
  finish();
  // Cuts off what a longer line left behind, which would otherwise count as fields of this one.
  fields.resize(n);
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `n` digits at `s` (already known to be digits).
int digitsValue(const char* s, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) value = value * 10 + (s[i] - '0');
  return value;
}

// True for an empty string too, so callers check the length themselves.
bool allDigits(std::string_view s) {
  for (const char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The fields of a line without quotes, as parts of it (`views` reused).
void viewsOf(std::string_view line, std::vector<std::string_view>& views) {
  views.clear();
  std::size_t from = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') {
      views.push_back(trimmed(line.substr(from, i - from)));
      from = i + 1;
    }
  }
  // After a final ";" `from` equals the line's size and this adds an empty field, as fieldsOf
  // does: "a;b;" has three.
  views.push_back(trimmed(line.substr(from)));
}

// A whole number of at most `maxDigits` digits and nothing else.
std::optional<int> wholeNumber(std::string_view s, int maxDigits) {
  // Plain digits, as every count is written: read here, without the general parse.
  if (!s.empty() && s.size() <= static_cast<std::size_t>(maxDigits) && allDigits(s))
    return digitsValue(s.data(), static_cast<int>(s.size()));
  if (s.empty() || s.size() > static_cast<std::size_t>(maxDigits)) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars accepts a minus and stops quietly at the first character that is no digit, so "-5"
  // and "12a" have to be refused here.
  if (error != std::errc() || end != s.data() + s.size() || s.front() == '-' || s.front() == '+')
    return std::nullopt;
  return value;
}

// Splits "a<sep>b<sep>c" into exactly `parts` whole numbers of at most `maxDigits[i]` digits.
bool numbersOf(std::string_view s, char sep, int parts, int* out, const int* maxDigits) {
  for (int i = 0; i < parts; ++i) {
    const std::size_t at = i + 1 < parts ? s.find(sep) : s.size();
    if (at == std::string_view::npos) return false;
    const auto n = wholeNumber(s.substr(0, at), maxDigits[i]);
    if (!n) return false;
    out[i] = *n;
    // After the last part at + 1 lies past the end, hence the minimum.
    s.remove_prefix(std::min(s.size(), at + 1));
  }
  return true;
}

bool validDate(int year, int month, int day) {
  // February stands with 29 days and loses one outside leap years: 2000 keeps 29, 1900 and 2026
  // have 28. The month is checked before it is used as an index.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days[month - 1] - (month == 2 && !leap ? 1 : 0);
}

// "2026-12-23" (as written here), "23.12.2026" or "23.12.26" (as a Russian spreadsheet saves a
// date; a two-digit year is this century's).
bool readDate(std::string_view s, Stamp& at) {
  // Fixed positions can be read without searching for separators. `at` is filled before the date
  // is checked, so its values count only when the result is true.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-' && allDigits(s.substr(0, 4)) &&
      allDigits(s.substr(5, 2)) && allDigits(s.substr(8, 2))) {
    // As written here; the general reading below gives the same.
    at.year = digitsValue(s.data(), 4), at.month = digitsValue(s.data() + 5, 2),
    at.day = digitsValue(s.data() + 8, 2);
    return at.year >= 1000 && validDate(at.year, at.month, at.day);
  }
  int p[3];
  // The most digits of each part; fewer pass as well, so "1.2.2026" and "2026-2-1" are both the
  // first of February.
  static const int russian[] = {2, 2, 4}, iso[] = {4, 2, 2};
  if (s.find('.') != std::string_view::npos && numbersOf(s, '.', 3, p, russian)) {
    // numbersOf lets through years of one to four digits, so their length is measured again: "26"
    // becomes 2026, "026" is refused.
    const std::size_t yearDigits = s.size() - s.rfind('.') - 1;
    if (yearDigits == 2) {
      p[2] += 2000;
    } else if (yearDigits != 4) {
      return false;
    }
    at.day = p[0], at.month = p[1], at.year = p[2];
  } else if (s.find('-') != std::string_view::npos && numbersOf(s, '-', 3, p, iso) && p[0] >= 1000) {
    at.year = p[0], at.month = p[1], at.day = p[2];
  } else {
    return false;
  }
  return validDate(at.year, at.month, at.day);
}

// "17:46:01", or "17:46" as a spreadsheet may save it.
bool readTime(std::string_view s, Stamp& at) {
  if (s.size() == 8 && s[2] == ':' && s[5] == ':' && allDigits(s.substr(0, 2)) && allDigits(s.substr(3, 2)) &&
      allDigits(s.substr(6, 2))) {
    at.hour = digitsValue(s.data(), 2), at.minute = digitsValue(s.data() + 3, 2),
    at.second = digitsValue(s.data() + 6, 2);
    return at.hour <= 23 && at.minute <= 59 && at.second <= 59;
  }
  int p[3] = {0, 0, 0};
  static const int digits[] = {2, 2, 2};
  // Two different colons mean seconds are given; with one colon they stay 0. Without any, both
  // searches give npos and numbersOf then fails for want of a separator.
  const bool withSeconds = s.find(':') != s.rfind(':');
  if (!numbersOf(s, ':', withSeconds ? 3 : 2, p, digits)) return false;
  at.hour = p[0], at.minute = p[1], at.second = p[2];
  return at.hour <= 23 && at.minute <= 59 && at.second <= 59;
}

// The shortest part of `s` to show in a message: its first 40 bytes, cut at a character.
std::string shown(std::string_view s) {
  if (s.size() <= 40) return std::string(s);
  // Bytes of the form 10xxxxxx continue a UTF-8 character. If byte 40 is one, the cut moves back
  // to where that character starts: after one Latin letter and then Cyrillic ones, to 39.
  std::size_t end = 40;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end)) + "…";
}

std::string quotedName(std::string_view what, std::string_view s) {
  return std::string(what) + " «" + shown(s) + "»";
}

// A run from the fields of a line (strings, or views of an unquoted line).
template <class Fields>
std::optional<Run> runOf(const Columns& c, const Fields& f, std::string* why) {
  // The reason is set only on failure; after a success `why` keeps whatever it held.
  auto fail = [&](std::string reason) -> std::optional<Run> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // An empty reason marks a blank line, or one of nothing but separators, which readJournal passes
  // over without a problem.
  if (std::all_of(f.begin(), f.end(), [](const auto& s) { return s.empty(); })) return fail("");
  // `fewest` reaches past the last known column, so after this check the indexes below stay within
  // the row. Further fields are ignored.
  if (f.size() < c.fewest)
    return fail("не хватает столбцов: " + std::to_string(f.size()) + " из " + std::to_string(c.fewest));
  Run run;
  const std::string_view date = f[static_cast<std::size_t>(c.date)];
  if (!readDate(date, run.at)) return fail(quotedName("не дата", date));
  const std::string_view time = f[static_cast<std::size_t>(c.time)];
  if (!readTime(time, run.at)) return fail(quotedName("не время", time));
  for (std::size_t i = 0; i < kSamples; ++i) {
    const std::string_view cell = f[static_cast<std::size_t>(c.samples[i])];
    // Four digits give at most 9999, which fits the 16-bit count.
    const auto n = wholeNumber(cell, 4);
    // Columns are numbered from 1 in the message, from 0 in the code.
    if (!n) return fail(quotedName("не число", cell) + " (столбец " + std::to_string(c.samples[i] + 1) + ")");
    run.counts[i] = static_cast<std::int16_t>(*n);
  }
  if (c.pupil >= 0) run.pupil = std::string(f[static_cast<std::size_t>(c.pupil)]);
  if (run.pupil.empty()) run.pupil = kNoName;
  if (c.computer >= 0) run.computer = std::string(f[static_cast<std::size_t>(c.computer)]);
  return run;
}

// The columns of a header row of `experiment`: a date, a time and the 20 samples at least.
std::optional<Columns> columnsOf(Experiment experiment, const std::vector<std::string>& f) {
  Columns c;
  // -1 means not found yet. The tests for it below also let the first of two columns with the same
  // name win.
  c.samples.fill(-1);
  const std::string word(namesOf(experiment).sampleWord);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::string& name = f[i];
    const int at = static_cast<int>(i);
    if (name == kDateColumn && c.date < 0) c.date = at;
    if (name == kTimeColumn && c.time < 0) c.time = at;
    if (name == kPupilColumn && c.pupil < 0) c.pupil = at;
    if (name == kComputerColumn && c.computer < 0) c.computer = at;
    // A sample column is the experiment's word, a blank and a number; the word is what tells one
    // experiment's header from another's.
    if (name.size() > word.size() + 1 && name.compare(0, word.size() + 1, word + " ") == 0) {
      const auto n = wholeNumber(std::string_view(name).substr(word.size() + 1), 2);
      // Sample n goes to index n - 1, wherever its column stands. Numbers outside 1 to kSamples
      // are left as unknown columns.
      if (n && *n >= 1 && *n <= kSamples && c.samples[static_cast<std::size_t>(*n - 1)] < 0)
        c.samples[static_cast<std::size_t>(*n - 1)] = at;
    }
  }
  if (c.date < 0 || c.time < 0) return std::nullopt;
  // Pupil and computer may be missing, and their -1 does not affect the maximum. When present they
  // count, since runOf reads them by index too.
  int last = std::max({c.date, c.time, c.pupil, c.computer});
  for (const int s : c.samples) {
    if (s < 0) return std::nullopt;
    last = std::max(last, s);
  }
  // An index turned into a count: with names the samples take columns 4 to 23, so a row needs 24
  // fields.
  c.fewest = static_cast<std::size_t>(last) + 1;
  return c;
}

// The layouts written here, with the names and before them, to tell a run that stands before
// any header.
Columns plainColumns(bool withNames) {
  Columns c;
  const int first = withNames ? 4 : 2;
  c.date = 0, c.time = 1;
  if (withNames) c.pupil = 2, c.computer = 3;
  for (int i = 0; i < kSamples; ++i) c.samples[static_cast<std::size_t>(i)] = first + i;
  c.fewest = static_cast<std::size_t>(first + kSamples);
  return c;
}

// A name as one field: no line ends or tabs; quoted when it holds ";" or quotes or blanks at
// either end (which reading would drop).
std::string nameField(std::string_view name) {
  std::string s(name);
  // Reading splits the text into lines before it looks at quotes, so a line end within a name
  // would break the row in two even when quoted.
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  const bool quote =
      s.find_first_of(";\"") != std::string::npos || (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!quote) return s;
  // Quotes inside are doubled, the form fieldsOf undoes: a;"b" is written as "a;""b""".
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// `value` in `width` digits with leading zeros (the last `width` digits of a larger one).
void appendDigits(std::string& text, int value, int width) {
  // Room is made first and filled from the right, as value % 10 gives the lowest digit first: 7 in
  // two digits is "07". The value must not be negative.
  const std::size_t at = text.size();
  text.resize(at + static_cast<std::size_t>(width));
  for (int i = width - 1; i >= 0; --i, value /= 10)
    text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
}

// The next line of `text` from `at`; `at` moves past its end ("\r\n", "\n" or "\r").
std::string_view nextLine(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  std::size_t end = text.find_first_of("\r\n", from);
  if (end == std::string_view::npos) {
    at = text.size();
    return text.substr(from);
  }
  // "\r\n" is one line end; taken as two it would add an empty line and put the line numbers in
  // messages out of step. compare stops at the end of the text, so a lone "\r" there is fine.
  at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  return text.substr(from, end - from);
}

}  // namespace

// Has to match what columnsOf recognises and the order of fields in runRow: the four names first,
// then the samples from 1 up.
std::string headerRow(Experiment experiment) {
  const ExperimentNames& names = namesOf(experiment);
  std::string row = std::string(kDateColumn) + ";" + std::string(kTimeColumn) + ";" +
                    std::string(kPupilColumn) + ";" + std::string(kComputerColumn);
  for (int n = 1; n <= kSamples; ++n) {
    row += ';';
    row += names.sampleWord;
    row += ' ';
    row += std::to_string(n);
  }
  return row;
}

// The zeros keep this at ten characters, the length plainRowCounts insists on.
std::string isoDate(const Date& date) {
  std::string text;
  appendDigits(text, date.year, 4);
  text += '-';
  appendDigits(text, date.month, 2);
  text += '-';
  appendDigits(text, date.day, 2);
  return text;
}

std::string russianDate(const Date& date) {
  std::string text;
  appendDigits(text, date.day, 2);
  text += '.';
  appendDigits(text, date.month, 2);
  text += '.';
  appendDigits(text, date.year, 4);
  return text;
}

std::string timeText(const Stamp& at) {
  std::string text;
  appendDigits(text, at.hour, 2);
  text += ':';
  appendDigits(text, at.minute, 2);
  text += ':';
  appendDigits(text, at.second, 2);
  return text;
}

// Fields in the order of plainColumns(true). A run without a name gets kNoName, just as runOf does
// on reading.
std::string runRow(const Run& run) {
  std::string row = isoDate(dateOf(run.at)) + ";" + timeText(run.at) + ";" +
                    nameField(run.pupil.empty() ? kNoName : std::string_view(run.pupil)) + ";" +
                    nameField(run.computer);
  for (const std::int16_t count : run.counts) {
    row += ';';
    row += std::to_string(count);
  }
  return row;
}

// Every row, the last included, gets its line end, so another can be appended directly.
std::string journalText(Experiment experiment, const std::vector<Run>& runs) {
  std::string text(kByteOrderMark);
  text += headerRow(experiment);
  text += kLineEnd;
  for (const Run& run : runs) {
    text += runRow(run);
    text += kLineEnd;
  }
  return text;
}

std::string problemText(const LineProblem& problem) {
  return "строка " + std::to_string(problem.line) + ": " + problem.what;
}

namespace {

// The header's part; `at` ends past the header row, `line` is the row's number after it.
ReadJournal headOf(std::string_view text, std::size_t& at, int& line) {
  ReadJournal read;
  at = 0;
  // Left in place, the mark would become part of the first column's name and the header would not
  // be found.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) at = kByteOrderMark.size();
  // The first line end found stands for the whole text; without one `lineEnd` keeps its initial
  // value.
  const std::size_t firstEnd = text.find_first_of("\r\n", at);
  if (firstEnd != std::string_view::npos)
    read.lineEnd = text.compare(firstEnd, 2, "\r\n") == 0 ? "\r\n" : std::string(1, text[firstEnd]);
  // An empty text counts as ended, so that no line end is put before its first row.
  read.endsWithLineEnd = text.empty() || text.back() == '\n' || text.back() == '\r';
  const Columns plain = plainColumns(false), named = plainColumns(true);
  std::vector<std::string> fields;
  // Lines that are neither a run nor a header, such as a title, are passed over.
  for (line = 1; at < text.size(); ++line) {
    fieldsOf(nextLine(text, at), fields);
    // Before the header nothing may read as a run: that would be another kind of table.
    if (runOf(plain, fields, nullptr) || runOf(named, fields, nullptr)) {
      read.problems = {{line, std::string("опыт до строки заголовка (") + kHeaderStart + ")"}};
      return read;
    }
    for (const Experiment e : {Experiment::Daphnia, Experiment::Microbes}) {
      if (const auto columns = columnsOf(e, fields)) {
        read.experiment = e;
        read.columns = *columns;
        // Returning skips the loop's own step, so the number is moved on here to the first row
        // after the header.
        ++line;
        return read;
      }
    }
  }
  read.problems = {{1, std::string("нет строки заголовка журнала (") + kHeaderStart + ")"}};
  return read;
}

}  // namespace

// `bodyStart` may be null. Its offset leads to the rows only if an experiment was found; otherwise
// it is merely where the search stopped. Given just the start of a journal, `endsWithLineEnd`
// speaks of that piece, not of the whole.
ReadJournal readJournalHead(std::string_view head, std::size_t* bodyStart) {
  std::size_t at = 0;
  int line = 0;
  ReadJournal read = headOf(head, at, line);
  if (bodyStart) *bodyStart = at;
  return read;
}

std::optional<Run> readRow(const Columns& columns, std::string_view line, std::string* why) {
  if (line.find('"') == std::string_view::npos) {
    // No quotes (as this program writes rows): the fields are parts of the line itself.
    thread_local std::vector<std::string_view> views;
    // The views point into `line` and are stale once the caller lets go of it; runOf copies the
    // names it keeps, so the run does not depend on them. Being thread_local, the buffer is reused
    // between calls without being shared by threads.
    viewsOf(line, views);
    return runOf(columns, views, why);
  }
  thread_local std::vector<std::string> fields;
  fieldsOf(line, fields);
  return runOf(columns, fields, why);
}

namespace {

// The counts of a row as this program writes it (no quotes or blanks, dates 2026-12-24, times
// 17:46:01, plain digits), read in one walk over the line. False for any other row, which the
// general reading then decides.
bool plainRowCounts(const Columns& columns, std::string_view line, Counts& counts, Stamp& at) {
  constexpr signed char kOther = -1, kDate = -2, kTime = -3;
  // What each column holds: a sample's index from 0 up, or one of the negative marks. Headers
  // needing more than 64 columns go to the general reading.
  std::array<signed char, 64> role{};
  if (columns.fewest == 0 || columns.fewest > role.size() || line.find('"') != std::string_view::npos)
    return false;
  role.fill(kOther);
  role[static_cast<std::size_t>(columns.date)] = kDate;
  role[static_cast<std::size_t>(columns.time)] = kTime;
  for (std::size_t i = 0; i < kSamples; ++i)
    role[static_cast<std::size_t>(columns.samples[i])] = static_cast<signed char>(i);
  // Collected apart, so that `counts` is untouched when the row is given up halfway; `at` may
  // already have changed by then.
  Counts read{};
  const char* p = line.data();
  const char* const end = p + line.size();
  // Between fields `p` stands on the ";" that ended the last one, or at the end of the line.
  for (std::size_t field = 0; field < columns.fewest; ++field) {
    if (field > 0) {
      if (p == end) return false;  // too few fields
      ++p;                         // past the ";"
    }
    const signed char r = role[field];
    const char* const from = p;
    if (r >= 0) {
      int value = 0;
      for (; p != end && *p != ';'; ++p) {
        // The fifth digit is refused before it is added, so the value stays within 9999. For "137"
        // it goes 1, 13, 137.
        if (!isDigit(*p) || p - from == 4) return false;  // at most 4 digits
        value = value * 10 + (*p - '0');
      }
      if (p == from) return false;
      read[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(value);
      continue;
    }
    while (p != end && *p != ';') ++p;
    const std::string_view f(from, static_cast<std::size_t>(p - from));
    // Other lengths may still be valid dates or times, but they are left to the general reading.
    if (r == kDate && (f.size() != 10 || !readDate(f, at))) return false;
    if (r == kTime && (f.size() != 8 || !readTime(f, at))) return false;
  }
  counts = read;
  return true;
}

}  // namespace

bool readRowCounts(const Columns& columns, std::string_view line, Counts& counts, Date* date) {
  Stamp at;
  // False here means only that the row is not in the plain form, not that it is bad.
  bool read = plainRowCounts(columns, line, counts, at);
  // Quoted fields may hold ";", so they need the full splitting of readRow.
  if (!read && line.find('"') != std::string_view::npos) {
    const auto run = readRow(columns, line);
    if (!run) return false;
    counts = run->counts;
    at = run->at;
    read = true;
  }
  // Unquoted but unusual, say with blanks around fields or a time without seconds. Only the
  // columns needed are read, and no names are copied.
  if (!read) {
    thread_local std::vector<std::string_view> views;
    viewsOf(line, views);
    if (views.size() < columns.fewest) return false;
    if (!readDate(views[static_cast<std::size_t>(columns.date)], at) ||
        !readTime(views[static_cast<std::size_t>(columns.time)], at))
      return false;
    for (std::size_t i = 0; i < kSamples; ++i) {
      const auto n = wholeNumber(views[static_cast<std::size_t>(columns.samples[i])], 4);
      if (!n) return false;
      // Written straight to the caller's array, so a bad sample later in the row leaves `counts`
      // partly changed. They are valid only when the result is true.
      counts[i] = static_cast<std::int16_t>(*n);
    }
  }
  if (date) *date = dateOf(at);
  return true;
}

ReadJournal readJournal(std::string_view text) {
  std::size_t at = 0;
  int line = 0;
  ReadJournal read = headOf(text, at, line);
  // Without a header the positions of the columns are unknown, so only the problem found is
  // returned.
  if (!read.experiment) return read;
  std::vector<std::string> fields;
  std::string why;
  // `line` goes on from the header's number, so problems name the lines of the whole text.
  for (; at < text.size(); ++line) {
    fieldsOf(nextLine(text, at), fields);
    if (auto run = runOf(read.columns, fields, &why)) {
      // Blank lines have no reason and go unreported, yet they are counted.
      read.runs.push_back(std::move(*run));
    } else if (!why.empty()) {
      read.problems.push_back({line, why});
    }
  }
  return read;
}

std::string rowIn(const Columns& columns, const Run& run) {
  // No header was read, so the row takes the standard layout.
  if (columns.fewest == 0) return runRow(run);
  std::vector<std::string> fields(columns.fewest);
  auto put = [&](int at, std::string value) {
    // A column this journal lacks drops its value; an older layout without names thus gets a row
    // without them.
    if (at >= 0) fields[static_cast<std::size_t>(at)] = std::move(value);
  };
  put(columns.date, isoDate(dateOf(run.at)));
  put(columns.time, timeText(run.at));
  put(columns.pupil, nameField(run.pupil.empty() ? kNoName : std::string_view(run.pupil)));
  put(columns.computer, nameField(run.computer));
  for (std::size_t i = 0; i < kSamples; ++i) put(columns.samples[i], std::to_string(run.counts[i]));
  std::string row;
  // Columns the header has but this code does not know stay empty, keeping those after them in
  // place. Nothing is written past the last known column.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ';';
    row += fields[i];
  }
  return row;
}

std::string appendedRow(const ReadJournal& existing, const Run& run) {
  // If the last row has no line end, one is put first, or the new run would run on from that row.
  // The journal's own kind of line end is used in both places.
  std::string text = existing.endsWithLineEnd ? "" : existing.lineEnd;
  return text + rowIn(existing.columns, run) + existing.lineEnd;
}

}  // namespace poplab::journal

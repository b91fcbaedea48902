#include "journal/Csv.h"

#include <charconv>

#include "journal/Names.h"

namespace poplab::journal {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields of one line: ";" between them, a field in double quotes may hold ";" and "".
std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && trimmed(field).empty()) {
      field.clear();
      quoted = true;
    } else if (c == ';') {
      fields.push_back(std::string(trimmed(field)));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(std::string(trimmed(field)));
  return fields;
}

// A whole number of at most `maxDigits` digits and nothing else.
std::optional<int> wholeNumber(std::string_view s, int maxDigits) {
  if (s.empty() || s.size() > static_cast<std::size_t>(maxDigits)) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.front() == '-' || s.front() == '+')
    return std::nullopt;
  return value;
}

// Splits "a<sep>b<sep>c" into exactly `parts` whole numbers.
bool numbersOf(std::string_view s, char sep, int parts, int* out, int maxDigits) {
  for (int i = 0; i < parts; ++i) {
    const std::size_t at = i + 1 < parts ? s.find(sep) : s.size();
    if (at == std::string_view::npos) return false;
    const auto n = wholeNumber(s.substr(0, at), maxDigits);
    if (!n) return false;
    out[i] = *n;
    s.remove_prefix(std::min(s.size(), at + 1));
  }
  return true;
}

bool validDate(int year, int month, int day) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

// "23.12.2026" (as written here and by a Russian spreadsheet) or "2026-12-23".
bool readDate(std::string_view s, Stamp& at) {
  int p[3];
  if (s.find('.') != std::string_view::npos && numbersOf(s, '.', 3, p, 4) && p[2] >= 1000) {
    at.day = p[0], at.month = p[1], at.year = p[2];
  } else if (s.find('-') != std::string_view::npos && numbersOf(s, '-', 3, p, 4) && p[0] >= 1000) {
    at.year = p[0], at.month = p[1], at.day = p[2];
  } else {
    return false;
  }
  return validDate(at.year, at.month, at.day);
}

// "17:46:01", or "17:46" as a spreadsheet may save it.
bool readTime(std::string_view s, Stamp& at) {
  int p[3] = {0, 0, 0};
  const bool withSeconds = s.find(':') != s.rfind(':');
  if (!numbersOf(s, ':', withSeconds ? 3 : 2, p, 2)) return false;
  at.hour = p[0], at.minute = p[1], at.second = p[2];
  return at.hour <= 23 && at.minute <= 59 && at.second <= 59;
}

std::optional<Run> runOf(const std::vector<std::string>& f) {
  if (f.size() < 2 + static_cast<std::size_t>(kSamples)) return std::nullopt;
  Run run;
  if (!readDate(f[0], run.at) || !readTime(f[1], run.at)) return std::nullopt;
  for (int i = 0; i < kSamples; ++i) {
    const auto n = wholeNumber(f[2 + static_cast<std::size_t>(i)], 4);
    if (!n) return std::nullopt;
    run.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(*n);
  }
  return run;
}

std::optional<Experiment> headerOf(const std::vector<std::string>& f) {
  for (const Experiment e : {Experiment::Daphnia, Experiment::Microbes}) {
    const std::vector<std::string> expected = fieldsOf(headerRow(e));
    if (f.size() < expected.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < expected.size() && same; ++i) same = f[i] == expected[i];
    if (same) return e;
  }
  return std::nullopt;
}

}  // namespace

std::string headerRow(Experiment experiment) {
  const ExperimentNames& names = namesOf(experiment);
  std::string row = "Дата;Время";
  for (int n = 1; n <= kSamples; ++n) {
    row += ';';
    row += names.sampleWord;
    row += ' ';
    row += std::to_string(n);
  }
  return row;
}

namespace {
// `value` in `width` digits with leading zeros (the last `width` digits of a larger one).
void appendDigits(std::string& text, int value, int width) {
  const std::size_t at = text.size();
  text.resize(at + static_cast<std::size_t>(width));
  for (int i = width - 1; i >= 0; --i, value /= 10)
    text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
}
}  // namespace

std::string dateText(const Stamp& at) {
  std::string text;
  appendDigits(text, at.day, 2);
  text += '.';
  appendDigits(text, at.month, 2);
  text += '.';
  appendDigits(text, at.year, 4);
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

std::string runRow(const Run& run) {
  std::string row = dateText(run.at) + ";" + timeText(run.at);
  for (const std::int16_t count : run.counts) {
    row += ';';
    row += std::to_string(count);
  }
  return row;
}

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

ReadJournal readJournal(std::string_view text) {
  ReadJournal read;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  const std::size_t firstEnd = text.find_first_of("\r\n");
  if (firstEnd != std::string_view::npos) {
    read.lineEnd = text.compare(firstEnd, 2, "\r\n") == 0 ? "\r\n" : std::string(1, text[firstEnd]);
  }
  read.endsWithLineEnd = text.empty() || text.back() == '\n' || text.back() == '\r';
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      end = text.size();
    } else if (text.compare(end, 2, "\r\n") == 0) {
      ++end;
    }
    text.remove_prefix(std::min(text.size(), end + 1));
    if (trimmed(line).empty()) continue;
    const std::vector<std::string> fields = fieldsOf(line);
    if (!read.experiment) {
      // Before the header nothing may read as a run: that would be another kind of table.
      if (runOf(fields)) return {};
      read.experiment = headerOf(fields);
      continue;
    }
    if (auto run = runOf(fields)) read.runs.push_back(*run);
  }
  if (!read.experiment) return {};
  return read;
}

std::string appendedRow(const ReadJournal& existing, const Run& run) {
  std::string text = existing.endsWithLineEnd ? "" : existing.lineEnd;
  return text + runRow(run) + existing.lineEnd;
}

}  // namespace poplab::journal

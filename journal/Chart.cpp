/*
 * Turns a journal's runs into an SVG chart with a legend and a table of figures. Runs are folded
 * one at a time into a ChartRuns, whose Tally keeps each sample's extremes, sum and sum of
 * squares, so that mean and spread need no second look at the runs. The runs themselves are kept
 * only while they are few enough to draw singly, apart from the chosen pupil's. chartSvg then
 * appends the picture to one string from back to front, since SVG paints later elements over
 * earlier ones.
 */
#include "journal/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "journal/Csv.h"
#include "journal/Names.h"

namespace poplab::journal {

namespace {

// The picture's own units: A4 landscape less a browser's usual print margins (277 x 190 mm),
// so that it prints on one sheet. It has no size of its own and fills any window.
constexpr double kWidth = 1100, kHeight = 754;
// The plot's edges. The 292 units below kBottom hold the sample numbers, the axis name, the legend
// and the table, which ends at 714 of 754; moving kBottom moves all of these with it.
constexpr double kLeft = 110, kRight = 1050, kTop = 108, kBottom = 462;
constexpr double kInset = 20;  // between the vertical axis and the first sample
// Axis numbers at 1/37 of the height: readable on a projected board from the back of the room.
constexpr double kAxisFont = 20, kTextFont = 19, kTableFont = 16;

// Colours on white, each at least 3:1 against it; the runs' lines also against the band.
constexpr const char* kRunColour = "#1f3f66";
constexpr const char* kMeanColour = "#b00020";
constexpr const char* kBandColour = "#6d8fbf";
constexpr const char* kSpreadColour = "#3f5f8c";
constexpr const char* kPupilColour = "#000000";

// The samples are spread evenly between the insets: sample 1 is at 130, sample 20 at 1030, and
// neighbours are 900/19, about 47.4, apart.
double xOf(int sample) {  // sample 1 to 20
  return kLeft + kInset + (sample - 1) * (kRight - kLeft - 2 * kInset) / (kSamples - 1);
}

// A coordinate to the tenth of a unit: "412.5", "80".
std::string num(double v) {
  // Rounding to whole tenths first lets a carry reach the whole part: 79.96 becomes 800 tenths and
  // is written "80", without a fraction.
  const long tenths = std::lround(v * 10);
  const long whole = tenths / 10, part = std::labs(tenths % 10);
  std::string s;
  if (tenths < 0 && whole == 0) s += '-';  // -0.5: the sign the whole part lost
  s += std::to_string(whole);
  if (part != 0) {
    s += '.';
    s += static_cast<char>('0' + part);
  }
  return s;
}

// A mean for the notebook: tenths with a comma below 100 ("12,5"), whole numbers above, so
// that four digits fit a column.
std::string meanText(double v) {
  if (v >= 100) return std::to_string(std::lround(v));
  const long tenths = std::lround(v * 10);
  return std::to_string(tenths / 10) + "," + static_cast<char>('0' + tenths % 10);
}

// A tick step of 1, 2 or 5 times a power of ten that gives at most 10 divisions.
int tickStep(int top) {
  // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first whose tenfold reaches `top`: 37 gives
  // 5, since 20 is too small and 50 is enough; 130 gives 20.
  for (int power = 1;; power *= 10)
    for (const int f : {1, 2, 5})
      if (top <= f * power * 10) return f * power;
}

// Picks the Russian plural form. 11 to 14 are tested first because their last digit would mislead:
// 21 takes `one` and 22 takes `few`, but 11, 12 and 111 take `many`, as do 5 and 20.
std::string russianCount(std::size_t n, const char* one, const char* few, const char* many) {
  const std::size_t last2 = n % 100, last = n % 10;
  const char* word = (last2 >= 11 && last2 <= 14) ? many
                     : last == 1                  ? one
                     : (last >= 2 && last <= 4)   ? few
                                                  : many;
  return std::to_string(n) + " " + word;
}

std::string runsText(std::size_t n) { return russianCount(n, "опыт", "опыта", "опытов"); }

// Text as SVG holds it: <, > and & written as entities.
std::string escaped(std::string_view s) {
  // A single pass, so the "&" of an entity just written is not escaped again. Going byte by byte
  // suits UTF-8, where no byte of a multibyte character equals one of these four signs.
  std::string out;
  for (const char c : s) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// Runs as one path, each run a line of its own ("M" begins it): hundreds of runs are one shape
// for a browser to lay out, not hundreds.
template <class YOf>
std::string runsPath(const std::vector<Run>& runs, YOf yOf) {
  std::string d;
  // An estimate to spare reallocations: twenty points of about a dozen characters each.
  d.reserve(runs.size() * 240);
  for (const Run& run : runs) {
    for (int n = 1; n <= kSamples; ++n) {
      // The space before the third and later points continues the "L" command, which path data
      // lets go unrepeated.
      d += n == 1 ? "M" : n == 2 ? "L" : " ";
      d += num(xOf(n));
      d += ',';
      d += num(yOf(run.counts[static_cast<std::size_t>(n - 1)]));
    }
  }
  return d;
}

}  // namespace

void Tally::add(const Counts& counts) {
  // The first run sets both extremes. Starting from zero instead would hold the lowest at 0
  // however large the counts were.
  if (runs == 0) {
    for (std::size_t i = 0; i < kSamples; ++i) lowest[i] = highest[i] = counts[i];
  }
  // One plain loop over the samples: the compiler does them side by side.
  for (std::size_t i = 0; i < kSamples; ++i) {
    const int c = counts[i];
    lowest[i] = std::min(lowest[i], c);
    highest[i] = std::max(highest[i], c);
    sum[i] += c;
    sumOfSquares[i] += static_cast<double>(c) * c;
  }
  // Counted last, because the test for the first run above reads it.
  ++runs;
}

SampleSummary summarize(const Tally& tally) {
  SampleSummary s;
  // Without runs the summary stays as constructed, and nothing is divided by zero.
  if (tally.runs == 0) return s;
  const double n = static_cast<double>(tally.runs);
  for (std::size_t i = 0; i < kSamples; ++i) {
    s.mean[i] = tally.sum[i] / n;
    s.lowest[i] = tally.lowest[i];
    s.highest[i] = tally.highest[i];
    // The standard deviation, as the root of the mean square less the squared mean. Counts 10 and
    // 14 give 296/2 - 12 * 12 = 4, so a spread of 2. Where all counts are equal, rounding could
    // leave a tiny negative number, whose root would be NaN; hence the floor at 0.
    s.spread[i] = std::sqrt(std::max(0.0, tally.sumOfSquares[i] / n - s.mean[i] * s.mean[i]));
  }
  return s;
}

SampleSummary summarize(const std::vector<Run>& runs) {
  Tally tally;
  for (const Run& run : runs) tally.add(run.counts);
  return summarize(tally);
}

// Takes runs in any date order. `pupil` must be set before the first call, since runs added
// earlier are not looked at again.
void ChartRuns::add(const Run& run) {
  const Date date = dateOf(run.at);
  // Must be asked before the tally counts this run, or the first date would be compared with unset
  // ones.
  if (tally.runs == 0) {
    first = last = date;
  } else {
    first = std::min(first, date);
    last = std::max(last, date);
  }
  tally.add(run.counts);
  if (tally.runs <= kMostRunsDrawn) {
    drawn.push_back(run);
  } else if (!drawn.empty()) {
    // One run too many to draw singly: the whole list goes, not just the surplus, and chartSvg
    // shows the spread band instead. The tally already has these runs, so the figures lose
    // nothing.
    drawn.clear();
    drawn.shrink_to_fit();
  }
  // Kept however many runs there are, so a pupil's lines are still drawn after `drawn` has been
  // emptied.
  if (!pupil.empty() && run.pupil == pupil) bold.push_back(run);
}

std::vector<Date> lessonsOf(const std::vector<Run>& runs) {
  std::vector<Date> dates;
  for (const Run& run : runs) dates.push_back(dateOf(run.at));
  // std::unique removes only neighbouring duplicates, so the dates must be sorted first. The
  // result is ascending, each date once.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

// The runs need not be in order; with none there is no date.
std::optional<Date> newestLesson(const std::vector<Run>& runs) {
  std::optional<Date> newest;
  for (const Run& run : runs)
    if (!newest || dateOf(run.at) > *newest) newest = dateOf(run.at);
  return newest;
}

ChartRuns chartRuns(const std::vector<Run>& runs, const ChartView& view) {
  ChartRuns shown;
  shown.lesson = view.lesson;
  // Set before the loop, because add() compares each run with it.
  shown.pupil = view.pupil;
  // Counts the whole journal, not just the lesson shown; the subtitle sets the two numbers side by
  // side.
  shown.inJournal = runs.size();
  for (const Run& run : runs)
    if (!view.lesson || dateOf(run.at) == *view.lesson) shown.add(run);
  return shown;
}

std::string chartSubtitle(const ChartRuns& shown) {
  if (shown.lesson) {
    std::string s = "урок " + russianDate(*shown.lesson) + ": " + runsText(shown.tally.runs);
    // The total is added only when the journal holds runs beyond this lesson's.
    if (shown.inJournal != shown.tally.runs) s += "; в журнале всего " + std::to_string(shown.inJournal);
    return s;
  }
  std::string s = "модельный эксперимент, " + runsText(shown.tally.runs);
  if (shown.tally.runs > 0) {
    const std::string from = russianDate(shown.first), to = russianDate(shown.last);
    s += from == to ? ", " + from : ", " + from + " – " + to;
  }
  return s;
}

std::string chartSvg(Experiment experiment, const std::vector<Run>& runs, const ChartView& view) {
  return chartSvg(experiment, chartRuns(runs, view));
}

std::string chartSvg(Experiment experiment, const ChartRuns& shown) {
  const ExperimentNames& names = namesOf(experiment);
  const SampleSummary s = summarize(shown.tally);
  const bool empty = shown.tally.runs == 0;
  // The same limit as in ChartRuns::add: up to it `drawn` holds every run, above it `drawn` is
  // empty.
  const bool everyLine = shown.tally.runs <= kMostRunsDrawn;
  const int highest = empty ? 0 : *std::max_element(shown.tally.highest.begin(), shown.tally.highest.end());
  const int step = tickStep(std::max(highest, 10));
  // Rounds the highest count up to a whole number of steps, so the top grid line is at or above
  // every point: 37 with step 5 gives 40, and 130 with step 20 gives 140. The floor of 1 keeps yOf
  // from dividing by zero when there are no runs or all counts are 0.
  const int top = (std::max(highest, 1) + step - 1) / step * step;
  auto yOf = [&](double v) { return kBottom - v * (kBottom - kTop) / top; };
  const std::string title = "Рост численности " + std::string(names.population);

  std::string svg;
  svg.reserve(8192 + shown.drawn.size() * 240 + shown.bold.size() * 240);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
         "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" fill=\"#222\">\n";
  svg += "<title>" + title + "</title>\n";
  // Printed as it is: a landscape sheet; the picture keeps within the browser's margins.
  svg += "<style>@page { size: A4 landscape; } svg { width: 100%; height: 100%; }</style>\n";
  svg += "<rect width=\"" + num(kWidth) + "\" height=\"" + num(kHeight) + "\" fill=\"#fff\"/>\n";

  svg += "<text x=\"" + num(kWidth / 2) +
         "\" y=\"42\" font-size=\"28\" font-weight=\"bold\" text-anchor=\"middle\">" + title + "</text>\n";
  svg += "<text id=\"runs\" x=\"" + num(kWidth / 2) + "\" y=\"76\" font-size=\"" + num(kTextFont) +
         "\" text-anchor=\"middle\">" + chartSubtitle(shown) + "</text>\n";

  // Grid and the vertical axis's scale.
  svg += "<g stroke=\"#d0d0d0\" stroke-width=\"1\">\n";
  // Starts at one step, because the line for zero is the horizontal axis itself, drawn later.
  for (int v = step; v <= top; v += step)
    svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(yOf(v)) + "\" x2=\"" + num(kRight) + "\" y2=\"" +
           num(yOf(v)) + "\"/>\n";
  svg += "</g>\n<g font-size=\"" + num(kAxisFont) + "\" text-anchor=\"end\">\n";
  for (int v = 0; v <= top; v += step)
    svg += "<text class=\"count\" x=\"" + num(kLeft - 10) + "\" y=\"" + num(yOf(v) + 7) + "\">" +
           std::to_string(v) + "</text>\n";
  svg += "</g>\n<g font-size=\"" + num(kAxisFont) + "\" text-anchor=\"middle\">\n";
  for (int n = 1; n <= kSamples; ++n)
    svg += "<text class=\"sample\" x=\"" + num(xOf(n)) + "\" y=\"" + num(kBottom + 28) + "\">" +
           std::to_string(n) + "</text>\n";
  svg += "</g>\n";

  // Draws the area between two curves as one polygon: along `high` from left to right, then back
  // along `low`. Both functions take an index from 0.
  auto band = [&](const char* id, const char* colour, auto high, auto low) {
    svg += "<polygon id=\"" + std::string(id) + "\" fill=\"" + colour + "\" points=\"";
    for (int n = 1; n <= kSamples; ++n) svg += num(xOf(n)) + "," + num(yOf(high(n - 1))) + " ";
    for (int n = kSamples; n >= 1; --n) svg += num(xOf(n)) + "," + num(yOf(low(n - 1))) + " ";
    // Turns the space after the last point into the attribute's closing quote.
    svg.back() = '"';
    svg += "/>\n";
  };
  if (!empty) {
    band(
        "range", kBandColour, [&](int i) { return s.highest[i]; }, [&](int i) { return s.lowest[i]; });
    // The spread is clipped to the range so that it never sticks out of the outer band. If nine
    // tenths of the runs count 10 and the rest 20, the mean is 11 and the spread 3; the lower edge
    // would be 8 and is raised to 10.
    if (!everyLine)
      band(
          "spread", kSpreadColour, [&](int i) { return std::min(s.highest[i], s.mean[i] + s.spread[i]); },
          [&](int i) { return std::max(s.lowest[i], s.mean[i] - s.spread[i]); });
  }

  // Every run while they can be told apart: a thin line with a dot at each sample (markers: no
  // extra points to write).
  if (everyLine && !empty) {
    svg +=
        "<defs><marker id=\"dot\" viewBox=\"-3 -3 6 6\" markerWidth=\"5\" markerHeight=\"5\" "
        "markerUnits=\"userSpaceOnUse\"><circle r=\"2.5\" fill=\"" +
        std::string(kRunColour) + "\"/></marker></defs>\n";
    // All runs share one path, so the first point of each later run counts as a middle vertex and
    // gets its dot from marker-mid.
    svg += "<path id=\"each\" fill=\"none\" stroke=\"" + std::string(kRunColour) +
           "\" stroke-width=\"1.2\" stroke-linejoin=\"round\" marker-start=\"url(#dot)\" "
           "marker-mid=\"url(#dot)\" marker-end=\"url(#dot)\" d=\"" +
           runsPath(shown.drawn, yOf) + "\"/>\n";
  }

  // The pupil's runs, bold over the class's.
  if (!shown.bold.empty()) {
    const std::string d = runsPath(shown.bold, yOf);
    // The same path twice: the wider white one lies beneath and leaves an edge that parts the bold
    // line from those it crosses.
    svg += "<path fill=\"none\" stroke=\"#fff\" stroke-width=\"7\" stroke-linejoin=\"round\" d=\"" + d +
           "\"/>\n";
    svg += "<path id=\"pupil\" fill=\"none\" stroke=\"" + std::string(kPupilColour) +
           "\" stroke-width=\"3.5\" stroke-linejoin=\"round\" d=\"" + d + "\"/>\n";
  }

  // The mean, thick, over everything, with a white edge to stand out of the band.
  if (!empty) {
    std::string points, dots;
    for (int n = 1; n <= kSamples; ++n) {
      const std::string x = num(xOf(n)), y = num(yOf(s.mean[n - 1]));
      points += x + "," + y + (n < kSamples ? " " : "");
      // A segment of no length: with round caps it is painted as a disc as wide as the stroke, 10
      // units.
      dots += "M" + x + " " + y + "h0";
    }
    svg +=
        "<polyline fill=\"none\" stroke=\"#fff\" stroke-width=\"8.5\" stroke-linejoin=\"round\" points=\"" +
        points + "\"/>\n";
    svg += "<polyline id=\"mean\" fill=\"none\" stroke=\"" + std::string(kMeanColour) +
           "\" stroke-width=\"4.5\" stroke-linejoin=\"round\" points=\"" + points + "\"/>\n";
    svg += "<path fill=\"none\" stroke=\"" + std::string(kMeanColour) +
           "\" stroke-width=\"10\" stroke-linecap=\"round\" d=\"" + dots + "\"/>\n";
  }
  // Axes with arrowheads, and their names.
  svg += "<g stroke=\"#222\" stroke-width=\"2\" fill=\"none\">\n";
  // The axes run 24 units above the top grid line and 30 past its right end, which leaves the
  // arrowheads clear of the data.
  svg += "<polyline points=\"" + num(kLeft) + "," + num(kTop - 24) + " " + num(kLeft) + "," + num(kBottom) +
         " " + num(kRight + 30) + "," + num(kBottom) + "\"/>\n";
  svg += "<polyline points=\"" + num(kLeft - 6) + "," + num(kTop - 12) + " " + num(kLeft) + "," +
         num(kTop - 24) + " " + num(kLeft + 6) + "," + num(kTop - 12) + "\"/>\n";
  svg += "<polyline points=\"" + num(kRight + 18) + "," + num(kBottom - 6) + " " + num(kRight + 30) + "," +
         num(kBottom) + " " + num(kRight + 18) + "," + num(kBottom + 6) + "\"/>\n";
  for (int n = 1; n <= kSamples; ++n)
    svg += "<line x1=\"" + num(xOf(n)) + "\" y1=\"" + num(kBottom) + "\" x2=\"" + num(xOf(n)) + "\" y2=\"" +
           num(kBottom + 7) + "\"/>\n";
  svg += "</g>\n";
  const double axisY = (kTop + kBottom) / 2;
  svg += "<text x=\"32\" y=\"" + num(axisY) + "\" font-size=\"" + num(kTextFont) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 32 " + num(axisY) +
         ")\">численность, особей</text>\n";
  svg += "<text x=\"" + num((kLeft + kRight) / 2) + "\" y=\"" + num(kBottom + 56) + "\" font-size=\"" +
         num(kTextFont) + "\" text-anchor=\"middle\">" + std::string(names.timeAxis) + "</text>\n";

  // The legend: only what is drawn.
  const double ly = kBottom + 90;
  // The left edge of the next legend item. Each helper moves it on past what it drew, so the order
  // of the calls is the order on the sheet.
  double lx = 40;
  svg += "<g font-size=\"17\">\n";
  // Each item as wide as its text: about 0.6 of the font size a letter.
  auto textWidth = [](const std::string& text) {
    // Counts the bytes that begin a UTF-8 character, since a Cyrillic letter takes two. "опыты"
    // has 5 letters, so it is 51 units wide, and the item moves `lx` by 37 + 51 + 22 = 110.
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return 17 * 0.6 * static_cast<double>(letters);
  };
  auto legendLine = [&](const char* colour, double width, const std::string& text) {
    svg += "<line x1=\"" + num(lx) + "\" y1=\"" + num(ly) + "\" x2=\"" + num(lx + 30) + "\" y2=\"" + num(ly) +
           "\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) + "\"/><text x=\"" + num(lx + 37) +
           "\" y=\"" + num(ly + 6) + "\">" + text + "</text>\n";
    lx += 37 + textWidth(text) + 22;
  };
  auto legendBox = [&](const char* colour, const std::string& text) {
    svg += "<rect x=\"" + num(lx) + "\" y=\"" + num(ly - 9) + "\" width=\"30\" height=\"18\" fill=\"" +
           colour + "\"/><text x=\"" + num(lx + 37) + "\" y=\"" + num(ly + 6) + "\">" + text + "</text>\n";
    lx += 37 + textWidth(text) + 22;
  };
  if (!empty) {
    if (everyLine) legendLine(kRunColour, 1.2, "опыты");
    legendLine(kMeanColour, 4.5, "среднее");
    legendBox(kBandColour, "от наименьшего до наибольшего");
    if (!everyLine) legendBox(kSpreadColour, "среднее ± отклонение");
  }
  if (!shown.pupil.empty()) {
    // A long name is cut so that the legend keeps within the sheet.
    std::string name = shown.pupil;
    // The limit is 40 bytes, about 20 Cyrillic letters. If byte 40 lies inside a character, the
    // cut moves back to that character's start, since half a character would make the file invalid
    // UTF-8.
    if (name.size() > 40) {
      std::size_t end = 40;
      while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
      name = name.substr(0, end) + "…";
    }
    // Escaped after the cut, so that no entity is split in two.
    const std::string who = escaped(name);
    // A chosen pupil without runs is still named, so that the missing line is explained.
    if (shown.bold.empty()) {
      svg += "<text x=\"" + num(lx) + "\" y=\"" + num(ly + 6) + "\">" + who + ": нет опытов</text>\n";
    } else {
      legendLine(kPupilColour, 3.5, who + " (" + runsText(shown.bold.size()) + ")");
    }
  }
  svg += "</g>\n";

  // The notebook's table: each sample's mean, lowest and highest count.
  const double tableTop = ly + 26, rowHeight = 34, labelLeft = 14, firstColumn = 140;
  // Twenty equal columns of 47.3 units between the row labels and the right margin.
  const double columnWidth = (kWidth - 14 - firstColumn) / kSamples;
  // The order here must match the cell choice and `kinds` below, which go by the same row number.
  const char* rowNames[] = {names.sampleWord == "День" ? "сутки" : "час", "среднее", "наименьшее",
                            "наибольшее"};
  svg += "<g id=\"table\" font-size=\"" + num(kTableFont) + "\">\n";
  svg += "<g stroke=\"#888\" stroke-width=\"1\">\n";
  // Five lines bound the four rows; likewise 21 uprights bound the 20 columns below.
  for (int r = 0; r <= 4; ++r)
    svg += "<line x1=\"" + num(labelLeft) + "\" y1=\"" + num(tableTop + r * rowHeight) + "\" x2=\"" +
           num(kWidth - 14) + "\" y2=\"" + num(tableTop + r * rowHeight) + "\"/>\n";
  for (int c = 0; c <= kSamples; ++c)
    svg += "<line x1=\"" + num(firstColumn + c * columnWidth) + "\" y1=\"" + num(tableTop) + "\" x2=\"" +
           num(firstColumn + c * columnWidth) + "\" y2=\"" + num(tableTop + 4 * rowHeight) + "\"/>\n";
  svg += "</g>\n";
  for (int r = 0; r < 4; ++r) {
    const double y = tableTop + r * rowHeight + 23;
    svg += "<text x=\"" + num(labelLeft + 4) + "\" y=\"" + num(y) + "\"" +
           (r == 0 ? " font-weight=\"bold\"" : "") + ">" + rowNames[r] + "</text>\n";
    for (int n = 1; n <= kSamples; ++n) {
      const std::size_t i = static_cast<std::size_t>(n - 1);
      // Without runs the three rows of figures show dashes, as zeros would read like real counts.
      // The extremes come from the tally, where they are whole numbers and print without a
      // fraction.
      const std::string cell = r == 0   ? std::to_string(n)
                               : empty  ? "–"
                               : r == 1 ? meanText(s.mean[i])
                               : r == 2 ? std::to_string(shown.tally.lowest[i])
                                        : std::to_string(shown.tally.highest[i]);
      static const char* kinds[] = {"sample", "mean", "lowest", "highest"};
      svg += "<text class=\"" + std::string(kinds[r]) + "-cell\" x=\"" +
             num(firstColumn + (n - 0.5) * columnWidth) + "\" y=\"" + num(y) + "\" text-anchor=\"middle\"" +
             (r == 0 ? " font-weight=\"bold\"" : "") + ">" + cell + "</text>\n";
    }
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace poplab::journal

#include "journal/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "journal/Csv.h"
#include "journal/Names.h"

namespace poplab::journal {

namespace {

// The page: A4 landscape at 96 pixels an inch.
constexpr double kWidth = 1123, kHeight = 794;
constexpr double kLeft = 120, kRight = 1063, kTop = 130, kBottom = 650;
constexpr double kInset = 24;  // between the vertical axis and the first sample

constexpr const char* kRunColour = "#4f6f96";
constexpr const char* kMeanColour = "#c62828";
constexpr const char* kBandColour = "#d6e4f2";

double xOf(int sample) {  // sample 1 to 20
  return kLeft + kInset + (sample - 1) * (kRight - kLeft - 2 * kInset) / (kSamples - 1);
}

// A coordinate to the tenth of a pixel (a tenth of a millimetre on paper): "412.5", "80".
std::string num(double v) {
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

// A class's hundreds of lines fade so that the band and the mean stay in view.
double runOpacity(std::size_t runs) {
  return runs <= 10 ? 0.7 : std::max(0.1, 0.7 * std::sqrt(10.0 / static_cast<double>(runs)));
}

// A tick step of 1, 2 or 5 times a power of ten that gives at most 10 divisions.
int tickStep(int top) {
  for (int power = 1;; power *= 10)
    for (const int f : {1, 2, 5})
      if (top <= f * power * 10) return f * power;
}

std::string russianCount(std::size_t n, const char* one, const char* few, const char* many) {
  const std::size_t last2 = n % 100, last = n % 10;
  const char* word = (last2 >= 11 && last2 <= 14) ? many
                     : last == 1                  ? one
                     : (last >= 2 && last <= 4)   ? few
                                                  : many;
  return std::to_string(n) + " " + word;
}

}  // namespace

SampleSummary summarize(const std::vector<Run>& runs) {
  SampleSummary s;
  if (runs.empty()) return s;
  for (std::size_t i = 0; i < kSamples; ++i) s.lowest[i] = s.highest[i] = runs.front().counts[i];
  for (const Run& run : runs) {
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double c = run.counts[i];
      s.mean[i] += c;
      s.lowest[i] = std::min(s.lowest[i], c);
      s.highest[i] = std::max(s.highest[i], c);
    }
  }
  for (double& m : s.mean) m /= static_cast<double>(runs.size());
  return s;
}

std::string chartSvg(Experiment experiment, const std::vector<Run>& runs) {
  const ExperimentNames& names = namesOf(experiment);
  const SampleSummary s = summarize(runs);
  const int highest =
      runs.empty() ? 0 : static_cast<int>(*std::max_element(s.highest.begin(), s.highest.end()));
  const int step = tickStep(std::max(highest, 10));
  const int top = (std::max(highest, 1) + step - 1) / step * step;
  auto yOf = [&](double v) { return kBottom - v * (kBottom - kTop) / top; };

  std::string svg;
  svg.reserve(4096 + runs.size() * 400);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"297mm\" height=\"210mm\" viewBox=\"0 0 " +
         num(kWidth) + " " + num(kHeight) +
         "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" fill=\"#222\">\n";
  svg += "<title>Рост численности " + std::string(names.population) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

  // The heading: what, how many runs, over which days.
  std::string subtitle = "модельный эксперимент, " + russianCount(runs.size(), "опыт", "опыта", "опытов");
  if (!runs.empty()) {
    auto [first, last] = std::minmax_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      return std::tie(a.at.year, a.at.month, a.at.day) < std::tie(b.at.year, b.at.month, b.at.day);
    });
    const std::string from = dateText(first->at), to = dateText(last->at);
    subtitle += from == to ? ", " + from : ", " + from + " – " + to;
  }
  svg += "<text x=\"" + num(kWidth / 2) +
         "\" y=\"62\" font-size=\"30\" font-weight=\"bold\" text-anchor=\"middle\">" + "Рост численности " +
         std::string(names.population) + "</text>\n";
  svg += "<text id=\"runs\" x=\"" + num(kWidth / 2) + "\" y=\"98\" font-size=\"19\" text-anchor=\"middle\">" +
         subtitle + "</text>\n";

  // Grid and the vertical axis's scale.
  svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (int v = step; v <= top; v += step)
    svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(yOf(v)) + "\" x2=\"" + num(kRight) + "\" y2=\"" +
           num(yOf(v)) + "\"/>\n";
  svg += "</g>\n<g font-size=\"16\" text-anchor=\"end\">\n";
  for (int v = 0; v <= top; v += step)
    svg += "<text class=\"count\" x=\"" + num(kLeft - 10) + "\" y=\"" + num(yOf(v) + 5.5) + "\">" +
           std::to_string(v) + "</text>\n";
  svg += "</g>\n<g font-size=\"16\" text-anchor=\"middle\">\n";
  for (int n = 1; n <= kSamples; ++n)
    svg += "<text class=\"sample\" x=\"" + num(xOf(n)) + "\" y=\"" + num(kBottom + 26) + "\">" +
           std::to_string(n) + "</text>\n";
  svg += "</g>\n";

  // The range of the runs, lowest to highest.
  if (!runs.empty()) {
    svg += "<polygon id=\"range\" fill=\"" + std::string(kBandColour) + "\" points=\"";
    for (int n = 1; n <= kSamples; ++n) svg += num(xOf(n)) + "," + num(yOf(s.highest[n - 1])) + " ";
    for (int n = kSamples; n >= 1; --n) svg += num(xOf(n)) + "," + num(yOf(s.lowest[n - 1])) + " ";
    svg.back() = '"';
    svg += "/>\n";
  }

  // Every run: a thin line with a dot at each sample (markers: no extra points to write). The
  // runs are one path, each run a line of its own ("M" begins it): a class's hundreds of runs
  // are one shape for a browser to lay out, not hundreds.
  svg +=
      "<defs><marker id=\"dot\" viewBox=\"-3 -3 6 6\" markerWidth=\"5\" markerHeight=\"5\" "
      "markerUnits=\"userSpaceOnUse\"><circle r=\"2.5\" fill=\"" +
      std::string(kRunColour) + "\" fill-opacity=\"" + num(std::min(1.0, runOpacity(runs.size()) * 1.4)) +
      "\"/></marker></defs>\n";
  svg +=
      "<path id=\"each\" fill=\"none\" stroke=\"" + std::string(kRunColour) +
      "\" stroke-width=\"1.2\" stroke-opacity=\"0.6\" stroke-linejoin=\"round\" marker-start=\"url(#dot)\" "
      "marker-mid=\"url(#dot)\" marker-end=\"url(#dot)\" d=\"";
  for (const Run& run : runs) {
    for (int n = 1; n <= kSamples; ++n) {
      svg += n == 1 ? "M" : n == 2 ? "L" : " ";
      svg += num(xOf(n));
      svg += ',';
      svg += num(yOf(run.counts[static_cast<std::size_t>(n - 1)]));
    }
  }
  svg += "\"/>\n";

  // The mean, thick, over everything.
  if (!runs.empty()) {
    svg += "<polyline id=\"mean\" fill=\"none\" stroke=\"" + std::string(kMeanColour) +
           "\" stroke-width=\"4.5\" stroke-linejoin=\"round\" points=\"";
    std::string meanDots;
    for (int n = 1; n <= kSamples; ++n) {
      const std::string x = num(xOf(n)), y = num(yOf(s.mean[n - 1]));
      svg += x + "," + y + (n < kSamples ? " " : "");
      meanDots += "M" + x + " " + y + "h0";
    }
    svg += "\"/>\n<path fill=\"none\" stroke=\"" + std::string(kMeanColour) +
           "\" stroke-width=\"10\" stroke-linecap=\"round\" d=\"" + meanDots + "\"/>\n";
  }

  // Axes with arrowheads, and their names.
  svg += "<g stroke=\"#222\" stroke-width=\"2\" fill=\"none\">\n";
  svg += "<polyline points=\"" + num(kLeft) + "," + num(kTop - 30) + " " + num(kLeft) + "," + num(kBottom) +
         " " + num(kRight + 30) + "," + num(kBottom) + "\"/>\n";
  svg += "<polyline points=\"" + num(kLeft - 6) + "," + num(kTop - 18) + " " + num(kLeft) + "," +
         num(kTop - 30) + " " + num(kLeft + 6) + "," + num(kTop - 18) + "\"/>\n";
  svg += "<polyline points=\"" + num(kRight + 18) + "," + num(kBottom - 6) + " " + num(kRight + 30) + "," +
         num(kBottom) + " " + num(kRight + 18) + "," + num(kBottom + 6) + "\"/>\n";
  for (int n = 1; n <= kSamples; ++n)
    svg += "<line x1=\"" + num(xOf(n)) + "\" y1=\"" + num(kBottom) + "\" x2=\"" + num(xOf(n)) + "\" y2=\"" +
           num(kBottom + 7) + "\"/>\n";
  svg += "</g>\n";
  svg += "<text x=\"" + num(kLeft - 70) + "\" y=\"" + num((kTop + kBottom) / 2) +
         "\" font-size=\"18\" text-anchor=\"middle\" transform=\"rotate(-90 " + num(kLeft - 70) + " " +
         num((kTop + kBottom) / 2) + ")\">численность, особей</text>\n";
  svg += "<text x=\"" + num((kLeft + kRight) / 2) + "\" y=\"" + num(kBottom + 58) +
         "\" font-size=\"18\" text-anchor=\"middle\">" + std::string(names.timeAxis) + "</text>\n";

  // The legend.
  const double ly = kHeight - 40;
  svg += "<g font-size=\"16\">\n";
  svg += "<line x1=\"150\" y1=\"" + num(ly) + "\" x2=\"190\" y2=\"" + num(ly) + "\" stroke=\"" +
         std::string(kRunColour) + "\" stroke-width=\"1.2\"/><text x=\"200\" y=\"" + num(ly + 5) +
         "\">отдельные опыты</text>\n";
  svg += "<line x1=\"420\" y1=\"" + num(ly) + "\" x2=\"460\" y2=\"" + num(ly) + "\" stroke=\"" +
         std::string(kMeanColour) + "\" stroke-width=\"4.5\"/><text x=\"470\" y=\"" + num(ly + 5) +
         "\">среднее по опытам</text>\n";
  svg += "<rect x=\"690\" y=\"" + num(ly - 9) + "\" width=\"40\" height=\"18\" fill=\"" +
         std::string(kBandColour) + "\"/><text x=\"740\" y=\"" + num(ly + 5) +
         "\">от наименьшего до наибольшего</text>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace poplab::journal

// Writes the page script's facts from the programs' own tables, at build time: the programs the
// page holds and which one starts first, the launcher's menu as the on-screen keys show it, the
// experiments' names for the journal's section, and the hand-over's variable. The script takes
// these from here and writes none of them again.
//   labfacts OUTPUT.js
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "journal/Csv.h"
#include "journal/Names.h"
#include "launcher/Menu.h"
#include "platform/Handover.h"
#include "programs/Programs.h"

namespace {

using namespace poplab;

// A JavaScript string literal.
std::string jsString(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string jsList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

std::vector<std::string> fields(std::string_view row) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t end = row.find(';', at);
    out.push_back(jsString(row.substr(at, end - at)));
    if (end == std::string_view::npos) return out;
    at = end + 1;
  }
}

std::string facts() {
  std::string js = "// Made by the build from the programs' own tables (page/LabFacts.cpp).\n";
  js += "export const HANDOVER_VARIABLE = " + jsString(platform::kHandoverVariable) + ";\n";
  js += "export const FIRST_PROGRAM = " + jsString(programs::kStart.file) + ";\n";
  // Each program's file, and whether it shows the launcher's menu.
  std::vector<std::string> table;
  for (const programs::Program& p : programs::kAll) {
    table.push_back("{ file: " + jsString(p.file) +
                    ", menu: " + (p.profile == programs::Profile::Launcher ? "true" : "false") + " }");
  }
  js += "export const PROGRAMS = " + jsList(table) + ";\n";
  // The on-screen keys of the menu: the DOM's code and key of each digit, and its label.
  std::vector<std::string> menu;
  for (const launcher::MenuChoice& choice : launcher::kMenu) {
    menu.push_back(jsList(
        {jsString("Digit" + std::string(choice.key)), jsString(choice.key), jsString(choice.touchLabel)}));
  }
  js += "export const MENU_KEYS = " + jsList(menu) + ";\n";
  // The experiments in the order the journal's section shows them.
  std::vector<std::string> experiments;
  for (const journal::Experiment e : {journal::Experiment::Daphnia, journal::Experiment::Microbes}) {
    const journal::ExperimentNames& names = journal::namesOf(e);
    experiments.push_back("{ key: " + jsString(names.key) + ", name: " + jsString(names.fileStem) +
                          ", heading: " + jsString(names.heading) +
                          ", file: " + jsString(std::string(names.fileStem) + ".csv") +
                          ", columns: " + jsList(fields(journal::headerRow(e))) + " }");
  }
  js += "export const EXPERIMENTS = " + jsList(experiments) + ";\n";
  return js;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: labfacts OUTPUT.js\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << facts();
  return out.good() ? 0 : 1;
}

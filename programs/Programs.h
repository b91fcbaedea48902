// The three programs of the lab, in one table: what each is called on disk and in the
// programs' own words, how its failure reports name it, the title its window or page shows, and
// which routine (with which experiment profile) it runs. The desktop programs, the page, the
// page's file look-up and the programs' own hand-overs all read their names from here.
#pragma once

#include <array>
#include <string_view>

namespace poplab::programs {

// What a program runs: the launcher's menu, or the experiment with one of the two profiles.
enum class Profile { Launcher, Daphnia, Microbe };

struct Program {
  std::string_view file;     // the program file: "fleapop"
  std::string_view dosName;  // how the programs name it when they hand over: "fleapop.exe"
  std::string_view module;   // the module name in failure reports: "FLEAPOP1"
  std::string_view title;    // the window's (or the page's) title, UTF-8
  Profile profile;
};

inline constexpr Program kStart{"start", "start.exe", "START",
                                "Лабораторные работы по исследованию роста численности популяций",
                                Profile::Launcher};
inline constexpr Program kFleapop{"fleapop", "fleapop.exe", "FLEAPOP1",
                                  "Изучение роста популяции дафний (модельный эксперимент)",
                                  Profile::Daphnia};
inline constexpr Program kGermpop{"germpop", "germpop.exe", "GERMPOP1",
                                  "Изучение роста популяции бактерий (модельный эксперимент)",
                                  Profile::Microbe};

inline constexpr std::array<Program, 3> kAll{kStart, kFleapop, kGermpop};

// The program whose file is `file`, or null.
constexpr const Program* find(std::string_view file) {
  for (const Program& p : kAll)
    if (p.file == file) return &p;
  return nullptr;
}

}  // namespace poplab::programs

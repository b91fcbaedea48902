// What names start: its file, its module name in failure reports, and its window's title.
#pragma once

namespace poplab::start {

inline constexpr const char* kName = "start";
inline constexpr const char* kModule = "START";
inline constexpr const char* kTitle = "Лабораторные работы по исследованию роста численности популяций";

}  // namespace poplab::start

// What names fleapop: its file, its module name in failure reports, and its window's title.
#pragma once

namespace poplab::fleapop {

inline constexpr const char* kName = "fleapop";
inline constexpr const char* kModule = "FLEAPOP1";
inline constexpr const char* kTitle = "Изучение роста популяции дафний (модельный эксперимент)";

}  // namespace poplab::fleapop

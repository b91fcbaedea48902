// What names germpop: its file, its module name in failure reports, and its window's title.
#pragma once

namespace poplab::germpop {

inline constexpr const char* kName = "germpop";
inline constexpr const char* kModule = "GERMPOP1";
inline constexpr const char* kTitle = "Изучение роста популяции бактерий (модельный эксперимент)";

}  // namespace poplab::germpop

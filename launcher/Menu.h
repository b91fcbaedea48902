// The launcher's menu: the digit key of each choice, the program it starts (none: the work
// ends), and the choice as the page's on-screen keys name it.
#pragma once

#include <array>
#include <string_view>

#include "programs/Programs.h"

namespace poplab::launcher {

struct MenuChoice {
  std::string_view key;              // "1"
  const programs::Program* program;  // null: the work ends
  std::string_view touchLabel;       // "1 — бактерии"
};

inline constexpr MenuChoice kMicrobesChoice{"1", &programs::kGermpop, "1 — бактерии"};
inline constexpr MenuChoice kDaphniaChoice{"2", &programs::kFleapop, "2 — дафнии"};
inline constexpr MenuChoice kEndChoice{"0", nullptr, "0 — конец работы"};

// As the page's on-screen keys show them.
inline constexpr std::array<MenuChoice, 3> kMenu{kMicrobesChoice, kDaphniaChoice, kEndChoice};

}  // namespace poplab::launcher

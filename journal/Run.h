// One finished run of an experiment as the journal keeps it: when it ended (local time) and the
// 20 counts its side table showed. Nothing about who ran it or on which machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace poplab::journal {

inline constexpr int kSamples = 20;

enum class Experiment { Daphnia, Microbes };

struct Stamp {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

using Counts = std::array<std::int16_t, kSamples>;

struct Run {
  Stamp at;
  Counts counts{};
  friend bool operator==(const Run&, const Run&) = default;
};

// The local date and time now, as a journal row records it.
Stamp localStampNow();

}  // namespace poplab::journal

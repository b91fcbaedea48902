// One finished run of an experiment as the journal keeps it: when it ended (local time), the 20
// counts its side table showed, who made it and on which computer.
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

// A lesson is one day's runs: its date.
struct Date {
  int year = 0, month = 0, day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

inline Date dateOf(const Stamp& at) { return {at.year, at.month, at.day}; }

using Counts = std::array<std::int16_t, kSamples>;

// The pupil of a run whose file did not say (a journal from before names were kept).
inline constexpr std::string_view kNoName = "без имени";

struct Run {
  Stamp at;
  Counts counts{};
  std::string pupil = {};     // the pupil or group; empty is written and read as kNoName
  std::string computer = {};  // the computer's name; may be empty
  friend bool operator==(const Run&, const Run&) = default;
};

// The local date and time now, as a journal row records it.
Stamp localStampNow();

}  // namespace poplab::journal

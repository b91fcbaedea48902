// The date and time of day on the user's clock (local time, as the system's time zone has it).
#pragma once

#include <ctime>

namespace poplab::os {

struct LocalTime {
  int year = 0, month = 0, day = 0;  // 2024, 1-12, 1-31
  int hour = 0, minute = 0, second = 0;
  long nanosecond = 0;
};

LocalTime localTimeNow();
// The moment `when` (seconds since 1970, as std::time gives them) on the user's clock.
LocalTime localTimeAt(std::time_t when);

}  // namespace poplab::os

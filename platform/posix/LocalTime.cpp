/*
 * Converts through localtime_r(), whose years count from 1900 and months from 0: 124 and 0 become
 * 2024 and 1.
 */
#include "platform/os/LocalTime.h"

namespace poplab::os {

LocalTime localTimeAt(std::time_t when) {
  tm local{};
  localtime_r(&when, &local);
  return {
      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

LocalTime localTimeNow() {
  timespec ts{};
  // One reading gives both seconds and nanoseconds, so they belong together.
  clock_gettime(CLOCK_REALTIME, &ts);
  LocalTime t = localTimeAt(ts.tv_sec);
  t.nanosecond = ts.tv_nsec;
  return t;
}

}  // namespace poplab::os

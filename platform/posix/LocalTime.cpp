#include "platform/os/LocalTime.h"

#include <ctime>

namespace poplab::os {

LocalTime localTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     ts.tv_nsec};
}

}  // namespace poplab::os

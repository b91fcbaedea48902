/*
 * Copies the system's local time field by field into a journal Stamp.
 */
#include "journal/Run.h"

#include "platform/os/LocalTime.h"

namespace poplab::journal {

Stamp localStampNow() {
  const os::LocalTime t = os::localTimeNow();
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

}  // namespace poplab::journal

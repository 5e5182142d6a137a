/*
 * Supplies the default local calendar date, with year, month and day zero when conversion fails.
 */
#include "ui/backend.h"

#include <time.h>

namespace ui {

CalendarDate Backend::Today() {
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return {};
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace ui

/*
 * The system's local date, unless an active test driver holds a valid one.
 */
#include "platform/sys/Clock.h"

#include "platform/ui/TestDriver.h"

namespace qx {

QDate Today() {
  if (const TestDriver* driver = TestDriver::Active(); driver && driver->Today.isValid()) return driver->Today;
  return QDate::currentDate();
}

} // namespace qx

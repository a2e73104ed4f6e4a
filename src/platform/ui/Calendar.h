#pragma once
// TMonthCalendar: the grid of one month's days, weeks starting on Sunday, with one day
// selected. The month shown follows the selected day. OnDblClick fires for a double-click
// on a day (and for Enter in the grid, which Qt's grid treats alike); OnChange whenever
// the selected day changes.

#include "platform/ui/Control.h"

#include <QDate>

class QCalendarWidget;

namespace qx {

class TMonthCalendar : public TWinControl {
public:
  explicit TMonthCalendar(TComponent* owner);

  QDate Date() const;
  void SetDate(const QDate& date);
  int Year() const { return Date().year(); }
  int Month() const { return Date().month(); }
  int Day() const { return Date().day(); }

  TNotifyEvent OnChange;

private:
  QCalendarWidget* Grid() const;
};

} // namespace qx

/*
 * Wraps a QCalendarWidget as a month calendar without navigation bar or week numbers, weeks
 * starting on Sunday. Its selection signal becomes OnChange and its activation signal DblClick,
 * both through RunHandler so that exceptions are reported.
 */
#include "platform/ui/Calendar.h"

#include "platform/ui/EventBridge.h"

#include <QAbstractItemView>
#include <QCalendarWidget>

namespace qx {

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner, new QCalendarWidget()) {
  QCalendarWidget* grid = Grid();
  grid->setFirstDayOfWeek(Qt::Sunday);
  grid->setNavigationBarVisible(false);
  grid->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // Keys and focus go to the day grid inside; the control's events come from there too.
  if (auto* days = grid->findChild<QAbstractItemView*>()) days->installEventFilter(new detail::EventBridge(this, days));
  QObject::connect(grid, &QCalendarWidget::selectionChanged, [this] {
    if (OnChange) RunHandler([&] { OnChange(this); });
  });
  QObject::connect(grid, &QCalendarWidget::activated, [this] { RunHandler([&] { DblClick(); }); });
}

QCalendarWidget* TMonthCalendar::Grid() const { return static_cast<QCalendarWidget*>(Widget()); }

QDate TMonthCalendar::Date() const { return Grid()->selectedDate(); }

void TMonthCalendar::SetDate(const QDate& date) {
  // Selecting a different date emits selectionChanged, so OnChange fires for program changes too,
  // before the page below is turned.
  Grid()->setSelectedDate(date);
  Grid()->setCurrentPage(date.year(), date.month());
}

} // namespace qx

#pragma once
// TDateEdit: the masked edit through which the forms enter "mm/dd/yyyy" dates. Its text is
// always ten characters, "  /  /    " when empty. Impossible dates are reported (at once
// when the last digit is typed, and again when the field is left, which keeps the focus),
// letter keys jump to useful dates, and "C" (or a double-click) opens the pop-up calendar
// TFrmCalendar, from which a date can be pasted.
//
// Date keys, letters in either case: "+" next day, "-" previous day, "T" today, "W" the
// Sunday before, "K" the Saturday after, "M" the first of the month, "H" the last of the
// month, "Y" January 1, "R" December 31; from a date already there, "W", "K", "M", "H",
// "Y" and "R" go one step further. In an empty field the date keys start from today.

#include "platform/ui/Calendar.h"
#include "platform/ui/Form.h"
#include "platform/ui/MaskEdit.h"

namespace qx {

class TFrmCalendar : public TForm {
public:
  explicit TFrmCalendar(TComponent* owner);

  TMonthCalendar* Calendar;
  TPanel* Panel;
  TButton* BtnPrior;
  TButton* BtnNext;
  TButton* BtnPasteDate;
  TButton* BtnCancel;
  bool Paste = false; // the user chose a date

  // Shows the date of a valid date text; otherwise the calendar keeps its own (today).
  void PutDate(const QString& text);
  QString GetDate() const;
  QString GetMonthYear() const;

private:
  void ShowHeader();
  void MoveMonths(int months);
  void FormKeyDown(int& key, TShiftState shift);
  void ChooseDate();
};

class TDateEdit : public TMaskEdit {
public:
  explicit TDateEdit(TComponent* owner);

protected:
  void DoEnter() override;
  void DoExit() override;
  void Change() override;
  void KeyPress(QChar& key) override;
  void DblClick() override;

private:
  void ReportInvalid();
  void OpenCalendar();

  QColor DefaultColor;
};

} // namespace qx

#pragma once
// Pay-period setup: the Pay Period command, with the update check it runs when one is due,
// and the form TFrmPayPeriod that edits the period's dates, pay date, first check number
// and frequency filter of CompanyRec, and offers the month and quarter closing.

#include "platform/ui/Form.h"

#include <QString>

namespace qx {

class TButton;
class TDateEdit;
class TFilterEdit;
class TRadioButton;

class TFrmPayPeriod : public TForm {
public:
  explicit TFrmPayPeriod(TComponent* owner);

  TDateEdit* PayDateFrom;
  TDateEdit* PayDateTo;
  TDateEdit* PayDate;
  TFilterEdit* StartChkNum;
  TRadioButton* pfAll;
  TRadioButton* pfWeekly;
  TRadioButton* pfBiWeekly;
  TRadioButton* pfSemiMonthly;
  TRadioButton* pfMonthly;
  TButton* BtnProcess;
  TButton* BtnCloseMonth;
  TButton* BtnCloseQuarter;
  TButton* BtnCancel;
  TButton* BtnHelp;

  // Raises EFieldException, after focusing the field, with the first rule the entries break.
  void ValidateFields();
  // The pay date shown starts another month than the last posted one (never before the
  // first posting).
  bool IsNewPayMonth() const;
  // The pay date shown lies outside the current quarter (never after a quarter close).
  bool IsNewPayQuarter() const;

  void BtnProcessClick();
  void BtnCancelClick();
  void BtnCloseMonthClick();
  void BtnCloseQuarterClick();
  void BtnHelpClick();

private:
  void FormShow();
  void FormClose();
  void FormKeyPress(QChar& key);
  void StartChkNumKeyPress(QChar& key);
  // The closing buttons follow the main window's Close Month and Close Quarter items.
  void EnableClosingButtons();
};

// The Pay Period command: the update check when it is due, the browse-mode refusal, then the
// form. The caller recomputes the menus.
void MnuPayPeriodClick();

// Runs the web update when the last check (the "LastChecked" value under the settings key
// "Update") lies at least the interval back: 5 days from 11/25/2021 to 12/16/2021, else 15.
// A missing key is created with today and checks nothing; a due or unreadable date is
// replaced by today before the check. True when the caller goes on.
bool RunUpdateCheckWhenDue();

} // namespace qx

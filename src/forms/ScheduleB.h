#pragma once
// TFrmScheduleB: Schedule B (Form 941), the report of tax liability for semiweekly
// schedule depositors. It shows the company record's liability grid of the current
// quarter as 3 x 31 day boxes, totals it by month and quarter after every box, lets the
// user correct it and prints it through the project report "ScheduleB". Opened from the
// Tax Forms menu and from Form 941's Tax Adjustment.

#include "forms/TaxForm.h"

#include <array>

namespace qx {

class TCheckBoxEdit;
class TDollarEdit;
class TLabel;

class TFrmScheduleB : public TTaxForm {
public:
  explicit TFrmScheduleB(TComponent* owner);
  ~TFrmScheduleB() override;

  // Days 1..31 and the month total 32 of months 1..3.
  std::array<TBoxArray<TDollarEdit>, 3> TaxLibMonth;
  TDollarEdit* TaxLibQtr;
  std::array<TCheckBoxEdit*, 4> F941CurQtr{};
  TLabel* CompanyFederalID;
  TLabel* CompanyName;
  TLabel* LblCalendarYear;

  // Month totals and the quarter total of the record's grid.
  static void SumScheduleB();
  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override { SumScheduleB(); }
  void LoadBoxes() override;
  void Validate() override;
  void ApplyPrintSettings() override;
  void BoxEntered(TWinControl& box) override;
  void BoxLeft(TWinControl&) override { BtnCalculateClick(); }
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  bool PageKeysToEnds() const override { return true; }
  void BtnHelpClick() override;

private:
  void BuildPage();
};

// The window while it exists.
extern TFrmScheduleB* FrmScheduleB;

} // namespace qx

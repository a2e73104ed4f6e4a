#pragma once
// TFrmW2: Form W-2, the Wage and Tax Statement of one employee at a time. The navigator
// steps through the employee file; the boxes the payroll computes show the employee's
// year-to-date figures and the boxes the user completes live in the employee record,
// saved before every move and print and when the form closes. Print One prints the
// employee copy of the employee on screen; Print All, offered once every employee's W-2
// has been shown, prints the copy chosen in the Form W-2 Type dialog for all employees.
//
// The three print procedures hand the reports "FormW2" (one employee a page),
// "FormW2_CopyD1" (copy D or copy 1, four a page) and "FormW2_SSA" (the laser copy A, two
// a page in name order) every employee parameter, a value or empty, so nothing of the
// previous employee remains.

#include "forms/TaxForm.h"

#include <vector>

namespace qx {

class TFilterEdit;
class TRSNavigator;
class TSpeedButton;
class TStaticText;
class TRvSystem;
class TLabel;

// The first and last employee record of the next W-2 print run.
extern int W2StartRec;
extern int W2EndRec;

class TFrmW2 : public TTaxForm {
public:
  explicit TFrmW2(TComponent* owner);
  ~TFrmW2() override;

  TRSNavigator* RSNavigator;
  TSpeedButton* BtnPrintOne;
  TSpeedButton* BtnPrintAll;
  TLabel* LblBox12Hint;
  TRvSystem* RptW2D1;
  TRvSystem* RptSSAW2;
  // One entry per employee record (n - 1 for record n): that employee's W-2 was shown.
  std::vector<bool> FW2Checked;

  void BtnPrintOneClick();
  void BtnPrintAllClick();
  // The box 12 and box 14 checks; the first failure focuses its box and raises.
  void ValidateW2Boxes();
  void FW2Box12CodeDblClick(TFilterEdit& box);
  void UpdatePrintAll();

  // The print procedures, on the running report.
  static void RptW2Print(TBaseReport& report);
  static void RptW2D1Print(TBaseReport& report);
  static void RptSSAW2Print(TBaseReport& report);

  std::vector<TFormReport> Reports() override { return {}; }

protected:
  void FormKeyDown(int& key, TShiftState shift) override;
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override {}
  void LoadBoxes() override;
  void Validate() override { ValidateW2Boxes(); }
  void BoxEntered(TWinControl& box) override;
  void BoxLeft(TWinControl& box) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;

private:
  void BuildPage();
  void NavigatorBeforeAction();
  void NavigatorAfterAction();
  void Run(TRvSystem& component);
};

extern TFrmW2* FrmW2;

} // namespace qx

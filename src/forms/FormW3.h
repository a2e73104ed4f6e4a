#pragma once
// TFrmW3: Form W-3, the Transmittal of Wage and Tax Statements. Its amounts are the totals
// of every employee's W-2, recomputed from the employee file at every show; the boxes the
// user completes (control and establishment numbers, other EIN, the kind of payer and of
// employer, boxes 13, 14, 18 and 19, the contact person) live in the company record,
// saved when Print is confirmed and when the form closes. Print runs the report "FormW3".

#include "forms/TaxForm.h"

#include <QChar>

namespace qx {

class TCheckBoxEdit;
class TDollarEdit;
class TFilterEdit;
class TMaskEdit;

class TFrmW3 : public TTaxForm {
public:
  explicit TFrmW3(TComponent* owner);
  ~TFrmW3() override;

  TBoxArray<TCheckBoxEdit> FW3ChkMark; // 1..13
  TBoxArray<TDollarEdit> FW3Amount;    // 1..12, none for 9
  TFilterEdit* FW3CtrlNum = nullptr;
  TFilterEdit* TotalFormsW2 = nullptr;
  TFilterEdit* FW3EstNumber = nullptr;
  TMaskEdit* FW3OtherID = nullptr;
  TFilterEdit* FW3Box13 = nullptr;
  TDollarEdit* FW3Box14 = nullptr;
  TFilterEdit* FW3Contact = nullptr;

  // The W-3 totals of every employee's W-2 into CompanyRec: FW3Amount, FW3Box16 to
  // FW3Box19 and, when there is social security tax on third-party sick pay, its mark; and
  // W3SingleState. Works on CompanyRec and the employee file only, with or without the
  // window; the current employee is current again afterwards. Nothing is posted.
  static void CalcFields();
  // The checks before printing; the first failure focuses its box and raises.
  void ValidateFields();
  // Check one of a group: the mark just changed keeps its new state, the group's others
  // are cleared (marks 1 to 7, the kind of payer; 8 to 12, the kind of employer).
  void FW3ChkMark1to7Change(TCheckBoxEdit& changed);
  void FW3ChkMark8to12Change(TCheckBoxEdit& changed);
  // "T" in an empty box 13 fills it with the third-party sick pay text.
  void FW3Box13KeyPress(QChar& key);

  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override {}
  void LoadBoxes() override;
  // No Calculate step: Print sends the boxes as they are.
  void Calculate() override {}
  void Validate() override { ValidateFields(); }
  void BeforeRun() override { SaveBoxes(); }
  void BoxLeft(TWinControl& box) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;

private:
  void BuildPage();
  void CheckOne(int first, int last, TCheckBoxEdit& changed);
  bool InGroupChange = false;
};

extern TFrmW3* FrmW3;

} // namespace qx

#pragma once
// TFrm1095C: each employee's Form 1095-C for 2021, Employer-Provided Health Insurance Offer
// and Coverage. A navigator steps through the employee file; the form's data lives in each
// employee's record and is saved (after validation) before every move and print. Print One
// prints the current employee's form, Print All every employee's once each has been shown,
// and Print Inst. the recipient instructions.

#include "forms/TaxForm.h"

namespace qx {

class TCheckBoxEdit;
class TDateEdit;
class TDollarEdit;
class TFilterEdit;
class TLabel;
class TMaskEdit;
class TRSNavigator;

class TFrm1095C : public TTaxForm {
public:
  explicit TFrm1095C(TComponent* owner);
  ~TFrm1095C() override;

  TFilterEdit* EmployeeAge;
  TFilterEdit* F1095CPSM;
  TCheckBoxEdit* F1095CCovInd;
  // Lines 14 to 17, rows 0 (all 12 months) to 12.
  TBoxArray<TFilterEdit> F1095CBox14, F1095CBox16, F1095CBox17;
  TBoxArray<TDollarEdit> F1095CBox15;
  // Part III, covered individuals 1 to 13, and their months (row * 100 + month).
  TBoxArray<TFilterEdit> F1095CBoxa;
  TBoxArray<TMaskEdit> F1095CBoxb;
  TBoxArray<TDateEdit> F1095CBoxc;
  TBoxArray<TCheckBoxEdit> F1095CBoxd;
  TCheckBoxEdit* F1095CBoxe(int row, int month) const;
  TCheckBox* ChkMaskSSN;
  TRSNavigator* RSNavigator;
  TButton* BtnPrintOne;
  TButton* BtnPrintAll;
  TButton* BtnPrintInst;
  TButton* BtnEmployees;
  TLabel* LblHint;
  TRvSystem* Rpt1095CInst;
  // One entry per employee record: true once its form has been shown.
  std::vector<bool> F1095CChecked;
  QString InstructionPath;

  void SetupMonthRows();
  void SetupCoveredMonths();
  void UpdatePrintAll();
  void ClearUnusedLine15();
  void ClearUnusedLine17();
  void ValidateFields();
  void BtnPrintOneClick();
  void BtnPrintAllClick();
  void BtnPrintInstClick();
  void BtnEmployeesClick();
  // Prints the forms of the records FirstInRange..LastInRange.
  void PrintReports(TBaseReport& report) override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override {}
  void LoadBoxes() override;
  void Validate() override { ValidateFields(); }
  void BoxEntered(TWinControl& box) override;
  void BoxLeft(TWinControl&) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;
  void PostRecord() override;

private:
  void BuildHeader();
  void BuildPartII();
  void BuildPartIII();
  void BuildButtons();
  // Empties and disables (or enables) rows 1-12 of lines 14 to 17.
  void SetMonthRowsEnabled(bool enabled);
  void SetRowMonthsEnabled(int row, bool enabled);
  void F1095CBoxdChange(int row);
  void F1095CBoxeChange(int row);
  void RSNavigatorBeforeAction();
  void RSNavigatorAfterAction();
  void MarkShown();
  // Clears the unused lines, validates, saves and posts the current employee.
  void CheckAndSave();
  void PrintRange(int first, int last);
  std::vector<TCheckBoxEdit*> Months; // (row - 1) * 12 + month - 1
  int FirstInRange = 0;
  int LastInRange = 0;
};

extern TFrm1095C* Frm1095C;

} // namespace qx

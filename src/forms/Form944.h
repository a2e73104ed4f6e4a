#pragma once
// TFrm944: Form 944 for 2021, the employer's annual federal tax return, and its payment
// voucher 944-V. The year's wages and taxes come from the year-to-date columns of every
// employee, the monthly liability of line 13 from the posted pay periods by the month of
// their pay dates. Unlike Forms 940 and 941 it computes on its boxes; the company record
// keeps only the entry boxes, saved when the form closes.

#include "forms/TaxForm.h"

#include <array>

namespace qx {

class TCheckBoxEdit;
class TDateEdit;
class TDollarEdit;
class TFilterEdit;

class TFrm944 : public TTaxForm {
public:
  explicit TFrm944(TComponent* owner);
  ~TFrm944() override;

  TBoxArray<TFilterEdit> CompFederalID;
  TBoxArray<TDollarEdit> F944Amount;  // 1..38
  TBoxArray<TDollarEdit> F944TaxLib;  // 1..12, January .. December
  TBoxArray<TDollarEdit> F944_Amount; // 39..47
  TBoxArray<TCheckBoxEdit> ChkMark;   // F944ChkMark1..6
  TDollarEdit* F944TotalLib;
  TDateEdit* F944EndDate;
  TFilterEdit* F944COBRANum;
  QString EinDigitText;
  QString InstructionPath;

  // The year's figures and the monthly liabilities into the boxes, from one walk over the
  // employee file.
  void Calc944Totals();
  // The lines computed from others, on the boxes.
  void Calc944Lines();
  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override { Calc944Lines(); }
  void LoadBoxes() override;
  void SetOverpaymentState() override;
  void Calculate() override;
  void Validate() override;
  void BoxEntered(TWinControl& box) override;
  void BoxLeft(TWinControl&) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;

private:
  // The amount box of line number n (F944Amount n), as shown: rounded to cents.
  double Line(int n) const;
  void SetLine(int n, double value);
};

extern TFrm944* Frm944;

} // namespace qx

#pragma once
// TFrm941: Form 941 for 2021 (the June 2021 revision), the employer's quarterly federal
// tax return, and its payment voucher 941-V. The quarter's wages and taxes come from the
// quarter-to-date columns of every employee; the user completes the other lines and prints.
// Tax Adjustment opens Schedule B, after which the form recomputes.

#include "forms/TaxForm.h"

namespace qx {

class TCheckBoxEdit;
class TComboBox;
class TDateEdit;
class TDollarEdit;
class TFilterEdit;
class TStatusBar;

class TFrm941 : public TTaxForm {
public:
  explicit TFrm941(TComponent* owner);
  ~TFrm941() override;

  TBoxArray<TFilterEdit> CompFederalID;
  // F941Amount1..40 and F941_Amount41..48 in one array.
  TBoxArray<TDollarEdit> Amount;
  TBoxArray<TCheckBoxEdit> ChkMark; // F941ChkMark1..9
  TDateEdit* F941EndDate;
  TFilterEdit* F941COBRANum;
  TComboBox* CbxSelectQtr;
  TButton* BtnTaxAdjustment;
  TStatusBar* StatusBar;
  // The EIN digits and the instruction file, set at every show.
  QString EinDigitText;
  QString InstructionPath;

  // The quarter's figures from the employee file, into the record; true when an employee
  // has third-party sick pay this quarter.
  static bool Calc941Totals();
  // The lines computed from others, on the record.
  static void Calc941Lines();
  void BtnTaxAdjustmentClick();
  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override { Calc941Lines(); }
  void LoadBoxes() override;
  void SetOverpaymentState() override;
  void Validate() override;
  void ApplyPrintSettings() override { SetPrintSettings(60, 511); }
  void BoxLeft(TWinControl&) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void DrawOnLastPage(TBaseReport& report, const QString& lastReport) override;
  void BtnHelpClick() override;
};

extern TFrm941* Frm941;

} // namespace qx

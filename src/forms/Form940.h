#pragma once
// TFrm940: Form 940 for 2021, the employer's annual federal unemployment (FUTA) tax return,
// with Schedule A (multi-state employer and credit reduction) and the payment voucher
// 940-V. The page is spelled out with labels. Payments, exempt and excess payments and the
// FUTA tax come from the year-to-date columns of every employee; the quarterly liabilities
// of line 16 are kept by posting; the only credit-reduction state of 2021 is the Virgin
// Islands (0.033).

#include "forms/TaxForm.h"

#include <array>

namespace qx {

class TCheckBoxEdit;
class TDollarEdit;
class TLabel;
class TStateEdit;

class TFrm940 : public TTaxForm {
public:
  explicit TFrm940(TComponent* owner);
  ~TFrm940() override;

  TBoxArray<TDollarEdit> F940Amount;   // 1..18
  TBoxArray<TCheckBoxEdit> F940States; // 1..53, VI last
  TBoxArray<TDollarEdit> F940CRWages;
  TBoxArray<TDollarEdit> F940CRAmount;
  std::array<TLabel*, 53> LblF940CRRate{};
  TStateEdit* F940StateCode;
  TCheckBox* F940NoWages;

  // Lines 3 to 8 and the exempt boxes from the employee file, into the record.
  static void Calc940Totals();
  // Schedule A and lines 9 to 17, on the record.
  static void Calc940Lines();
  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override { Calc940Lines(); }
  void LoadBoxes() override;
  void SetOverpaymentState() override;
  void Validate() override;
  void BoxEntered(TWinControl& box) override;
  void BoxLeft(TWinControl& box) override;
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;

private:
  void BuildPage();
  void BuildScheduleA();
};

extern TFrm940* Frm940;

// The Schedule A states in their order (53 = VI).
extern const char* const ScheduleAStates[53];

} // namespace qx

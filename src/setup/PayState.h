#pragma once
// TFrmState: the editor of the shared state withholding table, one record per state code,
// walked with a navigator and picked from the state list. The state shown becomes the
// company's current state.

#include "setup/TaxTableForm.h"

namespace qx {

class TCheckBox;
class TDollarEdit;
class TLabel;

class TFrmState : public TTaxTableForm {
public:
  static constexpr int Rows = 12;

  explicit TFrmState(TComponent* owner);

  // "State Tax Rates Tables for <name> (<code>)", and the code into LblStateName.
  void UpdateFormCaption();

  TDollarEdit* UnempMaxWage;
  TDollarEdit* UnempTaxRate;
  TDollarEdit* DisbMaxWage;
  TDollarEdit* DisbTaxRate;
  TDollarEdit* BaseWages;
  TDollarEdit* StdDeductPct1;
  TDollarEdit* StdDeductPct2;
  TCheckBox* MinusFedTax;
  TCheckBox* WholeDollar;
  TLabel* LblStateName;

protected:
  void FormToRecord() override;
  void RecordToForm() override;
  bool RecordValid() const override;
  void CalculateRecord() override;
  TRecordSet& RecordSet() const override;

private:
  void FormShow();
  void RSNavigatorAfterAction();
  void RSNavigatorBtnListClick();
};

} // namespace qx

#pragma once
// TFrmCity: the editor of the shared city withholding table, up to 32 records walked with a
// navigator that can add one. Record 1, "NONE", is the no-city entry and is shown disabled.

#include "setup/TaxTableForm.h"

namespace qx {

class TFilterEdit;

class TFrmCity : public TTaxTableForm {
public:
  static constexpr int Rows = 10;

  explicit TFrmCity(TComponent* owner);

  // Every entry field is disabled on record 1 and while the table is held by another running
  // copy, and enabled otherwise.
  void SetupFields();
  // A flat credit and a credit per allowance exclude each other within a column: each is
  // read-only while the other is above 0.
  void SetupCredits();

  TFilterEdit* CityName;
  TFilterEdit* StdDeductPct1;
  TFilterEdit* StdDeductPct2;

protected:
  void FormToRecord() override;
  void RecordToForm() override;
  bool RecordValid() const override;
  void CalculateRecord() override;
  TRecordSet& RecordSet() const override;

private:
  void FormShow();
  void FieldExit();
  void RSNavigatorAfterAction();
};

} // namespace qx

#pragma once
// The federal withholding table: one 760-byte record in its own file in the program folder,
// read once at start-up into FederalRec, and the form that shows it for information only.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TButton;
class TDollarEdit;
class TGroupBox;
class TLabel;

constexpr int FederalTableRows = 7;
using FederalRowEdits = std::array<TDollarEdit*, FederalTableRows>;

class TFrmFederal : public TForm {
public:
  explicit TFrmFederal(TComponent* owner);

  // Fills FederalRec from FederalFileName; a missing file, or an empty one of this user's, is
  // first made holding one zero record (MakeFederalTableIfMissing). Only a plain file is
  // read: a link is not followed nor a pipe waited on. Raises EInOutError when the file
  // cannot be made or read whole, or is no plain file, naming it and, where it is another
  // user's, its owner.
  static void LoadFromFile();

  // The bracket rows, row 1 at index 0; each edit is named after its field and row
  // ("SWagesOver1").
  FederalRowEdits SWagesOver, SWagesNotOver, STaxAmount, STaxRate;
  FederalRowEdits MWagesOver, MWagesNotOver, MTaxAmount, MTaxRate;
  FederalRowEdits HOHWagesOver, HOHWagesNotOver, HOHTaxAmount, HOHTaxRate;
  TDollarEdit* ExemptionVal;
  TDollarEdit* FICARate;
  TDollarEdit* MaxFICAWages;
  TDollarEdit* MedicareRate;
  TDollarEdit* MaxMedicareWages;
  TDollarEdit* FUTARate;
  TDollarEdit* MaxFUTAWages;
  TDollarEdit* MedSurcharge;
  TDollarEdit* MedExclWages;
  TGroupBox* GrpSingle;
  TGroupBox* GrpMarried;
  TGroupBox* GrpHOH;
  TGroupBox* GrpPayrollTaxes;
  TLabel* LblNote;
  TButton* BtnClose;

private:
  void FormCreate();
  void FormShow();
  void BtnCloseClick();
};

// Makes the federal table at path holding one zero record where nothing is (not even a
// link), or where an empty plain file of this user's is, which only a first start of an
// earlier version that died between making and writing it leaves: whole or not at all, with
// the read and write permissions of its folder, and never in place of a table that another
// start has put there meanwhile. Another user's empty file stays: this user may not replace
// it in a sticky folder, and it is theirs to remove. Raises EInOutError when it cannot.
void MakeFederalTableIfMissing(const QString& path);

// Shows FederalRec in the form's money edits. The table is shown, never edited: there is no
// way back into the record.
void FederalRecordToForm(TFrmFederal& form);

} // namespace qx

#pragma once
// The check printing setup: where the variable data of a paycheck goes on preprinted check
// stock (a pair of positions in inches for each item) and whether and where a stub is
// printed. It saves them into the company record, prints a test check with sample data over
// the position grid of the report project, and prints the grid alone.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TDollarEdit;
class TEnterAsTab;
class TRvSystem;

class TFrmCheckSetup : public TForm {
public:
  explicit TFrmCheckSetup(TComponent* owner);

  // The position edits in tab order, x before y: payee, name, address, date, amount, amount
  // in words; then the stub pair after PrintStub.
  std::array<TDollarEdit*, 12> Positions;
  TCheckBox* PrintStub;
  TDollarEdit* vpCheckStub;
  TDollarEdit* hpCheckStub;
  TButton* BtnProcess;
  TButton* BtnCancel;
  TButton* BtnTest;
  TButton* BtnGrid;
  TButton* BtnHelp;
  TEnterAsTab* EnterAsTab1;
  TRvSystem* RptCheckTest;
  TRvSystem* RptPrinterGrid;

  // The payee, date, amount and amount-in-words positions are all set, and the stub's when
  // PrintStub is ticked.
  bool IsValidData() const;
  // The drawing procedures of the two components.
  void RptCheckTestPrint(TBaseReport& report);
  void RptPrinterGridPrint(TBaseReport& report);

private:
  void FormShow();
  void BtnProcessClick();
  void BtnTestClick();
  void BtnGridClick();
};

} // namespace qx

#pragma once
// TFrmNJW3: the worksheet of New Jersey's annual reconciliation of gross income tax withheld
// (NJ-W-3). Each opening counts the New Jersey employees paid this year and totals their
// state wages and tax withheld; the user may change the three figures, which must agree,
// and prints the worksheet for the employer's records (the state takes the return only
// electronically). Nothing is written to any record.

#include "platform/ui/Form.h"

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TDollarEdit;
class TEnterAsTab;
class TFilterEdit;
class TLabel;
class TRadioButton;
class TRvSystem;
class TScrollBox;
class TShape;
class TWinControl;

class TFrmNJW3 : public TForm {
public:
  explicit TFrmNJW3(TComponent* owner);
  ~TFrmNJW3() override;

  TScrollBox* ScrollBox;
  TShape* Rect;
  TLabel* LblTaxableYear;
  TLabel* LblFilingYear;
  TFilterEdit* StateID;
  TLabel* CompName;
  TLabel* CompTradeName;
  TLabel* CompAddress;
  TLabel* CompCity;
  TLabel* CompState;
  TLabel* CompZipCode;
  TFilterEdit* TotalEmployees;
  TDollarEdit* TotalIncome;
  TDollarEdit* AmountWithheld;
  TRadioButton* FilingMethodEFile;
  TCheckBox* ChkForms1099;
  TButton* BtnPrint;
  TButton* BtnClose;
  TEnterAsTab* EnterAsTab;
  TRvSystem* RptNJW3;

  void FormShow();
  void BtnPrintClick();
  void RptNJW3Print(TBaseReport& report);
  // Frames the figure and identification boxes when they get the focus.
  void ShowActiveFieldBox(TWinControl* control);

private:
  void BuildPage();
  void BuildBelowPage();
};

extern TFrmNJW3* FrmNJW3;

} // namespace qx

#pragma once
// The check generator setup: switches the company to complete checks on blank stock and
// keeps what such a check needs besides the company's own data (the bank, its routing
// transit and account numbers for the MICR line, where the check number stands on that
// line, where the check sits on the sheet, the starting check number and the stub), and
// prints a test check with sample data in the blank-stock layout.

#include "platform/ui/Form.h"

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TEdit;
class TEnterAsTab;
class TFilterEdit;
class TGroupBox;
class TRadioButton;
class TRvSystem;
class TSpeedButton;

class TFrmPayCheckGen : public TForm {
public:
  explicit TFrmPayCheckGen(TComponent* owner);

  TCheckBox* GenerateChk;
  TEdit* BankName;
  TEdit* BankAddress1;
  TEdit* BankAddress2;
  TFilterEdit* BankFraction;
  TFilterEdit* BankRtn;
  TFilterEdit* AccountNum;
  TFilterEdit* StartChkNum;
  TCheckBox* PrintStub;
  TGroupBox* ChkNumPos;
  TRadioButton* ChkNumPos1;
  TRadioButton* ChkNumPos2;
  TGroupBox* CheckPos;
  TRadioButton* cp_Top;
  TRadioButton* cp_Middle;
  TRadioButton* cp_Bottom;
  TSpeedButton* BtnProcess;
  TSpeedButton* BtnCancel;
  TButton* BtnTest;
  TSpeedButton* BtnHelp;
  TEnterAsTab* EnterAsTab1;
  TRvSystem* RptCheckTest;

  // Raises EFieldException for the first missing or invalid entry, focusing its field.
  void ValidateBankData();
  // The drawing procedure of RptCheckTest.
  void RptCheckTestPrint(TBaseReport& report);

private:
  void FormShow();
  void FormClose();
  void SetupFields();
  void DataChangeClick();
  void GenerateChkClick();
  void BtnProcessClick();
};

} // namespace qx

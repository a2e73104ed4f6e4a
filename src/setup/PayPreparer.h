#pragma once
// The paid preparer's details, one set per user, kept in the settings store under
// "Preparer" and in PreparerRec, and the form that edits them.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TCheckBox;
class TEdit;
class TFilterEdit;
class TMaskEdit;
class TStateEdit;

class TFrmPreparer : public TForm {
public:
  explicit TFrmPreparer(TComponent* owner);

  // Reads the twelve values into PreparerRec; nothing changes when the key is missing.
  static void LoadFromRegistry();
  // Writes the twelve values of PreparerRec, creating the key when missing; the flags as
  // 0 or 1.
  static void SaveToRegistry();

  // Checks name, firm, address, city, state, ZIP, phone and PTIN in that order; the first
  // failure focuses its field and raises EFieldException.
  void ValidatePreparerInfo();

  TFilterEdit* PrepName;
  TFilterEdit* FirmName;
  TFilterEdit* Address;
  TFilterEdit* City;
  TStateEdit* State;
  TFilterEdit* ZipCode;
  TMaskEdit* PhoneNum;
  TMaskEdit* EIN;
  TFilterEdit* PTIN;
  TCheckBox* SelfEmp;
  TCheckBox* PrintDate;
  TCheckBox* SignForm;
  TButton* BtnOk;
  TButton* BtnCancel;
  TButton* BtnHelp;

private:
  void FormShow();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnHelpClick();
};

} // namespace qx

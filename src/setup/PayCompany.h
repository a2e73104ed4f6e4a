#pragma once
// TFrmCompany: the company (employer) record of the open client. Identity, address,
// identifiers, deposit schedule, direct-deposit account, third-party designee, the signer
// of the tax forms, the two tax-payment web addresses, and, one state at a time through
// its own state buttons, the employer's state I.D.s, unemployment and disability rates and
// wage bases. Closing checks the entries, posts the company record and recomputes the
// gross and net pay of every employee in all four amount columns.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TCheckBox;
class TDollarEdit;
class TEdit;
class TFilterEdit;
class TMaskEdit;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TStateEdit;

// The web address of New Jersey's online business filing, offered as the state payment
// address of a New Jersey company that has none.
extern const char* const NewJerseyFilingAddress;

class TFrmCompany : public TForm {
public:
  explicit TFrmCompany(TComponent* owner);

  // Raises EFieldException, with the field focused, at the first entry that is missing
  // or invalid.
  void ValidateFields();
  // Moves to another state: the tag of the sender is 1 first, 2 next, 3 prior, 4 last,
  // 5 pick from the list. Raises EFieldException when the shown state has a rate or
  // wage base but no state I.D.
  void ButtonClick(TComponent* sender);

  TEdit* Name;
  TEdit* TradeName;
  TEdit* Address;
  TEdit* SuiteNum;
  TEdit* City;
  TStateEdit* State;
  TFilterEdit* ZipCode;
  TMaskEdit* PhoneNumber;
  TMaskEdit* FaxNumber;
  TMaskEdit* FederalID;
  TEdit* EmailAddress;
  TFilterEdit* FourCharID;
  TCheckBox* ForeignAdr;
  TEdit* ForeignCountry;
  TEdit* ForeignProvCo;
  TEdit* ForeignZipCode;
  TCheckBox* DepositStat;
  TCheckBox* DirDeposit;
  TEdit* AccountID;
  TCheckBox* IncludeTips;
  TCheckBox* Designee;
  TEdit* DesigneeName;
  TMaskEdit* DesigneePhone;
  TFilterEdit* DesigneePIN;
  TEdit* SignerName;
  TEdit* SignerTitle;
  TCheckBox* PrintDate;
  TCheckBox* SignForm;
  TEdit* URL_EFTPS;
  TEdit* URL_State;
  TEdit* CurrentState;
  TFilterEdit* StateID;
  TFilterEdit* StateID2;
  TDollarEdit* UnempTaxRate;
  TDollarEdit* DisbTaxRate;
  TDollarEdit* UnempMaxWage;
  TDollarEdit* DisbMaxWage;
  TSpeedButton* BtnFirst;
  TSpeedButton* BtnNext;
  TSpeedButton* BtnPrior;
  TSpeedButton* BtnLast;
  TSpeedButton* BtnList;
  TButton* BtnHelp;
  TButton* BtnClose;
  TPopupMenu* PopupMenu;
  TMenuItem* RuntheNJUIDIRateChangeUtility;

private:
  void FormCreate();
  void FormShow();
  void FormClose(TCloseAction& action);
  void FormKeyDown(int& key, TShiftState shift);
  void SetupButtons();
  void BtnCloseClick();
  void BtnHelpClick();
  void DirDepositClick();
  void DesigneeClick();
  void ForeignAdrClick();
  void RuntheNJUIDIRateChangeUtilityClick(TComponent* sender);
};

} // namespace qx

#pragma once
// The employer's federal and state tax liabilities over a range of posted pay periods: a
// window that shows them at once, computes them again whenever the range changes, and
// prints them on one page.

#include "platform/ui/Form.h"

namespace qx {

class TButton;
class TComboBox;
class TGroupBox;
class TLabel;
class TRvSystem;
class TScrollBox;
class TSpeedButton;

struct TTaxLiabilityFigures {
  double SocialSecurity = 0;   // employee and employer
  double Medicare = 0;         // employee and employer
  double TaxWithholding = 0;   // federal income tax withheld
  double Form941Liability = 0; // the three above
  double Form940Liability = 0; // federal unemployment tax
  double StateWithholdingTax = 0;
  double StateUnemploymentTax = 0; // employee and employer
  double StateDisabilityTax = 0;   // employee and employer
  double TotalStateTaxLiability = 0;
};

// The range shown, slots 1..PPPCount, and its figures.
extern int LiabilityFirstSlot;
extern int LiabilityLastSlot;
extern TTaxLiabilityFigures TaxLiabilityFigures;

class TFrmTaxLiability : public TForm {
public:
  explicit TFrmTaxLiability(TComponent* owner);

  TScrollBox* ScrollBox;
  TLabel* CompanyName;
  TLabel* LblReportName;
  TLabel* PPPDateFromTo;
  TLabel* LblSocialSecurity;
  TLabel* LblMedicare;
  TLabel* LblTaxWithholding;
  TLabel* LblForm941Liability;
  TLabel* LblForm940Liability;
  TLabel* LblStateWithholdingTax;
  TLabel* LblStateUnemploymentTax;
  TLabel* LblStateDisabilityTax;
  TLabel* LblTotalStateTaxLiability;
  TLabel* LblSocialSecurityAmount;
  TLabel* LblMedicareAmount;
  TLabel* LblTaxWithholdingAmount;
  TLabel* LblForm941LiabilityAmount;
  TLabel* LblForm940LiabilityAmount;
  TLabel* LblStateWithholdingTaxAmount;
  TLabel* LblStateUnemploymentTaxAmount;
  TLabel* LblStateDisabilityTaxAmount;
  TLabel* LblTotalStateTaxLiabilityAmount;
  TGroupBox* GroupPayDates;
  TLabel* LblGroupPayDates;
  TLabel* LblGroupFrom;
  TLabel* LblGroupTo;
  TComboBox* CbxPayDateFrom;
  TComboBox* CbxPayDateTo;
  TSpeedButton* BtnPrint;
  TButton* BtnClose;
  TRvSystem* RptTaxLiability;

  void FormShow();
  void ComboBoxChange();
  void ComputeLiabilities();
  void ShowLiabilities();
  void BtnPrintClick();
  void RptTaxLiabilityPrint(TComponent* sender);
};

} // namespace qx

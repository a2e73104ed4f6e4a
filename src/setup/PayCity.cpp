/*
 * Adds what is particular to cities to the shared tax-table form: the name, two deduction
 * percentages and the rule that excludes one kind of credit by the other. Values pass between the
 * controls and CityRec, and the checks and calculations work on CityRec. After each showing or
 * navigator action the record is loaded into the form first, and the fields are then opened or
 * locked to suit it.
 */
#include "setup/PayCity.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

namespace qx {
namespace {

// Each tilde stands for a line break, so the text is wrapped by hand and a change of wording means
// moving them.
const char* const CityFailureText =
    "You are not required to complete the tax tables. However,  if  you  are  going  to~complete the tax tables, "
    "then there are some requirements that must be adhered~to and they are as follows:~~A. This ONLY applies to the "
    "FIRST ROW. If you make an entry in the \"But Not~Over\" field, then an entry is required in the \"Tax Rate\"  "
    "field.  Likewise,  if  you~make an entry in the \"Tax Rate\" field,  then  an  entry  will  be  required  in  "
    "the~\"But Not Over\" field.~~B. This ONLY applies to the SECOND ROW and BEYOND.  If  you  make an~entry the "
    "\"Wages Over\", \"But Not Over\", \"Tax Amount\" or \"Tax Rate\" fields,~then an entry will be required in all "
    "four fields.~~C. The city name field is required.";

constexpr int PercentWidth = 40;

} // namespace

TFrmCity::TFrmCity(TComponent* owner)
    : TTaxTableForm(owner, Rows,
                    {"Value of \"1\" Withholding Allowance", "or, Tax Credit per Allowance",
                     "(Check if this City recognizes any of the following Federal code sections):", CityFailureText},
                    49) {
  SetName("FrmCity");
  SetCaption("City Tax Rates Tables");
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbNew});
  RSNavigator->SetBtnHint(nbNew, "New City (Alt+E)");

  // Measured after the visible buttons are chosen, so the name follows the navigator's width. A
  // navigator at 8 and 200 wide puts the caption at 232 and the field at 302.
  const int nameLeft = RSNavigator->Left() + RSNavigator->Width() + 24;
  AddLabel(this, this, "City Name", {nameLeft, 10});
  CityName = AddFilterEdit(this, this, "CityName", "[A..Z,a..z, ]", 6, {nameLeft + 70, 8, 80});
  // Two digits at most, so the percentage runs from 0 to 99.
  StdDeductPct1 = AddFilterEdit(this, GrpDetails, "StdDeductPct1", "[0..9]", 2,
                                {SingleColumnLeft, DetailRowTop(DetailsFreeRow), PercentWidth});
  StdDeductPct2 = AddFilterEdit(this, GrpDetails, "StdDeductPct2", "[0..9]", 2,
                                {MarriedColumnLeft, DetailRowTop(DetailsFreeRow), PercentWidth});

  // All four share one handler, because a change in any of them can lock or free its partner.
  for (TDollarEdit* credit : {TaxCredit1, TaxCredit2, TaxCreditPer1, TaxCreditPer2})
    credit->OnExit = [this](TComponent*) { FieldExit(); };
  OnShow = [this](TForm*) { FormShow(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
}

TRecordSet& TFrmCity::RecordSet() const { return *FrmDataModule->RSCity; }

void TFrmCity::FormToRecord() { CityFormToRecord(*this); }
void TFrmCity::RecordToForm() { CityRecordToForm(*this); }

// Tests CityRec rather than the controls, so the form must have been read into the record
// beforehand.
bool TFrmCity::RecordValid() const {
  return BracketTablesValid<CityTaxData, Rows>(CityRec) && !IsBlankText(CityRec.CityName.Get());
}

void TFrmCity::CalculateRecord() { CalculateTaxAmounts<CityTaxData, Rows>(CityRec); }

// The table is opened and its record read before the navigator is attached. SetupCredits comes
// after the form is filled, since it reads the amounts from the controls.
void TFrmCity::FormShow() {
  OpenTableForChanges();
  TRecordSet& cities = RecordSet();
  cities.GetRec();
  RSNavigator->SetRecordSet(&cities);
  RSNavigator->InitNavigator();
  CityRecordToForm(*this);
  SetupFields();
  SetupCredits();
}

// Record 1 stays locked even when the table takes changes.
void TFrmCity::SetupFields() { EnableFields(TakesChanges() && RecordSet().CurrentRecord() != 1); }

// In each column a credit amount and a per-allowance credit exclude each other: 50 in TaxCredit1
// makes TaxCreditPer1 read-only, and setting it back to 0 frees it on leaving the field.
void TFrmCity::SetupCredits() {
  TaxCredit1->SetReadOnly(TaxCreditPer1->Value() > 0);
  TaxCreditPer1->SetReadOnly(TaxCredit1->Value() > 0);
  TaxCredit2->SetReadOnly(TaxCreditPer2->Value() > 0);
  TaxCreditPer2->SetReadOnly(TaxCredit2->Value() > 0);
}

void TFrmCity::FieldExit() { SetupCredits(); }

// The navigator may now stand on another record, so the form is refilled before the locks are
// worked out again. A new city starts at its name, which a valid record requires.
void TFrmCity::RSNavigatorAfterAction() {
  CityRecordToForm(*this);
  SetupFields();
  SetupCredits();
  if (RSNavigator->Action() == baNew) CityName->SetFocus();
}

} // namespace qx

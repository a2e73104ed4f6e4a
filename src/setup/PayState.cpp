/*
 * Edits the state withholding records, one at a time, through the shared buffer StateRec. On show,
 * the company's current state is made the record set's current record and read into StateRec, and
 * the controls and caption are filled from there. The navigator moves the record set, and its
 * after-action handler refills the form and stores the new position in CompanyRec. The overrides
 * give the tax-table base form what is particular to states: the record set, the copying both
 * ways, the validity test and the calculation.
 */
#include "setup/PayState.h"

#include "common/DollarEdit.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecordForms.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

#include <memory>

namespace qx {
namespace {

// Rule C describes the two rate and maximum tests written out in RecordValid, so a change to
// either belongs in both.
const char* const StateFailureText =
    "You are not required to complete the tax tables.  However,  if  you  are  going  to~complete the tax tables, "
    "then there are some requirements that must be adhered~to and they are as follows:~~A. This ONLY applies to the "
    "FIRST ROW. If you make an entry in the \"But Not~Over\" field,  then an entry is required in the \"Tax Rate\" "
    "field.  Likewise,  if  you~make an entry in the \"Tax Rate\" field,  then an  entry  will  be  required  in  "
    "the~\"But Not Over\" field.~~B. This ONLY applies to the SECOND ROW and BEYOND.  If  you  make an~entry the "
    "\"Wages Over\", \"But Not Over\", \"Tax Amount\" or \"Tax Rate\" fields,~then an entry will be required in all "
    "four fields.~~C. If you make an entry in the Tax Rate imposed on the State  Unemployment~or  Disability Wages "
    "fields,  then  you  must  also  make  an  entry in Maximum~Wages subject to the State Unemployment or "
    "Disability Tax fields.";

constexpr int EditWidth = 92;

} // namespace

TFrmState::TFrmState(TComponent* owner)
    : TTaxTableForm(owner, Rows,
                    {"Value of One (1) Withholding Allowance", "Tax Credit per Allowance",
                     "(Check if this State recognizes any of the following Federal code sections):", StateFailureText},
                    8) {
  SetName("FrmState");
  SetCaption("State Withholding Tax Rates Tables");
  RSNavigator->SetVisibleButtons({nbFirst, nbNext, nbPrior, nbLast, nbList});

  StdDeductPct1 = AddMoney(this, GrpDetails, "StdDeductPct1", 2, 2,
                           {SingleColumnLeft, DetailRowTop(DetailsFreeRow), EditWidth});
  StdDeductPct2 = AddMoney(this, GrpDetails, "StdDeductPct2", 2, 2,
                           {MarriedColumnLeft, DetailRowTop(DetailsFreeRow), EditWidth});

  // The state's own fields, in rows on the right below the plan boxes.
  const int top = RightAreaTop();
  constexpr int captionLeft = RightAreaLeft, editLeft = RightAreaLeft + 340, pitch = 24;
  // Places one captioned edit in row n; the caption sits 2 pixels lower to line up with the edit's
  // text. Row 4 starts at top + 96, and the check boxes below take row 5 at top + 120.
  const auto row = [&](int n, const char* name, const char* caption, int dollars, int cents) {
    AddLabel(this, this, caption, {captionLeft, top + n * pitch + 2});
    return AddMoney(this, this, name, dollars, cents, {editLeft, top + n * pitch, EditWidth});
  };
  UnempMaxWage = row(0, "UnempMaxWage", "Maximum Wages subject to Unemployment Tax", 9, 2);
  UnempTaxRate = row(1, "UnempTaxRate", "EmployeeTax Rate imposed on Unemployment Wages", 2, 6);
  DisbMaxWage = row(2, "DisbMaxWage", "Maximum Wages subject to State Disability Tax", 9, 2);
  DisbTaxRate = row(3, "DisbTaxRate", "Employee Tax Rate imposed on State Disability Wages", 2, 6);
  BaseWages = row(4, "BaseWages", "Base Unemployment Weekly Wages", 9, 2);
  MinusFedTax = AddCheck(this, this, "MinusFedTax", "Deduct Federal Withholding Tax First",
                         {captionLeft, top + 5 * pitch, 260, 20});
  WholeDollar = AddCheck(this, this, "WholeDollar", "Round to Nearest Dollar", {captionLeft + 270, top + 5 * pitch, 170, 20});
  // Stays hidden: it holds the bare state code, which UpdateFormCaption puts there beside the full
  // title.
  LblStateName = AddLabel(this, this, "", {RSNavigator->Left() + RSNavigator->Width() + 16, 10});
  LblStateName->SetName("LblStateName");
  LblStateName->SetVisible(false);
  PlaceButtons();

  OnShow = [this](TForm*) { FormShow(); };
  RSNavigator->OnAfterAction = [this](TComponent*) { RSNavigatorAfterAction(); };
  RSNavigator->OnBtnListClick = [this](TComponent*) { RSNavigatorBtnListClick(); };
}

TRecordSet& TFrmState::RecordSet() const { return *FrmDataModule->RSState; }

void TFrmState::FormToRecord() { StateFormToRecord(*this); }
void TFrmState::RecordToForm() { StateRecordToForm(*this); }

// Judges StateRec, not the controls, so the form must have been copied into the record first. The
// rate and maximum test works one way: a rate of 0.5 with a maximum of 0 fails, while a maximum of
// 7000 with no rate passes.
bool TFrmState::RecordValid() const {
  const StateTaxData& s = StateRec;
  return BracketTablesValid<StateTaxData, Rows>(s) && !(s.UnempTaxRate > 0 && s.UnempMaxWage == 0) &&
         !(s.DisbTaxRate > 0 && s.DisbMaxWage == 0);
}

void TFrmState::CalculateRecord() { CalculateTaxAmounts<StateTaxData, Rows>(StateRec); }

// The order matters: the table is opened before its record set is used, and GetRec comes before
// the controls and the caption, since both are filled from StateRec.
void TFrmState::FormShow() {
  OpenTableForChanges();
  TRecordSet& states = RecordSet();
  // A damaged current state opens the first state rather than whatever record was current.
  const int state = CompanyRec.CurrentState;
  states.SetCurrentRecord(state >= 1 && state <= states.LastRecord() ? state : 1);
  states.GetRec();
  RSNavigator->SetRecordSet(&states);
  RSNavigator->InitNavigator();
  StateRecordToForm(*this);
  UpdateFormCaption();
  EnableFields(TakesChanges());
}

void TFrmState::UpdateFormCaption() {
  const QString code = StateRec.StateCode.Get();
  // Both arguments go into one arg call, so a percent sign in the state's name can't be taken for
  // the second placeholder.
  SetCaption(QString("State Tax Rates Tables for %1 (%2)").arg(StateNameOf(code), code));
  LblStateName->SetCaption(code);
}

// Changes CurrentState in CompanyRec in memory only; nothing is posted here.
void TFrmState::RSNavigatorAfterAction() {
  StateRecordToForm(*this);
  UpdateFormCaption();
  CompanyRec.CurrentState = RecordSet().CurrentRecord();
}

void TFrmState::RSNavigatorBtnListClick() {
  auto list = std::make_unique<TFrmStateList>(Application);
  list->AssignLabels("Select a state record", "");
  list->ShowModal();
  if (list->Selection < 0) return;
  TRecordSet& states = RecordSet();
  // The list counts from 0 and records from 1, so selection 4 is record 5. This handler only loads
  // the record; refilling the form and updating CurrentState is the work of
  // RSNavigatorAfterAction.
  states.SetCurrentRecord(list->Selection + 1);
  states.GetRec();
}

} // namespace qx

/*
 * Builds the controls shared by the bracket-table forms and carries the shown record from entry
 * through checking to posting. The constructor lays out the controls and wires the events, while
 * the derived form supplies the record set, the copying in both directions, the check and the
 * calculation through pure virtual functions. Navigator actions and closing both pass through
 * SaveRecord, which posts only what ValidateTables has accepted. The pop-up calculation takes its
 * own path and leaves its result unposted.
 */
#include "setup/TaxTableForm.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayGlobals.h"
#include "core/PayTaxState.h"
#include "core/PayUtil.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

#include <algorithm>

namespace qx {
namespace {

// Columns start at 30 within a group, so the fourth starts at 30 + 3 * 104 = 342 and its 98-wide
// edit ends at 440, which is GroupWidth. A wider pitch or edit needs a wider group.
constexpr int Margin = 8, RowPitch = 24, ColumnPitch = 104, EditWidth = 98;
constexpr int GroupWidth = 440, TablesTop = 40, DetailPitch = 26, DetailsHeight = 30 + 6 * DetailPitch;
constexpr int PlansHeight = 100;

// A bracket column: its name, its money edit's digits and its heading.
struct BracketColumn {
  const char* Name;
  // A pointer to member, so one constant table can name the array to fill in whichever form is
  // being built.
  TBracketEdits TTaxTableForm::*Edits;
  int Dollars;
  int Cents;
  const char* Heading;
};
constexpr BracketColumn SingleColumns[] = {
    {"S_Over", &TTaxTableForm::S_Over, 12, 0, "Wages Over"},
    {"S_ButNotOver", &TTaxTableForm::S_ButNotOver, 12, 0, "But Not Over"},
    {"S_TaxAmount", &TTaxTableForm::S_TaxAmount, 9, 2, "Tax Amount"},
    {"S_TaxRate", &TTaxTableForm::S_TaxRate, 2, 6, "Tax Rate"},
};
constexpr BracketColumn MarriedColumns[] = {
    {"M_Over", &TTaxTableForm::M_Over, 12, 0, "Wages Over"},
    {"M_ButNotOver", &TTaxTableForm::M_ButNotOver, 12, 0, "But Not Over"},
    {"M_TaxAmount", &TTaxTableForm::M_TaxAmount, 9, 2, "Tax Amount"},
    {"M_TaxRate", &TTaxTableForm::M_TaxRate, 2, 6, "Tax Rate"},
};

struct PlanBox {
  const char* Name;
  const char* Caption;
};
constexpr PlanBox PlanChoices[] = {
    {"Allow401k", "401(k) Plan"},   {"Allow403b", "403(b) Plan"},         {"Allow408k6", "408(k)(6) Plan"},
    {"Allow457b", "457(b) Plan"},   {"AllowIRASimp", "I.R.A. Simple Plan"}, {"AllowCafPlan", "IRC Section 125 or 127 Plans"},
};

// With 10 rows this gives 288: the last edit starts at 40 + 9 * 24 = 256, leaving 32 for its
// height and the border.
int TablesHeight(int rows) { return 48 + rows * RowPitch; }

} // namespace

TTaxTableForm::TTaxTableForm(TComponent* owner, int rows, const TTableTexts& texts, int helpContext)
    : TForm(owner), Rows(rows), FailureText(texts.Failure) {
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  // The form sees keys before the focused control does, so the navigator's keys also work while an
  // edit has the focus.
  KeyPreview = true;
  HelpContext = helpContext;

  RSNavigator = new TRSNavigator(this);
  RSNavigator->SetName("RSNavigator");
  RSNavigator->SetParent(this);
  RSNavigator->SetLeft(Margin);
  RSNavigator->SetTop(Margin);

  const int tablesHeight = TablesHeight(rows);
  GrpSingle = AddGroup(this, this, "Single", {Margin, TablesTop, GroupWidth, tablesHeight});
  GrpMarried = AddGroup(this, this, "Married", {2 * Margin + GroupWidth, TablesTop, GroupWidth, tablesHeight});
  const auto addTable = [&](TGroupBox* group, const BracketColumn (&columns)[4]) {
    for (int c = 0; c < 4; ++c) {
      const BracketColumn& column = columns[c];
      const int left = 30 + c * ColumnPitch;
      AddLabel(this, group, column.Heading, {left, 20});
      for (int row = 1; row <= rows; ++row) {
        if (c == 0) AddLabel(this, group, QString::number(row), {10, 42 + (row - 1) * RowPitch});
        AddMoney(this, group, QString::asprintf("%s%d", column.Name, row), column.Dollars, column.Cents,
                 {left, 40 + (row - 1) * RowPitch, EditWidth});
      }
      // The form's arrays are filled by name, as the record routines find the edits.
      TBracketEdits& edits = this->*column.Edits;
      // Pushed in ascending order because TBracketEdits finds row n at index n - 1.
      for (int row = 1; row <= rows; ++row)
        edits.Edits.push_back(&FormControl<TDollarEdit>(*this, QString::asprintf("%s%d", column.Name, row)));
    }
  };
  addTable(GrpSingle, SingleColumns);
  addTable(GrpMarried, MarriedColumns);

  const int detailsTop = TablesTop + tablesHeight + Margin;
  GrpDetails = AddGroup(this, this, "", {Margin, detailsTop, GroupWidth, DetailsHeight});
  AddLabel(this, GrpDetails, "Single", {SingleColumnLeft, 14});
  AddLabel(this, GrpDetails, "Married", {MarriedColumnLeft, 14});
  // The edits are 92 wide: one at 242 ends at 334, 6 short of the married column at 340.
  const auto money = [&](const char* name, int row, int left) {
    return AddMoney(this, GrpDetails, name, 9, 2, {left, DetailRowTop(row), EditWidth - 6});
  };
  const QString detailCaptions[] = {texts.WithValue, "Flat Tax Credit", texts.CreditPer, "Minimum Standard Deduction",
                                    "Maximum Standard Deduction"};
  // The captions are matched to the edits below only by row number, so a change of order must be
  // made in both places.
  for (int row = 0; row < 5; ++row) AddLabel(this, GrpDetails, detailCaptions[row], {10, DetailRowTop(row) + 2});
  WithValue = money("WithValue", 0, SingleColumnLeft);
  TaxCredit1 = money("TaxCredit1", 1, SingleColumnLeft);
  TaxCredit2 = money("TaxCredit2", 1, MarriedColumnLeft);
  TaxCreditPer1 = money("TaxCreditPer1", 2, SingleColumnLeft);
  TaxCreditPer2 = money("TaxCreditPer2", 2, MarriedColumnLeft);
  MinStdDeduct1 = money("MinStdDeduct1", 3, SingleColumnLeft);
  MinStdDeduct2 = money("MinStdDeduct2", 3, MarriedColumnLeft);
  MaxStdDeduct1 = money("MaxStdDeduct1", 4, SingleColumnLeft);
  MaxStdDeduct2 = money("MaxStdDeduct2", 4, MarriedColumnLeft);
  AddLabel(this, GrpDetails, "Standard Deduction as % of Gross", {10, DetailRowTop(DetailsFreeRow) + 2});

  TGroupBox* plans = AddGroup(this, this, texts.Plans, {RightAreaLeft, detailsTop, GroupWidth, PlansHeight});
  // Fills two columns of three, top to bottom: i = 4 lands at left 220, top 46. PlanBoxes keeps
  // the order of PlanChoices.
  for (int i = 0; i < 6; ++i)
    PlanBoxes[std::size_t(i)] = AddCheck(this, plans, PlanChoices[i].Name, PlanChoices[i].Caption,
                                         {10 + (i / 3) * 210, 22 + (i % 3) * 24, 200, 20});

  // The zero tops are provisional; PlaceButtons sets them once the other controls have their
  // places.
  BtnClose = AddButton(this, this, "BtnClose", "&Close", {2 * Margin + 2 * GroupWidth - 190, 0});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {2 * Margin + 2 * GroupWidth - 90, 0});
  PlaceButtons();

  PopupMenu = new TPopupMenu(this);
  PopCalculateTaxAmount = new TMenuItem(this);
  PopCalculateTaxAmount->SetName("PopCalculateTaxAmount");
  PopCalculateTaxAmount->SetCaption("Calculate Tax Amount");
  PopupMenu->Add(PopCalculateTaxAmount);
  PopupMenu->AttachTo(*this);

  // These handlers reach the derived form's pure virtual functions, so they are only attached
  // here. Running one before the derived object exists would be undefined.
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnCloseQuery = [this](TForm*, bool& canClose) { FormCloseQuery(canClose); };
  BtnClose->OnClick = [this](TComponent*) { BtnCloseClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  PopCalculateTaxAmount->OnClick = [this](TComponent*) { PopCalculateTaxAmountClick(); };
  RSNavigator->OnBeforeAction = [this](TComponent*) { SaveRecord(); };
}

// Looks only at the form's direct children and passes over hidden ones. Close and Help are left
// out of the measurement, otherwise each repeated call would move them further down. With 10 rows
// the details group spans 336 to 522, so the buttons go to 530 unless a lower control was added.
void TTaxTableForm::PlaceButtons() {
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = ControlAt(i);
    if (c != BtnClose && c != BtnHelp && c->Visible()) bottom = std::max(bottom, c->Top() + c->Height());
  }
  const int top = bottom + Margin;
  BtnClose->SetTop(top);
  BtnHelp->SetTop(top);
  SetClientSize(3 * Margin + 2 * GroupWidth, top + BtnClose->Height() + Margin);
}

// Counted from the top of GrpDetails, with row 0 at 32 and the free row 5 at 162.
int TTaxTableForm::DetailRowTop(int row) const { return 32 + row * DetailPitch; }

// Counted from the top of the form, unlike DetailRowTop. The two margins are the gaps above and
// below the plan boxes: 10 rows give 40 + 288 + 16 + 100 = 444.
int TTaxTableForm::RightAreaTop() const { return TablesTop + TablesHeight(Rows) + 2 * Margin + PlansHeight; }

// The check reads the record, so the form is copied first. After a failure the rejected entries
// are still in the buffer; only the posting is held back.
void TTaxTableForm::ValidateTables() {
  FormToRecord();
  if (!RecordValid()) throw EFieldException(TildeToLineBreak(FailureText));
}

void TTaxTableForm::OpenTableForChanges() {
  TRecordSet& table = RecordSet();
  // A table that could not be opened with the client has no record to show or change.
  if (!table.Active()) ShowAppMessage(TaxTablesNotOpenText(), AppTitle, MB_ICONSTOP);
  // The message above does not end the function, so Active is tested again. A table already open
  // for writing is left as it is.
  if (!table.Active() || !table.BrowseOnly()) return;
  table.CloseRecSet();
  table.OpenRecSet();
  if (table.Active() && table.BrowseOnly()) ShowAppMessage(table.BrowseOnlyNotice(), AppTitle, MB_ICONINFORMATION);
}

bool TTaxTableForm::TakesChanges() const { return RecordSet().Active() && !RecordSet().BrowseOnly(); }

// Walks the owned components, not the direct children, and so reaches fields inside the group
// boxes as well as those a derived form adds with itself as owner. Close, Help and the navigator
// are not touched.
void TTaxTableForm::EnableFields(bool enabled) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Component(i);
    if (dynamic_cast<TDollarEdit*>(c) || dynamic_cast<TFilterEdit*>(c) || dynamic_cast<TCheckBox*>(c))
      dynamic_cast<TControl*>(c)->SetEnabled(enabled);
  }
  PopCalculateTaxAmount->SetEnabled(enabled);
}

void TTaxTableForm::SaveRecord() {
  if (InBrowseMode(RecordSet())) return; // another copy holds the table: it is only shown
  // Throws on a failed check, so PostRec below is not reached.
  ValidateTables();
  FormToRecord();
  RecordSet().PostRec();
}

// Refuses the close before passing the exception on, so the window stays open with the entries
// while the failure text travels to the caller.
void TTaxTableForm::FormCloseQuery(bool& canClose) {
  try {
    SaveRecord();
  } catch (...) {
    canClose = false;
    throw;
  }
}

void TTaxTableForm::FormKeyDown(int& key, TShiftState shift) { RSNavigator->KeyDownHandler(key, shift); }

void TTaxTableForm::BtnCloseClick() { Close(); }

void TTaxTableForm::BtnHelpClick() { Application->HelpContext(HelpContext); }

// Copies the form first so that the calculation uses what is typed now, then shows the result.
// Neither the check nor the posting happens here; both wait for SaveRecord.
void TTaxTableForm::PopCalculateTaxAmountClick() {
  FormToRecord();
  CalculateRecord();
  RecordToForm();
}

} // namespace qx

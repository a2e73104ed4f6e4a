#pragma once
// What the state and city table forms share: the two bracket tables of single and married
// filers (rows of "Wages Over", "But Not Over", "Tax Amount" and "Tax Rate"), the
// allowance, credit, deduction and plan fields, a record navigator, Close and Help, and the
// "Calculate Tax Amount" pop-up command. The checks and the calculation work on the table
// record and are the same for both tables. A table held by another running copy is shown
// with its entry fields disabled, after a notice that says so.

#include "platform/ui/Form.h"

#include <QString>

#include <array>
#include <vector>

namespace qx {

class TButton;
class TCheckBox;
class TDollarEdit;
class TGroupBox;
class TMenuItem;
class TPopupMenu;
class TRecordSet;
class TRSNavigator;

// "But Not Over" of a table's open top row.
constexpr double OpenTopRow = 999999999999.0;

// One column of a bracket table, row n (1..row count) at [n].
class TBracketEdits {
public:
  TDollarEdit* operator[](int row) const { return Edits.at(std::size_t(row - 1)); }
  std::vector<TDollarEdit*> Edits;
};

class TTaxTableForm : public TForm {
public:
  TBracketEdits S_Over, S_ButNotOver, S_TaxAmount, S_TaxRate;
  TBracketEdits M_Over, M_ButNotOver, M_TaxAmount, M_TaxRate;
  TDollarEdit* WithValue;
  TDollarEdit* TaxCredit1;
  TDollarEdit* TaxCredit2;
  TDollarEdit* TaxCreditPer1;
  TDollarEdit* TaxCreditPer2;
  TDollarEdit* MinStdDeduct1;
  TDollarEdit* MinStdDeduct2;
  TDollarEdit* MaxStdDeduct1;
  TDollarEdit* MaxStdDeduct2;
  std::array<TCheckBox*, 6> PlanBoxes; // Allow401k .. AllowCafPlan
  TGroupBox* GrpSingle;
  TGroupBox* GrpMarried;
  TGroupBox* GrpDetails;
  TRSNavigator* RSNavigator;
  TButton* BtnClose;
  TButton* BtnHelp;
  TPopupMenu* PopupMenu;
  TMenuItem* PopCalculateTaxAmount;

  // Copies the form into the record buffer, then raises EFieldException with the form's
  // failure text unless the record passes the checks.
  void ValidateTables();

protected:
  // The captions that differ between the two forms.
  struct TTableTexts {
    QString WithValue;   // the allowance value
    QString CreditPer;   // the credit per allowance
    QString Plans;       // heads the plan boxes
    QString Failure;     // the text of a failed check, "~" for line breaks
  };
  // Builds the shared controls for rows bracket rows.
  TTaxTableForm(TComponent* owner, int rows, const TTableTexts& texts, int helpContext);

  // The form's own part, run by the shared events.
  virtual void FormToRecord() = 0;
  virtual void RecordToForm() = 0;
  virtual bool RecordValid() const = 0;
  virtual void CalculateRecord() = 0;
  virtual TRecordSet& RecordSet() const = 0;

  // Validates, copies and posts the shown record; run before every navigator action and on
  // closing.
  void SaveRecord();

  // Run first as the window opens. A table that another running copy held when it was
  // opened, and so was opened browse-only, is opened again: for writing once that copy has
  // let go. Still held, the window says so as a browse-only client does. One that could not
  // be opened with the client is said to be so (TaxTablesNotOpenText), and nothing shown
  // may be changed.
  void OpenTableForChanges();
  // The table may be changed: it was opened, and not browse-only.
  bool TakesChanges() const;
  // Enables or disables every entry field, and the calculation that fills them.
  void EnableFields(bool enabled);

  void FormKeyDown(int& key, TShiftState shift);
  void BtnCloseClick();
  void BtnHelpClick();
  void PopCalculateTaxAmountClick();

  // Puts Close and Help below the lowest control and fits the client area around them; a
  // form that adds fields below the shared ones calls it again once they are placed.
  void PlaceButtons();

  // Where the form's own fields go: the details group's free row, and the free area on the
  // right below the plan boxes.
  static constexpr int DetailsFreeRow = 5;
  int DetailRowTop(int row) const;
  int RightAreaTop() const;
  static constexpr int RightAreaLeft = 456;
  static constexpr int SingleColumnLeft = 242, MarriedColumnLeft = 340;

private:
  void FormCloseQuery(bool& canClose);
  const int Rows;
  const QString FailureText;
};

// The rules a filled bracket table meets: row 1's "But Not Over" and "Tax Rate" come
// together and a tax amount needs the other three; on the later rows any entry needs all four.
template <class Table, int Rows> bool BracketTablesValid(const Table& t) {
  const auto given = [](double v) { return v != 0; };
  const auto tableValid = [&](const double* over, const double* notOver, const double* amount,
                              const double* rate) {
    if (given(notOver[0]) != given(rate[0])) return false;
    if (amount[0] > 0 && !(given(over[0]) && given(notOver[0]) && given(rate[0]))) return false;
    for (int i = 1; i < Rows; ++i) {
      const bool all = given(over[i]) && given(notOver[i]) && given(rate[i]) && given(amount[i]);
      if ((over[i] > 0 || notOver[i] > 0 || rate[i] > 0 || amount[i] > 0) && !all) return false;
    }
    return true;
  };
  return tableValid(t.S_Over, t.S_ButNotOver, t.S_TaxAmount, t.S_TaxRate) &&
         tableValid(t.M_Over, t.M_ButNotOver, t.M_TaxAmount, t.M_TaxRate);
}

// Fills each row's tax amount from the row before: the tax on that row's whole bracket
// plus that row's amount, so the column accumulates. Row 1 keeps its amount, and a row after
// the open top row keeps its own. Unrounded.
template <class Table, int Rows> void CalculateTaxAmounts(Table& t) {
  const auto accumulate = [](const double* over, const double* notOver, double* amount, const double* rate) {
    for (int i = 0; i + 1 < Rows; ++i)
      if (notOver[i] != OpenTopRow) amount[i + 1] = (notOver[i] - over[i]) * rate[i] / 100 + amount[i];
  };
  accumulate(t.S_Over, t.S_ButNotOver, t.S_TaxAmount, t.S_TaxRate);
  accumulate(t.M_Over, t.M_ButNotOver, t.M_TaxAmount, t.M_TaxRate);
}

} // namespace qx

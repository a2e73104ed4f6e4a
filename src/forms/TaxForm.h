#pragma once
// TTaxForm: what every tax-form window shares. A modal dialog whose white scroll box shows
// the page of the paper form with its boxes; a frame follows the box that has the focus,
// and the box being edited shows aqua. The arrow, page and Ctrl+Home/End keys and the
// mouse wheel scroll the page. Calculate saves the boxes into the company record, computes
// the lines and loads them again; closing (Close or Esc) does the same and posts the
// company record. Print validates, asks for the filing or file copy and runs the form's
// report-run component, whose print procedure hands the form's reports and their named
// parameters to the report project.
//
// A member builds its controls in its constructor and then calls FinishCreate.

#include "forms/TaxFormParams.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Form.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TCheckBoxEdit;
class TDateEdit;
class TDollarEdit;
class TEnterAsTab;
class TRvSystem;
class TScrollBox;
class TShape;

// The boxes of one numbered family (F941Amount1..F941Amount48), by the number in the name;
// an entry is null where no component of that name exists.
template <class T> class TBoxArray {
public:
  TBoxArray() = default;
  TBoxArray(int first, std::vector<T*> boxes) : First(first), Boxes(std::move(boxes)) {}
  T* operator[](int number) const {
    const int i = number - First;
    return i >= 0 && i < int(Boxes.size()) ? Boxes[std::size_t(i)] : nullptr;
  }
  int FirstNumber() const { return First; }
  int LastNumber() const { return First + int(Boxes.size()) - 1; }

private:
  int First = 1;
  std::vector<T*> Boxes;
};

// The kinds of box on a tax-form page. Computed boxes are read-only and outside the tab
// order; Digits is a centred box of up to 6 digits.
enum class TBoxKind { Amount, AmountComputed, Check, CheckComputed, TextComputed, Digits, Date };

// A box of a page: its name, kind and place (height 0: the kind's own).
struct TBoxSpec {
  const char* Name;
  TBoxKind Kind;
  int Left, Top, Width = 0, Height = 0;
};

// The colour of the box being edited.
inline const QColor EditingColor = QColor(0, 255, 255);

class TTaxForm : public TForm {
public:
  ~TTaxForm() override;

  TScrollBox* ScrollBox;
  // Outlines the framed box that has the focus, 2 pixels outside it.
  TShape* Rect;
  QColor OldColor;
  TButton* BtnCalculate = nullptr;
  TButton* BtnPrint = nullptr;
  TButton* BtnClose = nullptr;
  TButton* BtnHelp = nullptr;
  TCheckBox* NoPrintPrepInfo = nullptr; // Forms 940, 941 and 944
  TRvSystem* Rpt;
  TEnterAsTab* EnterAsTab;

  // The vertical scroll position of the page, its range and the step of a line.
  int ScrollPosition() const;
  int ScrollRange() const;
  int ScrollIncrement() const;
  // Sets the position (the scroll box keeps it within what it can show).
  void ScrollTo(int position);
  // Moves the page down by pixels, never past Range - 1.
  void ScrollDown(int pixels);

  // The focus frame's handler: frames control when it is one of the member's framed boxes.
  void ShowActiveFieldBox(TWinControl* control);
  void FieldEnter(TWinControl& box);
  void FieldExit(TWinControl& box);
  // The scrolling keys of the page; a form without them handles its keys itself.
  virtual void FormKeyDown(int& key, TShiftState shift);
  void BtnCalculateClick();
  void BtnPrintClick();
  void BtnCloseClick() { Close(); }
  void FormClose();

  // The form's print procedure: opens the report project, executes each report of the form
  // onto report, a new page before each after the first, draws what the member draws
  // itself on the last page and closes the project.
  virtual void PrintReports(TBaseReport& report);
  // The reports the form prints now, with their parameters, in order.
  virtual std::vector<TFormReport> Reports() { return {}; }

  // The form's name on the copy dialog and the print job ("Form 941").
  const QString& FormName() const { return Title; }

protected:
  // The first page's picture of Forms 941 and 944 begins above the form's title row, so
  // that the title can be scrolled into view: everything laid on their pages stands this
  // much lower than their box tables, which are measured from the row under the title.
  static constexpr int TitleRow = 30;

  // reportComponent: the report-run component's row of the report components' table
  // ("TFrm941.Rpt941").
  TTaxForm(TComponent* owner, const QString& formName, const QString& reportComponent, int helpContext);

  // The boxes of a family, names built by format ("F941Amount%1") for first..last; a
  // component of that name but another class than T raises EInvalidCast.
  template <class T> TBoxArray<T> BoxArray(const QString& format, int first, int last) const;
  // Makes box a box of the form: its enter and exit run FieldEnter and FieldExit.
  void WatchBox(TWinControl& box);
  // Creates the boxes on parent, in tab order, each watched.
  void AddBoxes(TWinControl* parent, std::span<const TBoxSpec> boxes, int down = 0);
  // Adds the Calculate, Print, Close and Help buttons and the preparer box; a null
  // place leaves that control out.
  TButton* AddFormButton(const char* name, const char* caption, const char* hint, int left, int top, int width,
                         int height);
  // Hooks the focus frame on showing, scales the form by ScalingPct (unless scaled is
  // false) and binds the handlers.
  void FinishCreate(int clientWidth, int clientHeight, bool scaled = true);
  // Scrolls to scroll (when not negative), focuses box and raises EFieldException with the
  // message ("~" for line breaks).
  [[noreturn]] void Fail(int scroll, TWinControl* box, const QString& message);
  int LastPosition() const { return ScrollRange() - 1; }
  // Opens the IRS instruction file at path (in the program folder) where it is the program's
  // own (OpenProgramDocument); says missingMessage where it is missing, else why it is not.
  static void OpenInstructions(const QString& path, const QString& missingMessage);
  // Makes the form's report-run component the engine of the report project.
  void BindProject();
  // Runs fill with Filling set: the change events of the boxes it fills are no changes of
  // the user's, and the check-box rules stay out of them (and out of their own changes).
  void FillBoxes(const std::function<void()>& fill);
  bool Filling = false;

  // The check-box rules of the returns, each run on the user's changes only:
  // a and b exclude each other (the box just changed keeps its state, the other is cleared);
  void BindExcludingPair(TCheckBoxEdit& a, TCheckBoxEdit& b);
  // high becomes checked exactly when low is now clear and line is 2,500.00 or more, and low
  // becomes its opposite: low can be cleared only from 2,500.00 on, which checks high;
  void BindSmallLiabilityBox(TCheckBoxEdit& low, TCheckBoxEdit& high, TDollarEdit& line);
  // the date box is enabled exactly while mark is checked, and emptied when it is cleared.
  void BindFinalDate(TCheckBoxEdit& mark, TDateEdit& date);
  // The report run's options and setups, as the report library numbers their sets.
  void SetPrintSettings(std::uint32_t options, std::uint32_t setups);

  // ---- What each member supplies ----
  virtual bool IsFramed(TWinControl& control) const = 0;
  virtual void FormShow() = 0;
  // Form-to-record, the line computation and record-to-form.
  virtual void SaveBoxes() = 0;
  virtual void ComputeLines() = 0;
  virtual void LoadBoxes() = 0;
  // The overpayment boxes are read-only while the overpayment line is 0.
  virtual void SetOverpaymentState() {}
  virtual void Calculate();
  virtual void Validate() = 0;
  // Print settings written before each print (Form 941, Schedule B).
  virtual void ApplyPrintSettings() {}
  // Run once the copy is chosen, just before the report run (Form 1094-C saves its boxes).
  virtual void BeforeRun() {}
  virtual void BoxEntered(TWinControl&) {}
  virtual void BoxLeft(TWinControl&) = 0;
  virtual TWinControl* FirstBox() const = 0;
  virtual TWinControl* LastBox() const = 0;
  // Page Up and Page Down go straight to the top and bottom (Schedule B).
  virtual bool PageKeysToEnds() const { return false; }
  // Drawn by the program on the last page, after the last report printed (lastReport).
  virtual void DrawOnLastPage(TBaseReport&, const QString& /*lastReport*/) {}
  virtual void BtnHelpClick() = 0;
  // Posts the record the form saves into on closing (the company record).
  virtual void PostRecord();

private:
  void FollowFocus();
  void WheelTurned(bool down, bool& handled);
  QString Title;
};

template <class T> TBoxArray<T> TTaxForm::BoxArray(const QString& format, int first, int last) const {
  std::vector<T*> boxes;
  for (int n = first; n <= last; ++n) {
    TComponent* found = FindComponent(format.arg(n));
    T* box = dynamic_cast<T*>(found);
    if (found && !box) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    boxes.push_back(box);
  }
  return TBoxArray<T>(first, std::move(boxes));
}

// The quarter's or year's tax liability reaches the 2,500.00 under which a small employer
// may pay with the return, compared in whole cents.
bool ReachesSmallLiabilityLimit(double liability);

} // namespace qx

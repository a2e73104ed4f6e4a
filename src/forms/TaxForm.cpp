/*
 * Supplies the behaviour that tax form windows share: a scrolling page of boxes, a frame and
 * colour for the active box, calculation, closing and printing. A derived constructor builds its
 * page and buttons and then calls FinishCreate, which connects the events. The values travel from
 * the boxes to the record, are computed there and are loaded back. Printing runs that cycle first,
 * then validates, shows a dialog and starts the report component, whose OnPrint handler draws the
 * reports that the derived form lists.
 */
#include "forms/TaxForm.h"

#include "common/EnterAsTab.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "forms/PayFormCopy.h"
#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "forms/TaxFormBoxes.h"
#include "forms/TaxFormProject.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"
#include "reports/ReportForms.h"
#include "report/engine/windows/RpSystem.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace qx {

TTaxForm::TTaxForm(TComponent* owner, const QString& formName, const QString& reportComponent, int helpContext)
    : TForm(owner), Title(formName) {
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  HelpContext = helpContext;
  ScrollBox = new TScrollBox(this);
  ScrollBox->SetName("ScrollBox");
  ScrollBox->SetParent(this);
  ScrollBox->SetColor(Qt::white);
  ScrollBox->TabStop = false;
  // One hidden shape serves as the frame for whichever box has the focus; ShowActiveFieldBox moves
  // it about.
  Rect = new TShape(this);
  Rect->SetName("Rect");
  Rect->SetParent(ScrollBox);
  Rect->SetVisible(false);

  Rpt = new TRvSystem(this);
  // The component is named by the part after the dot: "TFrmScheduleB.RptScheduleB" gives
  // "RptScheduleB". The full string goes to the configuration call.
  Rpt->SetName(reportComponent.section(u'.', 1));
  ConfigureReportComponent(*Rpt, reportComponent);
  Rpt->OnPrint = [this](TComponent* sender) { PrintReports(*static_cast<TBaseReport*>(sender)); };

  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = true;
  EnterAsTab->SetParentForm(this);
}

// The focus handler captures this form, so it must not stay registered once the form is gone.
TTaxForm::~TTaxForm() { Screen.RemoveOnActiveControlChange(this); }

// The button belongs to the form rather than to the scroll box, so it stays in place while the
// page scrolls. Its click does nothing until FinishCreate connects it, which requires the caller
// to store the result in the matching member.
TButton* TTaxForm::AddFormButton(const char* name, const char* caption, const char* hint, int left, int top,
                                 int width, int height) {
  TButton* button = AddButton(this, this, name, caption, {left, top, width, height});
  button->SetHint(hint);
  return button;
}

// Call this last in a derived constructor: it fits the scroll box to the contents made so far and
// hooks the buttons that exist. A button left null is skipped, so a form may do without it. Unless
// scaled is set, the window is sized at 100 percent.
void TTaxForm::FinishCreate(int clientWidth, int clientHeight, bool scaled) {
  ScrollBox->FitContents();
  KeyPreview = true;
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnMouseWheelDown = [this](TForm*, TShiftState, bool& handled) { WheelTurned(true, handled); };
  OnMouseWheelUp = [this](TForm*, TShiftState, bool& handled) { WheelTurned(false, handled); };
  // The wheel is hooked on the scroll box as well as on the form, so that a turn reported to
  // either moves the page by the same rule.
  ScrollBox->OnMouseWheelDown = [this](TComponent*, TShiftState, bool& handled) { WheelTurned(true, handled); };
  ScrollBox->OnMouseWheelUp = [this](TComponent*, TShiftState, bool& handled) { WheelTurned(false, handled); };
  OnShow = [this](TForm*) {
    // A modal form pauses the handler of the form beneath it while it is shown, so each
    // form hooks the frame when it shows.
    FollowFocus();
    FormShow();
  };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  if (BtnCalculate) BtnCalculate->OnClick = [this](TComponent*) { BtnCalculateClick(); };
  if (BtnPrint) BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  if (BtnClose) {
    BtnClose->TabStop = false;
    BtnClose->OnClick = [this](TComponent*) { BtnCloseClick(); };
  }
  if (BtnHelp) BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  if (NoPrintPrepInfo) NoPrintPrepInfo->TabStop = false;
  ScaleForm(*this, clientWidth, clientHeight, scaled ? ScalingPct : 100);
}

void TTaxForm::FollowFocus() {
  Screen.SetOnActiveControlChange(this, [this](TWinControl* control) { ShowActiveFieldBox(control); });
}

// Replaces the box's enter and exit handlers, so a form that needs its own reaction should
// override BoxEntered or BoxLeft instead of setting them.
void TTaxForm::WatchBox(TWinControl& box) {
  box.OnEnter = [this, &box](TComponent*) { FieldEnter(box); };
  box.OnExit = [this, &box](TComponent*) { FieldExit(box); };
}

// Builds boxes from a table, shifting them all down by the same distance: a Top of 40 with down =
// 100 lands at 140. Computed kinds are created like their editable counterparts and marked
// afterwards. A new kind needs its own case, because box is dereferenced after the switch.
void TTaxForm::AddBoxes(TWinControl* parent, std::span<const TBoxSpec> boxes, int down) {
  for (const TBoxSpec& b : boxes) {
    const TPlace at{b.Left, b.Top + down, b.Width, b.Height};
    TWinControl* box = nullptr;
    switch (b.Kind) {
    case TBoxKind::Amount:
    case TBoxKind::AmountComputed:
      box = AddAmountBox(this, parent, b.Name, at);
      break;
    case TBoxKind::Check:
    case TBoxKind::CheckComputed:
      box = AddCheckBox(this, parent, b.Name, at);
      break;
    case TBoxKind::TextComputed:
      box = AddTextBox(this, parent, b.Name, QStringLiteral("[]"), 0, at);
      break;
    case TBoxKind::Digits: {
      TFilterEdit* digits = AddTextBox(this, parent, b.Name, QStringLiteral("[0..9]"), 6, at);
      digits->SetAlignment(TAlignment::taCenter);
      box = digits;
      break;
    }
    case TBoxKind::Date:
      box = AddDateBox(this, parent, b.Name, at);
      break;
    }
    if (b.Kind == TBoxKind::AmountComputed || b.Kind == TBoxKind::CheckComputed || b.Kind == TBoxKind::TextComputed)
      SetComputed(*box);
    WatchBox(*box);
  }
}

// ---- Frame, colours, scrolling ----------------------------------------------------------

void TTaxForm::ShowActiveFieldBox(TWinControl* control) {
  // A control that isn't framed, such as a button, leaves the frame around the last box.
  if (!control || !control->Parent() || !IsFramed(*control)) return;
  // Left and Top count from the control's parent, so the frame must share that parent. A box at
  // 23, 208 sized 107 by 18 gets a frame at 21, 206 sized 111 by 22.
  Rect->SetParent(control->Parent());
  Rect->SetBounds(control->Left() - 2, control->Top() - 2, control->Width() + 4, control->Height() + 4);
  Rect->SetVisible(true);
}

void TTaxForm::FieldEnter(TWinControl& box) {
  // Boxes can differ in colour, so the box's own is remembered for FieldExit. One slot is enough
  // because a box is left before the next one is entered.
  OldColor = box.Color();
  box.SetColor(EditingColor);
  BoxEntered(box);
}

void TTaxForm::FieldExit(TWinControl& box) {
  box.SetColor(OldColor);
  // Runs after the colour is restored; a derived form may recalculate here, as Schedule B does.
  BoxLeft(box);
}

int TTaxForm::ScrollPosition() const { return TControlScrollBar(*ScrollBox, TScrollBarKind::sbVertical).Position(); }
int TTaxForm::ScrollRange() const { return TControlScrollBar(*ScrollBox, TScrollBarKind::sbVertical).Range(); }
int TTaxForm::ScrollIncrement() const { return TControlScrollBar(*ScrollBox, TScrollBarKind::sbVertical).Increment; }

void TTaxForm::ScrollTo(int position) { TControlScrollBar(*ScrollBox, TScrollBarKind::sbVertical).SetPosition(position); }

void TTaxForm::ScrollDown(int pixels) {
  const int next = ScrollPosition() + pixels;
  // A step that would reach or pass the range goes to the last position instead. With a range of
  // 1000, moving 30 from 980 gives 1010 and so ends there.
  ScrollTo(next >= ScrollRange() ? LastPosition() : next);
}

void TTaxForm::WheelTurned(bool down, bool& handled) {
  handled = true;
  if (down) ScrollDown(ScrollIncrement());
  else ScrollTo(std::max(0, ScrollPosition() - ScrollIncrement()));
}

// Arrow and page keys scroll when pressed plain or with Ctrl, while Home and End need Ctrl.
// Leaving the switch by break consumes the key; return passes it on, so a plain Home still reaches
// the focused box.
void TTaxForm::FormKeyDown(int& key, TShiftState shift) {
  const bool plainOrCtrl = shift == 0 || shift == ssCtrl;
  const int page = 256;
  auto focus = [](TWinControl* box) {
    // A form without a first or last box still scrolls, and a disabled box is passed over.
    if (box && box->CanFocus()) box->SetFocus();
  };
  switch (key) {
  case VK_UP:
    if (!plainOrCtrl) break;
    ScrollTo(std::max(0, ScrollPosition() - ScrollIncrement()));
    break;
  case VK_DOWN:
    if (!plainOrCtrl) break;
    ScrollDown(ScrollIncrement());
    break;
  case VK_PRIOR:
    if (!plainOrCtrl) break;
    // Forms that ask for it jump to the top. Elsewhere the page moves by 256 and stops at 0: from
    // 300 to 44, and from 100 to 0.
    ScrollTo(PageKeysToEnds() ? 0 : std::max(0, ScrollPosition() - page));
    break;
  case VK_NEXT: {
    if (!plainOrCtrl) break;
    const int next = ScrollPosition() + page;
    ScrollTo(PageKeysToEnds() || next > ScrollRange() ? LastPosition() : next);
    break;
  }
  case VK_HOME:
    if (shift != ssCtrl) return;
    ScrollTo(0);
    focus(FirstBox());
    break;
  case VK_END:
    if (shift != ssCtrl) return;
    ScrollTo(LastPosition());
    focus(LastBox());
    break;
  default:
    return;
  }
  // The scrolling keys are the form's alone, also in the shift states it ignores: the page
  // moves only as described here.
  key = 0;
}

// ---- Calculate, close, print ------------------------------------------------------------

void TTaxForm::Calculate() {
  SaveBoxes();
  ComputeLines();
  LoadBoxes();
  SetOverpaymentState();
}

void TTaxForm::BtnCalculateClick() { Calculate(); }

// Saves and computes as Calculate does, but loads nothing back since the window is closing.
// Posting comes last so that it includes the new totals.
void TTaxForm::FormClose() {
  SaveBoxes();
  ComputeLines();
  PostRecord();
}

void TTaxForm::PostRecord() {
  if (FrmDataModule) PostUnlessBrowseMode(*FrmDataModule->RSCompany);
}

// Never returns: it throws, which abandons the caller's work. Scrolling and focusing therefore
// come first. A negative scroll leaves the page where it is, and a null box leaves the focus.
void TTaxForm::Fail(int scroll, TWinControl* box, const QString& message) {
  if (scroll >= 0) ScrollTo(scroll);
  if (box && box->CanFocus()) box->SetFocus();
  throw EFieldException(TildeToLineBreak(message));
}

// While Filling is set, change rules that test it hold off. The previous value is put back rather
// than false, also after an exception, so nested calls don't end the outer one early.
void TTaxForm::FillBoxes(const std::function<void()>& fill) {
  const bool was = Filling;
  Filling = true;
  try {
    fill();
  } catch (...) {
    Filling = was;
    throw;
  }
  Filling = was;
}

void TTaxForm::BindExcludingPair(TCheckBoxEdit& a, TCheckBoxEdit& b) {
  auto rule = [this](TCheckBoxEdit& other) {
    // Without the Filling guard, ticking a would clear b, and b's own change would then clear a
    // again. Unticking a box clears its partner too, so both may end up empty.
    if (!Filling) FillBoxes([&] { other.SetChecked(false); });
  };
  a.OnChange = [rule, &b](TComponent*) { rule(b); };
  b.OnChange = [rule, &a](TComponent*) { rule(a); };
}

void TTaxForm::BindSmallLiabilityBox(TCheckBoxEdit& low, TCheckBoxEdit& high, TDollarEdit& line) {
  low.OnChange = [this, &low, &high, &line](TComponent*) {
    if (Filling) return;
    FillBoxes([&] {
      // The second line depends on the value just set by the first. Unticking low with 3000 on the
      // line ticks high; with 1000 it leaves high clear and ticks low again. Ticking low clears
      // high.
      high.SetChecked(!low.Checked() && ReachesSmallLiabilityLimit(line.Value()));
      low.SetChecked(!high.Checked());
    });
  };
}

bool ReachesSmallLiabilityLimit(double liability) { return ReachesBase(liability, 2500); }

void TTaxForm::BindFinalDate(TCheckBoxEdit& mark, TDateEdit& date) {
  mark.OnChange = [&mark, &date](TComponent*) {
    // Ticking the mark again enables the date but doesn't bring back the old one. This rule
    // ignores Filling, so it also acts while boxes are being loaded.
    if (!mark.Checked()) date.SetText(EmptyDateText);
    date.SetEnabled(mark.Checked());
  };
}

void TTaxForm::OpenInstructions(const QString& path, const QString& missingMessage) {
  QString refusal;
  // A reason given by the opening call takes precedence; the caller's message is shown when there
  // is none.
  if (!OpenProgramDocument(ProgramFolder, QDir(ProgramFolder).relativeFilePath(path), refusal))
    ShowAppMessage(refusal.isEmpty() ? missingMessage : refusal, Application->Title, MB_ICONSTOP);
}

// Points the project at this form's report component. It has to be done before printing, or the
// project would not draw through this form's Rpt.
void TTaxForm::BindProject() { TaxFormProject().SetEngine(Rpt); }

void TTaxForm::SetPrintSettings(std::uint32_t options, std::uint32_t setups) {
  Rpt->SystemOptions = TSystemOptions::FromMask(options);
  Rpt->SystemSetups = TSystemSetups::FromMask(setups);
}

// Calculating first lets Validate and Reports see what is in the boxes now. A failed validation
// throws, and cancelling the dialog returns before BeforeRun. Execute then leads to PrintReports
// through OnPrint.
void TTaxForm::BtnPrintClick() {
  BtnCalculateClick();
  Validate();
  ApplyPrintSettings();
  auto dialog = std::make_unique<TFrmFormCopy>(Application);
  dialog->SetCaption(Title);
  if (dialog->ShowModal() != mrOk) return;
  BeforeRun();
  Rpt->Execute();
}

void TTaxForm::PrintReports(TBaseReport& report) {
  TTaxFormProject& project = TaxFormProject();
  project.Open();
  // Holds the last report drawn and also tells whether there was one. A report the project doesn't
  // have is skipped before the page break, so it leaves no blank page: A, a missing one and B
  // print as A, page break, B.
  QString last;
  for (const TFormReport& r : Reports()) {
    if (!project.SelectReport(r.Name)) continue;
    if (!last.isEmpty()) report.NewPage();
    for (const auto& [name, value] : r.Params.Items()) project.SetParam(name, value);
    project.Execute();
    // Parameters must not carry over into the next report, which may not set them all itself.
    project.ClearParams();
    last = r.Name;
  }
  if (!last.isEmpty()) DrawOnLastPage(report, last);
  project.Close();
}

} // namespace qx

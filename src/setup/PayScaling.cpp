#include "setup/PayScaling.h"

#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

constexpr int LargestPct = 100;
constexpr int SmallestPct = 85;

const char* const ScaledWindows[] = {
    "A. Company Data",
    "B. Employee File Maintenance",
    "C. Employee Manual Entry",
    "D. Federal Withholding Tax Rates Tables",
    "E. Form 940",
    "F. Form 941",
    "G. Form 944",
    "H. Schedule B (Form 941)",
    "I. Form 1094-C",
    "J. Form 1095-C",
    "K. Form W-4",
};

} // namespace

TFrmScaling::TFrmScaling(TComponent* owner) : TForm(owner) {
  SetName("FrmScaling");
  SetCaption("Window Scaling Utility");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(208, 263);

  AddLabel(this, this, "Select Scaling Percentage", {16, 10});
  CbxScalingPct = new TComboBox(this);
  CbxScalingPct->SetName("CbxScalingPct");
  CbxScalingPct->SetParent(this);
  CbxScalingPct->SetStyle(TComboBoxStyle::csDropDownList);
  CbxScalingPct->SetBounds(16, 28, 64, 21);
  // Item i is 100 - i percent.
  for (int pct = LargestPct; pct >= SmallestPct; --pct) CbxScalingPct->AddItem(QString::number(pct));

  // The dialog's width is fixed: the heading wraps, and the list sits close to the edge so
  // that its longest line fits.
  auto* heading = new TLabel(this);
  heading->SetAutoSize(false);
  heading->SetWordWrap(true);
  heading->SetParent(this);
  heading->SetBounds(8, 56, 192, 26);
  heading->SetCaption("Scaling will apply to the following windows:");
  int top = 84;
  for (const char* line : ScaledWindows) {
    AddLabel(this, this, line, {12, top});
    top += 13;
  }

  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {22, 228, 75, 25});
  BtnOk->SetDefault(true);
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {111, 228, 75, 25});
  BtnCancel->Cancel = true;

  OnShow = [this](TForm*) { FormShow(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
}

void TFrmScaling::FormShow() {
  // A stored value outside the list selects nothing.
  CbxScalingPct->SetItemIndex(ScalingPct >= SmallestPct && ScalingPct <= LargestPct ? LargestPct - ScalingPct : -1);
}

void TFrmScaling::BtnOkClick() {
  // With nothing selected (a stored value outside the list) the percentage stays as it
  // was rather than becoming 101.
  if (CbxScalingPct->ItemIndex() >= 0) ScalingPct = LargestPct - CbxScalingPct->ItemIndex();
  SetModalResult(mrOk);
}

void TFrmScaling::BtnCancelClick() { SetModalResult(mrCancel); }

} // namespace qx

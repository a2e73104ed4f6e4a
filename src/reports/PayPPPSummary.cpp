/*
 * Adds up every employee's figures for the slot in PPPSlot and shows the sums in a window.
 * FormShow works afresh each time the window appears: the captions first, then ComputeTotals fills
 * Totals, then ShowTotals puts them on the panel. PPPSlot has to be set before the window is
 * shown.
 */
#include "reports/PayPPPSummary.h"

#include "reports/History.h"

#include "common/ToolBox.h"
#include "core/PayUtil.h"
#include "core/TaxFormRecords.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

namespace {

constexpr int PanelWidth = 776;
constexpr int WindowClientHeight = 500;
constexpr int DesignHeight = 543;
constexpr int PrintHeight = 503;

} // namespace

TFrmPPPSummary::TFrmPPPSummary(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("FrmPPPSummary"));
  SetUpPriorPeriodWindow(*this, QStringLiteral("Prior Payroll Periods Summary"), PanelWidth, WindowClientHeight);
  ScrollBox = NewPanelBox(*this, PanelWidth, 461);
  CompanyName = NewTitleLabel(*this, *ScrollBox, QStringLiteral("CompanyName"), 0);
  NewTitleLabel(*this, *ScrollBox, QStringLiteral("LblPayrollSummary"), 20)->SetCaption(QStringLiteral("Payroll Summary"));
  PPPDateFromTo = NewTitleLabel(*this, *ScrollBox, QStringLiteral("PPPDateFromTo"), 40);
  PPPPayDate = NewTitleLabel(*this, *ScrollBox, QStringLiteral("PPPPayDate"), 60);
  Panel = BuildPriorPeriodPanel(*this, *ScrollBox, 92, PanelKind::Totals);
  BtnPrint = NewSpeedButton(*this, this, QStringLiteral("BtnPrint"), QStringLiteral("&Print"), 307, 472, 75, 25);
  BtnPrint->OnClick = [this](TComponent*) { BtnPrintClick(); };
  BtnClose = NewCloseButton(*this, 395, 472);
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmPPPSummary::FormShow() {
  const int s = PPPSlot;
  CompanyName->SetCaption(DoubleAmpersands(CompanyRec.Name));
  PPPDateFromTo->SetCaption("For the Payroll Period " + SlotDateFrom(s) + " to " + SlotDateTo(s));
  PPPPayDate->SetCaption("Pay Date " + SlotPayDate(s));
  ShowUserCaptions(Panel);
  ComputeTotals();
  ShowTotals();
}

// Starts from an empty sum, so showing the window again doesn't double the figures. The callback
// takes no argument: it finds the employee being visited in EmployeeRec.
void TFrmPPPSummary::ComputeTotals() {
  HourGlassCursor wait;
  Totals = PeriodTotals();
  const int s = PPPSlot;
  ForEachEmployee([&] { Totals.Add(EmployeeRec, s); });
}

// The qx:: is needed: inside the class the bare name finds this method, which takes no arguments,
// and hides the free function.
void TFrmPPPSummary::ShowTotals() { qx::ShowTotals(Panel, Totals); }

void TFrmPPPSummary::BtnPrintClick() { PrintWindowImage(*this, DesignHeight, PrintHeight); }

} // namespace qx

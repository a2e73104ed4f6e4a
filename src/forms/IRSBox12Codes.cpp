/*
 * Fills a pick list with the box 12 codes and their meanings, one line for each code in the order
 * of Box12Codes. Because the lines follow that order, a line's number is also the index of its
 * code, which is what the caller gets through Selected. The list box and the two buttons come from
 * the base form; the constructor sizes them and adds the double click as a second way to press OK.
 */
#include "forms/IRSBox12Codes.h"

#include "common/IntList.h"
#include "common/TabListBox.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// Runs parallel to Box12Codes: entry 8, "Nontaxable sick pay", explains code "J". A new code needs
// its description at the same position. Some entries are split over two literals that the compiler
// joins, so a comma between them would shift all later meanings.
const char* const Descriptions[Box12Codes.size()] = {
    "Uncollected social security or RRTA tax on tips",
    "Uncollected Medicare tax on tips",
    "Taxable cost of group-term life insurance over $50,000",
    "Elective deferrals under a section 401(k)  cash or deferred arrangement plan (including a SIMPLE 401(k) "
    "arrangement)",
    "Elective deferrals under a section 403(b) salary reduction agreement",
    "Elective deferrals under a section 408(k)(6) salary reduction SEP",
    "Elective deferrals and employer contributions (including nonelective deferrals) to section 457(b) deferred "
    "compensation plan",
    "Elective deferrals under section 501(c)(18)(D) tax-exempt organization plan",
    "Nontaxable sick pay",
    "20% excise tax on excess golden parachute payments",
    "Substantiated employee business expense reimbursements",
    "Uncollected social security or RRTA tax on taxable cost of group-term life insurance over $50,000 (for former "
    "employees)",
    "Uncollected Medicare tax on taxable cost of group-term life insurance over $50,000 (for former employees)",
    "Excludable moving expense reimbursements paid directly to a member of the U.S. Armed Forces",
    "Nontaxable combat pay",
    "Employer contributions to an Archer MSA",
    "Employee salary reduction contributions under a section 408(p) SIMPLE plan",
    "Adoption benefits",
    "Income from the exercise of nonstatutory stock option(s)",
    "Employer contributions to a health savings account (HSA)",
    "Deferrals under a section 409A nonqualified deferred compensation plan",
    "Income under a nonqualified deferred compensation plan that fails to satisfy section 409A",
    "Designated Roth contributions under a section 401(k) plan",
    "Designated Roth contributions under a  section 403(b) plan",
    "Cost of employer-sponsored health coverage",
    "Designated Roth Contributions under a government section 457(b) plan",
    "Permitted benefits under a qualified small employer health reimbursement arrangement",
    "Income from qualified equity grants under section 83(i)",
    "Aggregate deferrals under setion 83(i) elections as of the close of the calendar year",
};

} // namespace

TFrmIRSBox12Codes::TFrmIRSBox12Codes(TComponent* owner)
    : TPickListForm(owner, "IRSCodesListBox", Selected), IRSCodesListBox(PickList) {
  // IRSCodesListBox is the base form's PickList under another name, not a second control.
  SetName("FrmIRSBox12Codes");
  SetCaption("IRS Box 12 Codes ");
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  SetClientSize(638, 427);
  IRSCodesListBox->SetBounds(0, 0, 638, 387);
  TIntegerList stops;
  stops.Add(5);
  IRSCodesListBox->SetTabStops(stops);
  IRSCodesListBox->SetHorzExtent(400);
  for (std::size_t i = 0; i < Box12Codes.size(); ++i)
    IRSCodesListBox->AddItem(QString::fromLatin1(Box12Codes[i]) + '\t' + QString::fromLatin1(Descriptions[i]));
  IRSCodesListBox->OnDblClick = [this](TComponent*) {
    // ItemIndex is negative when no line is current, so it is tested before being used to ask for
    // the selection.
    const int line = IRSCodesListBox->ItemIndex();
    if (line >= 0 && IRSCodesListBox->Selected(line)) BtnOkClick();
  };
  BtnOk->SetBounds(472, 396, 75, 25);
  BtnCancel->SetBounds(555, 396, 75, 25);
  // Reset at each show, so that a cancelled dialog does not report the choice of an earlier one.
  OnShow = [this](TForm*) { Selected = -1; };
  CancelOnEscape(*this);
}

} // namespace qx

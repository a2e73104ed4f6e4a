/*
 * Builds the question asked before posting and lets the user make a backup from inside it. The
 * warning text comes from a table of paragraphs, laid out line by line into the Lines labels. Post
 * and Cancel end the dialog through their modal results alone; Backup has a click handler instead,
 * which runs a registered command and then looks at the shared BackupDone flag.
 */
#include "setup/PayPostDlg.h"

#include "core/CommandRegistry.h"
#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "platform/ui/StdCtrls.h"

namespace qx {
namespace {

// The three paragraphs, line by line, blanks as they stand.
const std::array<std::array<const char*, 4>, 3> Paragraphs = {{
    {"This routine will post the current payroll totals to the employee's month, ",
     "quarter and year-to-date accumulation;  resets the current payroll totals",
     "and sets up the program to process a new payroll period.", nullptr},
    {"Make  sure that you have printed the current payroll reports and checks ",
     "and  that  you  have  backed-up  your  data  in  case  of any incomplete",
     "termination of the payroll process.", nullptr},
    {"It  is  recommended  that you create a backup on an external drive prior",
     "to posting the current payroll.  The  program will create a backup on the",
     "local drive. If you later discover an error in the processed payroll, use the",
     "Program's Restore command to revert back to the last un-posted payroll."},
}};

// With these steps the paragraphs start at 40, 90 and 140: three lines take 42 pixels and the gap
// 8. The last line is at 182, clear of the buttons at 236.
constexpr int LineHeight = 14;
constexpr int ParagraphGap = 8;

} // namespace

TFrmPostPayrollDlg::TFrmPostPayrollDlg(TComponent* owner) : TForm(owner) {
  SetName("FrmPostPayrollDlg");
  SetCaption("Quillex Post Current Payroll");
  HelpContext = 30;
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(403, 276);

  LblHeading = AddLabel(this, this, "POST THE CURRENT PAYROLL?", {0, 12, 403, 18});
  LblHeading->SetName("LblHeading");
  LblHeading->SetAlignment(TAlignment::taCenter);
  TFont heading = LblHeading->Font();
  heading.Bold = true;
  heading.Size = 10;
  LblHeading->SetFont(heading);

  int top = 40;
  std::size_t n = 0;
  for (const auto& paragraph : Paragraphs) {
    for (const char* line : paragraph) {
      // A null ends a paragraph of three lines; the one with four fills its row and has no null.
      // That gives 3 + 3 + 4 = 10 labels, exactly the size of Lines, so an added line needs a
      // larger array.
      if (!line) break;
      Lines[n] = AddLabel(this, this, line, {12, top});
      Lines[n]->SetName("Line" + QString::number(n + 1));
      ++n;
      top += LineHeight;
    }
    top += ParagraphGap;
  }

  BtnBackup = AddButton(this, this, "BtnBackup", "&Backup", {70, 236, 80, 25});
  BtnPost = AddButton(this, this, "BtnPost", "&Post", {162, 236, 80, 25});
  BtnPost->ModalResult = mrOk;
  BtnCancel = AddButton(this, this, "BtnCancel", "Cancel", {254, 236, 80, 25});
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->Cancel = true;

  BtnBackup->OnClick = [this](TComponent*) { BtnBackupClick(); };
}

void TFrmPostPayrollDlg::BtnBackupClick() {
  // Focus moves to Post only if the command ran and BackupDone is set; otherwise it is left alone
  // and the dialog stays open either way.
  if (RunCommand("MnuBackupClick", this) && BackupDone) BtnPost->SetFocus();
}

} // namespace qx

#include "forms/Form1094C.h"

#include "common/CheckBoxEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormLayout.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "forms/TaxFormBoxes.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"

namespace qx {

TFrm1094C* Frm1094C = nullptr;

namespace {

// Where validation scrolls to show Part III and Part IV (the page ends before the latter,
// so it shows the page's end).
constexpr int PartIIITop = 521;
constexpr int PartIVTop = 1106;
// The last monthly row starts at 521 + 24 + 46 + 12 * 24 = 879 and ends by 903; the caption of
// Part IV, 44 above this value, starts at 910. A change to the rows above must keep that gap.
constexpr int PartIVRowsTop = 954; // Part IV's caption sits below Part III's last row
constexpr int RowStep = 24;
constexpr int PageWidth = 908;

// Index 0 is the whole year and 1 to 12 are the months, the same numbering as the rows and arrays
// of Part III.
const char* const MonthNames[13] = {"All 12 Months", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul",           "Aug", "Sep", "Oct", "Nov", "Dec"};

// A numbered label of a line and its text.
void LineLabel(TComponent* owner, TWinControl* parent, const QString& text, int left, int top) {
  AddLabel(owner, parent, text, {left, top});
}

} // namespace

TFrm1094C::TFrm1094C(TComponent* owner)
    : TTaxForm(owner, QStringLiteral("Form 1094C"), QStringLiteral("TFrm1094C.Rpt1094C"), 0) {
  SetName("Frm1094C");
  SetCaption("Form 1094-C");
  Frm1094C = this;
  TFont arial = Font();
  arial.Name = QStringLiteral("Arial");
  arial.Size = 8;
  SetFont(arial);
  ScrollBox->SetBounds(0, 0, 928, 640);
  BuildPartI();
  BuildPartII();
  BuildPartIII();
  BuildPartIV();

  BtnPrint = AddFormButton("BtnPrint", "&Print", "Print the form", 372, 651, 85, 25);
  BtnClose = AddFormButton("BtnClose", "&Close", "Close the form", 467, 651, 85, 25);
  BtnHelp = AddFormButton("BtnHelp", "?", "Click here for IRS Instructions", 900, 650, 26, 26);
  FinishCreate(928, 684);
}

TFrm1094C::~TFrm1094C() {
  // The test leaves the pointer alone if a newer form has already taken it over.
  if (Frm1094C == this) Frm1094C = nullptr;
}

void TFrm1094C::BuildPartI() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part I      ALE Member (Employer)", {0, 0, PageWidth, 18});
  auto* corrected = AddCheckBox(this, p, "F1094CCorrect", {700, 22});
  // Tabbing skips this box, so it has to be clicked.
  corrected->TabStop = false;
  WatchBox(*corrected);
  LineLabel(this, p, "CORRECTED", 724, 25);
  struct Line {
    const char* Caption;
    const char* Name;
    TPlace At;
  };
  const Line shown[] = {
      {"1  Name of ALE Member (Employer)", "CompName", {4, 38, 440}},
      {"2  Employer identification number (EIN)", "CompFederalID", {460, 38, 140}},
      {"3  Street address (including room or suite no.)", "CompAddress", {4, 78, 440}},
      {"4  City or town", "CompCity", {4, 118, 200}},
      {"5  State or province", "CompState", {214, 118, 100}},
      {"6  Country and ZIP or foreign postal code", "CompZipCocde", {324, 118, 200}},
      {"8  Contact telephone number", "CompPhoneNumber", {314, 158, 130}},
      {"9  Name of Designated Government Entity (only if applicable)", "F1094CBox9", {4, 198, 440}},
      {"10  Employer identification number (EIN)", "F1094CBox10", {460, 198, 140}},
      {"11  Street address (including room or suite no.)", "F1094CBox11", {4, 238, 440}},
      {"12  City or town", "F1094CBox12", {4, 278, 200}},
      {"13  State or province", "F1094CBox13", {214, 278, 100}},
      {"14  Country and ZIP or foreign postal code", "F1094CBox14", {324, 278, 200}},
      {"15  Name of person to contact", "F1094CBox15", {4, 318, 300}},
      {"16  Contact telephone number", "F1094CBox16", {314, 318, 130}},
  };
  // The places in the table are those of the boxes; each caption goes 15 above its box.
  for (const Line& l : shown) {
    LineLabel(this, p, l.Caption, l.At.Left, l.At.Top - 15);
    AddShownBox(this, p, l.Name, l.At);
  }
  LineLabel(this, p, "7  Name of person to contact", 4, 143);
  CompFW3Contact = AddTextBox(this, p, "CompFW3Contact", QStringLiteral("[]"), 30, {4, 158, 300});
  WatchBox(*CompFW3Contact);
  LineLabel(this, p, "17  Reserved", 620, 303);
  auto* reserved = AddCheckBox(this, p, "F1094CBox17", {620, 318});
  reserved->SetEnabled(false);
}

void TFrm1094C::BuildPartII() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part II     ALE Member Information", {0, 350, PageWidth, 18});
  LineLabel(this, p, "18  Total number of Forms 1095-C submitted with this transmittal", 4, 378);
  F1094CBox18 = AddShownBox(this, p, "F1094CBox18", {720, 375, 80});
  F1094CBox18->SetAlignment(TAlignment::taCenter);
  LineLabel(this, p,
            "19  Is this the authoritative transmittal for this ALE Member? If \"Yes,\" check the box and continue. "
            "If \"No,\" see instructions",
            4, 402);
  F1094CBox19 = AddCheckBox(this, p, "F1094CBox19", {720, 399});
  WatchBox(*F1094CBox19);
  LineLabel(this, p, "20  Total number of Forms 1095-C filed by and/or on behalf of ALE Member", 4, 426);
  F1094CBox20 = AddTextBox(this, p, "F1094CBox20", QStringLiteral("[0..9]"), 6, {720, 423, 80});
  F1094CBox20->SetAlignment(TAlignment::taCenter);
  WatchBox(*F1094CBox20);
  LineLabel(this, p, "21  Is ALE Member a member of an Aggregated ALE Group?", 4, 450);
  F1094CBox21Y = AddCheckBox(this, p, "F1094CBox21Y", {720, 447});
  LineLabel(this, p, "Yes", 742, 450);
  F1094CBox21N = AddCheckBox(this, p, "F1094CBox21N", {782, 447});
  LineLabel(this, p, "No", 804, 450);
  WatchBox(*F1094CBox21Y);
  WatchBox(*F1094CBox21N);
  // The pair excludes each other, and a change by the user also switches the member rows of Part
  // IV.
  BindYesNo(*F1094CBox21Y, *F1094CBox21N, [this] { F1094CBox21Change(); });
  LineLabel(this, p, "22  Certifications of Eligibility (select all that apply):", 4, 472);
  const char* const certifications[4] = {"A. Qualifying Offer Method", "B. Reserved", "C. Reserved",
                                         "D. 98% Offer Method"};
  for (int n = 1; n <= 4; ++n) {
    // Four boxes 200 apart: the first starts at 30 and the fourth at 630.
    const int left = 30 + (n - 1) * 200;
    auto* box = AddCheckBox(this, p, QStringLiteral("F1094CBox22_%1").arg(n), {left, 490});
    LineLabel(this, p, certifications[n - 1], left + 22, 493);
    WatchBox(*box);
    // The reserved choices stay disabled; F1094CBox19Change leaves these two out when it enables
    // the line.
    if (n == 2 || n == 3) box->SetEnabled(false);
  }
  // Looks the boxes up by name, so it must follow the loop that creates them. The array is indexed
  // by box number, 1 to 4.
  F1094CBox22 = BoxArray<TCheckBoxEdit>("F1094CBox22_%1", 1, 4);
  F1094CBox19->OnChange = [this](TComponent*) { F1094CBox19Change(); };
}

void TFrm1094C::BuildPartIII() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part III    ALE Member Information \u2014 Monthly", {0, PartIIITop, PageWidth, 18});
  const int head = PartIIITop + 24;
  LineLabel(this, p, "(a) Minimum Essential", 110, head);
  LineLabel(this, p, "Coverage Offer Indicator", 110, head + 13);
  LineLabel(this, p, "(b) Section 4980H", 250, head);
  LineLabel(this, p, "Full-Time Employee Count", 250, head + 13);
  LineLabel(this, p, "(c) Total Employee Count", 390, head);
  LineLabel(this, p, "for ALE Member", 390, head + 13);
  LineLabel(this, p, "(d) Aggregated", 530, head);
  LineLabel(this, p, "Group Indicator", 530, head + 13);
  LineLabel(this, p, "(e) Reserved", 650, head);
  LineLabel(this, p, "Yes", 112, head + 30);
  LineLabel(this, p, "No", 162, head + 30);
  for (int r = 0; r <= 12; ++r) {
    const int top = head + 46 + r * RowStep;
    LineLabel(this, p, QStringLiteral("%1  %2").arg(23 + r).arg(MonthNames[r]), 4, top + 3);
    auto* yes = AddCheckBox(this, p, QStringLiteral("F1094CBoxaY%1").arg(r), {112, top});
    auto* no = AddCheckBox(this, p, QStringLiteral("F1094CBoxaN%1").arg(r), {160, top});
    auto* b = AddTextBox(this, p, QStringLiteral("F1094CBoxb%1").arg(r), QStringLiteral("[0..9]"), 4, {250, top, 80});
    auto* c = AddTextBox(this, p, QStringLiteral("F1094CBoxc%1").arg(r), QStringLiteral("[0..9]"), 4, {390, top, 80});
    auto* d = AddCheckBox(this, p, QStringLiteral("F1094CBoxd%1").arg(r), {550, top});
    auto* e = AddTextBox(this, p, QStringLiteral("F1094CBoxe%1").arg(r), QStringLiteral("[A,B]"), 1, {650, top, 40});
    yes->Tag = no->Tag = r;
    b->SetAlignment(TAlignment::taCenter);
    c->SetAlignment(TAlignment::taCenter);
    e->SetAlignment(TAlignment::taCenter);
    e->SetCharCase(TEditCharCase::ecUpperCase);
    // Column (e) is reserved: it is not watched, and F1094CBox19Change does not enable it.
    e->SetEnabled(false);
    // The casts give the list one element type, since the boxes are of different classes.
    for (TWinControl* box : {static_cast<TWinControl*>(yes), static_cast<TWinControl*>(no),
                             static_cast<TWinControl*>(b), static_cast<TWinControl*>(c),
                             static_cast<TWinControl*>(d)})
      WatchBox(*box);
    // No follow-up here: the empty function tests false in BindYesNo, so a change merely clears
    // the opposite box.
    BindYesNo(*yes, *no, {});
  }
  F1094CBoxaY = BoxArray<TCheckBoxEdit>("F1094CBoxaY%1", 0, 12);
  F1094CBoxaN = BoxArray<TCheckBoxEdit>("F1094CBoxaN%1", 0, 12);
  F1094CBoxb = BoxArray<TFilterEdit>("F1094CBoxb%1", 0, 12);
  F1094CBoxc = BoxArray<TFilterEdit>("F1094CBoxc%1", 0, 12);
  F1094CBoxd = BoxArray<TCheckBoxEdit>("F1094CBoxd%1", 0, 12);
  F1094CBoxe = BoxArray<TFilterEdit>("F1094CBoxe%1", 0, 12);
}

void TFrm1094C::BuildPartIV() {
  TWinControl* p = ScrollBox;
  AddBlackCaption(this, p, " Part IV     Other ALE Members of Aggregated ALE Group", {0, PartIVRowsTop - 44, PageWidth, 18});
  for (int column = 0; column < 2; ++column) {
    const int left = column * 454;
    LineLabel(this, p, "Name", left + 30, PartIVRowsTop - 18);
    LineLabel(this, p, "EIN", left + 340, PartIVRowsTop - 18);
  }
  for (int n = 1; n <= 30; ++n) {
    // Integer division picks the column and the remainder the row: 15 ends the left column at top
    // 954 + 14 * 24 = 1290, and 16 starts the right one at left 454, top 954.
    const int left = (n - 1) / 15 * 454;
    const int top = PartIVRowsTop + (n - 1) % 15 * RowStep;
    LineLabel(this, p, QString::number(n + 35), left + 4, top + 3);
    auto* name = AddTextBox(this, p, QStringLiteral("F1094CPIVName%1").arg(n), QStringLiteral("[]"), 40,
                            {left + 30, top, 300});
    name->SetCharCase(TEditCharCase::ecUpperCase);
    // The mask takes two digits, a fixed hyphen and seven digits, and its 1 keeps the hyphen in
    // the text. An unfilled box is therefore not blank text, which is why ValidateFields tests for
    // a valid EIN.
    auto* ein = AddMaskBox(this, p, QStringLiteral("F1094CPIVEIN%1").arg(n), QStringLiteral("99\\-9999999;1; "),
                           {left + 340, top, 90});
    WatchBox(*name);
    WatchBox(*ein);
  }
  F1094CPIVName = BoxArray<TFilterEdit>("F1094CPIVName%1", 1, 30);
  F1094CPIVEIN = BoxArray<TMaskEdit>("F1094CPIVEIN%1", 1, 30);
}

void TFrm1094C::BindYesNo(TCheckBoxEdit& a, TCheckBoxEdit& b, std::function<void()> after) {
  // Captured by value in both handlers, because they outlive this call; the boxes are captured by
  // reference and must outlive their handlers.
  auto rule = [this, after](TCheckBoxEdit& changed, TCheckBoxEdit& other) {
    // Stops the rule while boxes are filled by code, both on loading and when the rule itself
    // clears the opposite box.
    if (Filling) return;
    // Checking No while Yes is checked clears Yes; the handler of Yes then returns at once, and
    // the follow-up runs once with both boxes settled. Unchecking a box leaves the other as it is,
    // so both can be empty.
    if (changed.Checked()) FillBoxes([&] { other.SetChecked(false); });
    if (after) after();
  };
  a.OnChange = [rule, &a, &b](TComponent*) { rule(a, b); };
  b.OnChange = [rule, &a, &b](TComponent*) { rule(b, a); };
}

bool TFrm1094C::IsFramed(TWinControl& control) const {
  return dynamic_cast<TFilterEdit*>(&control) || dynamic_cast<TMaskEdit*>(&control) ||
         dynamic_cast<TCheckBoxEdit*>(&control);
}

TWinControl* TFrm1094C::FirstBox() const { return F1094CBox19; }
// The array is indexed by member number from 1, so 30 is its last element.
TWinControl* TFrm1094C::LastBox() const { return F1094CPIVEIN[30]; }

void TFrm1094C::FormShow() {
  ScrollTo(0);
  BindProject();
  SetCaption("Form 1094-C Transmittal of Employer-Provided Health Insurance Offer and Coverage Information Returns 2021");
  InstructionPath = ProgramFolder + "Inst 1094-95-C.pdf";
  // The Yes/No rules are silent during loading, so the enabled state is set by the explicit call
  // that follows. That call needs the loaded values and cannot come first.
  LoadBoxes();
  F1094CBox19Change();
  // The form can be viewed and edited before the payroll is posted, but not printed from this
  // button.
  BtnPrint->SetEnabled(CompanyRec.PayrollPosted);
}

void TFrm1094C::SaveBoxes() { Form1094CFormToRecord(*this); }

void TFrm1094C::LoadBoxes() {
  // Wrapped in FillBoxes so that setting the record's values does not run the Yes/No rules as if
  // the user had clicked.
  FillBoxes([this] { Form1094CRecordToForm(*this); });
}

void TFrm1094C::F1094CBox19Change() {
  const bool on = F1094CBox19->Checked();
  F1094CBox20->SetEnabled(on);
  F1094CBox21Y->SetEnabled(on);
  F1094CBox21N->SetEnabled(on);
  // Boxes 2 and 3 are reserved and keep their disabled state.
  F1094CBox22[1]->SetEnabled(on);
  F1094CBox22[4]->SetEnabled(on);
  for (int r = 0; r <= 12; ++r) {
    F1094CBoxaY[r]->SetEnabled(on);
    F1094CBoxaN[r]->SetEnabled(on);
    F1094CBoxb[r]->SetEnabled(on);
    F1094CBoxc[r]->SetEnabled(on);
    F1094CBoxd[r]->SetEnabled(on);
  }
  if (F1094CBox21Y->Checked()) F1094CBox21Change();
}

void TFrm1094C::F1094CBox21Change() {
  const bool on = F1094CBox21Y->Checked();
  for (int n = 1; n <= 30; ++n) {
    F1094CPIVName[n]->SetEnabled(on);
    F1094CPIVEIN[n]->SetEnabled(on);
  }
}

// ---- Validation and printing ---------------------------------------------------------------

void TFrm1094C::ValidateFields() {
  // The count is a shown figure with no entry to correct, so neither a scroll position nor a box
  // is given.
  if (TextToInteger(F1094CBox18->Text()) == 0)
    Fail(-1, nullptr, "There are no corresponding Forms 1095-C being submitted");
  if (IsBlankText(CompFW3Contact->Text())) Fail(0, CompFW3Contact, "The name of the person to contact is missing.");
  // The remaining checks concern entries that apply to an authoritative transmittal alone.
  if (!F1094CBox19->Checked()) return;
  // A blank box reads as zero, so one test covers both cases.
  if (TextToInteger(F1094CBox20->Text()) == 0) Fail(0, F1094CBox20, "Line 20 cannot be zero or blank.");
  const bool yes = F1094CBox21Y->Checked();
  const bool no = F1094CBox21N->Checked();
  if (!yes && !no) Fail(0, F1094CBox21Y, "One of the boxes on line 21 must be checked.");
  // Either answer counts: a row marked No is checked for its counts just like one marked Yes.
  auto offered = [this](int r) { return F1094CBoxaY[r]->Checked() || F1094CBoxaN[r]->Checked(); };
  bool anyOffer = false;
  for (int r = 0; r <= 12; ++r) anyOffer = anyOffer || offered(r);
  if (!anyOffer)
    Fail(PartIIITop, F1094CBoxaY[0],
         "One or more boxes under the Minimum Essential Coverage Offer Indicator must be checked.");
  for (int r = 0; r <= 12; ++r) {
    // Rows without an answer are skipped, so the user may fill the whole-year row, single months
    // or both.
    if (!offered(r)) continue;
    const int fullTime = TextToInteger(F1094CBoxb[r]->Text());
    const int total = TextToInteger(F1094CBoxc[r]->Text());
    if (fullTime == 0) Fail(PartIIITop, F1094CBoxb[r], "Full-Time Employee Count for ALE Member must be entered.");
    if (total == 0) Fail(PartIIITop, F1094CBoxc[r], "Total Employee Count for ALE Member must be entered.");
    // Full-time employees are part of the total: 50 of 45 fails, while 50 of 50 passes.
    if (total < fullTime) Fail(PartIIITop, F1094CBoxb[r], "line b cannot be greater than line c.");
    if (yes && !F1094CBoxd[r]->Checked())
      Fail(PartIIITop, F1094CBoxd[r], "Box d must be checked when Box 21 \"Yes\" has been checked.");
    if (no && F1094CBoxd[r]->Checked())
      Fail(PartIIITop, F1094CBoxd[r], "Box d must not be checked when Box 21 \"No\" has been checked.");
  }
  if (!yes) return;
  // Each member row is empty or complete (a name and a valid EIN), and at least one is filled.
  bool anyMember = false;
  bool allComplete = true;
  for (int n = 1; n <= 30; ++n) {
    const bool named = !IsBlankText(F1094CPIVName[n]->Text());
    const bool validEin = IsValidEIN(F1094CPIVEIN[n]->Text());
    anyMember = anyMember || named || validEin;
    // An empty row passes because both tests are false, and a complete one because both are true.
    // A name without a valid EIN makes them differ and fails the part.
    allComplete = allComplete && named == validEin;
  }
  if (!anyMember || !allComplete)
    Fail(PartIVTop, F1094CPIVName[1], "Part IV must be properly completed when Box 21 \"Yes\" has been checked.");
}

void TFrm1094C::BeforeRun() {
  // Boxes go to the record first and the record is posted after, so that what is stored matches
  // what is printed.
  SaveBoxes();
  PostRecord();
}

std::vector<TFormReport> TFrm1094C::Reports() {
  const CompanyData& c = CompanyRec;
  std::vector<TFormReport> reports;
  const QString street = IsBlankText(c.SuiteNum.Get()) ? c.Address.Get() : c.Address.Get() + " suite " + c.SuiteNum.Get();
  TReportParams p;
  FileCopyParam(p);
  p.Check(QStringLiteral("Corrected"), c.F1094CCorrect);
  p.Upper(QStringLiteral("Box1"), c.Name.Get());
  p.Text(QStringLiteral("Box2"), c.FederalID.Get());
  p.Upper(QStringLiteral("Box3"), street);
  p.Upper(QStringLiteral("Box4"), c.City.Get());
  // A foreign address takes its province and postal code from fields of their own in place of the
  // state and ZIP code.
  p.Upper(QStringLiteral("Box5"), c.ForeignAdr ? c.ForeignProvCo.Get() : c.State.Get());
  p.Text(QStringLiteral("Box6"), c.ForeignAdr ? c.ForeignZipCode.Get() : c.ZipCode.Get());
  p.Upper(QStringLiteral("Box7"), c.FW3Contact.Get());
  p.Text(QStringLiteral("Box8"), c.PhoneNumber.Get());
  p.Count(QStringLiteral("Box18"), c.F1094CBox18);
  p.Check(QStringLiteral("Box19"), c.F1094CBox19);
  // The signature block goes on the filing copy alone, and the date needs PrintDate as well.
  if (c.SignForm && FilingCopy) {
    p.Text(QStringLiteral("Signature"), c.SignerName.Get());
    p.Upper(QStringLiteral("Title"), c.SignerTitle.Get());
    if (c.PrintDate) p.Text(QStringLiteral("Date"), TodayText());
  }
  if (c.F1094CBox19) {
    p.Count(QStringLiteral("Box20"), c.F1094CBox20);
    p.Check(QStringLiteral("Box21Y"), c.F1094CBox21Y);
    p.Check(QStringLiteral("Box21N"), c.F1094CBox21N);
    // The record's array starts at 0 while the report's names start at 1, so Box22_4 comes from
    // element 3.
    for (int n = 1; n <= 4; ++n) p.Check(QStringLiteral("Box22_%1").arg(n), c.F1094CBox22_[n - 1]);
    for (int r = 0; r <= 12; ++r) {
      p.Check(QStringLiteral("BoxaY%1").arg(r), c.F1094CBoxaY[r]);
      p.Check(QStringLiteral("BoxaN%1").arg(r), c.F1094CBoxaN[r]);
      // A zero count leaves its box blank on the paper instead of printing 0.
      if (c.F1094CBoxb[r] > 0) p.Count(QStringLiteral("Boxb%1").arg(r), c.F1094CBoxb[r]);
      if (c.F1094CBoxc[r] > 0) p.Count(QStringLiteral("Boxc%1").arg(r), c.F1094CBoxc[r]);
      p.Check(QStringLiteral("Boxd%1").arg(r), c.F1094CBoxd[r]);
      // An unset letter is the zero character, which must become an empty string and not a
      // one-character text.
      p.Text(QStringLiteral("Boxe%1").arg(r), c.F1094CBoxe[r] ? QString(QChar(c.F1094CBoxe[r])) : QString());
    }
  }
  reports.push_back({QStringLiteral("Form1094C"), p});
  // The member list is a page of its own with its own parameters, so the employer's name and EIN
  // are set again for it.
  if (c.F1094CBox21Y) {
    TReportParams iv;
    FileCopyParam(iv);
    iv.Upper(QStringLiteral("Box1"), c.Name.Get());
    iv.Text(QStringLiteral("Box2"), c.FederalID.Get());
    for (int n = 1; n <= 30; ++n) {
      iv.Upper(QStringLiteral("PIVName%1").arg(n), c.F1094CPIVName[n - 1].Get());
      iv.Text(QStringLiteral("PIVEIN%1").arg(n), c.F1094CPIVEIN[n - 1].Get());
    }
    reports.push_back({QStringLiteral("Form1094CPage3"), iv});
  }
  return reports;
}

// The path is set in FormShow, so the button depends on the form having been shown.
void TFrm1094C::BtnHelpClick() { OpenInstructions(InstructionPath, "The IRS Instructions cannot be found"); }

} // namespace qx

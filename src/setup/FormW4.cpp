/*
 * Lays entry controls over a drawn Form W-4 and moves their values to and from whoever opened the
 * dialog. The constructor draws the picture, creates the fields from one table and scales the
 * result; each showing then loads the Step 2 to 4 entries from the opener, followed by Step 1.
 * Process validates, recomputes the Step 3 total and hands everything to the opener, while Cancel
 * just closes. Controls are found by name throughout, so the names in the table must match those
 * used for loading, checking and copying.
 */
#include "setup/FormW4.h"

#include "common/CheckBoxEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordForms.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"
#include "setup/EmployeeFields.h"

namespace qx {

// FormShow clears it and BtnProcessClick sets it once the checks have passed, so cancelling with
// nothing processed leaves it false.
bool W4Processed = false;

namespace {

using Kind = TEntryKind;

// One entry control: Name becomes the control's name, the key for every later lookup, and the
// bounds are pixels at 100 %, before ScaleForm runs.
struct W4Field {
  const char* Name;
  Kind Type;
  int Left, Top, Width;
  int Limit = 0; // characters, or dollar digits
  int Cents = 0;
  // Stays null for the kinds without a mask; of the rows below only SocSecNum gives one.
  const char* Mask = nullptr;
};

// Placed on the boxes of the picture, in tab order. The Step 1(c) boxes stand right of the
// "(c)" that heads them, with their captions beside them.
const W4Field W4Fields[] = {
    {"FW4Process", Kind::CheckEdit, 10, 62, 18},
    {"FirstName", Kind::Text, 90, 104, 150, 15},
    {"LastName", Kind::Text, 248, 104, 200, 18},
    {"SocSecNum", Kind::Mask, 470, 104, 150, 0, 0, SSNMask},
    {"Address", Kind::Text, 90, 140, 358, 30},
    {"City", Kind::Text, 90, 176, 200, 20},
    {"State", Kind::State, 296, 176, 60},
    {"ZipCode", Kind::Zip, 362, 176, 86, 10},
    {"Single", Kind::Check, 104, 204, 16},
    {"Married", Kind::Check, 104, 222, 16},
    {"HOH", Kind::Check, 104, 240, 16},
    {"FW4Box2c", Kind::Check, 610, 318, 16},
    {"FW4Box3a", Kind::Digits, 440, 360, 90, 10},
    {"FW4Box3b", Kind::Digits, 440, 384, 90, 10},
    {"FW4Box4a", Kind::Money, 540, 456, 96, 9, 0},
    {"FW4Box4b", Kind::Money, 540, 486, 96, 9, 0},
    {"FedAddTax", Kind::Money, 540, 516, 96, 5, 2},
};

// The Step 1 fields and the extra withholding, which the W-4 shares with its opener.
const char* const Step1Fields[] = {"FirstName", "LastName", "SocSecNum", "Address", "City", "State",
                                   "ZipCode",   "Single",   "Married",   "HOH",     "FedAddTax"};

} // namespace

// The values match the members by position, so this list must follow the order of declaration in
// W4Steps. Swapping Box3a and Box3b there would still compile and silently cross the two amounts.
W4Steps W4Steps::Of(const EmployeeData& e) {
  return {bool(e.FW4Process), bool(e.FW4Box2c), e.FW4Box3a, e.FW4Box3b, e.FW4Box3, e.FW4Box4a, e.FW4Box4b};
}

// The counterpart of Of: a member added to W4Steps needs a line in both, or it is lost on the way
// in or out. Only the record in memory changes here.
void W4Steps::StoreIn(EmployeeData& e) const {
  e.FW4Process = Process;
  e.FW4Box2c = Box2c;
  e.FW4Box3a = Box3a;
  e.FW4Box3b = Box3b;
  e.FW4Box3 = Box3;
  e.FW4Box4a = Box4a;
  e.FW4Box4b = Box4b;
}

// The type of the source control decides which property is copied, and the target must hold a
// control of the same name and kind. Both forms stay otherwise untouched.
void CopyW4Step1(const TForm& from, TForm& to) {
  for (const char* name : Step1Fields) {
    TComponent* source = from.FindComponent(name);
    // The dollar test comes first so that an amount travels as a number, whether or not the
    // control also passes for a TEdit. A name missing from the source makes all three casts null
    // and ends in the check-box branch.
    if (auto* money = dynamic_cast<TDollarEdit*>(source)) FormControl<TDollarEdit>(to, name).SetValue(money->Value());
    else if (auto* edit = dynamic_cast<TEdit*>(source)) FormControl<TEdit>(to, name).SetText(edit->Text());
    else if (auto* box = dynamic_cast<TComboBox*>(source))
      FormControl<TComboBox>(to, name).SetItemIndex(box->ItemIndex());
    else FormControl<TCheckBox>(to, name).SetChecked(FormControl<TCheckBox>(from, name).Checked());
  }
}

W4Steps TEmployeeRecordW4::Steps() const { return W4Steps::Of(EmployeeRec); }

void TEmployeeRecordW4::LoadStep1(TFrmW4& w4) { FormW4RecordToForm(w4); }

// The step entries go into EmployeeRec before the form is read into it, so the form has the last
// word on any field that both write.
void TEmployeeRecordW4::Store(TFrmW4& w4, const W4Steps& steps) {
  steps.StoreIn(EmployeeRec);
  FormW4FormToRecord(w4);
}

// The opener is kept as a reference and used at each showing and on Process, so it must outlive
// the dialog.
TFrmW4::TFrmW4(TComponent* owner, TW4Opener& opener) : TForm(owner), Opener(opener) {
  SetName("FrmW4");
  SetCaption("Form W-4 Employee's Withholding Certificate");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->SetName("ScrollBox1");
  ScrollBox1->SetParent(this);
  ScrollBox1->SetColor(Qt::white);
  ScrollBox1->TabStop = false;
  // The picture is 648 wide and 663 high, so this box leaves 24 pixels beside it and shows 560 of
  // its rows at a time; the rest is reached by scrolling.
  ScrollBox1->SetBounds(0, 0, 672, 560);
  FormW4 = new TBitmapImage(this);
  FormW4->SetName("FormW4");
  FormW4->SetParent(ScrollBox1);
  DrawFormW4Picture(*FormW4);
  AddFields();
  ScrollBox1->FitContents();

  // The buttons belong to the form, not to the scroll box, so they stay in view while the picture
  // scrolls.
  auto addButton = [this](const char* name, const char* caption, const char* hint, int left) {
    auto* button = new TButton(this);
    button->SetName(name);
    button->SetParent(this);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetBounds(left, 568, 90, 25);
    return button;
  };
  BtnProcess = addButton("BtnProcess", "&Process", "Process all entries and close", 476);
  BtnProcess->OnClick = [this](TComponent*) { BtnProcessClick(); };
  BtnCancel = addButton("BtnCancel", "&Cancel", "Abort all entries and close", 574);
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  // Comes after all controls have been created, since scaling can only reach those that exist.
  ScaleForm(*this, 672, 602, ScalingPct);
  // Loading waits for the showing, so each one starts from the opener's data of that moment rather
  // than from leftovers.
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmW4::AddFields() {
  // The Step 3 total, computed: no entry field.
  auto* total = new TEdit(this);
  total->SetName("FW4Box3");
  total->SetParent(ScrollBox1);
  total->SetBounds(540, 410, 96, 20);
  total->SetReadOnly(true);
  total->TabStop = false;
  for (const W4Field& f : W4Fields) {
    TWinControl* control = MakeEntryControl(this, f.Type, f.Limit, f.Cents, f.Mask);
    control->SetName(f.Name);
    control->SetParent(ScrollBox1);
    // Plain check boxes are 16 pixels high to suit the caption beside them; the other kinds, the
    // Process box included, are 20.
    control->SetBounds(f.Left, f.Top, f.Width, f.Type == Kind::Check ? 16 : 20);
    // The field being edited shows aqua.
    control->OnEnter = [this, control](TComponent*) {
      // One OldColor serves all the fields because only one has the focus at a time: the field
      // being left restores its colour before the next one saves its own.
      OldColor = control->Color();
      control->SetColor(QColor(0, 255, 255));
    };
    control->OnExit = [this, control](TComponent*) {
      // Leaving any field recomputes the total, so it follows a change in box 3a or 3b only once
      // the focus moves on.
      control->SetColor(OldColor);
      UpdateStep3Total();
    };
  }
  RefuseMinusInNonNegativeAmounts(*this);
  const char* const statusNames[] = {"Single", "Married", "HOH"};
  // This order fixes the indexes: 0 is Single, 1 Married and 2 HOH. The lookup needs the controls
  // made in the loop above.
  for (std::size_t i = 0; i < MaritalStatus.size(); ++i)
    MaritalStatus[i] = &FormControl<TCheckBox>(*this, statusNames[i]);
  MakeOneChoice(MaritalStatus);
}

void TFrmW4::FormShow() {
  W4Processed = false;
  const W4Steps steps = Opener.Steps();
  FormControl<TCheckBoxEdit>(*this, "FW4Process").SetChecked(steps.Process);
  FormControl<TCheckBox>(*this, "FW4Box2c").SetChecked(steps.Box2c);
  FormControl<TEdit>(*this, "FW4Box3a").SetText(QString::number(steps.Box3a));
  FormControl<TEdit>(*this, "FW4Box3b").SetText(QString::number(steps.Box3b));
  // The stored total is shown as it is, not recomputed. With 2000 and 500 above a stored 3000, it
  // reads 3000 until a field is left, then 2500.
  FormControl<TEdit>(*this, "FW4Box3").SetText(QString::number(steps.Box3));
  FormControl<TDollarEdit>(*this, "FW4Box4a").SetValue(steps.Box4a);
  FormControl<TDollarEdit>(*this, "FW4Box4b").SetValue(steps.Box4b);
  Opener.LoadStep1(*this);
}

// Box3 is read from the total's text, not added up here, so UpdateStep3Total must run first for it
// to agree with 3a and 3b.
W4Steps TFrmW4::Entries() const {
  W4Steps s;
  s.Process = FormControl<TCheckBoxEdit>(*this, "FW4Process").Checked();
  s.Box2c = FormControl<TCheckBox>(*this, "FW4Box2c").Checked();
  s.Box3a = TextToInteger(FormControl<TEdit>(*this, "FW4Box3a").Text());
  s.Box3b = TextToInteger(FormControl<TEdit>(*this, "FW4Box3b").Text());
  s.Box3 = TextToInteger(FormControl<TEdit>(*this, "FW4Box3").Text());
  s.Box4a = FormControl<TDollarEdit>(*this, "FW4Box4a").Value();
  s.Box4b = FormControl<TDollarEdit>(*this, "FW4Box4b").Value();
  return s;
}

void TFrmW4::UpdateStep3Total() {
  const std::int32_t total = TextToInteger(FormControl<TEdit>(*this, "FW4Box3a").Text()) +
                             TextToInteger(FormControl<TEdit>(*this, "FW4Box3b").Text());
  FormControl<TEdit>(*this, "FW4Box3").SetText(QString::number(total));
}

// Throwing is what ends the validation: the callers have no return of their own. Scrolling and
// focusing must come before the throw, which leaves the dialog open at the faulty field.
void TFrmW4::Fail(const QString& name, const QString& message, bool scrollTop) {
  if (scrollTop) TControlScrollBar(*ScrollBox1, TScrollBarKind::sbVertical).SetPosition(0);
  FormControl<TWinControl>(*this, name).SetFocus();
  throw EFieldException(TildeToLineBreak(message));
}

// The first failing check throws, so the user sees one message at a time. The record is not
// touched.
void TFrmW4::ValidateW4Entries() {
  auto text = [this](const char* name) { return FormControl<TEdit>(*this, name).Text(); };
  if (IsBlankText(text("FirstName"))) Fail("FirstName", "Employee's first name is missing");
  if (IsBlankText(text("LastName"))) Fail("LastName", "Employee's last name is missing", true);
  if (!IsValidSSN(text("SocSecNum"))) Fail("SocSecNum", "Employee's social security number is invalid");
  if (IsBlankText(text("Address"))) Fail("Address", "Employee's street address is missing");
  if (IsBlankText(text("City"))) Fail("City", "Employee's City name is missing");
  // An index below zero means that no state is selected.
  if (FormControl<TComboBox>(*this, "State").ItemIndex() < 0) Fail("State", "Employee's state name is missing");
  if (!IsValidZip(text("ZipCode"))) Fail("ZipCode", "Employee's Zip Code is invalid");
  if (!MaritalStatus[0]->Checked() && !MaritalStatus[1]->Checked() && !MaritalStatus[2]->Checked())
    Fail("Single", "You must check one of the boxes in Step 1(c)");
  // The multiples matter only when the Process box is ticked. In box 3a, 6000 passes, while 5000
  // leaves a remainder of 1000 and is refused; zero passes in both boxes.
  if (FormControl<TCheckBoxEdit>(*this, "FW4Process").Checked()) {
    if (TextToInteger(text("FW4Box3a")) % 2000 != 0) Fail("FW4Box3a", "This Field must be a multiple of 2000");
    if (TextToInteger(text("FW4Box3b")) % 500 != 0) Fail("FW4Box3b", "This Field must be a multiple of 500");
  }
  // A null result means no negative amount was found. This check runs whether or not the Process
  // box is ticked.
  if (const char* negative = NegativeAmountField(*this)) Fail(negative, NegativeAmountRefused);
}

// Validation throws before anything is stored. The total is recomputed so that Entries does not
// depend on a field having been left first, and the flag is set before Store, which can therefore
// already see it.
void TFrmW4::BtnProcessClick() {
  ValidateW4Entries();
  UpdateStep3Total();
  W4Processed = true;
  Opener.Store(*this, Entries());
  Close();
}

void TFrmW4::BtnCancelClick() {
  // The second button, Cancel, is the default, so a stray Enter keeps the entries. Closing needs
  // no undo, because they live only in the controls until Process.
  if (ShowAppMessage("This will discard all entries, are you sure?", AppTitle,
                     MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK)
    Close();
}

} // namespace qx

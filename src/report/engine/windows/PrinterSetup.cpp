/*
 * Moves one printer choice between the registry, a shared record, the dialog's controls and a
 * report. Showing the dialog resets the record, reads the registry into it and fills the controls
 * from it; Ok checks the controls, copies them into the record and writes that out. Applying the
 * setup to a report needs no dialog: the registry is read into the same record, which is then
 * handed to the report. A printer has to be selected before its papers and bins are listed or
 * chosen, and both paths keep that order.
 */
#include "report/engine/windows/PrinterSetup.h"

#include "report/engine/composer/Rprinter.h"
#include "report/engine/windows/RpSettings.h"

#include "common/EnterAsTab.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Win1252.h"
#include "platform/ui/Application.h"

#include <initializer_list>
#include <type_traits>

namespace qx {

// Shared by the static methods and all instances of the dialog. Showing the dialog already
// overwrites it, before the user has confirmed anything.
PrinterSetupData PrinterSetupRec;

namespace {

const QString PrinterKey = QStringLiteral("Printer");
constexpr int PrinterNameLength = 60;
constexpr int PaperNameLength = 40;
constexpr int HelpContextPrinterSetup = 45;

// The text as ANSI characters, cut to the length the record keeps.
QString AnsiText(const QString& text, int length) { return FromWin1252(ToWin1252(text).left(length)); }

// Returns the control with its own type, so creating, placing and storing it fit in one
// expression. The position counts from the parent: the radio buttons' coordinates are relative to
// their group box, not to the form.
template <class T> T* Place(TWinControl* parent, T* control, int left, int top, int width, int height) {
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// The style allows no free text, so a box's ItemIndex tells the whole choice and -1 means that
// nothing is selected.
TComboBox* DropDownList(TFrmPrinterSetup* form, int left, int top, int width) {
  auto* box = Place(form, new TComboBox(form), left, top, width, 21);
  box->SetStyle(TComboBoxStyle::csDropDownList);
  return box;
}

// Selects the item of that text, or none.
void SelectItem(TComboBox& box, const QString& text) { box.SetItemIndex(box.IndexOfItem(text)); }

QString SelectedText(const TComboBox& box) { return box.ItemIndex() >= 0 ? box.Item(box.ItemIndex()) : QString(); }

} // namespace

// Builds the controls only. Lists and values are filled on each show, so a form shown a second
// time starts again from the stored setup.
TFrmPrinterSetup::TFrmPrinterSetup(TComponent* owner) : TForm(owner) {
  CreateControls();
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmPrinterSetup::CreateControls() {
  SetName(QStringLiteral("FrmPrinterSetup"));
  SetCaption(QStringLiteral("Printer Setup"));
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  KeyPreview = true;
  HelpContext = HelpContextPrinterSetup;
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 8;  // a character height of 11 pixels
  SetFont(font);
  SetClientSize(270, 311);

  auto label = [this](const char* caption, int left, int top) {
    auto* l = Place(this, new TLabel(this), left, top, 80, 13);
    l->SetCaption(QString::fromLatin1(caption));
    return l;
  };
  PrinterName = DropDownList(this, 13, 32, 245);
  Label1 = label("Printer name", 13, 16);
  PaperName = DropDownList(this, 13, 84, 137);
  Label2 = label("Paper size", 13, 68);
  BinName = DropDownList(this, 13, 136, 137);
  Label3 = label("Paper source", 13, 120);
  OrientationGroup = Place(this, new TGroupBox(this), 13, 172, 105, 89);
  OrientationGroup->SetCaption(QStringLiteral("Orientation"));
  Portrait = Place(OrientationGroup, new TRadioButton(this), 8, 24, 90, 17);
  Portrait->SetCaption(QStringLiteral("Portrait"));
  Landscape = Place(OrientationGroup, new TRadioButton(this), 8, 56, 90, 17);
  Landscape->SetCaption(QStringLiteral("Landscape"));
  Collate = Place(this, new TCheckBox(this), 161, 88, 97, 17);
  Collate->SetCaption(QStringLiteral("Collate"));
  DuplexGroup = Place(this, new TGroupBox(this), 153, 172, 105, 89);
  DuplexGroup->SetCaption(QStringLiteral("Two-sided Printing"));
  Simplex = Place(DuplexGroup, new TRadioButton(this), 8, 20, 90, 17);
  Simplex->SetCaption(QStringLiteral("None"));
  // The order on screen is not the order of the stored numbers: Book is Horizontal, kept as 2, and
  // Tablet is Vertical, kept as 1.
  Horizontal = Place(DuplexGroup, new TRadioButton(this), 8, 42, 90, 17);
  Horizontal->SetCaption(QStringLiteral("Book"));
  Vertical = Place(DuplexGroup, new TRadioButton(this), 8, 64, 90, 17);
  Vertical->SetCaption(QStringLiteral("Tablet"));
  Copies = Place(this, new TFilterEdit(this), 217, 136, 41, 21);
  // Two digits limit the count to 99. A 0 can still be typed and is turned down by ValidateFields.
  Copies->SetMaxLength(2);
  Copies->SetValidChars(QStringLiteral("[0..9]"));
  Copies->RequiredField = false;
  Copies->BeepOnInvalid = false;
  Label4 = label("Copies", 165, 144);
  BtnOk = Place(this, new TButton(this), 52, 284, 75, 25);
  BtnOk->SetCaption(QStringLiteral("&Ok"));
  BtnOk->TabStop = false;
  BtnCancel = Place(this, new TButton(this), 144, 284, 75, 25);
  BtnCancel->SetCaption(QStringLiteral("&Cancel"));
  // Cancel closes the dialog through its modal result alone. Ok has none set here, because it may
  // close only after checking and saving have succeeded.
  BtnCancel->ModalResult = mrCancel;
  BtnCancel->TabStop = false;
  ReportPrinter = new TReportPrinter(this);
  ReportPrinter->Title = QStringLiteral("ReportPrinter Report");
  ReportPrinter->SetStatusFormat(QStringLiteral("Printing page %p"));
  ReportPrinter->SetOrientation(poPortrait);
  ReportPrinter->SetScaleX(100);
  ReportPrinter->SetScaleY(100);
  ReportPrinter->SetUnitsFactor(1.0);
  BtnHelp = Place(this, new TSpeedButton(this), 244, 284, 26, 26);
  BtnHelp->SetCaption(QStringLiteral("?"));
  BtnHelp->SetHint(QStringLiteral("Form Help"));
  EnterAsTab = new TEnterAsTab(this);
  EnterAsTab->EnterAsTabKey = true;
  EnterAsTab->EscapeAsClose = false;
  EnterAsTab->SetParentForm(this);

  // Attached last, when the controls and the ReportPrinter that the handlers use have all been
  // created.
  PrinterName->OnChange = [this](TComponent*) { PrinterNameChange(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
}

// ---- The stored setup ----

void TFrmPrinterSetup::LoadFromRegistry() {
  // Having no settings or no key is an ordinary case when reading and ends quietly, while
  // SaveToRegistry throws for both.
  const TReportSettings settings = ReportSettings();
  if (!settings.Registry) return;
  TRegistry& reg = *settings.Registry;
  if (!reg.OpenKey(settings.Root + PrinterKey, false)) return;
  // A value the key lacks leaves its field as it was.
  auto readInteger = [&reg](const QString& name, auto& field, auto accept) {
    if (!reg.ValueExists(name)) return;
    const int value = reg.ReadInteger(name);
    // The check sees the full integer before it is narrowed: a stored Orientation of 256 would
    // become 0 in the 8-bit field and pass, but is refused here and leaves the field alone. The
    // reference has to be stripped because decltype of a reference parameter is itself a reference
    // type.
    if (accept(value)) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
  };
  const auto anyValue = [](int) { return true; };
  const auto zeroToTwo = [](int v) { return v >= 0 && v <= 2; };
  PrinterSetupRec.PrinterName = AnsiText(reg.ReadString(QStringLiteral("Name")), PrinterNameLength);
  PrinterSetupRec.Paper = AnsiText(reg.ReadString(QStringLiteral("Paper")), PaperNameLength);
  PrinterSetupRec.Bin = AnsiText(reg.ReadString(QStringLiteral("Bin")), PaperNameLength);
  readInteger(QStringLiteral("Orientation"), PrinterSetupRec.Orientation, zeroToTwo);
  if (reg.ValueExists(QStringLiteral("Collate"))) PrinterSetupRec.Collate = reg.ReadBool(QStringLiteral("Collate"));
  readInteger(QStringLiteral("Duplex"), PrinterSetupRec.Duplex, zeroToTwo);
  readInteger(QStringLiteral("Copies"), PrinterSetupRec.Copies, anyValue);
  reg.CloseKey();
}

void TFrmPrinterSetup::SaveToRegistry() {
  const TReportSettings settings = ReportSettings();
  if (!settings.Registry) throw ERegistryException(QStringLiteral("The printer setup cannot be saved: no settings are open."));
  TRegistry& reg = *settings.Registry;
  // Throwing here comes before the first write, and it also keeps BtnOkClick from closing the
  // dialog as if the setup had been stored.
  if (!reg.OpenKey(settings.Root + PrinterKey, true))
    throw ERegistryException(QStringLiteral("The printer setup cannot be saved."));
  reg.WriteString(QStringLiteral("Name"), PrinterSetupRec.PrinterName);
  reg.WriteString(QStringLiteral("Paper"), PrinterSetupRec.Paper);
  reg.WriteString(QStringLiteral("Bin"), PrinterSetupRec.Bin);
  reg.WriteInteger(QStringLiteral("Orientation"), PrinterSetupRec.Orientation);
  reg.WriteBool(QStringLiteral("Collate"), PrinterSetupRec.Collate);
  reg.WriteInteger(QStringLiteral("Duplex"), PrinterSetupRec.Duplex);
  reg.WriteInteger(QStringLiteral("Copies"), PrinterSetupRec.Copies);
  reg.CloseKey();
}

void TFrmPrinterSetup::SetPrinterSetup(TComponent* sender, bool setPO) {
  // A null sender gives a null result just as an object of another class does, so both end in the
  // exception.
  auto* report = dynamic_cast<TBaseReport*>(sender);
  if (!report) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  LoadFromRegistry();
  if (IsBlankText(PrinterSetupRec.PrinterName)) return;
  // A printer, paper or bin that no longer exists leaves the report's own.
  report->SelectPrinter(PrinterSetupRec.PrinterName);
  // Paper and bin come after the printer, since the choices belong to the printer selected. The
  // support questions further down are also asked only once it is set.
  report->SelectPaper(PrinterSetupRec.Paper);
  report->SelectBin(PrinterSetupRec.Bin);
  if (setPO) report->SetOrientation(TOrientation(PrinterSetupRec.Orientation));
  if (report->SupportCollate()) report->SetCollate(PrinterSetupRec.Collate);
  if (report->SupportDuplex()) report->SetDuplex(TDuplex(PrinterSetupRec.Duplex));
  report->SetCopies(PrinterSetupRec.Copies);
}

// ---- The dialog ----

void TFrmPrinterSetup::FormShow() {
  // LoadFromRegistry leaves fields without a stored value untouched, so without this reset they
  // would show what an earlier use of the record left behind.
  PrinterSetupRec = PrinterSetupData{};
  PrinterName->ClearItems();
  if (const QStringList* printers = ReportPrinter->Printers())
    for (const QString& name : *printers) PrinterName->AddItem(name);
  LoadFromRegistry();
  // The printer must be selected before GetPrinterOptions, which reads the box to know whose
  // papers and bins to list. GetData comes last because it can select a paper or bin only in a
  // filled list.
  SelectItem(*PrinterName, PrinterSetupRec.PrinterName);
  GetPrinterOptions(false);
  GetData();
}

void TFrmPrinterSetup::PrinterNameChange() { GetPrinterOptions(true); }

void TFrmPrinterSetup::GetPrinterOptions(bool newData) {
  if (PrinterName->ItemIndex() < 0) return;
  ReportPrinter->SelectPrinter(SelectedText(*PrinterName));
  // A null list leaves the box empty; ValidateFields then refuses Ok for lack of a selection.
  auto fill = [](TComboBox& box, const QList<TNumberedName>* names) {
    box.ClearItems();
    if (names)
      for (const TNumberedName& n : *names) box.AddItem(n.Name);
  };
  fill(*PaperName, ReportPrinter->Papers());
  fill(*BinName, ReportPrinter->Bins());
  // After the user changes the printer, paper and source must be chosen anew: pressing Ok at once
  // is refused with the paper size message. On showing the form this is skipped, as GetData sets
  // both boxes right afterwards.
  if (newData) {
    PaperName->SetItemIndex(-1);
    BinName->SetItemIndex(-1);
  }
}

void TFrmPrinterSetup::GetData() {
  SelectItem(*PrinterName, PrinterSetupRec.PrinterName);
  SelectItem(*PaperName, PrinterSetupRec.Paper);
  SelectItem(*BinName, PrinterSetupRec.Bin);
  // There is no button for the value 2. It shows as Portrait, and pressing Ok then stores 0.
  if (PrinterSetupRec.Orientation == 1) Landscape->SetChecked(true);
  else Portrait->SetChecked(true);
  Collate->SetChecked(PrinterSetupRec.Collate);
  if (PrinterSetupRec.Duplex == 1) Vertical->SetChecked(true);
  else if (PrinterSetupRec.Duplex == 2) Horizontal->SetChecked(true);
  else Simplex->SetChecked(true);
  // A count of 0 means none has been set. It is shown as 1, because ValidateFields would refuse a
  // 0.
  Copies->SetText(PrinterSetupRec.Copies == 0 ? QStringLiteral("1") : QString::number(PrinterSetupRec.Copies));
}

void TFrmPrinterSetup::ValidateFields() {
  // Moves the focus before throwing, so the user lands on the control the message is about. The
  // first failing check ends the validation.
  auto refuse = [](TWinControl* control, const char* message) {
    control->SetFocus();
    throw EFieldException(QString::fromLatin1(message));
  };
  if (PrinterName->ItemIndex() < 0) refuse(PrinterName, "Printer has not been selected");
  if (PaperName->ItemIndex() < 0) refuse(PaperName, "Paper size has not been selected");
  if (BinName->ItemIndex() < 0) refuse(BinName, "Paper source has not been selected");
  if (TextToInteger(Copies->Text()) == 0) refuse(Copies, "Copies must not be 0");
}

void TFrmPrinterSetup::PutData() {
  PrinterSetupRec.PrinterName = AnsiText(SelectedText(*PrinterName), PrinterNameLength);
  PrinterSetupRec.Paper = AnsiText(SelectedText(*PaperName), PaperNameLength);
  PrinterSetupRec.Bin = AnsiText(SelectedText(*BinName), PaperNameLength);
  PrinterSetupRec.Orientation = Landscape->Checked() ? 1 : 0;
  PrinterSetupRec.Collate = Collate->Checked();
  // Must mirror the choice in GetData: 2 checks Horizontal and comes back as 2, 1 checks Vertical,
  // and anything else ends as Simplex and 0.
  PrinterSetupRec.Duplex = Horizontal->Checked() ? 2 : Vertical->Checked() ? 1 : 0;
  PrinterSetupRec.Copies = TextToInteger(Copies->Text());
}

void TFrmPrinterSetup::BtnOkClick() {
  // The order matters: an exception from checking leaves the record and registry unchanged, and
  // one from saving keeps the dialog open, though the record then already holds the new values.
  ValidateFields();
  PutData();
  SaveToRegistry();
  SetModalResult(mrOk);
}

void TFrmPrinterSetup::BtnHelpClick() {
  if (Application) Application->HelpContext(HelpContextPrinterSetup);
}

} // namespace qx

/*
 * Builds the window in code, fills it each time it is shown, and writes the choices back when OK
 * is clicked. The run, the preview's renderer and the mode are set after construction, so whatever
 * depends on them waits for the show event. That event fills the format list, picks the page for
 * the mode and then sets the copies, collation and duplex. Radio button clicks enable the controls
 * that go with each choice. The format list, the save dialog's filters and the list of renderers
 * share one order, which the index arithmetic in several handlers depends on.
 */
#include "report/engine/windows/RpFormSetup.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpSystem.h"

#include "platform/sys/Formats.h"

namespace qx {

namespace {

const QString SnapshotFormat = QStringLiteral("Duzo Snapshot File (NDR)");
const QString NativeFormat = QStringLiteral("Native Printer Output (PRN)");
constexpr int SnapshotItem = 0;
constexpr int NativeItem = 1;

// The typed characters an edit keeps; backspace always passes.
void KeepOnly(QChar& key, const QString& allowed) {
  if (key != QChar(8) && !allowed.contains(key)) key = QChar();
}

// The name with the extension added when it holds no "." anywhere: a name typed with a
// dot, also one in a folder such as "my.reports", is kept as typed.
QString WithExtension(const QString& name, const QString& extension) {
  return name.contains(QLatin1Char('.')) ? name : name + extension;
}

// A check box for duplex keeps a duplex mode already chosen, and asks for the long-edge one
// otherwise.
TDuplex DuplexOf(bool checked, TDuplex current) {
  if (!checked) return dupSimplex;
  return current == dupSimplex ? dupVertical : current;
}

template <class T> T* Place(TWinControl* parent, T* control, int left, int top, int width, int height) {
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

} // namespace

TRPSetupForm::TRPSetupForm(TComponent* owner) : TForm(owner) {
  CreateControls();
  // FormCreate works on the controls, so it must follow CreateControls.
  FormCreate();
  OnShow = [this](TForm*) { FormShow(); };
}

void TRPSetupForm::CreateControls() {
  SetName(QStringLiteral("RPSetupForm"));
  SetCaption(Trans(QStringLiteral("Output Options")));
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = 8;  // a character height of 11 pixels
  SetFont(font);
  SetClientSize(295, 242);

  GroupBox1 = Place(this, new TGroupBox(this), 8, 4, 279, 38);
  GroupBox1->SetCaption(Trans(QStringLiteral("Selected Printer")));
  PrinterLabel = Place(GroupBox1, new TLabel(this), 10, 18, 250, 13);
  PrinterLabel->SetAutoSize(false);
  PrinterLabel->SetCaption(QStringLiteral("(none)"));

  PageControl1 = Place(this, new TPageControl(this), 8, 46, 279, 106);
  TabSheet1 = new TTabSheet(this);
  TabSheet1->SetPageControl(PageControl1);
  TabSheet2 = new TTabSheet(this);
  TabSheet2->SetPageControl(PageControl1);

  DestGB = new TGroupBox(this);
  DestGB->SetParent(TabSheet1);
  DestGB->SetAlign(TAlign::alClient);
  DestGB->SetCaption(Trans(QStringLiteral("Report Destination")));
  PrinterRB = Place(DestGB, new TRadioButton(this), 10, 20, 70, 17);
  PrinterRB->SetCaption(Trans(QStringLiteral("&Printer")));
  PreviewRB = Place(DestGB, new TRadioButton(this), 10, 42, 70, 17);
  PreviewRB->SetCaption(Trans(QStringLiteral("Pre&view")));
  FileRB = Place(DestGB, new TRadioButton(this), 10, 64, 70, 17);
  FileRB->SetCaption(Trans(QStringLiteral("&File")));
  editFileName = Place(DestGB, new TEdit(this), 84, 62, 160, 21);
  FileNameSB = Place(DestGB, new TSpeedButton(this), 248, 61, 23, 23);
  FileNameSB->SetCaption(QStringLiteral("..."));
  Label1 = Place(DestGB, new TLabel(this), 84, 22, 40, 13);
  Label1->SetCaption(Trans(QStringLiteral("Format:")));
  cboxFormat = Place(DestGB, new TComboBox(this), 84, 36, 187, 21);
  cboxFormat->SetStyle(TComboBoxStyle::csDropDownList);

  RangeGB = new TGroupBox(this);
  RangeGB->SetParent(TabSheet2);
  RangeGB->SetAlign(TAlign::alClient);
  RangeGB->SetCaption(Trans(QStringLiteral("Print Range")));
  AllRB = Place(RangeGB, new TRadioButton(this), 10, 20, 80, 17);
  AllRB->SetCaption(Trans(QStringLiteral("All")));
  SelectionRB = Place(RangeGB, new TRadioButton(this), 10, 42, 80, 17);
  SelectionRB->SetCaption(Trans(QStringLiteral("Selection")));
  PagesRB = Place(RangeGB, new TRadioButton(this), 10, 64, 80, 17);
  PagesRB->SetCaption(Trans(QStringLiteral("Pages")));
  FromLabel = Place(RangeGB, new TLabel(this), 100, 66, 30, 13);
  FromLabel->SetCaption(Trans(QStringLiteral("From")));
  FromED = Place(RangeGB, new TEdit(this), 132, 62, 50, 21);
  ToLabel = Place(RangeGB, new TLabel(this), 190, 66, 16, 13);
  ToLabel->SetCaption(Trans(QStringLiteral("to")));
  ToED = Place(RangeGB, new TEdit(this), 210, 62, 50, 21);
  // The selection label and edit lie on the same row as the From and To controls, so the two
  // groups must not be visible together; SelectionRBClick and PagesRBClick each hide the other
  // one.
  SelectionLabel = Place(RangeGB, new TLabel(this), 100, 66, 50, 13);
  SelectionLabel->SetCaption(Trans(QStringLiteral("Selection")));
  SelectionED = Place(RangeGB, new TEdit(this), 152, 62, 108, 21);

  GroupBox2 = Place(this, new TGroupBox(this), 8, 156, 279, 44);
  GroupBox2->SetCaption(Trans(QStringLiteral("Options")));
  CopiesLabel = Place(GroupBox2, new TLabel(this), 10, 20, 40, 13);
  CopiesLabel->SetCaption(Trans(QStringLiteral("&Copies")));
  CopiesED = Place(GroupBox2, new TEdit(this), 52, 16, 40, 21);
  CollateCK = Place(GroupBox2, new TCheckBox(this), 110, 18, 70, 17);
  CollateCK->SetCaption(Trans(QStringLiteral("C&ollate")));
  DuplexCK = Place(GroupBox2, new TCheckBox(this), 190, 18, 70, 17);
  DuplexCK->SetCaption(Trans(QStringLiteral("&Duplex")));

  bbtnOK = Place(this, new TButton(this), 50, 208, 75, 25);
  bbtnOK->SetCaption(QStringLiteral("   OK   "));
  bbtnOK->SetDefault(true);
  CancelBB = Place(this, new TButton(this), 131, 208, 75, 25);
  CancelBB->SetCaption(Trans(QStringLiteral("Cancel")));
  CancelBB->Cancel = true;
  // Cancel closes the window without bbtnOKClick, so the choices in the controls are not written
  // back. DefaultOverrideSetup tests for this result.
  CancelBB->ModalResult = mrCancel;
  SetupBB = Place(this, new TButton(this), 212, 208, 75, 25);
  SetupBB->SetCaption(Trans(QStringLiteral("&Setup")));

  dlogSave = new TSaveDialog(this);
  dlogSave->DefaultExt = QStringLiteral("ndr");
  dlogSave->Options = ofOverwritePrompt;

  // OK closes the window only when the choices were taken: a refused page number keeps it.
  bbtnOK->OnClick = [this](TComponent*) { bbtnOKClick(); };
  SetupBB->OnClick = [this](TComponent*) { SetupBBClick(); };
  FileNameSB->OnClick = [this](TComponent*) { FileNameSBClick(); };
  PrinterRB->OnClick = [this](TComponent*) { PrinterRBClick(); };
  PreviewRB->OnClick = [this](TComponent*) { PrinterRBClick(); };
  FileRB->OnClick = [this](TComponent*) { FileRBClick(); };
  editFileName->OnChange = [this](TComponent*) { EnableOkForFileName(); };
  // List items count from 0 and dialog filters from 1: item 2, the first renderer, is filter 3.
  // FileNameSBClick does the reverse.
  cboxFormat->OnChange = [this](TComponent*) { dlogSave->FilterIndex = cboxFormat->ItemIndex() + 1; };
  AllRB->OnClick = [this](TComponent*) { AllRBClick(); };
  SelectionRB->OnClick = [this](TComponent*) { SelectionRBClick(); };
  PagesRB->OnClick = [this](TComponent*) { PagesRBClick(); };
  const QString digits = QStringLiteral("0123456789");
  for (TEdit* edit : {CopiesED, FromED, ToED})
    edit->OnKeyPress = [digits](TComponent*, QChar& key) { KeepOnly(key, digits); };
  SelectionED->OnKeyPress = [](TComponent*, QChar& key) { KeepOnly(key, QStringLiteral("0123456789-, ")); };
}

// Without a run the setups of a default-constructed TRvSystem apply. It is static, so the returned
// reference stays valid after the call.
const TSystemSetups& TRPSetupForm::Setups() const {
  static const TRvSystem defaults(nullptr);
  return (ReportSystem ? ReportSystem : &defaults)->SystemSetups;
}

// Items 0 and 1 are the fixed formats, so item 2 is FormatRenders[0] and item 3 is
// FormatRenders[1]. No selection (-1) gives index -3 and, like an item past the end, null.
TRPRender* TRPSetupForm::FormatRender(int item) const {
  const int index = item - 2;
  return index >= 0 && index < int(FormatRenders.size()) ? FormatRenders[std::size_t(index)] : nullptr;
}

// Sets the state that holds before the mode is known. No page is active, since ShowRangeMode or
// ShowDestinationMode picks it, and the file name stays disabled until FileRBClick enables it.
void TRPSetupForm::FormCreate() {
  AllRB->SetChecked(true);
  for (TControl* c : std::initializer_list<TControl*>{FromLabel, FromED, ToLabel, ToED}) c->SetVisible(false);
  PageControl1->SetActivePage(nullptr);
  for (TControl* c : std::initializer_list<TControl*>{SelectionLabel, SelectionED, editFileName, FileNameSB})
    c->SetEnabled(false);
}

// Runs at every show, so the list follows the renderers active at that moment. The chosen format
// is kept by its position, not by its name; a position past the new end is not restored.
void TRPSetupForm::FillFormatList() {
  const int selected = cboxFormat->ItemIndex();
  cboxFormat->ClearItems();
  FormatRenders.clear();
  if (RenderRegistryExists())
    for (const TRenderEntry& entry : ListActiveRenders()) {
      cboxFormat->AddItem(entry.DisplayName);
      FormatRenders.push_back(entry.Render);
    }
  // The renderers are already in the list, so these two inserts push them down by two while
  // FormatRenders keeps counting from 0. FormatRender subtracts the same two.
  cboxFormat->InsertItem(SnapshotItem, Trans(SnapshotFormat));
  cboxFormat->InsertItem(NativeItem, Trans(NativeFormat));
  if (selected >= 0 && selected < cboxFormat->ItemCount()) cboxFormat->SetItemIndex(selected);
  // The filters follow the order of the list, snapshot, native, then renderers, because item and
  // filter indexes are converted into each other by adding or subtracting one.
  QString filter = SnapshotFormat + QStringLiteral("|*.NDR|") + NativeFormat + QStringLiteral("|*.PRN");
  const QString renders = RenderSaveFilter();
  if (!renders.isEmpty()) filter += QLatin1Char('|') + renders;
  dlogSave->Filter = filter;
}

void TRPSetupForm::UpdatePrinterLabel() {
  TRpPrinterDevice* device = PrinterDeviceOrNil();
  if (device && !device->Printers()->isEmpty()) {
    device->SetState(dsIC);
    PrinterLabel->SetCaption(device->Device());
  } else {
    PrinterLabel->SetCaption(Trans(QStringLiteral("No printers installed!")));
  }
}

// The list must be filled before ShowDestinationMode selects a format in it. ShowOptions comes
// last: it disables controls but enables none, so its refusals stand over what a radio button's
// handler enabled before.
void TRPSetupForm::FormShow() {
  FillFormatList();
  UpdatePrinterLabel();
  if (PreviewSetup) ShowRangeMode();
  else ShowDestinationMode();
  ShowOptions();
}

// PrintPreviewedSnapshot sets the page count on FilePrinter before it opens the window, because it
// is read here: 12 pages give From 1, To 12 and the selection "1-12". Without a renderer the count
// is 0.
void TRPSetupForm::ShowRangeMode() {
  PageControl1->SetActivePage(TabSheet2);
  const int pages = FilePrinter ? FilePrinter->Pages() : 0;
  FromED->SetText(QStringLiteral("1"));
  ToED->SetText(QString::number(pages));
  SelectionED->SetText(QStringLiteral("1-") + QString::number(pages));
}

void TRPSetupForm::ShowDestinationMode() {
  const TSystemSetups& s = Setups();
  PageControl1->SetActivePage(TabSheet1);
  if (cboxFormat->ItemIndex() < 0) cboxFormat->SetItemIndex(SnapshotItem);
  TRpPrinterDevice* device = PrinterDeviceOrNil();
  // Without a usable printer, file output is closed as well and the preview is the one destination
  // left, if the setups allow it. The return skips the run's default destination, which could name
  // a disabled button.
  if (!device || device->InvalidPrinter()) {
    PrinterRB->SetEnabled(false);
    FileRB->SetEnabled(false);
    if (s.Has(ssAllowDestPreview)) PreviewRB->SetChecked(true);
    else PreviewRB->SetEnabled(false);
    return;
  }
  if (!s.Has(ssAllowDestPrinter)) PrinterRB->SetEnabled(false);
  if (!s.Has(ssAllowDestPreview)) PreviewRB->SetEnabled(false);
  if (!s.Has(ssAllowDestFile)) FileRB->SetEnabled(false);
  switch (ReportSystem ? ReportSystem->DefaultDest : rdPreview) {
  case rdPreview: PreviewRB->SetChecked(true); break;
  case rdPrinter: PrinterRB->SetChecked(true); break;
  case rdFile: FileRB->SetChecked(true); break;
  }
}

// In both modes the values shown come from the run's printer settings, not from FilePrinter.
void TRPSetupForm::ShowOptions() {
  const TSystemSetups& s = Setups();
  const TSystemPrinter printer = ReportSystem ? ReportSystem->SystemPrinter : TSystemPrinter{};
  TRpPrinterDevice* device = PrinterDeviceOrNil();
  CopiesED->SetText(QString::number(printer.Copies));
  if (!device || device->InvalidPrinter()) {
    for (TControl* c : std::initializer_list<TControl*>{CollateCK, CopiesED, CopiesLabel, DuplexCK, SetupBB})
      c->SetEnabled(false);
    return;
  }
  if (!s.Has(ssAllowCollate)) CollateCK->SetEnabled(false);
  CollateCK->SetChecked(printer.Collate);
  if (!s.Has(ssAllowCopies)) {
    CopiesED->SetEnabled(false);
    CopiesLabel->SetEnabled(false);
  }
  if (!s.Has(ssAllowDuplex)) DuplexCK->SetEnabled(false);
  // The box shows that some duplex mode is on, not which one; DuplexOf keeps the mode when OK
  // writes it back.
  DuplexCK->SetChecked(printer.Duplex != dupSimplex);
  if (!s.Has(ssAllowPrinterSetup)) SetupBB->SetEnabled(false);
}

// Neither printer nor preview needs a file name, so OK is enabled without one. Copies, collation
// and duplex need both the printer destination and their own permission in the setups.
void TRPSetupForm::PrinterRBClick() {
  const TSystemSetups& s = Setups();
  editFileName->SetEnabled(false);
  FileNameSB->SetEnabled(false);
  cboxFormat->SetEnabled(false);
  bbtnOK->SetEnabled(true);
  SetupBB->SetEnabled(s.Has(ssAllowPrinterSetup));
  const bool printer = PrinterRB->Checked();
  CopiesED->SetEnabled(printer && s.Has(ssAllowCopies));
  CollateCK->SetEnabled(printer && s.Has(ssAllowCollate));
  DuplexCK->SetEnabled(printer && s.Has(ssAllowDuplex));
}

void TRPSetupForm::FileRBClick() {
  editFileName->SetEnabled(true);
  FileNameSB->SetEnabled(true);
  cboxFormat->SetEnabled(true);
  SetupBB->SetEnabled(Setups().Has(ssAllowPrinterSetup));
  // PrinterRBClick may have left OK enabled while the name is still empty, so it is worked out
  // anew.
  EnableOkForFileName();
}

// Blanks count as empty, matching the trimming in bbtnOKClick; otherwise a name of spaces would
// become a bare ".ndr".
void TRPSetupForm::EnableOkForFileName() { bbtnOK->SetEnabled(!editFileName->Text().trimmed().isEmpty()); }

void TRPSetupForm::FileNameSBClick() {
  dlogSave->InitialDir = ReportDataFolder();
  if (!dlogSave->Execute()) return;
  editFileName->SetText(dlogSave->FileName);
  cboxFormat->SetItemIndex(dlogSave->FilterIndex - 1);
}

// Finds out whether the user changed the paper bin by recording it before the dialog and comparing
// afterwards. For example, 2 before and 3 after sets IgnoreNDRBin and records 3, while 2 and 2
// clears the flag. When no device mode is left after the dialog, the recorded bin stands in for
// the new one and counts as unchanged.
void TRPSetupForm::SetupBBClick() {
  TRpPrinterDevice* device = PrinterDeviceOrNil();
  if (!device || !device->DevMode()) return;
  device->SetSetupBin(device->DevMode()->DefaultSource);
  device->PrinterSetupDialog();
  if (device->DevModeChanged()) {
    const int source = device->DevMode() ? device->DevMode()->DefaultSource : device->SetupBin();
    // A bin chosen here feeds every page, whatever bins the snapshot names.
    device->SetIgnoreNDRBin(device->SetupBin() != source);
    if (device->IgnoreNDRBin()) device->SetSetupBin(source);
  }
  UpdatePrinterLabel();
}

void TRPSetupForm::AllRBClick() {
  for (TControl* c : std::initializer_list<TControl*>{SelectionLabel, SelectionED, FromLabel, FromED, ToLabel, ToED})
    c->SetEnabled(false);
}

// Gives the shared row to the selection controls. They are enabled as well as shown, because
// FormCreate and AllRBClick disable them.
void TRPSetupForm::SelectionRBClick() {
  if (!SelectionRB->Checked()) return;
  for (TControl* c : std::initializer_list<TControl*>{FromLabel, FromED, ToLabel, ToED}) c->SetVisible(false);
  for (TControl* c : std::initializer_list<TControl*>{SelectionLabel, SelectionED}) {
    c->SetEnabled(true);
    c->SetVisible(true);
  }
}

void TRPSetupForm::PagesRBClick() {
  if (!PagesRB->Checked()) return;
  for (TControl* c : std::initializer_list<TControl*>{SelectionLabel, SelectionED}) c->SetVisible(false);
  for (TControl* c : std::initializer_list<TControl*>{FromLabel, FromED, ToLabel, ToED}) {
    c->SetEnabled(true);
    c->SetVisible(true);
  }
}

// Target needs Copies, Collate and Duplex members, which the run's printer settings and the
// printer renderer both have. A setting the setups do not allow keeps its value.
template <class Target> void TRPSetupForm::ApplyOptions(Target& target) {
  const TSystemSetups& s = Setups();
  int copies = 0;
  // A copies text that is not a number leaves the copies as they were.
  if (s.Has(ssAllowCopies) && TryStrToInt(CopiesED->Text(), copies)) target.Copies = copies;
  if (s.Has(ssAllowCollate)) target.Collate = CollateCK->Checked();
  if (s.Has(ssAllowDuplex)) target.Duplex = DuplexOf(DuplexCK->Checked(), target.Duplex);
}

// StrToInt throws on text that is not a number, which leaves this method before SetModalResult, so
// the window stays open. The range is reset first, so neither an earlier print nor a failed
// attempt leaves a selection or a first page behind.
void TRPSetupForm::bbtnOKClick() {
  if (PreviewSetup) {
    if (FilePrinter) {
      FilePrinter->FirstPage = 1;
      FilePrinter->LastPage = OpenLastPage;
      FilePrinter->Selection.clear();
      if (SelectionRB->Checked()) {
        FilePrinter->Selection = SelectionED->Text();
      } else if (PagesRB->Checked()) {
        FilePrinter->FirstPage = StrToInt(FromED->Text());
        FilePrinter->LastPage = StrToInt(ToED->Text());
      }
      ApplyOptions(*FilePrinter);
    }
  } else if (ReportSystem) {
    TRvSystem& run = *ReportSystem;
    if (PrinterRB->Checked() || PreviewRB->Checked()) {
      run.ReportDest = PrinterRB->Checked() ? rdPrinter : rdPreview;
      // RenderToPrinter hands this name to its renderer whatever the destination, so one left from
      // an earlier file run must go.
      run.OutputFileName.clear();
    } else {
      run.ReportDest = rdFile;
      const QString name = editFileName->Text().trimmed();
      const int item = cboxFormat->ItemIndex();
      TRPRender* render = FormatRender(item);
      // A null renderer stands for both fixed formats, and DoNativeOutput tells them apart.
      // GenerateWithStatus reads the two together to decide whether it writes the output file
      // itself.
      run.DoNativeOutput = item == NativeItem;
      run.SetRenderObject(render);
      // A pattern such as "*.pdf" gives ".pdf"; of several patterns the first counts.
      if (render) run.OutputFileName = WithExtension(name, render->FileExtension.section(QLatin1Char(';'), 0, 0).mid(1));
      else run.OutputFileName = WithExtension(name, item == NativeItem ? QStringLiteral(".prn") : QStringLiteral(".ndr"));
    }
  }
  // After a preview the options go to the run as well as to FilePrinter, because ShowOptions reads
  // them from the run when the window opens again.
  if (ReportSystem) ApplyOptions(ReportSystem->SystemPrinter);
  SetModalResult(mrOk);
}

} // namespace qx

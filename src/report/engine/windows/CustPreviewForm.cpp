/*
 * Builds the report preview window in code and routes its buttons, keys and wheel to one preview
 * renderer, which draws the snapshot page by page. ReportPreviewOverride drives the window: it
 * creates it, hands it the run's file name and stream, shows it modally and frees it. The renderer
 * reads either the run's stream or a file held in OwnedStream, so that file must be detached from
 * the renderer before it is closed. Commands end in UpdateButtons, which derives the button states
 * from the current page and the run's options. PDF and HTML writers are reached through a table
 * set from outside.
 */
#include "report/engine/windows/CustPreviewForm.h"

#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/engine/windows/RpPreviewCommands.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"

#include <QFileInfo>

#include <array>
#include <vector>

namespace qx {

namespace {

constexpr QChar KeyEscape = QChar(27);
// Every preview of the program opens at this zoom, whatever the run asked for.
constexpr double OpeningZoom = 85;

// One tool button: its glyph (a character of ours) and hint.
struct TToolButtonSpec {
  // A pointer to member, so one table can both name the button and say where the new control is
  // stored.
  TSpeedButton* TFrmReportPreview::*Button;
  // UTF-16 because several glyphs, such as the arrows, lie outside Latin-1; the hints are plain
  // Latin-1.
  const char16_t* Glyph;
  const char* Hint;
};

// The keys that press a tool button; a disabled button does nothing.
struct TKeyButton {
  // Compared by number with the key code, so letters are given in upper case: 'P' is 80.
  int Key;
  TShiftState Shift;
  TSpeedButton* TFrmReportPreview::*Button;
};

// A letter may appear twice with different modifiers: Alt+F goes to the first page while Ctrl+F
// fits the page, and Alt+P steps back while Ctrl+P prints. Each pair of key and modifier must stay
// unique, since the search in FormKeyDown stops at the first match.
const std::array<TKeyButton, 12> KeyButtons{{
    {'A', ssCtrl, &TFrmReportPreview::BtnZoomActual},
    {'D', ssCtrl, &TFrmReportPreview::BtnExportPDF},
    {'F', ssAlt, &TFrmReportPreview::BtnFirst},
    {'F', ssCtrl, &TFrmReportPreview::BtnZoomFit},
    {'H', ssCtrl, &TFrmReportPreview::BtnExportHTML},
    {'L', ssAlt, &TFrmReportPreview::BtnLast},
    {'N', ssAlt, &TFrmReportPreview::BtnNext},
    {'O', ssCtrl, &TFrmReportPreview::BtnOpen},
    {'P', ssCtrl, &TFrmReportPreview::BtnPrint},
    {'P', ssAlt, &TFrmReportPreview::BtnPrior},
    {'S', ssCtrl, &TFrmReportPreview::BtnSave},
    {'W', ssCtrl, &TFrmReportPreview::BtnZoomWidth},
}};

// A function-local static is built on first use, so the exports can be set at any point of
// start-up. It also outlives every window, which lets BtnExportPDFClick keep a reference into it.
TPreviewExports& Exports() {
  static TPreviewExports exports;
  return exports;
}

} // namespace

// Replaces both writers at once; one left empty in the argument clears the writer set earlier.
void SetPreviewExports(TPreviewExports exports) { Exports() = std::move(exports); }

// The controls must come first: FormCreate gives the scroll box to the renderer and attaches a
// handler that writes to the status bar.
TFrmReportPreview::TFrmReportPreview(TComponent* owner) : TForm(owner) {
  CreateControls();
  FormCreate();
}

TFrmReportPreview::~TFrmReportPreview() {
  // The renderers go first: they refer to the stream and the scroll box.
  TRvRenderPreview* preview = RvRenderPreview;
  TRvRenderPrinter* printer = RvRenderPrinter;
  // The members are cleared before the deletes, so neither points at a renderer that is being
  // destroyed.
  RvRenderPreview = nullptr;
  RvRenderPrinter = nullptr;
  delete preview;
  delete printer;
  OwnedStream.reset();
}

void TFrmReportPreview::CreateControls() {
  SetName(QStringLiteral("FrmReportPreview"));
  SetCaption(QStringLiteral("Report Preview"));
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(false);
  Position = TPosition::poScreenCenter;
  // Lets the form's key handlers see a key before the focused control does.
  KeyPreview = true;
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 8;  // a character height of 11 pixels
  SetFont(font);
  SetClientSize(578, 559);

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(TAlign::alTop);
  Panel1->SetHeight(30);
  Panel1->SetBevelOuter(TBevelCut::bvNone);
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->SetParent(this);
  ScrollBox1->SetAlign(TAlign::alClient);
  ScrollBox1->SetColor(QColor(128, 128, 128));
  ToolBar1 = new TToolBar(this);
  ToolBar1->SetParent(Panel1);
  ToolBar1->SetAlign(TAlign::alClient);

  const std::array<TToolButtonSpec, 15> buttons{{
      {&TFrmReportPreview::BtnOpen, u"\u2302", "Open Another Report (Ctrl+O)"},
      {&TFrmReportPreview::BtnSave, u"\u2193", "Save Report (Ctrl+S)"},
      {&TFrmReportPreview::BtnPrint, u"\u2399", "Print Report (Ctrl+P)"},
      {&TFrmReportPreview::BtnFirst, u"|<", "Move to First Page (Alt+F)"},
      {&TFrmReportPreview::BtnPrior, u"<", "Move to Previous Page (Alt+P)"},
      {&TFrmReportPreview::BtnNext, u">", "Move to Next Page (Alt+N)"},
      {&TFrmReportPreview::BtnLast, u">|", "Move to Last Page (Alt+L)"},
      {&TFrmReportPreview::BtnExportPDF, u"PDF", "Export to PDF (Ctrl+D)"},
      {&TFrmReportPreview::BtnExportHTML, u"HTM", "Export to HTML (Ctrl+H)"},
      {&TFrmReportPreview::BtnZoomIn, u"+", "Zoom In (+)"},
      {&TFrmReportPreview::BtnZoomOut, u"-", "Zoom Out (-)"},
      {&TFrmReportPreview::BtnZoomWidth, u"\u2194", "Zoom to Fit Page Width (Ctrl+W)"},
      {&TFrmReportPreview::BtnZoomFit, u"\u25AD", "Zoom to Fit Page (Ctrl+F)"},
      {&TFrmReportPreview::BtnZoomActual, u"100%", "Zoom to Actual Size (Ctrl+A)"},
      {&TFrmReportPreview::BtnExit, u"\u2715", "Exit Preview Screen"},
  }};
  // The tool bar lines its controls up in the order they are put on it: the buttons in
  // groups, and after the export buttons the page status, a group of its own, so that no
  // glyph runs into its box.
  for (const TToolButtonSpec& spec : buttons) {
    auto* button = new TSpeedButton(this);
    // The actual-size button is wider because its caption, "100%", has four characters.
    button->SetBounds(0, 0, spec.Button == &TFrmReportPreview::BtnZoomActual ? 40 : 25, 25);
    button->SetParent(ToolBar1);
    button->SetFlat(true);
    button->SetCaption(QString::fromUtf16(spec.Glyph));
    button->SetHint(QString::fromLatin1(spec.Hint));
    // Fills the matching Btn member. These members have no initial value, so a button dropped from
    // the table would leave an unset pointer for the click wiring below.
    this->*spec.Button = button;
    // The status box gets a separator here and another from the next test, which also matches the
    // HTML button. In all there are five separators: after Print, after Last, on both sides of the
    // status box, and after the actual-size button.
    if (spec.Button == &TFrmReportPreview::BtnExportHTML) {
      ToolBar1->AddSeparator();
      StatusBar = new TStatusBar(this);
      StatusBar->SetWidth(120);
      StatusBar->SetHeight(25);
      StatusBar->SetParent(ToolBar1);
    }
    if (spec.Button == &TFrmReportPreview::BtnPrint || spec.Button == &TFrmReportPreview::BtnLast ||
        spec.Button == &TFrmReportPreview::BtnExportHTML || spec.Button == &TFrmReportPreview::BtnZoomActual)
      ToolBar1->AddSeparator();
  }

  OpenDialog = new TOpenDialog(this);
  OpenDialog->DefaultExt = QStringLiteral("ndr");
  OpenDialog->Filter = QStringLiteral("Snapshot Files (*.ndr)|*.ndr");
  OpenDialog->Options = ofFileMustExist;
  auto saveDialog = [this](const char* title, const char* ext, const char* filter) {
    auto* dialog = new TSaveDialog(this);
    dialog->Title = QString::fromLatin1(title);
    dialog->DefaultExt = QString::fromLatin1(ext);
    dialog->Filter = QString::fromLatin1(filter);
    dialog->Options = ofOverwritePrompt;
    return dialog;
  };
  // The filter stays empty here because AddRenderFilters rebuilds it before each save.
  SaveDialogNDR = saveDialog("Save to Snapshot Document", "ndr", "");
  SaveDialogPDF = saveDialog("Save to PDF Document", "pdf", "Adobe Portable Document (*.pdf)|*.pdf");
  SaveDialogHTML = saveDialog("Save to HTML Document", "html", "Web Document (*.html)|*.html");

  // Adapts a handler without arguments to OnClick, which passes the sender. The handler is copied
  // into the button, and its captured form pointer stays valid because the form owns the button.
  auto click = [](TSpeedButton* button, auto handler) { button->OnClick = [handler](TComponent*) { handler(); }; };
  click(BtnOpen, [this] { BtnOpenClick(); });
  click(BtnSave, [this] { BtnSaveClick(); });
  click(BtnPrint, [this] { BtnPrintClick(); });
  click(BtnFirst, [this] { BtnFirstClick(); });
  click(BtnPrior, [this] { BtnPriorClick(); });
  click(BtnNext, [this] { BtnNextClick(); });
  click(BtnLast, [this] { BtnLastClick(); });
  click(BtnExportPDF, [this] { BtnExportPDFClick(); });
  click(BtnExportHTML, [this] { BtnExportHTMLClick(); });
  click(BtnZoomIn, [this] { BtnZoomInClick(); });
  click(BtnZoomOut, [this] { BtnZoomOutClick(); });
  click(BtnZoomWidth, [this] { BtnZoomWidthClick(); });
  click(BtnZoomFit, [this] { BtnZoomFitClick(); });
  click(BtnZoomActual, [this] { BtnZoomActualClick(); });
  click(BtnExit, [this] { Close(); });

  OnShow = [this](TForm*) { FormShow(); };
  // Leaves the close action as it is and only records the closing for FormClosed().
  OnClose = [this](TForm*, TCloseAction&) { fFormClosed = true; };
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
  OnMouseWheelDown = [this](TForm*, TShiftState, bool& handled) { FormMouseWheel(true, handled); };
  OnMouseWheelUp = [this](TForm*, TShiftState, bool& handled) { FormMouseWheel(false, handled); };
}

// The handlers are attached before the first zoom is set, so they may run while no snapshot is
// loaded yet.
void TFrmReportPreview::FormCreate() {
  RvRenderPreview = new TRvRenderPreview(this);
  RvRenderPreview->OnPageChange = [this](TComponent*) { ShowPageStatus(); };
  RvRenderPreview->OnZoomChange = [this](TComponent*) { NDRPreviewZoomChange(); };
  RvRenderPreview->SetShadowDepth(0);
  RvRenderPreview->MarginPercent = 2.5;
  RvRenderPreview->SetZoomFactor(100);
  RvRenderPreview->ZoomInc = 10;
  RvRenderPreview->SetScrollBox(ScrollBox1);
  RvRenderPrinter = new TRvRenderPrinter(this);
}

// ShowModal comes last in the omShow step, after the run's preview settings and the first render,
// so the zoom set here replaces any set before it.
void TFrmReportPreview::FormShow() {
  ShowPageStatus();
  RvRenderPreview->SetZoomFactor(OpeningZoom);
  UpdateButtons();
}

// Gives, for example, " Page 3 of 12"; the leading blank keeps the text off the edge of the box.
void TFrmReportPreview::ShowPageStatus() {
  StatusBar->SetSimpleText(QStringLiteral(" Page ") + QString::number(RvRenderPreview->CurrentPage()) +
                           QStringLiteral(" of ") + QString::number(RvRenderPreview->Pages()));
}

void TFrmReportPreview::NDRPreviewZoomChange() {
  // Without an image there is nothing to redraw, as when FormCreate sets the zoom before any
  // render.
  if (RvRenderPreview->Image()) RvRenderPreview->RedrawPage();
}

// On page 1 of 3, First and Prior are off while Next and Last are on; on page 3 it is the reverse.
// With a single page all four are off. Open and Exit are not touched here and stay as they were
// created.
void TFrmReportPreview::UpdateButtons() {
  const int page = RvRenderPreview->CurrentPage();
  const int pages = RvRenderPreview->Pages();
  BtnFirst->SetEnabled(page > 1);
  BtnPrior->SetEnabled(page > 1);
  BtnNext->SetEnabled(page < pages);
  BtnLast->SetEnabled(page < pages);
  BtnSave->SetEnabled(Run().SystemOptions.Has(soAllowSaveFromPreview));
  const bool print = Run().SystemOptions.Has(soAllowPrintFromPreview);
  // The exports follow the print permission, not the save permission; ExportSnapshot tests the
  // same option.
  for (TSpeedButton* b : {BtnPrint, BtnExportPDF, BtnExportHTML}) b->SetEnabled(print);
  for (TSpeedButton* b : {BtnZoomIn, BtnZoomOut, BtnZoomWidth, BtnZoomFit, BtnZoomActual}) b->SetEnabled(true);
}

// ---- The snapshot ----

void TFrmReportPreview::OpenSnapshotFile(const QString& fileName) {
  auto file = std::make_unique<SharedFileDevice>();
  const FileStatus status = file->OpenForReading(fileName);
  // A file in use gets its own message; any other failure carries the reason reported by the
  // device. Both throw before OwnedStream changes.
  if (status.Result == FileResult::InUse)
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". It is being written.").arg(fileName));
  if (!status) throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, status.Reason));
  // This assignment destroys a device held before, so a caller must first detach the renderer from
  // it, as OpenFile does.
  OwnedStream = std::move(file);
  FAlternateNDRLoaded = true;
}

void TFrmReportPreview::ReleaseSnapshotFile() {
  // Does nothing when the window opened no file or has already closed it, so repeated calls do no
  // harm.
  if (!FAlternateNDRLoaded || !OwnedStream) return;
  // The renderer is detached only if it reads this very file; a stream of the run's stays
  // attached.
  if (RvRenderPreview->NDRStream() == OwnedStream.get()) RvRenderPreview->SetNDRStream(nullptr);
  OwnedStream.reset();
}

void TFrmReportPreview::InitFromRPSystem() {
  // A file name wins over the stream: InputStream is used only when the name is empty.
  if (!InputFileName.isEmpty()) {
    OpenSnapshotFile(InputFileName);
    RvRenderPreview->Render(OwnedStream.get());
  } else {
    RvRenderPreview->Render(InputStream);
  }
  if (ReportSystem) ReportSystem->PreviewShowEvent(RvRenderPreview);
}

void TFrmReportPreview::OpenFile(const QString& fileName) {
  RvRenderPreview->InputFileName = fileName;
  ReleaseSnapshotFile();
  // Needed as well as the release above, which leaves the renderer attached when it was reading
  // the run's own stream.
  RvRenderPreview->SetNDRStream(nullptr);
  OpenSnapshotFile(fileName);
  // With the title "Reports" and the file /data/may.ndr the caption becomes "Reports - may.ndr".
  SetCaption((Application ? Application->Title : QString()) + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
  RvRenderPreview->Render(OwnedStream.get());
}

// ---- Commands ----

void TFrmReportPreview::BtnFirstClick() {
  RvRenderPreview->RenderPage(1);
  UpdateButtons();
}

void TFrmReportPreview::BtnPriorClick() {
  RvRenderPreview->PrevPage();
  UpdateButtons();
}

void TFrmReportPreview::BtnNextClick() {
  RvRenderPreview->NextPage();
  UpdateButtons();
}

void TFrmReportPreview::BtnLastClick() {
  // Pages count from 1, so the page count is also the number of the last page.
  RvRenderPreview->RenderPage(RvRenderPreview->Pages());
  UpdateButtons();
}

void TFrmReportPreview::BtnZoomInClick() {
  RvRenderPreview->ZoomIn();
  UpdateButtons();
}

void TFrmReportPreview::BtnZoomOutClick() {
  RvRenderPreview->ZoomOut();
  UpdateButtons();
}

void TFrmReportPreview::BtnZoomWidthClick() {
  // The factor is worked out for the page width at this moment and then set as a fixed zoom.
  RvRenderPreview->SetZoomFactor(RvRenderPreview->ZoomPageWidthFactor());
  UpdateButtons();
}

void TFrmReportPreview::BtnZoomFitClick() {
  RvRenderPreview->SetZoomFactor(RvRenderPreview->ZoomPageFactor());
  UpdateButtons();
}

void TFrmReportPreview::BtnZoomActualClick() {
  RvRenderPreview->SetZoomFactor(100);
  UpdateButtons();
}

void TFrmReportPreview::BtnOpenClick() {
  OpenDialog->InitialDir = ReportDataFolder();
  if (OpenDialog->Execute()) OpenFile(OpenDialog->FileName);
  UpdateButtons();
}

// Builds label and pattern pairs joined by '|'. The snapshot entry comes first, so registered
// renderers follow it in the list, and the chosen FilterIndex is what tells SaveSnapshotAs which
// entry was picked.
void TFrmReportPreview::AddRenderFilters() {
  QString filter = QStringLiteral("Snapshot Document (*.ndr)|*.ndr");
  const QString renders = RenderSaveFilter();
  if (!renders.isEmpty()) filter += QLatin1Char('|') + renders;
  SaveDialogNDR->Filter = filter;
}

void TFrmReportPreview::BtnSaveClick() {
  // The destructor refreshes the buttons on every way out: a refused option, a cancelled dialog,
  // an exception or a finished save.
  struct Update {
    TFrmReportPreview* Form;
    ~Update() { Form->UpdateButtons(); }
  } update{this};
  if (!Run().SystemOptions.Has(soAllowSaveFromPreview)) return;
  AddRenderFilters();
  SaveDialogNDR->InitialDir = ReportDataFolder();
  if (!SaveDialogNDR->Execute()) return;
  if (QIODevice* stream = RvRenderPreview->NDRStream()) SaveSnapshotAs(*stream, SaveDialogNDR->FileName, SaveDialogNDR->FilterIndex);
}

void TFrmReportPreview::BtnPrintClick() {
  struct Update {
    TFrmReportPreview* Form;
    ~Update() { Form->UpdateButtons(); }
  } update{this};
  if (!Run().SystemOptions.Has(soAllowPrintFromPreview)) return;
  // The after-print event fires only when this call returns true.
  if (PrintPreviewedSnapshot(*this, ReportSystem, Run().SystemSetups, *RvRenderPrinter, *RvRenderPreview, InputStream))
    DoAfterPreviewPrint();
}

void TFrmReportPreview::ExportSnapshot(TSaveDialog& dialog,
                                       const std::function<void(QIODevice&, const QString&)>& write) {
  struct Update {
    TFrmReportPreview* Form;
    ~Update() { Form->UpdateButtons(); }
  } update{this};
  // An empty writer means no export was registered; it is tested before the dialog so that the
  // user is not asked for a name in vain.
  if (!Run().SystemOptions.Has(soAllowPrintFromPreview) || !write) return;
  dialog.InitialDir = ReportDataFolder();
  if (!dialog.Execute()) return;
  QIODevice* stream = RvRenderPreview->NDRStream();
  if (!stream) return;
  // The preview goes on reading the same stream.
  struct Restore {
    QIODevice& Stream;
    qint64 Position;
    // Locals are destroyed in reverse order, so the position is back in place before the buttons
    // are refreshed, even if the writer throws.
    ~Restore() { Stream.seek(Position); }
  } restore{*stream, stream->pos()};
  write(*stream, dialog.FileName);
}

void TFrmReportPreview::BtnExportPDFClick() {
  std::function<void(QIODevice&, const QString&)> write;
  // The PDF writer takes the application title as a third argument, so it is wrapped to fit
  // ExportSnapshot. Without a registered writer, write stays empty and ExportSnapshot returns at
  // once.
  if (const auto& toPDF = Exports().ToPDF)
    write = [&toPDF](QIODevice& snapshot, const QString& fileName) {
      toPDF(snapshot, fileName, Application ? Application->Title : QString());
    };
  ExportSnapshot(*SaveDialogPDF, write);
}

void TFrmReportPreview::BtnExportHTMLClick() { ExportSnapshot(*SaveDialogHTML, Exports().ToHTML); }

void TFrmReportPreview::DoAfterPreviewPrint() {
  if (OnAfterPreviewPrint) OnAfterPreviewPrint(RvRenderPrinter);
}

// ---- Keys and the wheel ----

void TFrmReportPreview::FormKeyDown(int& key, TShiftState shift) {
  // Scrolling keys are tried first and so win over the button table. They may turn the page, hence
  // the button refresh.
  if (PreviewScrollKey(*ScrollBox1, *RvRenderPreview, key, shift)) {
    key = 0;
    UpdateButtons();
    return;
  }
  // The modifiers must match exactly: Ctrl+Shift+P does not print.
  for (const TKeyButton& entry : KeyButtons)
    if (entry.Key == key && entry.Shift == shift) {
      // Marked as used before the click, since the click may open a modal dialog and return much
      // later.
      key = 0;
      (this->*entry.Button)->Click();
      return;
    }
}

// Takes the keys that arrive as characters, so plus and minus work wherever they sit on the
// keyboard. Clearing the key marks it as used.
void TFrmReportPreview::FormKeyPress(QChar& key) {
  if (key == KeyEscape) {
    key = QChar();
    Close();
  } else if (key == QLatin1Char('+')) {
    key = QChar();
    BtnZoomInClick();
  } else if (key == QLatin1Char('-')) {
    key = QChar();
    BtnZoomOutClick();
  }
}

void TFrmReportPreview::FormMouseWheel(bool down, bool& handled) {
  // A wheel step acts as one press of the up or down arrow without modifiers, so wheel and
  // keyboard scroll alike. The result is ignored, and the wheel event counts as handled either
  // way.
  PreviewScrollKey(*ScrollBox1, *RvRenderPreview, down ? VK_DOWN : VK_UP, 0);
  UpdateButtons();
  handled = true;
}

// ---- The preview step of the program's runs ----

void ReportPreviewOverride(TRvSystem& run, TOverrideMode mode, TForm*& form) {
  // Gives null for an empty form or one of another type; omShow then does nothing, while omFree
  // still deletes the form.
  auto* preview = dynamic_cast<TFrmReportPreview*>(form);
  switch (mode) {
  case omCreate:
    preview = new TFrmReportPreview(run.Owner());
    preview->SetCaption(run.TitlePreview);
    preview->SetWidth(run.SystemPreview.FormWidth);
    preview->SetHeight(run.SystemPreview.FormHeight);
    preview->WindowState = run.SystemPreview.FormState;
    // Until this is set, Run() answers with the options of the window's own default run.
    preview->ReportSystem = &run;
    form = preview;
    return;
  case omShow:
    if (!preview) return;
    run.SystemPreview.InitPreview(*preview->RvRenderPreview);
    if (run.OnPreviewSetup) run.OnPreviewSetup(preview->RvRenderPreview);
    // Both sources are handed over and InitFromRPSystem chooses between them, so they must be set
    // before it is called.
    preview->InputFileName = run.SystemFiler.FileName;
    preview->InputStream = run.Stream();
    preview->InitFromRPSystem();
    preview->ShowModal();
    return;
  // Nothing to wait for: ShowModal in omShow returns only once the window has closed.
  case omWait: return;
  case omFree:
    if (preview && (run.SystemFiler.StreamMode == smFile || run.SystemFiler.StreamMode == smTempFile))
      preview->ReleaseSnapshotFile();
    // Deletes through the caller's pointer and then clears it, so the caller is not left with a
    // dangling form.
    delete form;
    form = nullptr;
    return;
  }
}

} // namespace qx

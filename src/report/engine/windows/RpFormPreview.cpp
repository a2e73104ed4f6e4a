/*
 * Shows a report snapshot one page at a time and lets the user page through it, zoom, print, save
 * it or open another. Menu entries, tool buttons and shortcuts share one set of actions; these
 * drive the preview renderer and then refresh the enabled states. The renderer answers through its
 * page and zoom events, which write the current numbers into the edits and the status bar, while
 * leaving an edit sends a typed number back. The snapshot is either a stream lent by the run or a
 * file, and a stream owned by the window must be detached from the renderer before it is freed.
 */
#include "report/engine/windows/RpFormPreview.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/engine/windows/RpPreviewCommands.h"

#include "platform/ui/Application.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/Keys.h"

#include "platform/gfx/Canvas.h"

#include <QFileInfo>

#include <algorithm>

namespace qx {

namespace {

// The characters the window acts on or passes to its edits; everything else is dropped.
const QString PassedKeys = QStringLiteral("eEbBwWfFnNpP+-01234567890.");
constexpr QChar KeyEnter = QChar(13);
constexpr QChar KeyBackspace = QChar(8);
constexpr QChar KeyEscape = QChar(27);

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Width in pixels of a text in the window's font.
int TextWidthOf(const QString& text) {
  // Measures on a canvas of its own, so the font is repeated here and must follow the one set in
  // the constructor. Size 10 at 96 dots per inch is 10 * 96 / 72 = 13.3, hence 13; the minus sign
  // asks for character height rather than cell height.
  TCanvas canvas;
  canvas.Font.SetName(QStringLiteral("Arial"));
  canvas.Font.SetHeight(-13);
  return canvas.TextWidth(text);
}

} // namespace

TDuzoPreviewForm::TDuzoPreviewForm(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("DuzoPreviewForm"));
  SetCaption(Trans(QStringLiteral("Report Preview")));
  Position = TPosition::poScreenCenter;
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = 10;  // a character height of 13 pixels
  SetFont(font);
  // The form receives keys before the focused edit does. FormKeyDown and FormKeyPress rely on this
  // to run commands and to filter what reaches the edits.
  KeyPreview = true;

  dlogOpen = new TOpenDialog(this);
  dlogOpen->Title = Trans(QStringLiteral("Open File"));
  dlogOpen->DefaultExt = QStringLiteral("ndr");
  dlogOpen->Filter = QStringLiteral("Duzo Snapshot Files (*.ndr)|*.ndr|All Files|*.*");
  dlogOpen->Options = ofFileMustExist;
  dlogSave = new TSaveDialog(this);
  dlogSave->Title = Trans(QStringLiteral("Save File"));
  dlogSave->DefaultExt = QStringLiteral("ndr");
  dlogSave->Options = ofOverwritePrompt;

  // The actions come first because the menus and the tool bar link to them. The menus in turn
  // precede the scroll box, to which the pop-up menu is attached.
  CreateActions();
  CreateMenus();
  // The client area lies below the menu bar.
  SetClientSize(599, 411);
  CreateToolBar();
  sbarMain = new TStatusBar(this);
  sbarMain->SetParent(this);
  ScrollBox1 = new TScrollBox(this);
  ScrollBox1->SetParent(this);
  ScrollBox1->SetAlign(TAlign::alClient);
  ScrollBox1->SetColor(QColor(128, 128, 128));
  PopupMenu1->AttachTo(*ScrollBox1);

  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
  OnShow = [this](TForm*) { UpdatePreviewActions(); };
  // Comes last: it connects the renderer's events, whose handlers write to the edits, the page
  // label and the status bar, and it hands the scroll box to the renderer.
  FormCreate();
}

TDuzoPreviewForm::~TDuzoPreviewForm() {
  // The renderers go first: they refer to the stream and the scroll box.
  delete RvRenderPreview;
  // Left to their owner, the renderers would be freed by the base destructor, which runs after the
  // member OwnedStream is already gone.
  delete RvRenderPrinter;
  OwnedStream.reset();
}

// Translates the visible texts, and adds the action to the list that FormKeyDown searches for
// shortcuts and UpdatePreviewActions walks. An action created elsewhere would miss both. A key of
// 0 stands for no shortcut.
TAction* TDuzoPreviewForm::NewAction(const QString& name, const QString& category, const QString& caption,
                                     const QString& hint, int key, TShiftState shift) {
  auto* action = new TAction(this);
  action->SetName(name);
  action->Category = category;
  action->SetCaption(Trans(caption));
  action->SetHint(Trans(hint));
  action->SetShortCut(key, shift);
  action->OnUpdate = [this, action](TComponent*) { action->SetEnabled(ActionAllowed(action)); };
  Actions.push_back(action);
  return action;
}

void TDuzoPreviewForm::CreateActions() {
  actnFile_Print = NewAction("actnFile_Print", "File", "&Print", "Print report", 'P', ssCtrl);
  actnFile_Save = NewAction("actnFile_Save", "File", "&Save As", "Save report", 'S', ssCtrl);
  actnFile_Exit = NewAction("actnFile_Exit", "File", "E&xit", "Exit viewer", 0, 0);
  actnFile_Open = NewAction("actnFile_Open", "File", "&Open", "Open another report", 'O', ssCtrl);
  actnPage_First = NewAction("actnPage_First", "Page", "&First", "Move to first page", VK_HOME, ssCtrl);
  actnPage_Next = NewAction("actnPage_Next", "Page", "&Next", "Move to next page", VK_NEXT, ssCtrl);
  actnPage_Previous = NewAction("actnPage_Previous", "Page", "&Previous", "Move to previous page", VK_PRIOR, ssCtrl);
  actnPage_Last = NewAction("actnPage_Last", "Page", "&Last", "Move to last page", VK_END, ssCtrl);
  actnZoom_In = NewAction("actnZoom_In", "Zoom", "Zoom &In", "Zoom In (+)", 0, 0);
  actnZoom_Out = NewAction("actnZoom_Out", "Zoom", "Zoom &Out", "Zoom Out (-)", 0, 0);
  actnZoom_PageWidth = NewAction("actnZoom_PageWidth", "Zoom", "Fit to Page &Width", "Zoom to fit page width", 'W', ssCtrl);
  actnZoom_Page = NewAction("actnZoom_Page", "Zoom", "Fit to &Page", "Zoom to fit page", 'F', ssCtrl);

  // Every command brings the actions up to date afterwards.
  auto on = [this](TAction* action, std::function<void()> command) {
    action->OnExecute = [this, command = std::move(command)](TComponent*) {
      command();
      UpdatePreviewActions();
    };
  };
  on(actnFile_Print, [this] { PrintExecute(); });
  on(actnFile_Save, [this] { SaveExecute(); });
  on(actnFile_Exit, [this] { Close(); });
  on(actnFile_Open, [this] { OpenExecute(); });
  // The renderers do not exist yet when these commands are set up. Each command captures the form
  // and looks the renderer up when it runs.
  on(actnPage_First, [this] { RvRenderPreview->RenderPage(1); });
  on(actnPage_Last, [this] { RvRenderPreview->RenderPage(RvRenderPreview->Pages()); });
  on(actnPage_Next, [this] { RvRenderPreview->NextPage(); });
  on(actnPage_Previous, [this] { RvRenderPreview->PrevPage(); });
  on(actnZoom_In, [this] { RvRenderPreview->ZoomIn(); });
  on(actnZoom_Out, [this] { RvRenderPreview->ZoomOut(); });
  on(actnZoom_PageWidth, [this] { RvRenderPreview->SetZoomFactor(RvRenderPreview->ZoomPageWidthFactor()); });
  on(actnZoom_Page, [this] { RvRenderPreview->SetZoomFactor(RvRenderPreview->ZoomPageFactor()); });
}

// On page 1 of 5, First and Previous are off while Next and Last are on; on page 5 of 5 it is the
// reverse. With a single page, or with none, all four are off. Opening, leaving and zooming are
// not restricted.
bool TDuzoPreviewForm::ActionAllowed(const TAction* action) const {
  const int page = RvRenderPreview ? RvRenderPreview->CurrentPage() : 0;
  const int pages = RvRenderPreview ? RvRenderPreview->Pages() : 0;
  if (action == actnFile_Print) return Run().SystemOptions.Has(soAllowPrintFromPreview);
  if (action == actnFile_Save) return Run().SystemOptions.Has(soAllowSaveFromPreview);
  if (action == actnPage_First || action == actnPage_Previous) return page > 1;
  if (action == actnPage_Next || action == actnPage_Last) return page < pages;
  return true;
}

void TDuzoPreviewForm::UpdatePreviewActions() {
  for (TAction* action : Actions) action->Update();
}

void TDuzoPreviewForm::CreateMenus() {
  MainMenu1 = new TMainMenu(this);
  // A null action makes a separator line instead of a linked entry.
  auto item = [this](TMenuItem* parent, TAction* action) {
    auto* entry = new TMenuItem(this);
    parent->Add(entry);
    if (action) action->Link(entry);
    else entry->SetCaption(QStringLiteral("-"));
    return entry;
  };
  auto menu = [this](const QString& caption) {
    auto* entry = new TMenuItem(this);
    entry->SetCaption(Trans(caption));
    MainMenu1->Add(entry);
    return entry;
  };
  TMenuItem* file = menu(QStringLiteral("&File"));
  // The cast gives the null the same type as the other elements; with a bare nullptr the list's
  // element type could not be deduced.
  for (TAction* a : {actnFile_Open, actnFile_Save, actnFile_Print, static_cast<TAction*>(nullptr), actnFile_Exit})
    item(file, a);
  TMenuItem* page = menu(QStringLiteral("&Page"));
  for (TAction* a : {actnPage_First, actnPage_Previous, actnPage_Next, actnPage_Last, static_cast<TAction*>(nullptr)})
    item(page, a);
  // This entry is not an action and so is missing from Actions. It therefore refreshes the states
  // itself, and FormKeyDown tests its shortcut separately.
  GotoPage1 = new TMenuItem(this);
  GotoPage1->SetName(QStringLiteral("GotoPage1"));
  GotoPage1->SetCaption(Trans(QStringLiteral("&Go to Page #")));
  GotoPage1->SetHint(Trans(QStringLiteral("Go to specified page")));
  // The form's key handling runs the shortcut; the menu shows it.
  GotoPage1->SetShortCut('G', ssCtrl);
  GotoPage1->OnClick = [this](TComponent*) {
    GotoPageExecute();
    UpdatePreviewActions();
  };
  page->Add(GotoPage1);
  TMenuItem* zoom = menu(QStringLiteral("&Zoom"));
  for (TAction* a : {actnZoom_In, actnZoom_Out, static_cast<TAction*>(nullptr), actnZoom_Page, actnZoom_PageWidth})
    item(zoom, a);
  SetMenu(MainMenu1);

  PopupMenu1 = new TPopupMenu(this);
  for (TAction* a : {actnZoom_In, actnZoom_Out}) {
    auto* entry = new TMenuItem(this);
    a->Link(entry);
    PopupMenu1->Add(entry);
  }
}

void TDuzoPreviewForm::CreateToolBar() {
  ToolBar1 = new TPanel(this);
  ToolBar1->SetParent(this);
  ToolBar1->SetHeight(29);
  ToolBar1->SetAlign(TAlign::alTop);
  ToolBar1->SetBevelOuter(TBevelCut::bvNone);
  // The running left edge for the helpers below, which capture it by reference and move it on.
  // Three buttons take it from 2 to 77, the separator to 85, four buttons to 185 and the 36 wide
  // label to 221, where the page edit starts. Controls placed by hand must advance it themselves.
  int left = 2;
  auto button = [&](TAction* action, const QString& glyph) {
    auto* b = new TSpeedButton(this);
    b->SetParent(ToolBar1);
    b->SetBounds(left, 2, 25, 25);
    b->SetCaption(glyph);
    action->Link(b);
    left += 25;
  };
  auto separator = [&] { left += 8; };
  auto label = [&](const QString& text, int width) {
    auto* p = new TPanel(this);
    p->SetParent(ToolBar1);
    p->SetBevelOuter(TBevelCut::bvNone);
    p->SetBounds(left, 2, width, 25);
    p->SetCaption(Trans(text));
    left += width;
    return p;
  };
  button(actnFile_Open, QStringLiteral("\u2302"));
  button(actnFile_Save, QStringLiteral("\u2193"));
  button(actnFile_Print, QStringLiteral("\u2399"));
  separator();
  button(actnPage_First, QStringLiteral("|<"));
  button(actnPage_Previous, QStringLiteral("<"));
  button(actnPage_Next, QStringLiteral(">"));
  button(actnPage_Last, QStringLiteral(">|"));
  label(QStringLiteral("Page"), 36);
  PageEdit = new TEdit(this);
  PageEdit->SetParent(ToolBar1);
  PageEdit->SetBounds(left, 4, 49, 21);
  left += 49;
  // A sample text until NDRPreviewPageChange sets the real count and width. Controls to the right
  // keep the place computed from these 60 pixels.
  PageLabel = label(QStringLiteral("of 3000"), 60);
  PageLabel->SetAlignment(TAlignment::taLeftJustify);
  separator();
  button(actnZoom_In, QStringLiteral("+"));
  button(actnZoom_Out, QStringLiteral("-"));
  button(actnZoom_PageWidth, QStringLiteral("\u2194"));
  button(actnZoom_Page, QStringLiteral("\u25AD"));
  label(QStringLiteral("Zoom"), 40);
  ZoomEdit = new TEdit(this);
  ZoomEdit->SetParent(ToolBar1);
  ZoomEdit->SetBounds(left, 4, 40, 21);
  ZoomEdit->SetText(QStringLiteral("100.0"));
  left += 40;
  label(QStringLiteral("%"), 16);
  separator();
  button(actnFile_Exit, QStringLiteral("\u2715"));

  PageEdit->OnKeyPress = [this](TComponent*, QChar& key) { PageEditKeyPress(key); };
  PageEdit->OnExit = [this](TComponent*) { PageEditExit(); };
  ZoomEdit->OnKeyPress = [this](TComponent*, QChar& key) { ZoomEditKeyPress(key); };
  ZoomEdit->OnExit = [this](TComponent*) { ZoomEditExit(); };
}

void TDuzoPreviewForm::FormCreate() {
  RvRenderPreview = new TRvRenderPreview(this);
  // Connected before the zoom is set below, so a change reported from there already reaches the
  // zoom edit.
  RvRenderPreview->OnZoomChange = [this](TComponent*) { NDRPreviewZoomChange(); };
  RvRenderPreview->OnPageChange = [this](TComponent*) { NDRPreviewPageChange(); };
  RvRenderPreview->SetShadowDepth(2);
  RvRenderPreview->MarginPercent = 5;
  RvRenderPreview->SetZoomFactor(100);
  RvRenderPreview->SetScrollBox(ScrollBox1);
  RvRenderPrinter = new TRvRenderPrinter(this);
}

// ---- The snapshot ----

void TDuzoPreviewForm::InitFromRPSystem() {
  // A file name takes precedence over InputStream, which is then not looked at.
  if (!InputFileName.isEmpty()) {
    auto file = std::make_unique<QFile>(InputFileName);
    if (!file->open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(InputFileName, file->errorString()));
    // Taken over only once the file is open, so a failed open leaves the previous stream in place.
    // The renderer gets a plain pointer; ownership stays with the window.
    OwnedStream = std::move(file);
    FAlternateNdrLoaded = true;
    RvRenderPreview->Render(OwnedStream.get());
  } else {
    RvRenderPreview->Render(InputStream);
  }
  // Told after rendering, so the run's handler meets a renderer that has been given its snapshot.
  if (ReportSystem) ReportSystem->PreviewShowEvent(RvRenderPreview);
  UpdatePreviewActions();
}

void TDuzoPreviewForm::OpenFile(const QString& fileName) {
  RvRenderPreview->InputFileName = fileName;
  if (FAlternateNdrLoaded && OwnedStream) {
    // The renderer has to let go of the stream before it is destroyed, or it would keep a dangling
    // pointer.
    if (RvRenderPreview->NDRStream() == OwnedStream.get()) RvRenderPreview->SetNDRStream(nullptr);
    OwnedStream.reset();
  }
  // Also detaches a stream lent by the run, which the window does not delete.
  RvRenderPreview->SetNDRStream(nullptr);
  FAlternateNdrLoaded = true;
  SetCaption((Application ? Application->Title : QString()) + QStringLiteral(" - [ ") +
             QFileInfo(fileName).fileName() + QStringLiteral(" ]"));
  RvRenderPreview->Render(fileName);
  UpdatePreviewActions();
}

// The file is loaded before the window is shown, so an exception while loading leaves no window on
// screen. The form is owned by Application.
TDuzoPreviewForm* TDuzoPreviewForm::PreviewFile(const QString& fileName) {
  auto* form = new TDuzoPreviewForm(Application);
  form->OpenFile(fileName);
  form->Show();
  return form;
}

void TDuzoPreviewForm::NDRPreviewPageChange() {
  const int page = RvRenderPreview->CurrentPage();
  const int pages = RvRenderPreview->Pages();
  PageEdit->SetText(QString::number(page));
  const QString of = Trans(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(pages);
  PageLabel->SetCaption(of);
  // The width follows the text, for example "of 12", with 8 pixels to spare.
  PageLabel->SetWidth(TextWidthOf(of) + 8);
  sbarMain->SetSimpleText(Trans(QStringLiteral("Page")) + QLatin1Char(' ') + QString::number(page) +
                          QLatin1Char(' ') + Trans(QStringLiteral("of")) + QLatin1Char(' ') +
                          QString::number(pages));
}

void TDuzoPreviewForm::NDRPreviewZoomChange() {
  // One decimal, so a factor of 66.666 reads 66.7. ZoomEditKeyPress keeps typed numbers to the
  // same form.
  ZoomEdit->SetText(QString::number(RvRenderPreview->ZoomFactor(), 'f', 1));
  // The zoom is set in FormCreate before a page has been rendered; without an image there is
  // nothing to redraw.
  if (RvRenderPreview->Image()) RvRenderPreview->RedrawPage();
}

// ---- Commands ----

void TDuzoPreviewForm::GotoPageExecute() {
  QString answer = QString::number(RvRenderPreview->CurrentPage());
  if (!InputQuery(Trans(QStringLiteral("Go to Page")), Trans(QStringLiteral("Enter page to move to:")), answer))
    return;
  bool ok = false;
  int page = answer.trimmed().toInt(&ok);
  // toInt gives 0 for text that is no number, and 0 would pass the test below. Turning it into -1
  // makes "abc" do nothing, as a negative number or the page already shown does.
  if (!ok) page = -1;
  if (page >= 0 && page != RvRenderPreview->CurrentPage()) RvRenderPreview->RenderPage(page);
}

void TDuzoPreviewForm::OpenExecute() {
  dlogOpen->InitialDir = ReportDataFolder();
  if (dlogOpen->Execute()) OpenFile(dlogOpen->FileName);
}

void TDuzoPreviewForm::SetSaveFilter() {
  // The snapshot format stays first and the file renderers follow. SaveSnapshotAs receives the
  // index of the chosen entry, so its meaning depends on this order.
  QString filter = Trans(QStringLiteral("Duzo Snapshot Files (*.ndr)|*.ndr"));
  const QString renders = RenderSaveFilter();
  if (!renders.isEmpty()) filter += QLatin1Char('|') + renders;
  dlogSave->Filter = filter;
}

void TDuzoPreviewForm::SaveExecute() {
  // Asked again although the action is disabled without the option, because the enabled state is
  // only as fresh as the last update.
  if (!Run().SystemOptions.Has(soAllowSaveFromPreview)) return;
  SetSaveFilter();
  dlogSave->InitialDir = ReportDataFolder();
  if (!dlogSave->Execute()) return;
  if (QIODevice* stream = RvRenderPreview->NDRStream()) SaveSnapshotAs(*stream, dlogSave->FileName, dlogSave->FilterIndex);
}

void TDuzoPreviewForm::PrintExecute() {
  if (!Run().SystemOptions.Has(soAllowPrintFromPreview)) return;
  // The hook runs only when the printing call returns true; otherwise nobody is notified.
  if (PrintPreviewedSnapshot(*this, ReportSystem, Run().SystemSetups, *RvRenderPrinter, *RvRenderPreview, InputStream))
    AfterPreviewPrint();
}

void TDuzoPreviewForm::AfterPreviewPrint() {
  if (OnAfterPreviewPrint) OnAfterPreviewPrint(RvRenderPrinter);
}

// ---- Keys ----

bool TDuzoPreviewForm::ScrollKey(int key, TShiftState shift) {
  return PreviewScrollKey(*ScrollBox1, *RvRenderPreview, key, shift);
}

void TDuzoPreviewForm::FormKeyDown(int& key, TShiftState shift) {
  // Shortcuts are tried before scroll keys, so Ctrl+Home goes to the first page without reaching
  // ScrollKey. Setting the key to 0 marks it as used and keeps it from the focused control.
  for (TAction* action : Actions)
    if (action->HandlesShortCut(key, shift)) {
      action->Execute();
      key = 0;
      return;
    }
  if (key == 'G' && shift == ssCtrl) {
    GotoPage1->Click();
    key = 0;
    return;
  }
  if (ScrollKey(key, shift)) {
    key = 0;
    // The scroll handling is given the renderer as well as the box, so the page may have changed
    // and the paging actions need a new state.
    UpdatePreviewActions();
  }
}

void TDuzoPreviewForm::SelectEdits() {
  // With the whole text selected, the next digit typed replaces the old number instead of being
  // added to it.
  PageEdit->SelectAll();
  ZoomEdit->SelectAll();
}

void TDuzoPreviewForm::FormKeyPress(QChar& key) {
  // Tested before the filter because neither key is in PassedKeys. Only the small x closes the
  // window; a capital X is dropped below.
  if (key == KeyEscape || key == QLatin1Char('x')) {
    key = QChar();
    actnFile_Exit->Execute();
    return;
  }
  if (!PassedKeys.contains(key) && key != KeyEnter && key != KeyBackspace) {
    key = QChar();
    return;
  }
  TRvRenderPreview& preview = *RvRenderPreview;
  TAction* command = nullptr;
  switch (key.toLower().unicode()) {
  case '+': command = actnZoom_In; break;
  case '-': command = actnZoom_Out; break;
  case 'b': command = actnPage_First; break;
  case 'e': command = actnPage_Last; break;
  case 'f': command = actnZoom_Page; break;
  case 'w': command = actnZoom_PageWidth; break;
  case 'n':
    // On the last page no command is chosen, but the key is still consumed further down. The same
    // holds for p on page 1.
    if (preview.CurrentPage() < preview.Pages()) command = actnPage_Next;
    break;
  case 'p':
    if (preview.CurrentPage() > 1) command = actnPage_Previous;
    break;
  default: return;  // digits, the point, Enter and Backspace go on to the edit
  }
  // Cleared even without a command, so that command letters and the signs do not end up as text in
  // an edit.
  key = QChar();
  if (command) command->Execute();
  SelectEdits();
}

void TDuzoPreviewForm::PageEditKeyPress(QChar& key) {
  // The form lets the point through for the zoom edit; a page number has no use for it.
  if (key == QLatin1Char('.')) key = QChar();
  if (key != KeyEnter) return;
  key = QChar();
  PageEditExit();
  PageEdit->SelectAll();
}

void TDuzoPreviewForm::PageEditExit() {
  bool ok = false;
  const int page = PageEdit->Text().trimmed().toInt(&ok);
  // Reached by Enter as well as by leaving the edit. Text that is no number is ignored, and an
  // unchanged page is not drawn again when the user merely tabs through.
  if (ok && page != RvRenderPreview->CurrentPage()) {
    RvRenderPreview->RenderPage(page);
    UpdatePreviewActions();
  }
}

void TDuzoPreviewForm::ZoomEditKeyPress(QChar& key) {
  // At most one decimal: a digit after it is refused unless it replaces a selection.
  const QString text = ZoomEdit->Text();
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  // In "66.7" the point is at 2 and the last character at 3, so another digit is refused; in "66."
  // the point is last and one digit is accepted. The caret is not considered, so a digit before
  // the point is refused too until something is selected.
  if (IsDigit(key) && ZoomEdit->SelLength() == 0 && point >= 0 && point < text.size() - 1) key = QChar();
  if (key != KeyEnter) return;
  key = QChar();
  ZoomEditExit();
  ZoomEdit->SelectAll();
}

void TDuzoPreviewForm::ZoomEditExit() {
  bool ok = false;
  const double zoom = ZoomEdit->Text().trimmed().toDouble(&ok);
  if (ok && zoom != RvRenderPreview->ZoomFactor()) RvRenderPreview->SetZoomFactor(zoom);
}

} // namespace qx

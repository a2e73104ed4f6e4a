/*
 * Drives a real printer through the print system: it selects the printer, holds its settings,
 * answers measurements and runs documents. Selection is lazy, as most queries open an information
 * context and, if need be, the default printer. Setters only edit the held device mode and mark it
 * changed; the context is measured again at the next page-size query or between pages. A document
 * goes from BeginDoc or BeginDocSelect through its pages to EndDoc or Abort, and a refusal by the
 * spooler closes it before the error is raised. The canvas outlives contexts and is attached to
 * the job's painter only while a page is open.
 */
#include "report/engine/composer/RpPrinterDevice.h"

#include "report/engine/composer/RpPageSelection.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>

namespace qx {

namespace {

QString DeviceMessage(const char* text) { return Trans(QString::fromLatin1(text)); }

// Stores a setting in its device-mode field and marks the field as set; answers whether the
// device mode changed (a marked field that already holds the value does not).
bool SetDevModeField(TDevMode& dm, std::int16_t TDevMode::*field, int value, std::uint32_t fieldFlag) {
  // A field that already holds the value but is not marked still counts as a change, because the
  // flag in Fields is what declares it set.
  if (dm.*field == value && (dm.Fields & fieldFlag)) return false;
  dm.*field = std::int16_t(value);
  dm.Fields |= fieldFlag;
  return true;
}

} // namespace

TRpPrinterDevice::TRpPrinterDevice() {
  // Means that no printer is selected. It must differ from -1, the request for the default
  // printer, or SetDeviceIndex would take that request as already met and return.
  FDeviceIndex = -2;
  // The resolution query of the base construction selects the default printer and opens an
  // information context on it.
  InitBase();
}

TRpPrinterDevice::~TRpPrinterDevice() {
  // Goes to the job directly, since Abort and EndDoc can raise and a destructor must not.
  if (Job) Job->Abort();
  Job.reset();
  SetState(dsNone);
  ReleaseDevice();
}

void TRpPrinterDevice::CheckNotPrinting() const {
  if (FPrinting) RaiseReportError(DeviceMessage("Invalid method call.  Device already printing."));
}

void TRpPrinterDevice::CheckPrinting() const {
  if (!FPrinting) RaiseReportError(DeviceMessage("Invalid method call.  Device is not printing."));
}

void TRpPrinterDevice::CheckSpooler(bool ok, const char* step) {
  if (ok) return;
  if (Job) Job->Abort();  // a refusal here changes nothing more for the user
  // Closing comes before raising, so the device is out of its printing state and can start another
  // document. The printer's name survives the close and can still appear in the message, which the
  // step completes, as in "refused to start a page".
  CloseDocument();
  RaiseReportError(Trans(QStringLiteral("The printer \"%1\" refused to %2.")
                             .arg(FDeviceName, QString::fromLatin1(step))));
}

const QStringList* TRpPrinterDevice::Printers() {
  // Read once and kept when the selected printer changes, so that indexes into the list stay
  // valid.
  if (!FPrinterList) FPrinterList = PrintSystem().Printers();
  return &*FPrinterList;
}

int TRpPrinterDevice::FindDevice(const QString& name) {
  const QStringList& list = *Printers();
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TRpPrinterDevice::DeviceIndex() {
  if (FDeviceIndex < 0) SetDeviceIndex(-1);
  return FDeviceIndex;
}

void TRpPrinterDevice::SetDeviceIndex(int value) {
  CheckNotPrinting();
  // Cleared before anything else is decided, so even selecting the current printer again gives one
  // marked invalid another chance.
  FInvalidPrinter = false;
  const int count = int(Printers()->size());
  // An index beyond the list is ignored and leaves the selection as it was.
  if (value == FDeviceIndex || value >= count) return;
  if (value < 0) {
    // The default printer: the first comma-separated item of the system's setting.
    QString setting = PrintSystem().DefaultPrinter();
    const qsizetype comma = setting.indexOf(QLatin1Char(','));
    if (comma >= 0) setting.truncate(comma);
    while (setting.startsWith(QLatin1Char(' '))) setting.remove(0, 1);
    value = setting.isEmpty() ? -1 : FindDevice(setting);
    // Without a usable default the last printer is taken: index 2 of three. With an empty list
    // this gives -1 and nothing is opened.
    if (value < 0) value = count - 1;
  }
  if (value >= 0) OpenDevice(value);
}

void TRpPrinterDevice::OpenDevice(int n) {
  if (n == FDeviceIndex) return;
  ReleaseDevice();
  FDeviceIndex = n;
  FDeviceName = Printers()->at(n);
  FDriverName.clear();
  FOutputName.clear();
  // With KeepDevMode set, the settings just taken from a dialog survive both ReleaseDevice and
  // this step; otherwise the new printer starts from its driver's defaults.
  if (!KeepDevMode) {
    std::optional<TDevMode> defaults = PrintSystem().DefaultDevMode(FDeviceName);
    if (defaults) {
      FDevMode = *defaults;
      FDevModeChanged = false;
    } else {
      ReleaseDevice();
    }
  }
  KeepDevMode = false;
}

void TRpPrinterDevice::ReleaseDevice() {
  // The context belongs to the printer being left, so it goes before the settings and names it was
  // made from.
  SetState(dsNone);
  if (FDevMode) {
    if (!KeepDevMode) {
      FDevMode.reset();
      FDevModeChanged = false;
    }
    FDeviceIndex = -2;
  }
  // Fonts, bins and papers are those of one printer. Pointers handed out by Fonts, Bins and Papers
  // do not survive this call.
  FFontList.reset();
  FBinList.reset();
  FPaperList.reset();
  FDeviceName.clear();
  FDriverName.clear();
  FOutputName.clear();
}

bool TRpPrinterDevice::SelectPrinter(const QString& printerName, bool exact) {
  CheckNotPrinting();
  const QStringList& list = *Printers();
  // A partial search ignores case and takes the first entry containing the text, so an empty name
  // picks the first printer. A trailing " on " pins the end of the name: "Laser on " finds "Laser"
  // but not "Laser 2". An exact search respects case.
  const bool partial = !exact || printerName.contains(QStringLiteral(" on "));
  const QString wanted = printerName.toUpper();
  for (int i = 0; i < list.size(); ++i) {
    // Printers are listed without an output name, so an entry reads "name on ".
    const bool match = partial ? (list[i] + QStringLiteral(" on ")).toUpper().contains(wanted)
                               : list[i] == printerName;
    if (match) {
      SetDeviceIndex(i);
      return true;
    }
  }
  return false;
}

bool TRpPrinterDevice::InvalidPrinter() {
  // The flag is tested first and sticks: once set, the answer stays true until SetDeviceIndex
  // clears it. Asking for the index may itself select the default printer.
  if (!FInvalidPrinter && !Printers()->isEmpty() && DeviceIndex() >= 0) return false;
  FInvalidPrinter = true;
  return true;
}

TDevMode* TRpPrinterDevice::DevMode() {
  if (InvalidPrinter()) return nullptr;
  DeviceIndex();
  // Points into this device's own settings and is good only until the printer is released or
  // replaced. Whoever writes through it must also set FDevModeChanged, or the context keeps its
  // old measurements.
  return FDevMode ? &*FDevMode : nullptr;
}

void TRpPrinterDevice::MakeContext() {
  TDevMode settings = FDevMode ? *FDevMode : TDevMode{};
  Context = PrintSystem().Metrics(FDeviceName, settings);
  // A printer that yields no metrics is treated as invalid from here on, so DevMode answers null
  // as well.
  if (!Context) FInvalidPrinter = true;
}

void TRpPrinterDevice::SetState(TDeviceState state) {
  // A full device context also serves queries, so a request for an information context does not
  // downgrade it during a document.
  if (state == FDeviceState || (state == dsIC && FDeviceState == dsDC)) return;
  if (Context) {
    // The canvas lets go of its painter before the context is dropped.
    SaveCanvasState();
    Context.reset();
  }
  if (state != dsNone && !InvalidPrinter()) {
    DeviceIndex();
    MakeContext();
    if (Context && FCanvas) RestoreCanvasState();
  }
  // Assigned last because InvalidPrinter can select a printer and so come back here through
  // ReleaseDevice with dsNone. That inner call must see the old state, or it would undo the new
  // one.
  FDeviceState = state;
}

bool TRpPrinterDevice::Handle() {
  if (FDeviceState == dsNone) SetState(dsIC);
  return Context.has_value();
}

void TRpPrinterDevice::SaveCanvasState() {
  CanvasActive = FCanvas != nullptr;
  if (FCanvas) FCanvas->SetPainter(nullptr);
}

void TRpPrinterDevice::RestoreCanvasState() {
  if (!CanvasActive || !FCanvas) return;
  RefreshCanvas();
}

void TRpPrinterDevice::RefreshCanvas() {
  if (!FCanvas) return;
  if (Context) {
    FCanvas->DpiX = Context->DpiX;
    FCanvas->DpiY = Context->DpiY;
    FCanvas->Monochrome = Context->Monochrome;
    // The font's resolution follows the vertical one, with the same fallback of 100 as YDPI.
    FCanvas->Font.PixelsPerInch = Context->DpiY > 0 ? Context->DpiY : 100;
  }
  // Between pages and on skipped pages the painter is null, so drawing does not reach the job.
  FCanvas->SetPainter(Job && OnPage ? Job->Painter() : nullptr);
}

void TRpPrinterDevice::ResetHandle(bool force) {
  // Unforced, this acts only on an information context with changed settings; during a document
  // only the page changes force it.
  if (!force && !(FDeviceState == dsIC && FDevModeChanged)) return;
  FDevModeChanged = false;
  SaveCanvasState();
  if (FDevMode && Context) MakeContext();
  RestoreCanvasState();
}

TCanvas& TRpPrinterDevice::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    // The context is opened before RefreshCanvas, which copies the resolution from it.
    Handle();
    CanvasActive = true;
    RefreshCanvas();
  }
  return *FCanvas;
}

int TRpPrinterDevice::XDPI() {
  const int dpi = Handle() ? Context->DpiX : 0;
  return dpi != 0 ? dpi : 100;
}

int TRpPrinterDevice::YDPI() {
  const int dpi = Handle() ? Context->DpiY : 0;
  return dpi != 0 ? dpi : 100;
}

TRect TRpPrinterDevice::Waste() {
  if (!Handle()) return {};
  const TPageMetrics& m = *Context;
  // The right and bottom strips are what remains: a sheet 5100 wide with offset 100 and 4900
  // printable pixels leaves 5100 - 100 - 4900 = 100.
  return {m.OffsetX, m.OffsetY, m.PhysicalWidth - m.OffsetX - m.HorzRes,
          m.PhysicalHeight - m.OffsetY - m.VertRes};
}

int TRpPrinterDevice::PageWidth() {
  Handle();
  // Measures again after a changed orientation or paper, so the width fits the current settings.
  // The result is the printable width, not that of the sheet.
  ResetHandle(false);
  return Context ? Context->HorzRes : 0;
}

int TRpPrinterDevice::PageHeight() {
  Handle();
  ResetHandle(false);
  return Context ? Context->VertRes : 0;
}

int TRpPrinterDevice::TextWidth(const QString& value) {
  // Agrees with PrinterTextWidth, which answers 1 for a zero extent, and spares opening a context.
  if (value.isEmpty()) return 1;
  Handle();
  return PrinterTextWidth(Canvas(), value);
}

TOrientation TRpPrinterDevice::Orientation() {
  Handle();
  TDevMode* dm = DevMode();
  if (!dm) return poPortrait;
  return dm->Orientation == DMORIENT_LANDSCAPE ? poLandScape : poPortrait;
}

void TRpPrinterDevice::SetOrientation(TOrientation value) {
  TDevMode* dm = DevMode();
  if (!dm || value == poDefault) return;
  // The device mode counts orientations from 1 and the enumeration from 0, hence the added one.
  // There is no check for printing here: a change within a document takes effect at the next page.
  if (SetDevModeField(*dm, &TDevMode::Orientation, value + 1, DM_ORIENTATION)) FDevModeChanged = true;
}

bool TRpPrinterDevice::SupportOrientation() {
  const TDevMode* dm = DevMode();
  return dm && (dm->Fields & DM_ORIENTATION);
}

int TRpPrinterDevice::MaxCopies() {
  if (InvalidPrinter()) return 1;
  Handle();
  return PrintSystem().MaxCopies(FDeviceName);
}

void TRpPrinterDevice::SetCopies(int value) {
  CheckNotPrinting();
  TDevMode* dm = DevMode();
  // A count equal to the driver's maximum is a valid request.
  if (!dm || value <= 0 || value > MaxCopies()) return;
  if (SetDevModeField(*dm, &TDevMode::Copies, value, DM_COPIES)) FDevModeChanged = true;
}

int TRpPrinterDevice::Copies() {
  const TDevMode* dm = DevMode();
  // A count of 0 in the device mode is read as one copy.
  return dm && dm->Copies != 0 ? dm->Copies : 1;
}

TDuplex TRpPrinterDevice::Duplex() {
  const TDevMode* dm = DevMode();
  // Values 1 to 3 map to the enumeration's 0 to 2, the reverse of SetDuplex; others read as
  // simplex.
  if (dm && dm->Duplex >= 1 && dm->Duplex <= 3) return TDuplex(dm->Duplex - 1);
  return dupSimplex;
}

void TRpPrinterDevice::SetDuplex(TDuplex value) {
  CheckNotPrinting();
  TDevMode* dm = DevMode();
  // A supported field is marked already: only a new value changes the device mode.
  if (!dm || !SupportDuplex()) return;
  if (SetDevModeField(*dm, &TDevMode::Duplex, value + 1, DM_DUPLEX)) FDevModeChanged = true;
}

bool TRpPrinterDevice::SupportDuplex() {
  const TDevMode* dm = DevMode();
  return dm && (dm->Fields & DM_DUPLEX);
}

bool TRpPrinterDevice::Collate() {
  const TDevMode* dm = DevMode();
  return dm && dm->Collate == 1;
}

void TRpPrinterDevice::SetCollate(bool value) {
  CheckNotPrinting();
  TDevMode* dm = DevMode();
  if (!dm || !SupportCollate()) return;
  if (SetDevModeField(*dm, &TDevMode::Collate, value ? 1 : 0, DM_COLLATE)) FDevModeChanged = true;
}

bool TRpPrinterDevice::SupportCollate() {
  const TDevMode* dm = DevMode();
  return dm && (dm->Fields & DM_COLLATE);
}

void TRpPrinterDevice::SetBin(int value) {
  // Works on the process-wide device, where Bin reads the value back, whichever instance is
  // called. SelectBin changes the instance's own settings instead.
  TRpPrinterDevice& global = GlobalPrinterDevice();
  TDevMode* dm = global.DevMode();
  if (!dm) return;
  dm->DefaultSource = std::int16_t(value);
  dm->Fields |= DM_DEFAULTSOURCE;
  global.FDevModeChanged = true;
}

int TRpPrinterDevice::Bin() {
  TDevMode* dm = GlobalPrinterDevice().DevMode();
  return dm ? dm->DefaultSource : 0;
}

const QList<TNumberedName>* TRpPrinterDevice::Bins() {
  if (!FBinList) {
    Handle();
    // An invalid printer gets an empty list, so callers can use the result without testing for
    // null. It is cached until ReleaseDevice, which runs when another printer is opened.
    FBinList = InvalidPrinter() ? QList<TNumberedName>{} : PrintSystem().Bins(FDeviceName);
  }
  return &*FBinList;
}

const QList<TNumberedName>* TRpPrinterDevice::Papers() {
  if (!FPaperList) {
    Handle();
    FPaperList = InvalidPrinter() ? QList<TNumberedName>{} : PrintSystem().Papers(FDeviceName);
  }
  return &*FPaperList;
}

const QStringList* TRpPrinterDevice::Fonts() {
  if (!FFontList) {
    Handle();
    FFontList = InvalidPrinter() ? QStringList{} : PrintSystem().Fonts(FDeviceName);
  }
  return &*FFontList;
}

bool TRpPrinterDevice::SelectNumbered(const QList<TNumberedName>& list, const QString& name,
                                      bool exact, std::int16_t TDevMode::*field,
                                      std::uint32_t fieldFlag) {
  TDevMode* dm = DevMode();
  if (!dm) return false;
  const QString wanted = name.toUpper();
  const auto found = std::find_if(list.begin(), list.end(), [&](const TNumberedName& entry) {
    // Exact names respect case. A partial name does not, and the first entry containing it wins.
    return exact ? entry.Name == name : entry.Name.toUpper().contains(wanted);
  });
  if (found == list.end()) return false;
  if (dm->*field != found->Number) {
    dm->*field = std::int16_t(found->Number);
    dm->Fields |= fieldFlag;
    FDevModeChanged = true;
  }
  return true;
}

bool TRpPrinterDevice::SelectBin(const QString& binName, bool exact) {
  return SelectNumbered(*Bins(), binName, exact, &TDevMode::DefaultSource, DM_DEFAULTSOURCE);
}

bool TRpPrinterDevice::SelectPaper(const QString& paperName, bool exact) {
  CheckNotPrinting();
  return SelectNumbered(*Papers(), paperName, exact, &TDevMode::PaperSize, DM_PAPERSIZE);
}

bool TRpPrinterDevice::SupportBin(int binNum) {
  const TDevMode* dm = DevMode();
  if (!dm || !(dm->Fields & DM_DEFAULTSOURCE)) return false;
  for (const TNumberedName& bin : *Bins())
    if (bin.Number == binNum) return true;
  return false;
}

bool TRpPrinterDevice::SupportPaper(int paperNum) {
  const TDevMode* dm = DevMode();
  if (!dm || !(dm->Fields & DM_PAPERSIZE)) return false;
  for (const TNumberedName& paper : *Papers())
    if (paper.Number == paperNum) return true;
  return false;
}

void TRpPrinterDevice::GetCustomExtents(TPoint& minExtent, TPoint& maxExtent) {
  QSize lo;
  QSize hi;
  if (InvalidPrinter() || !PrintSystem().CustomExtents(FDeviceName, lo, hi)) {
    minExtent = {1, 1};
    // Without limits from the driver, 32767 bounds the size, the largest value the 16-bit casts in
    // SetPaperSize can hold.
    maxExtent = {32767, 32767};
    return;
  }
  // A height reported as 0 takes the width's limit.
  minExtent = {lo.width(), lo.height() != 0 ? lo.height() : lo.width()};
  maxExtent = {hi.width(), hi.height() != 0 ? hi.height() : hi.width()};
}

bool TRpPrinterDevice::SetPaperSize(int size, int width, int height) {
  CheckNotPrinting();
  TDevMode* dm = DevMode();
  if (!dm) return false;
  if (width != 0 && height != 0) {
    if (dm->PaperSize == DMPAPER_USER && dm->PaperWidth == width && dm->PaperLength == height)
      return true;
    TPoint lo;
    TPoint hi;
    GetCustomExtents(lo, hi);
    // Refused before a field is written, so a failed call leaves the settings as they were.
    if (width < lo.X || width > hi.X || height < lo.Y || height > hi.Y) return false;
    dm->PaperSize = DMPAPER_USER;
    dm->PaperWidth = std::int16_t(width);
    dm->PaperLength = std::int16_t(height);
  } else {
    if (!SupportPaper(size)) return false;
    if (dm->PaperSize == size && dm->PaperWidth == 0 && dm->PaperLength == 0) return true;
    dm->PaperSize = std::int16_t(size);
    // Clears an earlier custom size, which would otherwise stand beside the new paper number.
    dm->PaperWidth = 0;
    dm->PaperLength = 0;
  }
  dm->Fields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  FDevModeChanged = true;
  return true;
}

void TRpPrinterDevice::StartPage() {
  CheckSpooler(Job && Job->StartPage(FDevMode ? *FDevMode : TDevMode{}), "start a page");
  // Set only once the spooler has accepted the page; RefreshCanvas needs it to attach the painter.
  OnPage = true;
  RefreshCanvas();
}

void TRpPrinterDevice::EndPage() {
  // The canvas is detached before the job ends the page, so nothing can be drawn on a page already
  // closed.
  OnPage = false;
  RefreshCanvas();
  CheckSpooler(Job && Job->EndPage(), "end a page");
}

void TRpPrinterDevice::BeginDocSelect() {
  CheckNotPrinting();
  // Without a printer there is no spooler to ask: say so, in the words of the setup window.
  if (Printers()->isEmpty()) RaiseReportError(DeviceMessage("No printers installed!"));
  ResetHandle(false);
  // Builds the context from the current settings, so changes made before the document apply from
  // its first page.
  SetState(dsDC);
  FAborted = false;
  OnPage = false;
  Job = Context ? PrintSystem().StartDoc(FDeviceName, FDevMode ? *FDevMode : TDevMode{}, FTitle,
                                         FOutputFile)
                : nullptr;
  CheckSpooler(Job != nullptr, "start the document");
  // Set only after the spooler has accepted the document. No page is open yet: BeginDoc starts one
  // at once, while a caller that skips pages goes on with NewPageSelect.
  FPrinting = true;
  RefreshCanvas();
}

void TRpPrinterDevice::BeginDoc() {
  BeginDocSelect();
  StartPage();
}

void TRpPrinterDevice::NewPage() {
  CheckPrinting();
  EndPage();
  // New settings are applied between the two pages, because StartPage hands the device mode to the
  // job and the canvas must already have the matching resolution.
  if (FDevModeChanged) ResetHandle(true);
  StartPage();
}

void TRpPrinterDevice::NewPageSelect(bool pageValid) {
  CheckPrinting();
  if (OnPage) EndPage();
  if (FDevModeChanged) ResetHandle(true);
  else RefreshCanvas();
  // An unwanted page is not started, and with OnPage false the canvas has no painter, so its
  // drawing is dropped while the layout runs on.
  if (pageValid) StartPage();
  OnPage = pageValid;
}

void TRpPrinterDevice::EndDoc() {
  CheckPrinting();
  if (OnPage) EndPage();
  // An aborted job has already been told to stop, so it is only closed.
  if (!FAborted) CheckSpooler(Job && Job->EndDoc(), "end the document");
  CloseDocument();
}

void TRpPrinterDevice::CloseDocument() {
  Job.reset();
  OnPage = false;
  SetState(dsNone);
  FPrinting = false;
  FAborted = false;
  // A file name holds for one document; the next goes to the printer unless SetOutputFile is
  // called again.
  FOutputFile.clear();
  RefreshCanvas();
}

void TRpPrinterDevice::Abort() {
  CheckPrinting();
  // Abandoning the document: a refusal here changes nothing for the user.
  if (Job) Job->Abort();
  FAborted = true;
  // Keeps EndDoc from ending the page on a job that was just abandoned.
  OnPage = false;
  EndDoc();
}

void TRpPrinterDevice::RawOut(const QByteArray& data) {
  // Data sent while no document is open is dropped.
  if (Job) Job->PassThrough(data);
}

void TRpPrinterDevice::SetOutputFile(const QString& fileName) {
  CheckNotPrinting();
  FOutputFile = fileName;
}

bool TRpPrinterDevice::PrinterSetupDialog() {
  SetState(dsIC);
  TPrintDialogRequest request = DialogRequest();
  request.SetupOnly = true;
  const bool ok = PrintSystem().ShowDialog(request);
  if (ok) TakeDialogAnswer(request);
  FDevModeChanged = true;
  return ok;
}

TPrintDialogRequest TRpPrinterDevice::DialogRequest() const {
  TPrintDialogRequest request;
  request.PrinterName = FDeviceName;
  request.HasDevMode = FDevMode.has_value();
  if (FDevMode) request.DevMode = *FDevMode;
  return request;
}

void TRpPrinterDevice::TakeDialogAnswer(const TPrintDialogRequest& request) {
  if (request.HasDevMode) FDevMode = request.DevMode;
  else FDevMode.reset();
  // Must be set before the selection: opening another printer would otherwise replace the settings
  // just stored with that printer's defaults.
  KeepDevMode = true;
  SelectPrinter(request.PrinterName, true);
  // The selection right after the dialog consumes the kept settings even when the
  // printer did not change.
  KeepDevMode = false;
}

bool TRpPrinterDevice::PrintDialog(TPrintDialogRec& rec) {
  SetState(dsIC);
  // Done before the request is built, so that the device mode copied into it carries the wanted
  // number of copies.
  SetCopies(rec.Copies);
  TPrintDialogRequest request = DialogRequest();
  request.Collate = rec.Collate;
  request.PrintToFile = rec.PrintToFile;
  request.AllowPrintToFile =
      rec.Options.Has(poPrintToFile) && !rec.Options.Has(poDisablePrintToFile);
  request.AllowPageNums = rec.Options.Has(poPageNums);
  request.AllowSelection = rec.Options.Has(poSelection);
  request.Range = rec.PrintRange == prSelection  ? TPrintRange::Selection
                  : rec.PrintRange == prPageNums ? TPrintRange::PageNums
                                                 : TPrintRange::AllPages;
  // Page numbers are cut to 16 bits: 9999 passes unchanged, 65537 becomes 1.
  request.FromPage = rec.FromPage & 0xFFFF;
  request.ToPage = rec.ToPage & 0xFFFF;
  request.MinPage = rec.MinPage & 0xFFFF;
  request.MaxPage = rec.MaxPage & 0xFFFF;
  const bool ok = PrintSystem().ShowDialog(request);
  if (ok) {
    TakeDialogAnswer(request);
    rec.Collate = request.Collate;
    rec.PrintToFile = request.PrintToFile;
    rec.PrintRange = request.Range == TPrintRange::Selection  ? prSelection
                     : request.Range == TPrintRange::PageNums ? prPageNums
                                                              : prAllPages;
    rec.FromPage = request.FromPage;
    rec.ToPage = request.ToPage;
    // Read from the settings just taken over, since the dialog returns the count in the device
    // mode. On a cancelled dialog the record keeps what the caller put in.
    rec.Copies = Copies();
  }
  FDevModeChanged = true;
  return ok;
}

bool TRpPrinterDevice::SimplePrintDialog(int& firstPage, int& lastPage) {
  TPrintDialogRec rec;
  rec.Collate = Collate();
  rec.Copies = Copies();
  rec.FromPage = firstPage;
  rec.ToPage = lastPage;
  rec.MinPage = 1;
  rec.MaxPage = lastPage;
  rec.Options = {poPageNums, poWarning};
  rec.PrintToFile = false;
  rec.PrintRange = prAllPages;
  const bool ok = PrintDialog(rec);
  SetCollate(rec.Collate);
  SetCopies(rec.Copies);
  if (rec.PrintRange == prPageNums) {
    firstPage = rec.FromPage;
    lastPage = rec.ToPage;
  } else if (rec.PrintRange == prAllPages) {
    firstPage = 1;
    // Stands for an open end, which PageChosen accepts however many pages there are.
    lastPage = OpenLastPage;
  }
  return ok;
}

void TRpPrinterDevice::LoadFromPrinter() {
  const TPlatformPrinter& system = PlatformPrinter();
  FDevModeChanged = true;
  SelectPrinter(system.Device, true);
  if (FDevMode && system.HasDevMode) FDevMode = system.DevMode;
  // Set again because opening a printer clears the mark, and the settings copied over its defaults
  // still have to reach the context.
  FDevModeChanged = true;
}

void TRpPrinterDevice::SaveToPrinter() {
  if (FDeviceIndex < 0 || FDeviceName.isEmpty()) return;
  TPlatformPrinter& system = PlatformPrinter();
  system.Device = FDeviceName;
  system.Driver = FDriverName;
  system.Port = FOutputName;
  system.HasDevMode = FDevMode.has_value();
  if (FDevMode) system.DevMode = *FDevMode;
  // Comes after the copying, as it clears the names and settings handed over above.
  ReleaseDevice();
}

} // namespace qx

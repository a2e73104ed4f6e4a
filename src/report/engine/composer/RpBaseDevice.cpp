// The page composer's side of its output device: the sheet with and without a printer,
// orientation and its deferred application, copies, collation and duplex, the choice of
// printer, paper and bin, the device's capabilities and names, the dialogs, and the device
// metrics every position conversion depends on.

#include "report/engine/composer/RpBase.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/composer/Units.h"

#include "platform/sys/Rounding.h"

#include <utility>

namespace qx {

// A local device takes precedence; the shared global printer device answers only when FLocalDevice
// is empty, so callers always get a device to talk to.
TRPBaseDevice& TBaseReport::Device() const {
  if (FLocalDevice) return *FLocalDevice;
  return GlobalPrinterDevice();
}

// True both when there is no printer object and when there is one that reports itself invalid.
// Code that finds this false may therefore use PrinterDeviceOrNil() without a null test, as
// SetPrinterIndex and SetOutputName do.
bool TBaseReport::NoPrinters() const {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return !printer || printer->InvalidPrinter();
}

double TBaseReport::PageWidth() const { return XI2U(SheetWidthInch()); }

double TBaseReport::PageHeight() const { return YI2U(SheetHeightInch()); }

bool TBaseReport::SetPaperSize(int size, double width, double height) {
  CheckNotPrinting();
  if (NoPrinters()) {
    if (width != 0 && height != 0) {
      FNoPrinterPageWidth = XU2I(width);
      FNoPrinterPageHeight = YU2I(height);
    }
    return true;
  }
  // Paper sizes go to devices in tenths of a millimetre.
  const bool result = Device().SetPaperSize(size, RoundHalfEven(InchesToTenthMillimetres(XU2I(width))),
                                            RoundHalfEven(InchesToTenthMillimetres(YU2I(height))));
  // A different sheet can change the unprintable edges, so the metrics are read again even if the
  // device refused the size.
  RefreshDeviceMetrics();
  return result;
}

// While printing, the value only waits in FPendingOrientation, because the current page must keep
// its shape; ApplyOrientation takes it up later.
void TBaseReport::SetOrientation(TOrientation value) {
  FPendingOrientation = value;
  if (!FPrinting) ApplyOrientation();
}

void TBaseReport::ApplyOrientation() {
  if (NoPrinters()) {
    // Swap only when the change enters or leaves landscape. From poPortrait to poLandScape an 8.5
    // by 11 sheet becomes 11 by 8.5; repeating the call, or going from poDefault to poPortrait,
    // leaves it as it is.
    if (FPendingOrientation != FOrientation &&
        (FPendingOrientation == poLandScape || FOrientation == poLandScape))
      std::swap(FNoPrinterPageWidth, FNoPrinterPageHeight);
  } else if (FPendingOrientation != poDefault) {
    Device().SetOrientation(FPendingOrientation);
    RefreshDeviceMetrics();
  }
  // Must come last, since the swap test above compares the pending value with the old one.
  FOrientation = FPendingOrientation;
}

void TBaseReport::SetCopies(int value) {
  CheckNotPrinting();
  // Zero and negative counts never reach the device, yet FCopies remembers them.
  if (!NoPrinters() && value > 0) Device().SetCopies(value);
  FCopies = value;
}

int TBaseReport::PrinterIndex() const {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  if (NoPrinters() || !printer) return -1;
  return printer->DeviceIndex();
}

// Values below -1 are ignored, and -1 itself is accepted. The index is stored even when no printer
// is present; ResetPrinter then runs in either case, as resolution and wastes belong to the
// selected device.
void TBaseReport::SetPrinterIndex(int value) {
  CheckNotPrinting();
  if (value < -1) return;
  FPrinterIndex = value;
  if (!NoPrinters()) PrinterDeviceOrNil()->SetDeviceIndex(value);
  ResetPrinter();
}

bool TBaseReport::SelectPrinter(const QString& printerName) {
  CheckNotPrinting();
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  if (!printer) return false;
  // The second search runs only if the first one fails, so a match found with true wins over one
  // found with false.
  return printer->SelectPrinter(printerName, true) || printer->SelectPrinter(printerName, false);
}

bool TBaseReport::SelectPaper(const QString& paperName) {
  CheckNotPrinting();
  return Device().SelectPaper(paperName, false);
}

// No CheckNotPrinting here, unlike SelectPaper, so a running job does not block a change of bin.
bool TBaseReport::SelectBin(const QString& binName) { return Device().SelectBin(binName, false); }

bool TBaseReport::SupportBin(int binNum) { return Device().SupportBin(binNum); }
bool TBaseReport::SupportPaper(int paperNum) { return Device().SupportPaper(paperNum); }
bool TBaseReport::SupportOrientation() { return Device().SupportOrientation(); }
bool TBaseReport::SupportDuplex() { return Device().SupportDuplex(); }
bool TBaseReport::SupportCollate() { return Device().SupportCollate(); }
const QList<TNumberedName>* TBaseReport::Bins() { return Device().Bins(); }
const QList<TNumberedName>* TBaseReport::Papers() { return Device().Papers(); }
const QStringList* TBaseReport::Fonts() { return Device().Fonts(); }
const QStringList* TBaseReport::Printers() { return Device().Printers(); }
int TBaseReport::MaxCopies() { return Device().MaxCopies(); }
TDuplex TBaseReport::Duplex() { return Device().Duplex(); }
void TBaseReport::SetDuplex(TDuplex value) { Device().SetDuplex(value); }
bool TBaseReport::Collate() { return Device().Collate(); }
void TBaseReport::SetCollate(bool value) { Device().SetCollate(value); }

TDevMode* TBaseReport::DevMode() const {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return printer ? printer->DevMode() : nullptr;
}

// Destination 1 is answered before any device is looked up, so a preview never shows a printer's
// name. DriverName and Port follow the same order.
QString TBaseReport::DeviceName() const {
  if (GetDestination() == 1) return QStringLiteral("Preview");
  const TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return printer ? printer->Device() : QStringLiteral("Render");
}

QString TBaseReport::DriverName() const {
  if (GetDestination() == 1) return QStringLiteral("Preview");
  const TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return printer ? printer->Driver() : QStringLiteral("Render");
}

QString TBaseReport::Port() const {
  if (GetDestination() == 1) return QStringLiteral("Screen");
  const TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return printer ? printer->Output() : QStringLiteral("Render");
}

// The printer test precedes the printing check: without a printer the name is dropped, not stored,
// and no check is made.
void TBaseReport::SetOutputName(const QString& value) {
  if (NoPrinters()) return;
  CheckNotPrinting();
  FOutputName = value;
  PrinterDeviceOrNil()->SetOutputFile(value);
}

void TBaseReport::ReleasePrinter() {
  if (NoPrinters()) return;
  CheckNotPrinting();
  PrinterDeviceOrNil()->SaveToPrinter();
}

void TBaseReport::RecoverPrinter() {
  if (NoPrinters()) return;
  CheckNotPrinting();
  PrinterDeviceOrNil()->LoadFromPrinter();
}

// The order matters: metrics are refreshed first, then each margin is passed through its setter
// again with its own stored value so that it is worked out against the new device, and the section
// is reset last.
void TBaseReport::ResetPrinter() {
  CheckNotPrinting();
  RefreshDeviceMetrics();
  SetMarginLeft(FMarginLeft);
  SetMarginRight(FMarginRight);
  SetMarginTop(FMarginTop);
  SetMarginBottom(FMarginBottom);
  ResetSection();
}

bool TBaseReport::ShowPrintDialog() {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  if (!printer) return false;
  TPrintDialogRec rec;
  rec.Collate = printer->Collate();
  rec.Copies = printer->Copies();
  rec.FromPage = FFirstPage;
  rec.ToPage = FLastPage;
  rec.MinPage = 1;
  rec.MaxPage = FLastPage;
  rec.Options = {poWarning};
  rec.PrintToFile = false;
  rec.PrintRange = prAllPages;
  const bool result = printer->PrintDialog(rec);
  printer->SetCollate(rec.Collate);
  // Goes through SetCopies rather than straight to the printer, so that FCopies stays in step with
  // the dialog.
  SetCopies(rec.Copies);
  // A page range is taken over as entered, and all pages means 1 to OpenLastPage. Any other kind
  // of range leaves the two limits untouched.
  if (rec.PrintRange == prPageNums) {
    FFirstPage = rec.FromPage;
    FLastPage = rec.ToPage;
  } else if (rec.PrintRange == prAllPages) {
    FFirstPage = 1;
    FLastPage = OpenLastPage;
  }
  return result;
}

bool TBaseReport::ShowPrinterSetupDialog() {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  return printer ? printer->PrinterSetupDialog() : false;
}

void TBaseReport::RefreshDeviceMetrics() {
  // Cleared first because the early returns below rely on it: without a printer, and for
  // destination 1, the wastes stay zero. Destination 1 also keeps the resolution set earlier.
  FLeftWaste = FRightWaste = FTopWaste = FBottomWaste = 0;
  if (NoPrinters()) {
    FXDPI = Device().XDPI();
    FYDPI = Device().YDPI();
    return;
  }
  if (GetDestination() == 1) return;
  if (TRpPrinterDevice* printer = PrinterDeviceOrNil()) {
    printer->Handle();
    printer->ResetHandle(false);
  }
  TRPBaseDevice& device = Device();
  FXDPI = device.XDPI();
  FYDPI = device.YDPI();
  const TRect waste = device.Waste();
  // Wastes arrive in device pixels and are kept in inches, each side divided by the resolution of
  // its own axis: 150 pixels at 600 dpi give 0.25. The cast prevents an integer division that
  // would yield 0.
  FLeftWaste = waste.Left / double(FXDPI);
  FTopWaste = waste.Top / double(FYDPI);
  FRightWaste = waste.Right / double(FXDPI);
  FBottomWaste = waste.Bottom / double(FYDPI);
}

} // namespace qx

/*
 * Gives output devices a default page geometry and implements the device that lays out pages
 * without a printer. Sizes come from the virtual resolution calls, so InitBase has to run in the
 * concrete constructor, where those calls already reach the right class. The printerless device
 * measures through the font manager, on a scratch canvas or on one lent by the caller. One printer
 * device is shared by the process and created when first asked for.
 */
#include "report/engine/composer/RpDevice.h"

#include "report/engine/composer/RpFont.h"
#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/composer/Units.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/Rounding.h"

namespace qx {

TRPBaseDevice::~TRPBaseDevice() = default;

void TRPBaseDevice::InitBase() {
  FCopies = 1;
  FOrientation = poLandScape;
  FPageWidth = RoundHalfEven(XDPI() * 8.5);
  FPageHeight = RoundHalfEven(YDPI() * 11.0);
}

int TRPBaseDevice::Bin() {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  if (!printer || printer == this) return 0;
  const TDevMode* dm = printer->DevMode();
  return dm ? dm->DefaultSource : 0;
}

bool TRPBaseDevice::SelectBin(const QString& binName, bool) {
  FBin = binName;
  return true;
}

bool TRPBaseDevice::SelectPaper(const QString& paperName, bool) {
  FPaper = paperName;
  return true;
}

bool TRPBaseDevice::SetPaperSize(int size, int width, int height) {
  // Both measures must be given for a custom size: at 600 dpi a width of 2100 is 8.27 inches, or
  // 4961 pixels. Otherwise the paper table decides, and a size it lacks becomes 8.5 by 11 inches
  // and still succeeds.
  if (width != 0 && height != 0) {
    FPageWidth = RoundHalfEven(InchesToPixels(TenthMillimetresToInches(width), XDPI()));
    FPageHeight = RoundHalfEven(InchesToPixels(TenthMillimetresToInches(height), YDPI()));
    return true;
  }
  const TPaperSizeName* row = FindPaperSize(size);
  const double w = row ? row->Width : 8.5;
  const double h = row ? row->Height : 11.0;
  FPageWidth = RoundHalfEven(w * XDPI());
  FPageHeight = RoundHalfEven(h * YDPI());
  return true;
}

int PrinterTextWidth(const TCanvas& canvas, const QString& value) {
  const int width = canvas.TextExtent(value).cx;
  return width != 0 ? width : 1;
}

TRPRenderDevice::TRPRenderDevice() {
  InitBase();
  FPrinting = true;  // the render device counts as printing for its whole life
  MakeOwnCanvas();
}

TRPRenderDevice::~TRPRenderDevice() = default;

void TRPRenderDevice::MakeOwnCanvas() {
  FBitmap = std::make_unique<TBitmap>(10, 10);
  FCanvas = &FBitmap->Canvas();
  // Must agree with XDPI and YDPI, because the font manager scales widths by the font's own
  // PixelsPerInch.
  FCanvas->Font.PixelsPerInch = 600;
  FCanvas->DpiX = 600;
  FCanvas->DpiY = 600;
}

TCanvas& TRPRenderDevice::Canvas() { return *FCanvas; }

void TRPRenderDevice::SetCanvas(TCanvas* canvas) {
  if (canvas) {
    // The caller keeps ownership of a lent canvas, which must outlive its use here.
    FCanvas = canvas;
    FBitmap.reset();
  } else if (!FBitmap) {
    MakeOwnCanvas();
  }
}

// The stored size is upright and is swapped on reading: 5100 by 6600 pixels reads as 6600 wide and
// 5100 high in landscape.
int TRPRenderDevice::PageHeight() { return FOrientation == poLandScape ? FPageWidth : FPageHeight; }

int TRPRenderDevice::PageWidth() { return FOrientation == poLandScape ? FPageHeight : FPageWidth; }

int TRPRenderDevice::TextWidth(const QString& value) {
  return FontManager().TextWidth(FCanvas->Font, value);
}

namespace {

std::unique_ptr<TRpPrinterDevice>& GlobalDevice() {
  static std::unique_ptr<TRpPrinterDevice> device;
  return device;
}

} // namespace

TRpPrinterDevice& GlobalPrinterDevice() {
  auto& device = GlobalDevice();
  if (!device) device = std::make_unique<TRpPrinterDevice>();
  return *device;
}

TRpPrinterDevice* PrinterDeviceOrNil() { return &GlobalPrinterDevice(); }

// References and pointers obtained from GlobalPrinterDevice before this call dangle afterwards.
void ResetGlobalPrinterDevice() { GlobalDevice().reset(); }

} // namespace qx

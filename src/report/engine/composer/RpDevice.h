#pragma once
// Output devices: where pages go. TRPBaseDevice fixes the contract (resolution, page size
// in device pixels, unprintable margins, orientation, copies, collation, duplex, bins and
// papers, the lists, text measuring, documents and pages). TRPRenderDevice is the device
// used when no printer is available: a 600-dpi scratch canvas measured by the font
// manager, whose document and page calls do nothing. The printer device is in
// RpPrinterDevice.h.

#include "report/engine/composer/RpDefine.h"

#include "platform/gfx/GfxTypes.h"
#include "platform/print/PrintSystem.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qx {

class TCanvas;
class TBitmap;
class TRpPrinterDevice;

class TRPBaseDevice {
public:
  virtual ~TRPBaseDevice();
  TRPBaseDevice(const TRPBaseDevice&) = delete;
  TRPBaseDevice& operator=(const TRPBaseDevice&) = delete;

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }

  virtual TCanvas& Canvas() = 0;
  virtual int XDPI() { return 96; }
  virtual int YDPI() { return 96; }
  // The unprintable strips at the left, top, right and bottom edges, in device pixels.
  virtual TRect Waste() { return {}; }
  virtual void SetBin(int) {}
  // The paper source of the process-wide printer device's settings; 0 without them.
  virtual int Bin();
  virtual const QList<TNumberedName>* Bins() { return nullptr; }
  virtual const QList<TNumberedName>* Papers() { return nullptr; }
  virtual const QStringList* Fonts() { return nullptr; }
  virtual const QStringList* Printers() { return nullptr; }
  virtual TOrientation Orientation() { return FOrientation; }
  virtual void SetOrientation(TOrientation value) { FOrientation = value; }
  virtual int MaxCopies() { return 1; }
  virtual void SetCopies(int value) { FCopies = value; }
  virtual int Copies() { return FCopies; }
  virtual void SetDuplex(TDuplex value) { FDuplex = value; }
  virtual TDuplex Duplex() { return FDuplex; }
  virtual void SetCollate(bool value) { FCollate = value; }
  virtual bool Collate() { return FCollate; }
  virtual int PageHeight() { return FPageHeight; }
  virtual int PageWidth() { return FPageWidth; }
  virtual int TextWidth(const QString&) { return 0; }
  virtual void RawOut(const QByteArray&) {}
  virtual void BeginDoc() {}
  virtual void BeginDocSelect() {}
  virtual void EndDoc() {}
  virtual void Abort() {}
  virtual void NewPage() {}
  virtual void NewPageSelect(bool) {}
  virtual bool SelectBin(const QString& binName, bool exact);
  virtual bool SelectPaper(const QString& paperName, bool exact);
  // Smallest and largest custom paper, tenths of a millimetre (x, y).
  virtual void GetCustomExtents(TPoint&, TPoint&) {}
  // Width and Height in tenths of a millimetre, or both 0 to take the paper table's size.
  virtual bool SetPaperSize(int size, int width, int height);
  virtual bool SupportBin(int) { return true; }
  virtual bool SupportPaper(int) { return true; }
  virtual bool SupportOrientation() { return true; }
  virtual bool SupportDuplex() { return true; }
  virtual bool SupportCollate() { return true; }

protected:
  TRPBaseDevice() = default;
  // The base construction: copies 1, landscape, an 8.5 by 11 inch page at the device's own
  // resolution. Each device calls it once its resolution can be asked.
  void InitBase();

  QString FTitle;
  bool FPrinting = false;
  bool FAborted = false;
  TOrientation FOrientation = poPortrait;
  int FCopies = 1;
  TDuplex FDuplex = dupSimplex;
  bool FCollate = false;
  int FPageHeight = 0;
  int FPageWidth = 0;
  QString FBin;
  QString FPaper;
};

// How a printer measures a text: the advances of its characters, each in whole pixels of the
// font selected on the canvas, summed; never less than one pixel.
int PrinterTextWidth(const TCanvas& canvas, const QString& value);

class TRPRenderDevice : public TRPBaseDevice {
public:
  TRPRenderDevice();
  ~TRPRenderDevice() override;

  TCanvas& Canvas() override;
  // A canvas replaces the device's own; null brings back a fresh own one.
  void SetCanvas(TCanvas* canvas);
  int XDPI() override { return 600; }
  int YDPI() override { return 600; }
  int PageHeight() override;
  int PageWidth() override;
  int TextWidth(const QString& value) override;

private:
  void MakeOwnCanvas();
  std::unique_ptr<TBitmap> FBitmap;
  TCanvas* FCanvas = nullptr;
};

// The process-wide printer device, made on the first call.
TRpPrinterDevice& GlobalPrinterDevice();
// The process-wide device as a printer device; null when it is not one.
TRpPrinterDevice* PrinterDeviceOrNil();
// Frees the process-wide device; the next call makes a new one (the print system changed).
void ResetGlobalPrinterDevice();

} // namespace qx

/*
 * Plays a snapshot onto the process-wide printer device, which holds the job's state; apart from
 * the settings declared in its header, this renderer keeps only a fallback page count.
 * BeginDocument passes the job settings on before it starts the document, BeginPage sets
 * orientation and bin before each new page, and EndDocument closes the job. Drawing inherited from
 * the canvas renderer reaches the paper through Canvas, XI2D and YI2D, while raw printer data
 * bypasses the canvas.
 */
#include "report/engine/renderers/RpRenderPrinter.h"

#include "report/engine/composer/RpPrinterDevice.h"

#include "platform/sys/Win1252.h"

#include <QIODevice>

namespace qx {

namespace {

// Raw output goes to the device in blocks of this size.
constexpr qint64 RawBlock = 4096;
// The paper number of a custom size, given by width and length.
constexpr int CustomPaper = 256;

} // namespace

TRvRenderPrinter::TRvRenderPrinter(TComponent* owner) : TRvRenderCanvas(owner) { SetActive(false); }

TRpPrinterDevice& TRvRenderPrinter::Device() { return GlobalPrinterDevice(); }

// A header page count of 0 counts as unknown and gives way to FPages, as does having no converter.
int TRvRenderPrinter::Pages() const {
  if (const TRPConverter* player = Converter(); player && player->ReportHeader().PageCount > 0)
    return player->ReportHeader().PageCount;
  return FPages;
}

int TRvRenderPrinter::MaxCopies() const { return Device().MaxCopies(); }

TCanvas& TRvRenderPrinter::Canvas() { return Device().Canvas(); }

int TRvRenderPrinter::GetXDPI() const { return Device().XDPI(); }

int TRvRenderPrinter::GetYDPI() const { return Device().YDPI(); }

// The unprintable left margin is taken off in inches before scaling, because the device's pixel 0
// lies at that margin and not at the sheet's edge. At 600 dpi with a waste of 150 pixels, a
// position of 1 inch becomes 0.75 inch, or pixel 450.
int TRvRenderPrinter::XI2D(double pos) const {
  const int dpi = XDPI();
  return ToDevicePixels(InchesToPixels(pos - PixelsToInches(Device().Waste().Left, dpi), dpi));
}

int TRvRenderPrinter::YI2D(double pos) const {
  const int dpi = YDPI();
  return ToDevicePixels(InchesToPixels(pos - PixelsToInches(Device().Waste().Top, dpi), dpi));
}

// Needs a converter, since the header is read without a null check. Every setting must reach the
// device before BeginDocSelect, which starts the job with them.
void TRvRenderPrinter::BeginDocument() {
  TRvRenderCanvas::BeginDocument();
  TRpPrinterDevice& device = Device();
  const TRPReportHeader& header = Converter()->ReportHeader();
  device.SetTitle(Converter()->Title());
  device.SetOrientation(header.Orientation);
  if (header.DMPaperSize == CustomPaper) device.SetPaperSize(0, header.DMPaperWidth, header.DMPaperLength);
  else device.SetPaperSize(header.DMPaperSize, 0, 0);
  device.SetCopies(IgnoreFileSettings ? Copies : header.Copies);
  device.SetCollate(IgnoreFileSettings ? Collate : header.Collate);
  device.SetDuplex(IgnoreFileSettings ? Duplex : header.Duplex);
  device.SetOutputFile(OutputFileName);
  device.BeginDocSelect();
}

void TRvRenderPrinter::EndDocument() {
  TRvRenderCanvas::EndDocument();
  // After a failed start there is no document to end.
  if (Device().Printing()) Device().EndDoc();
}

void TRvRenderPrinter::BeginPage() {
  TRpPrinterDevice& device = Device();
  device.SetOrientation(Converter()->ReportHeader().Orientation);
  // With IgnoreNDRBin set, the bin from the device's setup wins over the one in the snapshot.
  device.SetBin(device.IgnoreNDRBin() ? device.SetupBin() : Converter()->ReportHeader().Bin);
  device.NewPageSelect(true);
}

// The driver's resulting DefaultSource is handed back to the converter, as BeginPage takes the bin
// from the converter's header and would otherwise go back to the earlier one.
void TRvRenderPrinter::SelectBin(const QString& binName) {
  TRpPrinterDevice& device = Device();
  device.SelectBin(binName, false);
  const TDevMode* dm = device.DevMode();
  if (dm && Converter()) Converter()->SetHeaderBin(dm->DefaultSource);
}

void TRvRenderPrinter::SelectBinNumber(int binNum) {
  const QList<TNumberedName>* bins = Device().Bins();
  if (!bins) return;
  // The loop runs over a copy, so it does not depend on the device's own list while SelectBin
  // works on that device.
  const QList<TNumberedName> list = *bins;
  for (const TNumberedName& bin : list)
    if (bin.Number == binNum) SelectBin(bin.Name);
}

void TRvRenderPrinter::PrintData(const QString& value) {
  // The text's characters go out as bytes of the ANSI code page.
  if (!value.isEmpty()) Device().RawOut(ToWin1252(value));
}

// Counts down by the bytes really read, so short reads are made up by further rounds and an early
// end of the stream stops the loop. A size of 10000 goes out as 4096, 4096 and 1808 bytes when the
// reads are full.
void TRvRenderPrinter::PrintDataStream(QIODevice& stream, qint64 size) {
  for (qint64 left = size; left > 0;) {
    const QByteArray block = stream.read(std::min(left, RawBlock));
    if (block.isEmpty()) break;
    Device().RawOut(block);
    left -= block.size();
  }
}

} // namespace qx

/*
 * Records a report run as a stream of coded records that can be played back page by page. Start
 * opens the output chosen by StreamMode and writes the job header and first page header; drawing
 * calls append records, NewPage closes one page and opens the next, and Finish patches the page
 * count and delivers the result. Text is measured on a device whose canvas reports brush and pen
 * changes, which are compared with the last written state. Page links, variables and reusable
 * graphics are kept as stream positions, so cutting a page must also restore them.
 */
#include "report/engine/snapshot/RpFiler.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/composer/RpRPTF.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/snapshot/NdrFormat.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/ReplacingFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstdio>
#include <exception>

namespace qx {

using namespace ndr;

namespace {

// WriteTextRecord looks for this prefix to keep texts with a variable in them out of
// width-measured records, because the token does not have the width of the value set later.
const QString MacroTokenStart = QString(QChar(0xFD)) + QStringLiteral("$RPC");

// For the name Total the token is character 0xFD, $RPCV, character 0xFC, Total and character 0xFB.
// It begins with MacroTokenStart, and must go on doing so for WriteTextRecord to recognise it.
QString VarToken(const QString& name) {
  return QString(QChar(0xFD)) + QStringLiteral("$RPCV") + QChar(0xFC) + name + QChar(0xFB);
}

// Positions and block sizes are stored as signed 32-bit numbers. 2147483647 still passes; one more
// raises the error instead of wrapping to a negative number, which the variable list would take
// for a different kind of entry.
std::int32_t StreamPos(qint64 pos) {
  if (pos > INT32_MAX)
    RaiseReportError(Trans(QStringLiteral("The page snapshot has grown beyond 2 GB.")));
  return std::int32_t(pos);
}

// Copies count bytes of a caller's stream into the snapshot. A stream that fails or ends
// early raises the error of the message, its %1 the stream's reason.
void CopyStream(TNdrOutput& output, QIODevice& from, qint64 count, const QString& failure) {
  // Copying by blocks of 1 MiB keeps a large stream out of memory: 2.5 MiB takes at least three
  // reads, the last of at most 0.5 MiB. A count of 0 reads nothing.
  constexpr qint64 Block = 1 << 20;
  for (qint64 left = count; left > 0;) {
    const QByteArray chunk = from.read(std::min(Block, left));
    // The callers have already stored the count, so ending early without an error would make a
    // reader take the following records for data.
    if (chunk.isEmpty()) throw EInOutError(failure.arg(from.errorString()));
    output.Bytes(chunk.constData(), chunk.size());
    left -= chunk.size();
  }
}

} // namespace

TRvNDRWriter::TRvNDRWriter(TComponent* owner) : TBaseReport(owner) {}

// The canvas handlers capture this writer and the canvas may belong to a device that lives on, so
// they are removed first. A run still open at this point is closed without keeping its file.
TRvNDRWriter::~TRvNDRWriter() {
  UnchainCanvasHandlers();
  UnhookCanvasFont();
  if (FPrinting) {
    Output.Detach();
    try {
      CloseOutput(false);
    } catch (...) {
      // The run was abandoned; its partial output is discarded.
    }
  }
  // The base class holds a plain pointer to the device, which must be cleared before the owning
  // member is destroyed.
  if (OwnedDevice) SetLocalDevice(nullptr);
}

// ---- Helpers ----

bool TRvNDRWriter::Recording() const { return FPrinting && !Output.Hold && !OutputInvalid(); }

// Callers return without writing when this gives false. Unlike Recording it does not look at
// Output.Hold, because held output drops the bytes by itself.
bool TRvNDRWriter::BeginDrawing() {
  CheckPrinting();
  return !OutputInvalid();
}

// Called after the last byte of a record, so that a handler run by the pending messages cannot put
// its own records inside a half-written one.
void TRvNDRWriter::EndDrawing() {
  if (!Threaded) ProcessPendingMessages();
}

TCanvas& TRvNDRWriter::Canvas() {
  // Start sets FPrinting before it chooses the measuring device, so both have to be tested: in
  // between, a run is open but there is no canvas yet.
  if (!FPrinting || !MeasureDevice) RaiseReportError(MsgCanvasNotActive());
  return MeasureDevice->Canvas();
}

void TRvNDRWriter::WriteX(double inches) { Output.Float((inches + OriginXInch()) * ScaleX() / 100.0); }

void TRvNDRWriter::WriteY(double inches) { Output.Float((inches + OriginYInch()) * ScaleY() / 100.0); }

// Takes report units relative to the origin; WriteX and WriteY add the origin, so callers must not
// have added it already.
void TRvNDRWriter::WritePoint(double x, double y) {
  WriteX(XU2I(x));
  WriteY(YU2I(y));
}

// The same as WritePoint for coordinates in device pixels, which are turned into inches so that
// the record does not depend on the measuring device's resolution.
void TRvNDRWriter::WriteDevicePoint(const TPoint& p) {
  WriteX(XD2I(p.X));
  WriteY(YD2I(p.Y));
}

void TRvNDRWriter::WriteDeviceRect(const TRect& r) {
  WriteDevicePoint({r.Left, r.Top});
  WriteDevicePoint({r.Right, r.Bottom});
}

// Writes either the whole graphic or, when ReuseGraphic has left a position, a marked kind byte
// and that position. LastGraphicPos is set in both cases, so a reused graphic can be registered
// again under another index.
void TRvNDRWriter::WriteGraphic(const TGraphic& graphic) {
  const auto kind = std::uint8_t(graphic.Kind());
  if (ReuseGraphicPos != 0) {
    LastGraphicPos = ReuseGraphicPos;
    Output.Byte(kind + graphic::ReuseMark);
    Output.Int32(ReuseGraphicPos);
    // A reuse request serves one graphic; the next one is stored whole unless ReuseGraphic is
    // called again.
    ReuseGraphicPos = 0;
    return;
  }
  // The position kept is that of the size field behind the kind byte: with the kind byte at 500 it
  // is 501. A stored graphic therefore never has position 0, which is free to mean none.
  LastGraphicPos = StreamPos(Output.Position() + 1);
  Output.Byte(kind);
  const QByteArray bytes = graphic.SaveToBytes();
  Output.Int32(StreamPos(bytes.size()));
  Output.Bytes(bytes.constData(), bytes.size());
}

// ---- State dumps ----

void TRvNDRWriter::WriteBrushState() {
  // Returning here leaves SaveBrush as it was, so a change made while nothing is recorded still
  // shows up as a difference at the next recorded call.
  if (!Recording()) return;
  const TBrush& brush = Canvas().Brush;
  const bool colorChanged = WriteAll || brush.Color() != SaveBrush.Color;
  if (colorChanged) {
    Output.Byte(rcBrushColor);
    Output.Int32(brush.Color());
  }
  // Playing a colour makes a clear brush solid, so a clear brush states its style after it.
  if (WriteAll || brush.Style() != SaveBrush.Style || (colorChanged && brush.Style() == TBrushStyle::bsClear)) {
    Output.Byte(rcBrushStyle);
    Output.Byte(std::uint8_t(brush.Style()));
  }
  // The bitmap's content is not compared, so it is written at each call while one is set.
  // SaveBrush.Bitmap only remembers that one was written, so that its removal is recorded once
  // with a 0.
  if (brush.Bitmap() && !brush.Bitmap()->Empty()) {
    Output.Byte(rcBrushBitmap);
    Output.Byte(1);
    WriteGraphic(*brush.Bitmap());
    SaveBrush.Bitmap = true;
  } else if (WriteAll || SaveBrush.Bitmap) {
    Output.Byte(rcBrushBitmap);
    Output.Byte(0);
    SaveBrush.Bitmap = false;
  }
  SaveBrush.Color = brush.Color();
  SaveBrush.Style = brush.Style();
}

void TRvNDRWriter::WriteFontState() {
  // Writes only the attributes that differ from FSaveFont, or all of them under WriteAll. As with
  // the brush, a call that records nothing leaves the saved state alone, so the difference is not
  // lost.
  if (!Recording()) return;
  const TSaveFont& font = GetBaseFont();
  const bool name = WriteAll || font.Name != FSaveFont.Name;
  if (name) Output.CheckText(font.Name);
  // Set also by a change of name, pitch, character set or style, since these alter the sample
  // width stored with the height. Colour, rotation, alignment, superscript and subscript do not
  // set it.
  bool height = WriteAll || font.Height != FSaveFont.Height;
  auto flag = [&](std::uint8_t code, bool value, bool saved, bool needsHeight) {
    if (!WriteAll && value == saved) return;
    Output.Byte(code);
    Output.Byte(value ? 1 : 0);
    if (needsHeight) height = true;
  };
  if (name) {
    Output.Byte(rcFontName);
    Output.Text(font.Name);
    height = true;
  }
  if (WriteAll || font.Color != FSaveFont.Color) {
    Output.Byte(rcFontColor);
    Output.Int32(font.Color);
  }
  if (WriteAll || font.Pitch != FSaveFont.Pitch) {
    Output.Byte(rcFontPitch);
    Output.Byte(std::uint8_t(font.Pitch));
    height = true;
  }
  if (WriteAll || font.CharSet != FSaveFont.CharSet) {
    Output.Byte(rcFontCharset);
    Output.Byte(std::uint8_t(font.CharSet & 0xFF));
    height = true;
  }
  flag(rcFontBold, font.Bold, FSaveFont.Bold, true);
  flag(rcFontItalic, font.Italic, FSaveFont.Italic, true);
  flag(rcFontUnderline, font.Underline, FSaveFont.Underline, true);
  flag(rcFontStrikeout, font.Strikeout, FSaveFont.Strikeout, true);
  flag(rcFontSuperscript, font.Superscript, FSaveFont.Superscript, false);
  flag(rcFontSubscript, font.Subscript, FSaveFont.Subscript, false);
  if (WriteAll || font.Rotation != FSaveFont.Rotation) {
    Output.Byte(rcFontRotation);
    Output.Word(std::uint16_t(font.Rotation));
  }
  if (WriteAll || font.Align != FSaveFont.Align) {
    Output.Byte(rcFontAlign);
    Output.Byte(std::uint8_t(font.Align));
  }
  if (height) {
    Output.Byte(rcFontHeight);
    Output.Float(font.Height);
    // The sample's width lets a renderer match the measuring device's widths.
    const bool held = Output.Hold;
    // Measuring may touch the font or the canvas; anything recorded by that would fall between the
    // height and its sample width, which belong to one record.
    Output.Hold = true;
    double sample = 0;
    try {
      // Dividing by the scale gives the unscaled width: at a ScaleX of 50 a measured 3 is stored
      // as 6.
      sample = TextWidth(QString::fromLatin1(FontSampleText)) * 100.0 / ScaleX();
    } catch (...) {
      // Without this a failed measurement would leave the output held, and the rest of the report
      // would vanish silently.
      Output.Hold = held;
      throw;
    }
    Output.Hold = held;
    Output.Float(sample);
  }
  FSaveFont = GetBaseFont();
}

void TRvNDRWriter::WritePenState() {
  if (!Recording()) return;
  const TPen& pen = Canvas().Pen;
  // Pixels become inches, so 3 pixels at 300 dpi are stored as 0.01. The horizontal resolution
  // serves for lines of either direction.
  const double width = pen.Width() / double(XDPI());
  if (WriteAll || pen.Color() != SavePen.Color) {
    Output.Byte(rcPenColor);
    Output.Int32(pen.Color());
  }
  if (WriteAll || pen.Mode() != SavePen.Mode) {
    Output.Byte(rcPenMode);
    Output.Byte(std::uint8_t(pen.Mode()));
  }
  if (WriteAll || pen.Style() != SavePen.Style) {
    Output.Byte(rcPenStyle);
    Output.Byte(std::uint8_t(pen.Style()));
  }
  if (WriteAll || width != SavePen.Width) {
    Output.Byte(rcPenWidth);
    Output.Float(width);
  }
  SavePen = {pen.Color(), pen.Mode(), pen.Style(), width};
}

// ---- Job and page records ----

void TRvNDRWriter::WriteJobHeader() {
  Output.Byte(rcJobHeader);
  Output.Word(FileVersion);
  Output.Text(Title);
  Output.Flush();
  // Remembers where the page count goes. The 0 written next is a placeholder that Finish replaces
  // with JobPages, as the count is not known until the run ends.
  SaveJobPos = StreamPos(Output.Position());
  Output.Int32(0);
  Output.Int32(FirstPage());
  Output.Int32(LastPage());
  Output.Float(XU2I(PageWidth()));
  Output.Float(YU2I(PageHeight()));
  Output.Float(XU2I(LeftWaste()));
  Output.Float(XU2I(RightWaste()));
  Output.Float(YU2I(TopWaste()));
  Output.Float(YU2I(BottomWaste()));
  Output.Byte(std::uint8_t(Orientation()));
  const TDevMode* dm = DevMode();
  // Without a device mode fixed NoPrinter values take the place of the printer's, so the header
  // keeps the same layout in both cases.
  Output.Word(dm ? std::uint16_t(dm->DefaultSource) : job::NoPrinterBin);
  Output.Byte(Collate() ? 1 : 0);
  Output.Byte(std::uint8_t(Duplex()));
  Output.Word(dm ? std::uint16_t(dm->Copies) : job::NoPrinterCopies);
  Output.Word(dm ? std::uint16_t(dm->PaperSize) : job::NoPrinterPaperSize);
  Output.Word(dm ? std::uint16_t(dm->PaperWidth) : 0);
  Output.Word(dm ? std::uint16_t(dm->PaperLength) : 0);
  Output.Text(OutputName());
}

void TRvNDRWriter::WritePageHeader() {
  // A page that is not selected leaves no bytes. NextPagePos then still points at the link of the
  // last recorded page, which WritePageEnd goes on updating.
  if (FPageInvalid) return;
  Output.Flush();
  const std::int32_t start = StreamPos(Output.Position());
  Output.Byte(rcPageHeader);
  Output.Int32(PrevPagePos);
  // Keeps the start of the page before this one, so that AbortPage can step back to it once
  // PrevPagePos has moved on.
  PageBackLink = PrevPagePos;
  PrevPagePos = start;
  Output.Flush();
  // The link to the next page lies behind the code byte and the four-byte back link, five bytes
  // into the record. It stays 0 until WritePageEnd fills it in.
  NextPagePos = start + page::NextPagePos;
  Output.Int32(0);
  Output.Int32(FAbsolutePage);
  Output.Float(XU2I(PageWidth()));
  Output.Float(YU2I(PageHeight()));
  Output.Byte(std::uint8_t(Orientation()));
  const TDevMode* dm = DevMode();
  Output.Word(dm ? std::uint16_t(dm->DefaultSource) : page::NoPrinterBin);
  // From here to PageLastGraphicPos the state at the start of the page is copied, for AbortPage to
  // put back.
  PageAllowMode = AllowMode;
  PageVarList = VarList;
  PageGraphicPos = GraphicPos;
  PageLastGraphicPos = LastGraphicPos;
  // A page must be playable without the pages before it, so the brush, font and pen are written in
  // full and not as differences.
  WriteAll = true;
  try {
    WriteBrushState();
    WriteFontState();
    WritePenState();
  } catch (...) {
    // Left set, it would turn each later brush, font or pen change into a full dump.
    WriteAll = false;
    throw;
  }
  WriteAll = false;
  // Setting these values to themselves changes nothing in the composer but makes each setter write
  // its record, which completes the state of the page.
  SetScaleX(ScaleX());
  SetScaleY(ScaleY());
  SetTextBKMode(TextBKMode());
  SetBKColor(BKColor());
  // Variables still listed from earlier pages are repeated as references to their value blocks.
  // The sign of the position goes with them: positive for an open placeholder, negative for a
  // value already written.
  for (const TVarEntry& entry : VarList) {
    Output.Byte(rcVariable);
    Output.Text(entry.Name);
    Output.Byte(var::ReferenceCapacity);
    Output.Byte(var::Reference);
    Output.Int32(entry.Pos);
  }
}

void TRvNDRWriter::WritePageEnd(bool lastPage) {
  // An invalid page has no header and so gets no end record, but the link of the last recorded
  // page is still brought up to date below.
  if (!FPageInvalid) Output.Byte(rcEndPage);
  if (NextPagePos > 0) {
    Output.Flush();
    const std::int32_t end = StreamPos(Output.Position());
    // The end of this page is where the next header will start. If a page ends at 9000, its link
    // becomes 9000; on the last page it is set to 0, even when that page itself was not recorded.
    Output.PatchInt32(NextPagePos, lastPage ? 0 : end);
  }
}

// ---- The run ----

void TRvNDRWriter::OpenOutput() {
  switch (StreamMode) {
  case smMemory: {
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    OwnedStream = std::move(buffer);
    break;
  }
  case smFile: {
    // Written beside the target and moved over it at the end, so that a failed run leaves
    // an existing file as it was.
    auto file = std::make_unique<QTemporaryFile>(FileName + QStringLiteral(".XXXXXX"));
    // Until the file has been moved to its target, every way out, including an exception, removes
    // the temporary file.
    file->setAutoRemove(true);
    if (!file->open())
      throw EInOutError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file->errorString()));
    OwnedStream = std::move(file);
    break;
  }
  case smUser:
    if (!Stream) RaiseReportError(Trans(QStringLiteral("StreamMode is smUser but Stream is nil")));
    // Stored positions count from the start of the stream, so writing has to begin at 0.
    if (!Stream->seek(0))
      throw EInOutError(QStringLiteral("Page snapshot seek failed: %1").arg(Stream->errorString()));
    // The caller keeps ownership of its stream. OwnedStream stays empty, and CloseOutput therefore
    // leaves the stream alone.
    FOutputStream = Stream;
    return;
  case smTempFile: {
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/RVXXXXXX.tmp"));
    // This file is itself the result and must outlive the run, so it is not removed automatically.
    // Its name is handed out through FileName, and CloseOutput deletes it when the run fails.
    file->setAutoRemove(false);
    if (!file->open())
      throw EInOutError(QStringLiteral("Cannot create a temporary file. %1").arg(file->errorString()));
    FileName = file->fileName();
    OwnedStream = std::move(file);
    break;
  }
  }
  FOutputStream = OwnedStream.get();
}

void TRvNDRWriter::CloseOutput(bool keepFile) {
  // Taking the stream into a local frees it on every path, including a throw, and makes a second
  // call do nothing.
  std::unique_ptr<QIODevice> stream = std::move(OwnedStream);
  FOutputStream = nullptr;
  if (!stream) return;
  switch (StreamMode) {
  case smMemory:
    // In memory mode a file is written only if FileName is set; otherwise the recorded bytes go
    // away with the buffer.
    if (keepFile && !FileName.isEmpty()) {
      auto* buffer = static_cast<QBuffer*>(stream.get());
      if (const FileStatus status = ReplaceFileWith(FileName, buffer->data(), ReportDataFile()); !status)
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, status.Reason));
    }
    break;
  case smFile: {
    auto* file = static_cast<QTemporaryFile*>(stream.get());
    if (!keepFile) break;  // the temporary file is removed with it
    // Write errors have to surface before the rename, while the existing target is still
    // untouched.
    if (!file->flush())
      throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file->errorString()));
    const QString temp = file->fileName();
    file->close();
    // The temporary file lies in the target's directory, so this is a rename within one directory
    // and not a copy. If it fails, automatic removal is still on and clears the temporary file
    // away.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FileName).constData()) != 0)
      throw EInOutError(QStringLiteral("Cannot create file \"%1\".").arg(FileName));
    file->setAutoRemove(false);
    break;
  }
  case smTempFile: {
    auto* file = static_cast<QTemporaryFile*>(stream.get());
    if (!keepFile) {
      // Automatic removal is off for this mode, so a failed run must delete its file explicitly.
      file->remove();
      break;
    }
    if (!file->flush())
      throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file->errorString()));
    file->close();
    break;
  }
  case smUser: break;
  }
}

// A local device that is already set wins over the printer. With neither in place a render device
// is created and owned for this run only, so reports can be composed on a machine without
// printers.
void TRvNDRWriter::ChooseMeasuringDevice() {
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  if (NoPrinters() || !printer || LocalDevice()) {
    if (!LocalDevice()) {
      OwnedDevice = std::make_unique<TRPRenderDevice>();
      SetLocalDevice(OwnedDevice.get());
    }
    MeasureDevice = LocalDevice();
    // The resolution must be that of the device that measures, since pixel coordinates are
    // converted to inches with it.
    FXDPI = MeasureDevice->XDPI();
    FYDPI = MeasureDevice->YDPI();
  } else {
    printer->SetState(dsIC);
    MeasureDevice = printer;
  }
}

void TRvNDRWriter::ChainCanvasHandlers() {
  TCanvas& canvas = Canvas();
  // Remembers the canvas that was hooked, so that the handlers are put back on that one whatever
  // Canvas would return later.
  ChainedCanvas = &canvas;
  SavedBrushChange = canvas.Brush.OnChange;
  SavedPenChange = canvas.Pen.OnChange;
  // The handler found here runs first, so any brush change it makes is already included in the
  // record.
  canvas.Brush.OnChange = [this] {
    if (SavedBrushChange) SavedBrushChange();
    WriteBrushState();
  };
  canvas.Pen.OnChange = [this] {
    if (SavedPenChange) SavedPenChange();
    WritePenState();
  };
}

void TRvNDRWriter::UnchainCanvasHandlers() {
  // Several ways of ending a run lead here; a second call finds no canvas and does nothing.
  if (!ChainedCanvas) return;
  ChainedCanvas->Brush.OnChange = SavedBrushChange;
  ChainedCanvas->Pen.OnChange = SavedPenChange;
  ChainedCanvas = nullptr;
  SavedBrushChange = nullptr;
  SavedPenChange = nullptr;
}

// Undoes a Start that failed at any point after the output was opened. The handlers come off while
// the device owning the canvas still exists, and an error on closing is swallowed so that the
// caller gets the one that stopped the start.
void TRvNDRWriter::AbandonStart() {
  Output.Detach();
  UnchainCanvasHandlers();
  UnhookCanvasFont();
  EndRunCleanup();
  if (OwnedDevice) {
    SetLocalDevice(nullptr);
    OwnedDevice.reset();
  }
  MeasureDevice = nullptr;
  try {
    CloseOutput(false);
  } catch (...) {
  }
  FPrinting = false;
}

void TRvNDRWriter::Start() {
  CheckNotPrinting();
  ReportDateTime = QDateTime::currentDateTime();
  AllowMode = rcAllDestinations;
  PageAllowMode = AllowMode;
  FOutputStream = nullptr;
  FCurrentPage = 0;
  FAbsolutePage = 0;
  PrevPagePos = NextPagePos = PageBackLink = SaveJobPos = 0;
  JobPages = 0;
  VarList.clear();
  GraphicPos.fill(0);
  LastGraphicPos = ReuseGraphicPos = 0;
  FAborted = false;
  // Runs before the output is opened, so a StreamMode or FileName set by a handler still takes
  // effect, and a failure here leaves no stream to clean up.
  DoBeforePrint();
  OpenOutput();
  try {
    Output.Attach(FOutputStream);
    ResetPrinter();
    // Has to be set before the canvas hooks below, because Canvas refuses to work outside a run.
    FPrinting = true;
    WriteJobHeader();
    // Setting up the device and Reset change colours, fonts and scales. Held output keeps their
    // records from landing between the job header and the first page header, which writes the full
    // state anyway.
    Output.Hold = true;
    ChooseMeasuringDevice();
    HookCanvasFont();
    ChainCanvasHandlers();
    PushTabs();
    Reset();
    PopTabs();
    CreateLineLists();
    FCurrentPage = 1;
    // JobPages and FAbsolutePage count recorded pages only, while FCurrentPage counts all: if page
    // 1 is not selected, both stay at 0 here.
    FPageInvalid = !(PageSelected(1) && !FAborted);
    if (!FPageInvalid) {
      ++JobPages;
      ++FAbsolutePage;
    }
    UpdateStatus();
    Output.Hold = false;
    WritePageHeader();
  } catch (...) {
    AbandonStart();
    throw;
  }
  // An abort during the start skips the page events and the header; Finish still closes the run.
  if (!FAborted) {
    FireReportEvents(reBeginPage);
    DoNewPage();
    DoPrintHeader();
  }
}

void TRvNDRWriter::NewPage() {
  // Outside a run it is refused at once; after Abort the footer and the end-page handlers
  // still run, and the composer's NewPage then ends the drawing with the silent abort.
  if (!FPrinting) CheckPrinting();
  // The footer and the end-page handlers still draw on the old page, so they must come before its
  // end record.
  DoPrintFooter();
  FireReportEvents(reEndPage);
  WritePageEnd(false);
  // The composer resets its state for the new page. Those changes are not recorded one by one, as
  // the page header written afterwards carries them all.
  Output.Hold = true;
  try {
    TBaseReport::NewPage();
    if (!NoPrinters()) RefreshDeviceMetrics();
  } catch (...) {
    Output.Hold = false;
    throw;
  }
  Output.Hold = false;
  if (!FPageInvalid) {
    ++JobPages;
    ++FAbsolutePage;
  }
  WritePageHeader();
  // Lets a handler read the snapshot while it grows. The buffer is flushed and the stream rewound
  // for it, then moved back to the end, without which the next records would overwrite the
  // beginning.
  if (OnRenderPage && !FPageInvalid) {
    Output.Flush();
    const qint64 end = FOutputStream->pos();
    Output.Seek(0);
    OnRenderPage(this);
    Output.Seek(end);
  }
  FireReportEvents(reBeginPage);
  DoNewPage();
  if (Columns() > 1) DoNewColumn();
  DoPrintHeader();
}

void TRvNDRWriter::AbortPage() {
  // Read before the base call, which may mark the page invalid. A page that was invalid already
  // has no record to cut.
  const bool wasValid = !FPageInvalid;
  TBaseReport::AbortPage();
  if (!wasValid) return;
  // The page record is cut from the stream, and the variables and registered graphics go
  // back to what they were when the page began, so that the next page takes its place and
  // nothing later points into discarded bytes.
  const std::int32_t cut = PrevPagePos;
  Output.CutAt(cut);
  --JobPages;
  --FAbsolutePage;
  // With pages starting at 100 and 900, aborting the second cuts at 900 and makes 100 the previous
  // page again. The next page then starts at 900, where the first page's link already points.
  // Aborting the first page leaves both positions at 0.
  PrevPagePos = PageBackLink;
  NextPagePos = PageBackLink > 0 ? PageBackLink + page::NextPagePos : 0;
  AllowMode = PageAllowMode;
  VarList = PageVarList;
  GraphicPos = PageGraphicPos;
  LastGraphicPos = PageLastGraphicPos;
  // A pending reuse of a graphic stored on the cut page would point at bytes that are gone; one
  // from an earlier page stays valid.
  if (ReuseGraphicPos >= cut) ReuseGraphicPos = 0;
}

void TRvNDRWriter::Finish() {
  std::exception_ptr failure;
  // Each stage below runs even if an earlier one failed, so that the hooks, device and stream are
  // released in any case. The first error is kept and rethrown at the very end.
  auto keep = [&failure] {
    if (!failure) failure = std::current_exception();
  };
  try {
    // After an abort no footer or end-page event is produced, but the page is still closed and the
    // count written, so the snapshot stays readable.
    if (!FAborted) {
      DoPrintFooter();
      FireReportEvents(reEndPage);
    }
  } catch (const EReportAbort&) {
  } catch (...) {
    keep();
  }
  try {
    WritePageEnd(true);
    Output.Flush();
    Output.PatchInt32(SaveJobPos, JobPages);
    Output.Flush();
  } catch (...) {
    keep();
  }
  // The output must let go of the stream before CloseOutput destroys it.
  Output.Detach();
  UnchainCanvasHandlers();
  UnhookCanvasFont();
  EndRunCleanup();
  if (OwnedDevice) {
    SetLocalDevice(nullptr);
    OwnedDevice.reset();
  }
  MeasureDevice = nullptr;
  try {
    // The file is kept only if nothing has failed. A silent abort is not stored as a failure
    // above, so by itself it does not discard the pages recorded so far.
    CloseOutput(!failure && !FRunFailed);
  } catch (...) {
    keep();
  }
  // Cleared before DoAfterPrint, so that its handlers find the run over and the result already
  // delivered.
  FPrinting = false;
  try {
    DoAfterPrint();
  } catch (...) {
    keep();
  }
  if (failure) std::rethrow_exception(failure);
}

// ---- Sections and settings ----

void TRvNDRWriter::AllowPreviewOnly() {
  // AllowMode mirrors the last mode written to the stream. A repeated request writes nothing, and
  // a request made while nothing is recorded leaves it unchanged, so the two do not drift apart.
  if (!Recording() || AllowMode == rcPreviewOnly) return;
  Output.Byte(rcPreviewOnly);
  AllowMode = rcPreviewOnly;
}

void TRvNDRWriter::AllowPrinterOnly() {
  if (!Recording() || AllowMode == rcPrinterOnly) return;
  Output.Byte(rcPrinterOnly);
  AllowMode = rcPrinterOnly;
}

void TRvNDRWriter::AllowAll() {
  if (!Recording() || AllowMode == rcAllDestinations) return;
  Output.Byte(rcAllDestinations);
  AllowMode = rcAllDestinations;
}

// The composer's scale changes even when nothing is recorded; the next page header then writes the
// new value. The other setters below that call the base class first work the same way.
void TRvNDRWriter::SetScaleX(double value) {
  TBaseReport::SetScaleX(value);
  if (!Recording()) return;
  Output.Byte(rcScaleX);
  Output.Float(value);
}

void TRvNDRWriter::SetScaleY(double value) {
  TBaseReport::SetScaleY(value);
  if (!Recording()) return;
  Output.Byte(rcScaleY);
  Output.Float(value);
}

void TRvNDRWriter::SetTextBKMode(TBKMode value) {
  TBaseReport::SetTextBKMode(value);
  if (!Recording()) return;
  Output.Byte(rcTextBKMode);
  Output.Byte(std::uint8_t(value));
}

void TRvNDRWriter::SetBKColor(TColor value) {
  TBaseReport::SetBKColor(value);
  if (!Recording()) return;
  Output.Byte(rcBKColor);
  // Stores the colour the canvas holds after the base call, not the argument.
  Output.Int32(Canvas().BkColor);
}

void TRvNDRWriter::SetOrientation(TOrientation value) {
  TBaseReport::SetOrientation(value);
  if (!Recording()) return;
  Output.Byte(rcOrientation);
  Output.Byte(std::uint8_t(value));
}

void TRvNDRWriter::SetFrameMode(TFrameMode value) {
  TBaseReport::SetFrameMode(value);
  if (!Recording()) return;
  Output.Byte(rcFrameMode);
  Output.Byte(std::uint8_t(value));
}

bool TRvNDRWriter::SelectBin(const QString& binName) {
  // Checked before the bin is changed, so a refused name alters neither the composer nor the
  // stream.
  if (Recording()) Output.CheckText(binName);
  const bool result = TBaseReport::SelectBin(binName);
  if (Recording()) {
    Output.Byte(rcPaperBin);
    Output.Text(binName);
  }
  return result;
}

void TRvNDRWriter::ResetLineHeight() {
  TBaseReport::ResetLineHeight();
  if (!Recording()) return;
  Output.Byte(rcLineMetrics);
  Output.Float(AscentInch());
  Output.Float(DescentInch());
  Output.Float(LineHeightInch());
}

void TRvNDRWriter::FontChanged() {
  TBaseReport::FontChanged();
  // While font changes are disabled they only add up; the next enabled change writes the sum of
  // the differences from FSaveFont in one go.
  if (!FontChangeDisabled()) WriteFontState();
}

void TRvNDRWriter::HyperLinkChanged() {
  if (!Recording()) return;
  Output.CheckText(HyperLink());
  Output.Byte(rcHyperLink);
  Output.Text(HyperLink());
}

// ---- Text ----

void TRvNDRWriter::WriteTextRecord(std::uint8_t code, const QString& text, double x) {
  Output.CheckText(text);
  // Only an unrotated text with at least one space, and without variable tokens or RPTF markup,
  // becomes a block of measured width. With no space there is nothing to spread, and the other
  // texts do not print as the string that is measured.
  const bool positioning = AccuracyMethod == amPositioning && FontRotation() == 0 &&
                           text.contains(QLatin1Char(' ')) && !text.contains(MacroTokenStart) &&
                           !text.contains(RPTFPrefix);
  if (!positioning) {
    Output.Byte(code);
    WriteY(CursorYInch());
    Output.Text(text);
    WriteX(x);
    return;
  }
  // Renderers spread the words over exactly the width the composing device measured.
  const double width = XU2I(TextWidth(text)) * 10000.0 / (ScaleX() * ScaleX());
  // A block is placed by its left edge, so the anchor is converted: with x at 4 and a width of 3,
  // centred text starts at 2.5, right-aligned text at 1 and left-aligned text at 4.
  const double left = code == rcCenterText ? x - width / 2 : code == rcRightText ? x - width : x;
  Output.Byte(rcBlockText);
  WriteY(CursorYInch());
  Output.Text(text);
  WriteX(left);
  Output.Float(width);
}

void TRvNDRWriter::PrintLeftInch(const QString& text, double x) {
  if (!BeginDrawing()) return;
  WriteTextRecord(rcLeftText, text, x);
  EndDrawing();
  SetCursorXInch(x);
  // The cursor ends behind the text, so a following print call can continue the line from there.
  AdvanceCursor(TextWidth(text));
}

void TRvNDRWriter::PrintCenterInch(const QString& text, double x) {
  if (!BeginDrawing()) return;
  WriteTextRecord(rcCenterText, text, x);
  EndDrawing();
  SetCursorXInch(x);
  // Half the width is enough, because the cursor was set to the middle of the text.
  AdvanceCursor(TextWidth(text) / 2);
}

void TRvNDRWriter::PrintRightInch(const QString& text, double x) {
  if (!BeginDrawing()) return;
  WriteTextRecord(rcRightText, text, x);
  EndDrawing();
  // Right-aligned text ends at x, so the cursor needs no further advance.
  SetCursorXInch(x);
}

void TRvNDRWriter::PrintBlockInch(const QString& text, double x, double width) {
  if (!BeginDrawing()) return;
  Output.CheckText(text);
  Output.Byte(rcBlockText);
  WriteY(CursorYInch());
  Output.Text(text);
  WriteX(x);
  Output.Float(width);
  EndDrawing();
  SetCursorXInch(x);
  // The width is given in inches while AdvanceCursor counts in report units, hence the conversion.
  // The cursor moves by the full block width, however short the text is.
  AdvanceCursor(XI2U(width));
}

// ---- Drawing ----

void TRvNDRWriter::WriteShape(std::uint8_t code, std::initializer_list<TUnitPoint> points) {
  // No point count is stored: a reader knows it from the code, so each code must always be written
  // with the same number of points.
  if (!BeginDrawing()) return;
  Output.Byte(code);
  for (const TUnitPoint& p : points) WritePoint(p.X, p.Y);
  EndDrawing();
}

void TRvNDRWriter::WriteRectShape(std::uint8_t code, const TRect& rect) {
  if (!BeginDrawing()) return;
  Output.Byte(code);
  WriteDeviceRect(rect);
  EndDrawing();
}

void TRvNDRWriter::TabRectangle(double x1, double y1, double x2, double y2) {
  WriteShape(rcTabRectangle, {{x1, y1}, {x2, y2}});
}

void TRvNDRWriter::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                             TColor color) {
  if (!BeginDrawing()) return;
  Output.Byte(rcBrushCopy);
  WriteGraphic(bitmap);
  WriteDeviceRect(dest);
  WriteDeviceRect(source);
  Output.Int32(color);
  EndDrawing();
}

void TRvNDRWriter::FloodFill(double x, double y, TColor color, TFillStyle fillStyle) {
  if (!BeginDrawing()) return;
  Output.Byte(rcFloodFill);
  WritePoint(x, y);
  Output.Int32(color);
  Output.Int32(std::int32_t(fillStyle));
  EndDrawing();
}

void TRvNDRWriter::FrameRect(const TRect& rect) { WriteRectShape(rcFrameRect, rect); }

void TRvNDRWriter::CopyRect(const TRect&, TCanvas&, const TRect&) {
  RaiseReportError(Trans(QStringLiteral("CopyRect() not supported in file mode.")));
}

void TRvNDRWriter::FillRect(const TRect& rect) { WriteRectShape(rcFillRect, rect); }

void TRvNDRWriter::DrawFocusRect(const TRect& rect) { WriteRectShape(rcDrawFocusRect, rect); }

void TRvNDRWriter::Arc(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  WriteShape(rcArc, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TRvNDRWriter::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
  WriteShape(rcChord, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TRvNDRWriter::Pie(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  WriteShape(rcPie, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TRvNDRWriter::Draw(double x, double y, const TGraphic& graphic) {
  if (!BeginDrawing()) return;
  Output.Byte(rcDraw);
  WriteGraphic(graphic);
  WritePoint(x, y);
  EndDrawing();
}

void TRvNDRWriter::Ellipse(double x1, double y1, double x2, double y2) {
  WriteShape(rcEllipse, {{x1, y1}, {x2, y2}});
}

void TRvNDRWriter::Rectangle(double x1, double y1, double x2, double y2) {
  WriteShape(rcRectangle, {{x1, y1}, {x2, y2}});
}

void TRvNDRWriter::RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!BeginDrawing()) return;
  Output.Byte(rcRoundRect);
  WritePoint(x1, y1);
  WritePoint(x2, y2);
  Output.Float(XU2I(x3));  // corner sizes: no origin and no scale
  Output.Float(YU2I(y3));
  EndDrawing();
}

void TRvNDRWriter::MoveTo(double x, double y) {
  if (!BeginDrawing()) return;
  // With line buffering the pen position is only remembered, in units that include the origin. The
  // move record is left to LineTo, so a move that draws nothing adds no bytes.
  if (!NoBufferLine) {
    SetLastLinePoint(x + OriginX(), y + OriginY());
    return;
  }
  Output.Byte(rcMoveTo);
  WritePoint(x, y);
  EndDrawing();
}

void TRvNDRWriter::LineTo(double x, double y) {
  if (!BeginDrawing()) return;
  if (!NoBufferLine) {
    double fromX = 0;
    double fromY = 0;
    // A true result means the segment was taken into the buffer and nothing is written yet.
    // Otherwise fromX and fromY give the start of the line to record.
    if (BufferLine(x + OriginX(), y + OriginY(), fromX, fromY)) return;
    Output.Byte(rcMoveTo);
    // The buffered start includes the origin and WritePoint adds it again, so it is taken off
    // here: a start of 1.5 with an origin of 0.5 is passed on as 1.
    WritePoint(fromX - OriginX(), fromY - OriginY());
  }
  Output.Byte(rcLineTo);
  WritePoint(x, y);
  EndDrawing();
}

void TRvNDRWriter::WritePointList(std::uint8_t code, const std::vector<TPoint>& points) {
  // The record stores the index of the last point in a word.
  constexpr std::size_t MaxPoints = 65536;
  if (!BeginDrawing() || points.empty()) return;
  if (points.size() > MaxPoints)
    RaiseReportError(Trans(QStringLiteral("A list of %1 points cannot be stored in a page "
                                          "snapshot; the limit is %2 points.")
                               .arg(points.size())
                               .arg(MaxPoints)));
  Output.Byte(code);
  // Three points store 2, and 65536 points store 65535, the largest value a word can hold. An
  // empty list has no last index, which is why it was turned away above.
  Output.Word(std::uint16_t(points.size() - 1));
  for (const TPoint& p : points) WriteDevicePoint(p);
  EndDrawing();
}

void TRvNDRWriter::Polygon(const std::vector<TPoint>& points) { WritePointList(rcPolygon, points); }

void TRvNDRWriter::Polyline(const std::vector<TPoint>& points) { WritePointList(rcPolyline, points); }

void TRvNDRWriter::PrintBitmap(double x, double y, double scaleX, double scaleY,
                               const TBitmap& bitmap) {
  if (!BeginDrawing()) return;
  // The transparency setting goes out before every bitmap as a record of its own, so a change of
  // TransparentBitmaps between two calls needs no tracking.
  Output.Byte(rcTransparentBitmaps);
  Output.Byte(TransparentBitmaps ? 1 : 0);
  Output.Byte(rcPrintBitmap);
  WriteGraphic(bitmap);
  WritePoint(x, y);
  Output.Float(scaleX);
  Output.Float(scaleY);
  EndDrawing();
}

void TRvNDRWriter::PrintBitmapRect(double x1, double y1, double x2, double y2,
                                   const TBitmap& bitmap) {
  if (!BeginDrawing()) return;
  Output.Byte(rcTransparentBitmaps);
  Output.Byte(TransparentBitmaps ? 1 : 0);
  Output.Byte(rcPrintBitmapRect);
  WriteGraphic(bitmap);
  WritePoint(x1, y1);
  WritePoint(x2, y2);
  EndDrawing();
}

void TRvNDRWriter::PrintImageRect(double x1, double y1, double x2, double y2,
                                  QIODevice& imageStream, const QString& imageType) {
  if (!BeginDrawing()) return;
  // The type is written after the image bytes, so a refusal at that point would come too late to
  // keep a partial record out of the stream.
  Output.CheckText(imageType);
  // Stores the image from the stream's current position on, so a caller that has read from it must
  // rewind it first. A position past the end counts as nothing to copy.
  const qint64 count = std::max<qint64>(0, imageStream.size() - imageStream.pos());
  Output.Byte(rcTransparentBitmaps);
  Output.Byte(TransparentBitmaps ? 1 : 0);
  Output.Byte(rcPrintImageRect);
  Output.Int32(StreamPos(count));
  Output.Flush();
  CopyStream(Output, imageStream, count, QStringLiteral("Image read error: %1"));
  Output.Text(imageType);
  WritePoint(x1, y1);
  WritePoint(x2, y2);
  EndDrawing();
}

void TRvNDRWriter::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (!BeginDrawing()) return;
  Output.Byte(rcStretchDraw);
  WriteGraphic(graphic);
  WriteDeviceRect(rect);
  EndDrawing();
}

void TRvNDRWriter::TextRect(const TRect& rect, double x, double y, const QString& text) {
  if (!BeginDrawing()) return;
  Output.CheckText(text);
  Output.Byte(rcTextRect);
  WriteDeviceRect(rect);
  WritePoint(x, y);
  Output.Text(text);
  EndDrawing();
}

void TRvNDRWriter::PrintData(const QString& value) {
  if (!BeginDrawing()) return;
  Output.CheckText(value);
  Output.Byte(rcPrintData);
  Output.Text(value);
  EndDrawing();
}

void TRvNDRWriter::PrintDataStream(QIODevice& stream, qint64 bufSize) {
  if (!BeginDrawing()) return;
  // A positive bufSize is taken as the exact number of bytes, and a stream holding fewer raises
  // the read error. Zero or less stands for everything from the current position on.
  const qint64 count = bufSize > 0 ? bufSize : std::max<qint64>(0, stream.size() - stream.pos());
  Output.Byte(rcPrintDataStream);
  Output.Int32(StreamPos(count));
  CopyStream(Output, stream, count, QStringLiteral("Data read error: %1"));
  EndDrawing();
}

// ---- Graphic reuse ----

void TRvNDRWriter::CheckGraphicIndex(int index, const char* what) const {
  // Callers count from 1 and the array from 0, so index 3 uses element 2.
  if (index >= 1 && index <= graphic::Slots) return;
  RaiseReportError(Trans(QString::fromLatin1(what) +
                         QStringLiteral(": Index must be between 1 and ")) +
                   QString::number(graphic::Slots));
}

void TRvNDRWriter::RegisterGraphic(int index) {
  CheckGraphicIndex(index, "RegisterGraphic");
  // Remembers the graphic written last, so this must be called after drawing it and before drawing
  // another. If none has been written the slot stays 0, as though unregistered.
  GraphicPos[std::size_t(index - 1)] = LastGraphicPos;
}

void TRvNDRWriter::ReuseGraphic(int index) {
  CheckGraphicIndex(index, "ReuseGraphic");
  // Takes effect at the next graphic written. An empty slot gives 0, and that graphic is then
  // simply stored in full.
  ReuseGraphicPos = GraphicPos[std::size_t(index - 1)];
}

void TRvNDRWriter::UnregisterGraphic(int index) {
  CheckGraphicIndex(index, "UnregisterGraphic");
  GraphicPos[std::size_t(index - 1)] = 0;
}

// ---- Page variables ----

int TRvNDRWriter::FindVar(const QString& name) const {
  // Case is ignored, so Total and TOTAL are one variable. Both callers remove an existing entry
  // before adding a new one, which keeps each name in the list at most once.
  for (std::size_t i = 0; i < VarList.size(); ++i)
    if (VarList[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

qint64 TRvNDRWriter::WriteVarRecord(const QString& name) {
  Output.CheckText(name);
  Output.Byte(rcVariable);
  Output.Text(name);
  Output.Flush();
  // The position returned is that of the value block behind the name, which is what the variable
  // list stores and SetPIVar patches.
  return Output.Position();
}

void TRvNDRWriter::WriteVarValue(const QString& value) {
  const QString v = value.left(var::MaxValueLength);
  // The two bytes are the capacity and the length in use. They are equal here because a value
  // written directly needs no spare room; an empty value takes just these two bytes.
  Output.Byte(std::uint8_t(v.size()));
  Output.Byte(std::uint8_t(v.size()));
  QByteArray units(v.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(v.utf16(), v.size(), units.data());
  Output.Bytes(units.constData(), units.size());
}

void TRvNDRWriter::WriteVarPlaceholder(std::int32_t link) {
  // Reserves room for a value to be filled in later; until then the first four bytes carry the
  // link. The longest value allowed, at two bytes a character, must fit in this capacity, or
  // filling it in would overwrite the next record.
  QByteArray block(var::PlaceholderCapacity, '\0');
  qToLittleEndian(link, block.data());
  Output.Byte(var::PlaceholderCapacity);
  Output.Byte(var::Placeholder);
  Output.Bytes(block.constData(), block.size());
}

// Returns the token to place in a text and makes sure the stream has a placeholder for its value.
// Uses of the same name share one open placeholder until SetPIVar fills it.
QString TRvNDRWriter::PIVar(const QString& varName) {
  const QString token = VarToken(varName);
  if (!Recording()) return token;
  const int i = FindVar(varName);
  if (i >= 0 && VarList[std::size_t(i)].Pos > 0) return token;
  std::int32_t link = 0;
  if (i >= 0) {
    // A negative position means that a value has been written already. After a value at 700, the
    // entry is -700, the new placeholder links back to 700, and its own position, say 1200,
    // replaces the entry.
    link = -VarList[std::size_t(i)].Pos;
    VarList.erase(VarList.begin() + i);
  }
  const std::int32_t pos = StreamPos(WriteVarRecord(varName));
  WriteVarPlaceholder(link);
  VarList.push_back({varName, pos});
  EndDrawing();
  return token;
}

void TRvNDRWriter::SetPIVar(const QString& varName, const QString& varValue) {
  if (!FPrinting) return;
  const QString value = varValue.left(var::MaxValueLength);
  const int i = FindVar(varName);
  // Filling comes before the Recording test, because the placeholder may lie on an earlier page
  // and has to get its value even if the current page is not recorded.
  if (i >= 0 && VarList[std::size_t(i)].Pos > 0) {
    // Fill the open placeholder in place.
    QByteArray block(2 + value.size() * 2, Qt::Uninitialized);
    block[0] = char(var::PlaceholderCapacity);
    // Replaces the placeholder mark with the real length; the characters overwrite the link. The
    // value 42 makes a block of 6 bytes: capacity, length 2 and four bytes of text.
    block[1] = char(value.size());
    qToLittleEndian<char16_t>(value.utf16(), value.size(), block.data() + 2);
    Output.Patch(VarList[std::size_t(i)].Pos, block);
    // Once filled, the entry is dropped, so a later PIVar opens a new placeholder and a later
    // value cannot change text that refers to this one.
    VarList.erase(VarList.begin() + i);
    return;
  }
  // A new value block belongs to a page; on a page that produces nothing there is none.
  if (!Recording()) return;
  if (i >= 0) VarList.erase(VarList.begin() + i);
  const std::int32_t pos = StreamPos(WriteVarRecord(varName));
  WriteVarValue(value);
  // The negative sign marks a finished value, so that another SetPIVar writes a new block instead
  // of patching this one.
  VarList.push_back({varName, -pos});
  EndDrawing();
}

} // namespace qx

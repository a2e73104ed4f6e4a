#pragma once
// TRvNDRWriter: the page composer that records its pages in a page snapshot (the NDR
// stream). Each drawing operation appends a byte-coded record; the brush, font and pen are
// dumped whenever they change and in full at every page start; a job header precedes the
// first page, every page record is linked to its neighbours, and the page count and links
// are patched in as the run goes. NdrFormat.h is the one table of the format.

#include "report/engine/composer/RpBase.h"
#include "report/engine/snapshot/NdrOutput.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class QIODevice;

namespace qx {

class TRPRenderDevice;

class TRvNDRWriter : public TBaseReport {
public:
  explicit TRvNDRWriter(TComponent* owner);
  ~TRvNDRWriter() override;

  // Where the snapshot goes: a memory stream saved to FileName at the end (smMemory), the
  // file FileName (smFile), the caller's Stream (smUser), or a new temporary file whose
  // name is put in FileName (smTempFile).
  TStreamMode StreamMode = smMemory;
  QIODevice* Stream = nullptr;
  QString FileName;
  TAccuracyMethod AccuracyMethod = amAppearance;
  // While set, every state record is written whether it changed or not.
  bool WriteAll = false;
  bool HoldOutput() const { return Output.Hold; }
  void SetHoldOutput(bool hold) { Output.Hold = hold; }
  int AbsolutePage() const { return FAbsolutePage; }
  // The stream being written during a run.
  QIODevice* OutputStream() const { return FOutputStream; }

  // Fires after each page record that NewPage starts, with the stream at 0 during the call.
  TNotifyEvent OnRenderPage;
  TNotifyEvent OnRenderData;  // never fired

  int GetDestination() const override { return 2; }
  TCanvas& Canvas() override;

  void Start() override;
  void Finish() override;
  void NewPage() override;
  void AbortPage() override;

  void AllowPreviewOnly() override;
  void AllowPrinterOnly() override;
  void AllowAll() override;
  void SetScaleX(double value) override;
  void SetScaleY(double value) override;
  void SetTextBKMode(TBKMode value) override;
  void SetBKColor(TColor value) override;
  void SetOrientation(TOrientation value) override;
  void SetFrameMode(TFrameMode value) override;
  bool SelectBin(const QString& binName) override;
  void ResetLineHeight() override;
  void FontChanged() override;

  void TabRectangle(double x1, double y1, double x2, double y2) override;
  void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                 TColor color) override;
  void FloodFill(double x, double y, TColor color, TFillStyle fillStyle) override;
  void FrameRect(const TRect& rect) override;
  void CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) override;
  void FillRect(const TRect& rect) override;
  void DrawFocusRect(const TRect& rect) override;
  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4) override;
  void Draw(double x, double y, const TGraphic& graphic) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
           double y4) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                      const QString& imageType) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void StretchDraw(const TRect& rect, const TGraphic& graphic) override;
  void TextRect(const TRect& rect, double x, double y, const QString& text) override;
  void PrintData(const QString& value) override;
  void PrintDataStream(QIODevice& stream, qint64 bufSize) override;
  void RegisterGraphic(int index) override;
  void ReuseGraphic(int index) override;
  void UnregisterGraphic(int index) override;
  QString PIVar(const QString& varName) override;
  void SetPIVar(const QString& varName, const QString& varValue) override;

protected:
  void PrintCenterInch(const QString& text, double x) override;
  void PrintLeftInch(const QString& text, double x) override;
  void PrintRightInch(const QString& text, double x) override;
  void PrintBlockInch(const QString& text, double x, double width) override;
  void HyperLinkChanged() override;

private:
  struct TUnitPoint {
    double X;
    double Y;
  };
  struct TVarEntry {
    QString Name;
    std::int32_t Pos;  // positive: an open placeholder; negative: a value block
  };

  // True while state and setting records may be written.
  bool Recording() const;
  // Needs a run; false when the page produces nothing.
  bool BeginDrawing();
  void EndDrawing();
  void WriteX(double inches);
  void WriteY(double inches);
  void WritePoint(double x, double y);  // report units
  void WriteDevicePoint(const TPoint& p);
  void WriteDeviceRect(const TRect& r);
  void WriteGraphic(const TGraphic& graphic);
  // A drawing record of its code and points in report units, or of a rectangle in device
  // pixels.
  void WriteShape(std::uint8_t code, std::initializer_list<TUnitPoint> points);
  void WriteRectShape(std::uint8_t code, const TRect& rect);
  // A polygon or polyline record; refuses more points than the record can count.
  void WritePointList(std::uint8_t code, const std::vector<TPoint>& points);
  void WriteTextRecord(std::uint8_t code, const QString& text, double x);
  void WriteBrushState();
  void WriteFontState();
  void WritePenState();
  void WritePageHeader();
  void WritePageEnd(bool lastPage);
  void WriteJobHeader();
  void OpenOutput();
  void CloseOutput(bool keepFile);
  void ChainCanvasHandlers();
  void UnchainCanvasHandlers();
  void ChooseMeasuringDevice();
  void AbandonStart();
  int FindVar(const QString& name) const;
  qint64 WriteVarRecord(const QString& name);
  void WriteVarValue(const QString& value);
  void WriteVarPlaceholder(std::int32_t link);
  void CheckGraphicIndex(int index, const char* what) const;

  TNdrOutput Output;
  TSaveBrush SaveBrush;
  // The font attributes last written; named apart from the composer's SaveFont(Index), which
  // a field of that name would hide.
  TSaveFont FSaveFont;
  TSavePen SavePen;
  std::uint8_t AllowMode = 86;
  std::uint8_t PageAllowMode = 86;
  std::function<void()> SavedBrushChange;
  std::function<void()> SavedPenChange;
  TCanvas* ChainedCanvas = nullptr;
  std::array<std::int32_t, 10> GraphicPos{};
  std::int32_t LastGraphicPos = 0;
  std::int32_t ReuseGraphicPos = 0;
  QIODevice* FOutputStream = nullptr;
  std::unique_ptr<QIODevice> OwnedStream;
  std::int32_t PrevPagePos = 0;
  std::int32_t NextPagePos = 0;
  std::int32_t PageBackLink = 0;  // the back link written in the current page's header
  std::int32_t SaveJobPos = 0;
  int FAbsolutePage = 0;
  std::vector<TVarEntry> VarList;
  // What the current page started with, for an aborted page to go back to.
  std::vector<TVarEntry> PageVarList;
  std::array<std::int32_t, 10> PageGraphicPos{};
  std::int32_t PageLastGraphicPos = 0;
  std::unique_ptr<TRPRenderDevice> OwnedDevice;
  TRPBaseDevice* MeasureDevice = nullptr;
};

} // namespace qx

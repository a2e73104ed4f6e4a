#pragma once
// Playing page snapshots. TRPConverter reads a snapshot (job header, linked page records,
// byte-coded records; every format generation) and turns each record into a call of one
// renderer, keeping the brush, font, pen, pen position and page variables itself, expanding
// macro and variable tokens and laying out texts with in-band format codes. TRPRender is the
// base of every renderer: it opens the snapshot, runs a converter over it and offers one
// virtual callback per kind of record. TRPRenderStream adds an output stream for renderers
// that write files. The render registry lists the renderers that exist, for the format
// lists of the output windows.
//
// Positions reach the renderers in inches from the sheet's top-left corner; device
// rectangles in the renderer's device pixels (XI2D, YI2D).

#include "report/engine/composer/RpDefine.h"
#include "report/engine/composer/RpPageSelection.h"
#include "report/engine/composer/Units.h"
#include "report/engine/snapshot/NdrInput.h"

#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Graphic.h"
#include "platform/sys/ReplacingFile.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class QIODevice;

namespace qx {

class TRPConverter;

// A point of a snapshot, in inches.
struct TInchPoint {
  double X = 0;
  double Y = 0;
};

// The job header as the reader keeps it.
struct TRPReportHeader {
  std::uint16_t FileVer = 0;
  QString Title;
  std::int32_t PageNo = 1;
  std::int32_t PageCount = 0;
  std::int32_t FirstPage = 1;
  std::int32_t LastPage = OpenLastPage;
  double PaperWidth = 0;  // inches
  double PaperHeight = 0;
  double LeftWaste = 0;
  double RightWaste = 0;
  double TopWaste = 0;
  double BottomWaste = 0;
  TOrientation Orientation = poPortrait;
  std::int16_t Bin = 0;
  bool Collate = false;
  TDuplex Duplex = dupSimplex;
  std::int16_t Copies = 1;
  std::int16_t DMPaperSize = 0;
  std::int16_t DMPaperLength = 0;  // tenths of a millimetre
  std::int16_t DMPaperWidth = 0;
  QString OutputName;
};

struct TRPPageHeader {
  std::int32_t PrevPagePos = 0;
  std::int32_t NextPagePos = 0;
  std::int32_t PageNo = 0;
  double PaperWidth = 0;  // inches
  double PaperHeight = 0;
  std::uint8_t OldOrientation = 0;
};

// The base of every renderer.
class TRPRender : public TRpComponent {
public:
  explicit TRPRender(TComponent* owner);
  ~TRPRender() override;

  // The page being played: its size in inches, from its page header.
  double PaperWidth = 0;
  double PaperHeight = 0;
  double PenWidth = 0;  // inches, from the snapshot
  TFrameMode FrameMode = fmInside;
  TBKMode TextBKMode = bkTransparent;
  TColor BKColor = clWhite;  // for descendants; the base never sets it
  bool TransparentBitmaps = false;

  // Offered in the format lists of the output windows.
  bool Active() const { return FActive; }
  void SetActive(bool active) { FActive = active; }
  const QString& DisplayName() const { return FDisplayName; }
  // Re-registers the renderer under the new name.
  void SetDisplayName(const QString& name);
  // The format's file pattern, such as "*.pdf".
  QString FileExtension;
  // Texts of the user macros 1 to 20 (line n - 1 for macro n).
  QStringList MacroData;
  QString OutputFileName;
  // The snapshot file played when no stream is given.
  QString InputFileName;
  // Page selection (see TRPConverter::PageInRange); empty: FirstPage to LastPage, where an
  // open LastPage (LastPageIsOpen) means every page.
  QString Selection;
  int FirstPage = 0;
  int LastPage = 0;
  TDecodeImageEvent OnDecodeImage;
  // Plays the snapshot's texts as single-byte ANSI text.
  bool ForceAnsi = false;

  bool Rendering() const { return FRendering; }
  QIODevice* NDRStream() const { return FNDRStream; }
  // A stream of the caller's (never freed here); a stream the renderer opened itself from
  // InputFileName is closed first.
  void SetNDRStream(QIODevice* stream);
  // The player of the running playback, else null.
  TRPConverter* Converter() const { return FConverter; }
  void SetConverter(TRPConverter* converter) { FConverter = converter; }
  // The destination kinds (bits 0..7) whose records are played.
  std::uint8_t ValidDestinations() const { return FValidDestinations; }
  // True when the records of the current section are not for this renderer.
  bool Skipping() const;

  int XDPI() const { return GetXDPI(); }
  int YDPI() const { return GetYDPI(); }
  // Inches to device pixels, rounded half to even.
  virtual int XI2D(double pos) const;
  virtual int YI2D(double pos) const;

  // Plays the given stream, or else the current one, or else InputFileName; page 1 to the
  // end as Selection, FirstPage and LastPage choose. Does nothing while rendering.
  virtual void Render(QIODevice* stream);
  void Render(const QString& inputFileName);
  virtual void PrintRender(QIODevice* stream, const QString& outputFileName);
  // Plays one page (0: the chosen pages) of the current stream; nothing without a stream
  // or while a playback runs.
  virtual void RenderPage(int pageNum);

  // ---- Callbacks of the records ----
  virtual void ApplyBKColor(TColor) {}
  virtual void AllowPreviewOnly();
  virtual void AllowPrinterOnly();
  virtual void AllowAll();
  // 0 for printer-like renderers, 1 for the preview.
  virtual int GetDestination() const { return 0; }
  virtual void SetHyperlink(const QString& link);
  virtual void Arc(double, double, double, double, double, double, double, double) {}
  virtual void BrushChanged(const TBrush&) {}
  virtual void Chord(double, double, double, double, double, double, double, double) {}
  virtual void CenterText(const QString&, double, double) {}
  virtual void Ellipse(double, double, double, double) {}
  virtual void FontChanged(const TCanvasFont&) {}
  virtual void LeftText(const QString&, double, double) {}
  virtual void LineTo(double, double) {}
  virtual void MoveTo(double, double) {}
  virtual void Pie(double, double, double, double, double, double, double, double) {}
  virtual void Polyline(const std::vector<TInchPoint>&) {}
  virtual void Polygon(const std::vector<TInchPoint>&) {}
  virtual void RightText(const QString&, double, double) {}
  virtual void PenChanged(const TPen&) {}
  // Decodes the image through OnDecodeImage and draws it as a bitmap; nothing without it.
  virtual void PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                              const QString& imageType);
  virtual void PrintBitmapRect(double, double, double, double, const TBitmap&) {}
  virtual void PrintBitmap(double, double, double, double, const TBitmap&) {}
  virtual void StretchDraw(const TRect&, const TGraphic&) {}
  virtual void Draw(double, double, const TGraphic&) {}
  virtual void PrintSpaces(const QString&, double, double, double) {}
  virtual void Rectangle(double, double, double, double) {}
  virtual void FillRect(const TRect&) {}
  virtual void TextRect(const TRect&, double, double, const QString&) {}
  virtual void RoundRect(double, double, double, double, double, double) {}
  virtual void PrintJustifiedWord(double&, double&, const QString&, double) {}
  virtual void SelectBin(const QString&) {}
  virtual void SelectBinNumber(int) {}
  virtual void PrintData(const QString&) {}
  // Consumes size bytes of the stream; the base passes over them.
  virtual void PrintDataStream(QIODevice& stream, qint64 size);
  virtual void FrameRect(const TRect&) {}
  virtual void FloodFill(double, double, TColor, TFillStyle) {}
  virtual void BrushCopy(const TRect&, const TBitmap&, const TRect&, TColor) {}
  // The stored value stands where a source canvas was; it is never an object.
  virtual void CopyRect(const TRect&, std::int32_t, const TRect&) {}
  virtual void DrawFocusRect(const TRect&) {}
  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  virtual void BeginPage() {}
  virtual void EndPage() {}
  virtual int GetXDPI() const { return 72; }
  virtual int GetYDPI() const { return 72; }
  virtual QString GetFileExtension() const { return FileExtension; }

  // ---- Word routines of block-justified text (a blank is U+0020) ----
  // Blanks between the first and the last non-blank.
  static int InnerSpaceCount(const QString& text);
  // A word spread across its width: a blank between every two of its non-blank characters;
  // gaps grows by the blanks put in.
  static QString LetterSpaced(const QString& text, int& gaps);
  // The leading blanks and the first word; text keeps the rest from the blank after it.
  static QString ExtractWord(QString& text);
  // The leading blanks; text keeps the rest from its first non-blank.
  static QString ExtractSpaces(QString& text);
  // Moves along the baseline of the player's font, which may be rotated.
  void AdvancePos(double& x, double& y, double width) const;

  // The two length systems of a renderer: inches on the page and device pixels.
  static constexpr double InchesToPixels(double inches, int dpi) { return qx::InchesToPixels(inches, dpi); }
  static constexpr double PixelsToInches(double pixels, int dpi) { return qx::PixelsToInches(pixels, dpi); }
  // Device pixels from a length already multiplied out (inches times pixels per inch),
  // rounded half to even and kept within what a drawing surface can take, so that the
  // coordinates of a damaged snapshot cannot overflow the arithmetic of the drawing.
  static int ToDevicePixels(double pixels);
  static constexpr int MaxDevicePixels = 1 << 24;

protected:
  // Closes a stream the renderer opened itself.
  void ReleaseInternalStream();

private:
  bool FActive = true;
  QString FDisplayName;
  bool FRendering = false;
  QIODevice* FNDRStream = nullptr;
  std::unique_ptr<QFile> FInternalStream;
  TRPConverter* FConverter = nullptr;
  std::uint8_t FValidDestinations = 0x1F;  // kinds 0 to 4
};

// A renderer that writes a file.
class TRPRenderStream : public TRPRender {
public:
  using TRPRender::TRPRender;
  ~TRPRenderStream() override;

  QIODevice* OutputStream() const { return FOutputStream; }
  // Sets the active stream too.
  void SetOutputStream(QIODevice* stream);
  // Where the text writes go; a descendant may point it elsewhere for a while.
  QIODevice* ActiveStream = nullptr;

  // The text in the ANSI code page; nothing for an empty text.
  virtual void WriteText(const QString& text);
  virtual void WriteTextFmt(const char* format, ...);
  virtual void WriteLine(const QString& text);
  virtual void WriteLineFmt(const char* format, ...);
  // Frees the owned output file and a snapshot stream the renderer opened. An output file
  // that was not committed is dropped: its target keeps its old content.
  virtual void ReleaseStreams();
  // Makes a new file for fileName the output stream; an existing file of that name is
  // replaced only by CommitFileStream.
  void InitFileStream(const QString& fileName);
  // Puts the complete output file in place of its target (see ReplacingFile::Commit).
  FileStatus CommitFileStream();

private:
  QIODevice* FOutputStream = nullptr;
  std::unique_ptr<ReplacingFile> FOwnedStream;
};

// ---- The render registry ----
struct TRenderEntry {
  QString DisplayName;
  TRPRender* Render = nullptr;
};
void RegisterRender(const QString& displayName, TRPRender* render);
// Removes the entry of that renderer, whatever its name.
void UnregisterRender(const QString& displayName, TRPRender* render);
// The active renderers in registration order.
std::vector<TRenderEntry> ListActiveRenders();
// "Name|pattern" of every active renderer, joined by "|"; empty when none is active.
QString RenderSaveFilter();
// True while any renderer is registered.
bool RenderRegistryExists();

// Plays a snapshot into one renderer. Lives for one playback.
class TRPConverter {
public:
  // Resolution of the surface that measures texts with in-band codes.
  static constexpr int MeasureDpi = 1248;
  // The largest font a snapshot may ask for, in points.
  static constexpr double MaxFontPoints = 1000;

  TRPConverter(QIODevice& stream, TRPRender& renderer);
  virtual ~TRPConverter();
  TRPConverter(const TRPConverter&) = delete;
  TRPConverter& operator=(const TRPConverter&) = delete;

  // Plays page pageNo alone, or (0) the pages the renderer chooses. The renderer's
  // EndDocument runs after BeginDocument in every case.
  void Generate(int pageNo, int pageCount = 0);
  // The page selection test: with an empty renderer Selection the job header's range.
  bool PageInRange(int pageNum) const;
  // Positions the stream at the header of the page, or of the first or last page when the
  // number lies outside.
  void GotoPage(int pageNum);
  // Reads the job header (the older header forms too) and leaves the stream at the first
  // page header.
  void ReadReportHeader();
  // Width in inches of a text with in-band codes, each run in its own font.
  double RPTFTextWidth(const QString& value);
  // The text with its macro and variable tokens replaced.
  QString ExpandMacros(const QString& text);

  std::uint16_t FileVer() const { return FFileVer; }
  TRPRender& Renderer() const { return FRenderer; }
  int PageNo() const { return FPageNo; }
  int PageCount() const { return FPageCount; }
  int FirstPage() const { return FFirstPage; }
  int LastPage() const { return FLastPage; }
  const QString& Title() const { return FTitle; }
  bool ReuseGraphic() const { return FReuseGraphic; }
  const QDateTime& ReportDateTime() const { return FReportDateTime; }
  const TRPReportHeader& ReportHeader() const { return FReportHeader; }
  const TRPPageHeader& PageHeader() const { return FPageHeader; }
  const TCanvasFont& Font() const { return FFont; }
  const TSaveFont& FontData() const { return FFontData; }
  const TBrush& Brush() const { return FBrush; }
  const TPen& Pen() const { return FPen; }
  double LineHeight() const { return FLineHeight; }
  const QString& Hyperlink() const { return FHyperlink; }
  void SetHyperlink(const QString& link) { FHyperlink = link; }
  // The bin a renderer selected for the following pages.
  void SetHeaderBin(std::int16_t bin) { FReportHeader.Bin = bin; }
  // The value last stored for the variable (names compared without regard to case).
  QString VariableValue(const QString& name) const;

  // Reads a graphic operand: a bitmap, or a graphic the player can only pass over.
  virtual std::unique_ptr<TGraphic> ReadGraphic();
  virtual QString GetPrinterName() const { return QStringLiteral("Render"); }
  virtual QString GetDriverName() const { return QStringLiteral("Render"); }
  virtual QString GetPortName() const { return QStringLiteral("Render"); }

private:
  void ReadHeaderFields(bool ansi);
  bool HeaderPlausible() const;
  void ReadPageHeader();
  void PlayPage();
  void PlayRecord(std::uint8_t code);
  void PlayPagesInOrder(int lastPage);
  void PlayGraphicRecord(std::uint8_t code);
  void PlayTextRecord(std::uint8_t code);
  void PlayBlockTextRecord();
  void PlayFontRecord(std::uint8_t code);
  void PlayOldFont();
  void PlayPenRecord(std::uint8_t code);
  void PlayBrushRecord(std::uint8_t code);

  // Primitive reads in the stream's generation.
  QString ReadText();
  TInchPoint ReadPoint();
  TRect ReadDeviceRect();
  std::int32_t ReadCount();  // a word below version 2018, else an int32
  template <class E> E ReadEnum(E last);
  QByteArray ReadGraphicData();
  std::unique_ptr<TBitmap> ReadBitmapOperand();
  void ReadBrushPattern();

  // Variables and macros.
  void ReadVariable();
  QString ReadVariableValue(const QString& name, std::unordered_set<qint64>& visited);
  void StoreVariable(const QString& name, const QString& value);
  QString MacroText(int id) const;

  // Texts with in-band codes.
  void ApplyRunCodes(const QString& codes);
  double MeasureRun(const QString& text);
  void FontDataToFont();
  void PrintRPTFText(const QString& text, double x, double y, std::uint8_t code);
  void PrintRPTFBlock(const QString& text, double x, double y, double width);

  void NotifyFont() { FRenderer.FontChanged(FFont); }
  void NotifyBrush() { FRenderer.BrushChanged(FBrush); }
  void NotifyPen() { FRenderer.PenChanged(FPen); }

  QIODevice& FStream;
  TNdrInput In;
  TRPRender& FRenderer;
  std::unique_ptr<TBitmap> FontBitmap;
  QDateTime FReportDateTime;
  int FFirstPage = 1;
  int FLastPage = OpenLastPage;
  int FPageNo = 1;
  int FPageCount = 0;
  QString FTitle;
  bool FReuseGraphic = false;
  std::uint16_t FFileVer = 0;
  qint64 CurrentPagePos = 0;
  qint64 PrevPagePos = 0;
  qint64 NextPagePos = 0;
  double PenX = 0;
  double PenY = 0;
  std::vector<std::pair<QString, QString>> Variables;
  bool Ansi = false;
  TRPReportHeader FReportHeader;
  TRPPageHeader FPageHeader;
  double CurrX = 0;
  double CurrY = 0;
  TCanvasFont FFont;
  TSaveFont FFontData;
  double FLineHeight = 0;
  TBrush FBrush;
  TPen FPen;
  std::unique_ptr<TBitmap> BrushPattern;
  QString FHyperlink;
};

} // namespace qx

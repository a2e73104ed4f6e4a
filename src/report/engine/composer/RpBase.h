#pragma once
// TBaseReport: the code-driven page composer. Drawing procedures call its operations
// with positions in report units (UnitsFactor per inch); it keeps the whole layout state
// (units, paper and margins, sections, the cursor, line height, columns, tabs, fonts, pens
// and brushes, page numbers, page selection, status line) and turns every request into
// calls of abstract drawing operations that a descendant implements (the page snapshot
// writer records them; a direct composer draws them).
//
// Three length systems meet here and are converted only through the named helpers:
// report units (public), inches (every position held inside, measured from the sheet's
// top-left corner) and device pixels (XI2D ... YD2I).

#include "report/engine/composer/RpDefine.h"
#include "report/engine/composer/RpDevice.h"
#include "report/engine/composer/RpPageSelection.h"
#include "report/engine/composer/Units.h"

#include "platform/gfx/FontModel.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Control.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace qx {

class TBaseMemoBuf;
class TBitmap;
class TCanvas;
class TGraphic;
class TLabel;

using TPrintPageEvent = std::function<bool(TComponent* sender, int& pageNum)>;
using TTabList = std::vector<TTab>;

// "No override" for the arguments of Tab.
inline constexpr int NoTabOverride = -32768;

class TBaseReport : public TRPBaseComponent {
public:
  explicit TBaseReport(TComponent* owner);
  ~TBaseReport() override;

  // Copies the settings and the print handlers into another composer.
  virtual void AssignTo(TBaseReport& dest) const;

  // ---- Units and conversion (I inches, U report units, D device pixels) ----
  static constexpr double PointsToInches(double points) { return qx::PointsToInches(points); }
  static constexpr double InchesToPoints(double inches) { return qx::InchesToPoints(inches); }
  double XI2U(double pos) const { return pos * FUnitsFactor; }
  double YI2U(double pos) const { return pos * FUnitsFactor; }
  double XU2I(double pos) const { return pos / FUnitsFactor; }
  double YU2I(double pos) const { return pos / FUnitsFactor; }
  int XI2D(double pos) const;
  int YI2D(double pos) const;
  double XD2I(int pos) const;
  double YD2I(int pos) const;
  int XU2D(double pos) const { return XI2D(XU2I(pos)); }
  int YU2D(double pos) const { return YI2D(YU2I(pos)); }
  double XD2U(int pos) const { return XI2U(XD2I(pos)); }
  double YD2U(int pos) const { return YI2U(YD2I(pos)); }
  TPoint CreatePoint(double x, double y) const;
  TRect CreateRect(double x1, double y1, double x2, double y2) const;
  TPrintUnits Units() const { return FUnits; }
  void SetUnits(TPrintUnits units);
  double UnitsFactor() const { return FUnitsFactor; }
  void SetUnitsFactor(double factor);

  // ---- Margins and sections ----
  double MarginLeft() const { return FMarginLeft; }
  double MarginRight() const { return FMarginRight; }
  double MarginTop() const { return FMarginTop; }
  double MarginBottom() const { return FMarginBottom; }
  void SetMarginLeft(double value);
  void SetMarginRight(double value);
  void SetMarginTop(double value);
  void SetMarginBottom(double value);
  double SectionLeft() const { return XI2U(FSectionLeft); }
  double SectionRight() const { return XI2U(FSectionRight); }
  double SectionTop() const { return YI2U(FSectionTop); }
  double SectionBottom() const { return YI2U(FSectionBottom); }
  void SetSectionLeft(double value);
  void SetSectionRight(double value);
  void SetSectionTop(double value);
  void SetSectionBottom(double value);
  void ResetSection();
  double OriginX() const { return XI2U(FOriginX); }
  double OriginY() const { return YI2U(FOriginY); }
  void SetOriginX(double value) { FOriginX = XU2I(value); }
  void SetOriginY(double value) { FOriginY = YU2I(value); }
  double LeftWaste() const { return XI2U(FLeftWaste); }
  double RightWaste() const { return XI2U(FRightWaste); }
  double TopWaste() const { return YI2U(FTopWaste); }
  double BottomWaste() const { return YI2U(FBottomWaste); }

  // ---- Cursor and lines ----
  double XPos() const { return XI2U(FCursorX); }
  double YPos() const { return YI2U(FCursorY); }
  void SetXPos(double value) { FCursorX = XU2I(value); }
  void SetYPos(double value);
  void GotoXY(double x, double y);
  int CursorXPos() const { return XI2D(FCursorX); }
  int CursorYPos() const { return YI2D(FCursorY); }
  void Cr();
  void Lf();
  void SoftLine();
  void NewLine();
  void CrLf() { NewLine(); }
  virtual void NewPara() {}
  void GotoHeader();
  void GotoFooter();
  void Home();
  void SetTopOfPage();
  int LineNum() const { return FLineNum; }
  void SetLineNum(int value);
  int LinesLeft() const;
  int ColumnLinesLeft() const;
  TLineHeightMethod LineHeightMethod() const { return FLineHeightMethod; }
  void SetLineHeightMethod(TLineHeightMethod method);
  int LinesPerInch() const { return FLinesPerInch; }
  void SetLinesPerInch(int value);
  double LineHeight() const { return YI2U(FLineHeight); }
  void SetLineHeight(double value);
  virtual void ResetLineHeight();
  void AdjustLine();
  double LineTop() const { return YI2U(LineTopInch()); }
  double LineMiddle() const { return YI2U(LineBottomInch() - FLineHeight / 2); }
  double LineBottom() const { return YI2U(LineBottomInch()); }
  double FontTop() const { return YI2U(FCursorY - FAscent); }
  double FontBaseline() const { return YI2U(FCursorY); }
  double FontBottom() const { return YI2U(FCursorY + FDescent); }
  void SetLineTop(double value);
  void SetLineMiddle(double value);
  void SetLineBottom(double value);
  void SetFontTop(double value);
  void SetFontBaseline(double value);
  void SetFontBottom(double value);
  double AscentHeight() const { return YI2U(FAscent); }
  double DescentHeight() const { return YI2U(FDescent); }

  // ---- Columns ----
  void SetColumns(int newColumns, double between);
  void SetColumnWidth(double width, double between);
  void ClearColumns();
  int Columns() const { return FColumns; }
  int ColumnNum() const { return FColumnNum; }
  void SetColumnNum(int value);
  void NewColumn();
  double LineStartPos() const;  // inches
  double ColumnStart() const { return XI2U(LineStartPos()); }
  double ColumnEnd() const { return XI2U(LineStartPos() + FColumnWidth - FColumnGap); }
  double ColumnWidth() const { return XI2U(FColumnWidth - FColumnGap); }

  // ---- Saved positions ----
  bool PushPos();
  bool PopPos();
  bool SavePos(int index);
  bool RestorePos(int index);

  // ---- The page cycle ----
  void Execute();
  virtual void Start() = 0;
  virtual void Finish() = 0;
  virtual void NewPage();
  virtual void AbortPage();
  void Abort();
  void Reset();
  void AddReportEvent(TReportEventType type, const void* key, TNotifyEvent handler);
  void RemoveReportEvent(TReportEventType type, const void* key);
  virtual void AllowPreviewOnly();
  virtual void AllowPrinterOnly();
  virtual void AllowAll();
  bool OutputInvalid() const;
  int CurrentPage() const { return FCurrentPage; }
  int RelativePage() const { return FCurrentPage + PageNumOffset; }
  virtual int GetDestination() const { return 0; }

  // ---- Paper, orientation and printer settings ----
  bool NoPrinters() const;
  double PageWidth() const;
  double PageHeight() const;
  bool SetPaperSize(int size, double width, double height);
  TOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TOrientation value);
  int Copies() const { return FCopies; }
  void SetCopies(int value);
  int PrinterIndex() const;
  void SetPrinterIndex(int value);
  bool SelectPrinter(const QString& printerName);
  bool SelectPaper(const QString& paperName);
  virtual bool SelectBin(const QString& binName);
  bool SupportBin(int binNum);
  bool SupportPaper(int paperNum);
  bool SupportOrientation();
  bool SupportDuplex();
  bool SupportCollate();
  const QList<TNumberedName>* Bins();
  const QList<TNumberedName>* Papers();
  const QStringList* Fonts();
  const QStringList* Printers();
  int MaxCopies();
  TDuplex Duplex();
  void SetDuplex(TDuplex value);
  bool Collate();
  void SetCollate(bool value);
  TDevMode* DevMode() const;
  QString DeviceName() const;
  QString DriverName() const;
  QString Port() const;
  const QString& OutputName() const { return FOutputName; }
  void SetOutputName(const QString& value);
  void ReleasePrinter();
  void RecoverPrinter();
  void ResetPrinter();
  bool ShowPrintDialog();
  bool ShowPrinterSetupDialog();
  TRPBaseDevice* LocalDevice() const { return FLocalDevice; }
  void SetLocalDevice(TRPBaseDevice* device) { FLocalDevice = device; }
  // The device in use: the local one, else the process-wide printer device.
  TRPBaseDevice& Device() const;
  double NoPrinterPageWidth() const { return XI2U(FNoPrinterPageWidth); }
  double NoPrinterPageHeight() const { return YI2U(FNoPrinterPageHeight); }
  void SetNoPrinterPageWidth(double value) { FNoPrinterPageWidth = XU2I(value); }
  void SetNoPrinterPageHeight(double value) { FNoPrinterPageHeight = YU2I(value); }

  // ---- Text output ----
  void Print(const QString& text);
  void Println(const QString& text);
  void PrintXY(double x, double y, const QString& text);
  void PrintLeft(const QString& text, double pos);
  void PrintCenter(const QString& text, double pos);
  void PrintRight(const QString& text, double pos);
  void PrintBlock(const QString& text, double pos, double width);
  // xPos, margin and width in inches.
  void PrintJustify(const QString& text, double xPos, TPrintJustify justify, double margin,
                    double width);
  void PrintHeader(const QString& text, TPrintJustify justify);
  void PrintFooter(const QString& text, TPrintJustify justify);
  void PrintCharJustify(const QString& text, QChar ch, double xPos);
  void PrintTab(const QString& text);
  QString TruncateText(const QString& value, double width);
  // Printed width in report units.
  virtual double TextWidth(const QString& text);
  TSize GetTextExtent(const QString& value);
  void StartLink(const QString& hyperlink);
  void EndLink();
  QString MakeLink(const QString& displayText, const QString& hyperlink) const;
  const QString& HyperLink() const { return FHyperLink; }

  // ---- Tab stops ----
  void SetTab(double newPos, TPrintJustify newJustify, double newWidth, double newMargin,
              int newLines, int newShade);
  virtual void Tab(int leftWidth, int rightWidth, int topWidth, int bottomWidth,
                   int shadeOverride);
  void ResetTabs();
  void ClearTabs();
  void ClearAllTabs();
  const TTab* GetTab(int index) const;
  double TabStart(int index) const;
  double TabEnd(int index) const;
  double TabWidth(int index) const;
  void FinishTabBox(int width);
  bool PushTabs();
  bool PopTabs();
  bool SaveTabs(int index);
  bool RestoreTabs(int index);
  int TabShade() const { return FTabShade; }
  void SetTabShade(int value);

  // ---- Fonts ----
  virtual void SetFont(const QString& newName, double newSize);
  std::unique_ptr<TCanvasFont> CreateFont(const QString& newName, int newSize) const;
  void AssignFont(const TCanvasFont& font);
  const TSaveFont& GetBaseFont() const { return FBaseFont; }
  void SetBaseFont(const TSaveFont& font);
  QString FontName() const { return FBaseFont.Name; }
  void SetFontName(const QString& value);
  TColor FontColor() const { return FBaseFont.Color; }
  void SetFontColor(TColor value);
  TFontPitch FontPitch() const { return FBaseFont.Pitch; }
  void SetFontPitch(TFontPitch value);
  int FontCharset() const { return FBaseFont.CharSet; }
  void SetFontCharset(int value);
  double FontSize() const { return FBaseFont.Size; }
  void SetFontSize(double value);
  double FontHeight() const { return YI2U(FBaseFont.Height); }
  void SetFontHeight(double value);
  double FontWidth() const { return XI2U(FBaseFont.Width); }
  void SetFontWidth(double value);
  bool Bold() const { return FBaseFont.Bold; }
  void SetBold(bool value);
  bool Underline() const { return FBaseFont.Underline; }
  void SetUnderline(bool value);
  bool Italic() const { return FBaseFont.Italic; }
  void SetItalic(bool value);
  bool Strikeout() const { return FBaseFont.Strikeout; }
  void SetStrikeout(bool value);
  bool Superscript() const { return FBaseFont.Superscript; }
  void SetSuperscript(bool value);
  bool Subscript() const { return FBaseFont.Subscript; }
  void SetSubscript(bool value);
  int FontRotation() const { return FBaseFont.Rotation; }
  void SetFontRotation(int value);
  TFontAlign FontAlign() const { return FBaseFont.Align; }
  void SetFontAlign(TFontAlign value);
  HFont FontHandle();
  void SelectRPFont();
  void SelectCanvasFont();
  bool PushFont();
  bool PopFont();
  bool SaveFont(int index);
  bool RestoreFont(int index);
  virtual void FontChanged();
  virtual void HookCanvasFont();
  virtual void UnhookCanvasFont();

  // ---- Drawing ----
  virtual TCanvas& Canvas();
  virtual void TabRectangle(double x1, double y1, double x2, double y2) = 0;
  virtual void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source,
                         TColor color) = 0;
  virtual void FloodFill(double x, double y, TColor color, TFillStyle fillStyle) = 0;
  virtual void FrameRect(const TRect& rect) = 0;
  virtual void CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) = 0;
  virtual void FillRect(const TRect& rect) = 0;
  virtual void DrawFocusRect(const TRect& rect) = 0;
  virtual void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) = 0;
  virtual void Draw(double x, double y, const TGraphic& graphic) = 0;
  virtual void Ellipse(double x1, double y1, double x2, double y2) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4) = 0;
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  virtual void PrintBitmap(double x, double y, double scaleX, double scaleY,
                           const TBitmap& bitmap) = 0;
  virtual void PrintBitmapRect(double x1, double y1, double x2, double y2,
                               const TBitmap& bitmap) = 0;
  virtual void PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                              const QString& imageType) = 0;
  virtual void Rectangle(double x1, double y1, double x2, double y2) = 0;
  virtual void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual void StretchDraw(const TRect& rect, const TGraphic& graphic) = 0;
  virtual void TextRect(const TRect& rect, double x, double y, const QString& text) = 0;
  virtual void PrintData(const QString& value) = 0;
  virtual void PrintDataStream(QIODevice& stream, qint64 bufSize) = 0;
  virtual void RegisterGraphic(int) {}
  virtual void ReuseGraphic(int) {}
  virtual void UnregisterGraphic(int) {}
  virtual void SetPen(TColor newColor, TPenStyle newStyle, int newWidth, TPenMode newMode);
  std::unique_ptr<TPen> CreatePen(TColor newColor, TPenStyle newStyle, int newWidth,
                                 TPenMode newMode) const;
  virtual void SetBrush(TColor newColor, TBrushStyle newStyle, TBitmap* newBitmap);
  std::unique_ptr<TBrush> CreateBrush(TColor newColor, TBrushStyle newStyle,
                                     TBitmap* newBitmap) const;
  TFrameMode FrameMode() const { return FFrameMode; }
  virtual void SetFrameMode(TFrameMode value) { FFrameMode = value; }
  TBKMode TextBKMode() const { return FTextBKMode; }
  virtual void SetTextBKMode(TBKMode value);
  TColor BKColor();
  virtual void SetBKColor(TColor value);
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  double Zoom() const { return FZoom; }  // percent
  virtual void SetScaleX(double value) { FScaleX = value; }
  virtual void SetScaleY(double value) { FScaleY = value; }
  double CalcGraphicHeight(double width, const TGraphic& graphic) const;
  double CalcGraphicWidth(double height, const TGraphic& graphic) const;

  // ---- Memo printing ----
  int MemoLines(TBaseMemoBuf& memoBuf);
  QString GetMemoLine(TBaseMemoBuf& memoBuf, bool& eol);
  virtual double PrintMemo(TBaseMemoBuf& memoBuf, int lines, bool printTabs);

  // ---- Macros, page variables, status line, page selection ----
  QString Macro(TMacroID macroId);
  virtual QString PIVar(const QString&) { return QString(); }
  virtual void SetPIVar(const QString&, const QString&) {}
  virtual QString GetPIVar(const QString& varName) { return varName; }
  const QStringList& MacroData() const { return FMacroData; }
  void SetMacroData(const QStringList& lines) { FMacroData = lines; }
  TLabel* StatusLabel() const;
  void SetStatusLabel(TLabel* label);
  const QString& StatusFormat() const { return FStatusFormat; }
  void SetStatusFormat(const QString& format) { FStatusFormat = format; }
  const QStringList& StatusText() const { return FStatusText; }
  void SetStatusText(const QStringList& lines) { FStatusText = lines; }
  // The status line as the label would show it.
  QString StatusLine() const;
  void UpdateStatus();
  bool PageSelected(int page) const;
  int FirstPage() const { return FFirstPage; }
  int LastPage() const { return FLastPage; }
  const QString& Selection() const { return FSelection; }
  void SetFirstPage(int value) { FFirstPage = value; }
  void SetLastPage(int value) { FLastPage = value; }
  void SetSelection(const QString& value) { FSelection = value; }

  // ---- Plain settings ----
  int JobPages = 9999;
  double FixedTabWidth = 0.5;  // report units
  bool NoBufferLine = false;
  bool NoNTColorFix = false;
  bool Threaded = false;
  QDateTime ReportDateTime;
  TTabJustify TabJustify = tjNone;
  TColor TabColor = clBlack;
  TColor BoxLineColor = clBlack;
  QString Title = QStringLiteral("Duzo Report");
  bool TransparentBitmaps = false;
  bool IgnoreRPTF = false;
  int CurrentPass = 1;
  int TotalPasses = 1;
  int PageNumOffset = 0;
  // Kept for callers (the width of the text they are about to print); not used here.
  double TextFieldWidth = 0;
  TPrintJustify ParaJustify = pjLeft;
  bool UseDrawText = false;
  bool PageInvalid() const { return FPageInvalid; }
  bool Aborted() const { return FAborted; }
  bool Printing() const { return FPrinting; }
  int XDPI() const { return FXDPI; }
  int YDPI() const { return FYDPI; }

  TNotifyEvent OnPrint;
  TPrintPageEvent OnPrintPage;
  TNotifyEvent OnBeforePrint;
  TNotifyEvent OnAfterPrint;
  TNotifyEvent OnNewPage;
  TNotifyEvent OnNewColumn;
  TNotifyEvent OnPrintHeader;
  TNotifyEvent OnPrintFooter;
  TNotifyEvent OnEndOfSection;
  TDecodeImageEvent OnDecodeImage;

protected:
  // The events, in the order a run fires them.
  virtual void DoPrint();
  virtual bool DoPrintPage();
  virtual void DoBeforePrint();
  virtual void DoAfterPrint();
  virtual void DoNewPage();
  virtual void DoNewColumn();
  virtual void DoPrintHeader();
  virtual void DoPrintFooter();
  virtual void DoEndOfSection();
  virtual void HyperLinkChanged() {}

  // The four print operations of a descendant: x and width in inches, at the cursor baseline.
  virtual void PrintCenterInch(const QString& text, double x) = 0;
  virtual void PrintLeftInch(const QString& text, double x) = 0;
  virtual void PrintRightInch(const QString& text, double x) = 0;
  virtual void PrintBlockInch(const QString& text, double x, double width) = 0;

  // Refusals: outside a run (and the silent abort after Abort), during a run.
  void CheckPrinting() const;
  void CheckNotPrinting() const;
  // Applies the pending orientation.
  void ApplyOrientation();
  // Resolution and unprintable strips from the device.
  void RefreshDeviceMetrics();
  // Fires the begin-page or end-page handlers, front to back.
  void FireReportEvents(TReportEventType type);
  // Moves the cursor along the baseline by a distance in report units.
  void AdvanceCursor(double distance);
  double CursorXInch() const { return FCursorX; }
  double CursorYInch() const { return FCursorY; }
  void SetCursorXInch(double x) { FCursorX = x; }
  double OriginXInch() const { return FOriginX; }
  double OriginYInch() const { return FOriginY; }
  double AscentInch() const { return FAscent; }
  double DescentInch() const { return FDescent; }
  double LineHeightInch() const { return FLineHeight; }
  // Sets the pending font-change flag and state for the writer's font dump.
  bool FontChangeDisabled() const { return FFontChangeDisabled; }
  // Offers a segment from the last line point to (x, y) (report units with the origin) to
  // the line merging; true when taken. The last line point before the call is put in
  // fromX, fromY either way.
  bool BufferLine(double x, double y, double& fromX, double& fromY);
  void SetLastLinePoint(double x, double y);
  double LastLineX() const { return FLastLineX; }
  double LastLineY() const { return FLastLineY; }
  // Frees the font cache and the buffered lines at the end of a run.
  void EndRunCleanup();
  void CreateLineLists();
  // Draws the merged lines of the page (the composer's own end-page handler).
  void DrawBufferedLines();

  bool FPrinting = false;
  bool FAborted = false;
  bool FPageInvalid = false;
  // Set by Execute when the drawing procedure failed: Finish then keeps no output file.
  bool FRunFailed = false;
  int FCurrentPage = 0;
  int FXDPI = 300;
  int FYDPI = 300;
  TTextMetric FTextMetrics;

  // Font sizes also travel in the pixels a platform font is asked for and in measured
  // device pixels.
  // Height of the canvas font for a height in inches (vertical scale and zoom applied).
  int CanvasFontPixels(double inches) const;
  // Height of a platform font for a report-font height in inches (zoom applied).
  int FontPixels(double inches) const;
  double FontPixelsToInches(int pixels) const;
  // A text metric of the selected font, in inches at 100 percent scale.
  double MetricToInches(int pixels) const;
  // A measured width in device pixels, in inches.
  double MeasuredToInchesX(int pixels) const;

private:
  struct THandler {
    const void* Key;
    TNotifyEvent Call;
  };

  double LineTopInch() const { return LineBottomInch() - FLineHeight; }
  double LineBottomInch() const { return FCursorY + FDescent; }
  double SheetWidthInch() const;
  double SheetHeightInch() const;
  void AddToLineList(std::vector<TLineList>& list, double from, double to, double at);
  void PrintPiecesAtCursor(const QString& piece);
  void SetCanvasFontHeightPixels(int pixels);
  // Turns one style of the canvas font on or off; the report font follows it.
  void SetCanvasFontStyle(bool TFontStyles::*flag, bool value);
  void CopyCanvasFontToReportFont();
  void ApplyReportFontToCanvas();
  int ChooseCharset(const TSaveFont& font) const;
  void TabBorder(double x1, double y1, double x2, double y2, int width, bool flag,
                 const TPen& saved);

  // Units and scale.
  TPrintUnits FUnits = unInch;
  double FUnitsFactor = 1;
  double FScaleX = 100;
  double FScaleY = 100;
  double FZoom = 100;
  int FAddX = 0;
  int FAddY = 0;

  // Sheet, margins and section (inches).
  double FNoPrinterPageWidth = 8.5;
  double FNoPrinterPageHeight = 11;
  double FLeftWaste = 0;
  double FRightWaste = 0;
  double FTopWaste = 0;
  double FBottomWaste = 0;
  double FMarginLeft = 0;  // report units, as last set
  double FMarginRight = 0;
  double FMarginTop = 0;
  double FMarginBottom = 0;
  double FLeftMarginLine = 0;
  double FRightMarginLine = 0;
  double FTopMarginLine = 0;
  double FBottomMarginLine = 0;
  double FSectionLeft = 0;
  double FSectionRight = 0;
  double FSectionTop = 0;
  double FSectionBottom = 0;
  double FOriginX = 0;
  double FOriginY = 0;

  // Cursor, lines and columns (inches).
  double FCursorX = 0;
  double FCursorY = 0;
  double FAscent = 0;
  double FDescent = 0;
  double FLineHeight = 0;
  TLineHeightMethod FLineHeightMethod = lhmFont;
  int FLinesPerInch = 6;
  int FLineNum = 0;
  int FColumnNum = 1;
  int FColumns = 1;
  double FColumnWidth = 0;
  double FColumnGap = 0;

  // Saved positions, tabs and fonts.
  std::array<std::optional<TCursorPosition>, 10> FSavedPositions;
  std::vector<TCursorPosition> FPositionStack;
  std::optional<TTabList> FTabList;
  int FCurrentTab = -1;
  bool FOnTab = false;
  bool FBeforeTabs = true;
  std::array<std::optional<TTabList>, 10> FSavedTabs;
  std::vector<TTabList> FTabStack;
  int FTabShade = 0;
  std::array<TSaveFont, 10> FSavedFonts;
  std::vector<TSaveFont> FFontStack;
  bool FBlockText = false;

  // The report font and its coupling to the canvas font.
  TSaveFont FBaseFont;
  std::vector<TSaveFont> FFontCache;
  std::function<void()> FSavedFontChange;
  TCanvas* FHookedCanvas = nullptr;
  bool FFontChangedFlag = true;
  bool FFontChangeDisabled = false;

  // Devices and printer settings.
  TRPBaseDevice* FLocalDevice = nullptr;
  QString FOutputName;
  int FPrinterIndex = -1;
  TOrientation FOrientation = poPortrait;
  TOrientation FPendingOrientation = poPortrait;
  int FCopies = 1;
  TBKMode FTextBKMode = bkTransparent;
  TFrameMode FFrameMode = fmInside;
  std::uint8_t FValidDestinations = 0x1F;  // kinds 0 to 4

  // Page events and line merging.
  std::vector<THandler> FBeginPageHandlers;
  std::vector<THandler> FEndPageHandlers;
  std::optional<std::vector<TLineList>> FVertLines;
  std::optional<std::vector<TLineList>> FHorzLines;
  double FLastLineX = 0;
  double FLastLineY = 0;

  // Macros, status and selection.
  QStringList FMacroData;
  TControlRef<TLabel> FStatusLabel;
  QElapsedTimer FStatusShown;  // since the label last got a text
  QString FStatusFormat = QStringLiteral("Printing page %p");
  QStringList FStatusText;
  int FFirstPage = 1;
  int FLastPage = OpenLastPage;
  QString FSelection;
  QString FHyperLink;
};

} // namespace qx

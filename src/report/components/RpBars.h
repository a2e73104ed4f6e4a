#pragma once
// Bar-code symbols drawn one at a time onto a page composer, in the composer's units, with an
// optional human-readable line: Interleaved 2 of 5, Code 39 (with the full-ASCII extension),
// POSTNET (with the facing identification marks), Code 128, UPC-A and EAN-13.
//
// A symbol runs along its axis from Left and grows its bars across the axis from Top. The
// rotation turns both axes: Rot0 runs along +X with bars toward +Y, Rot90 along -Y with bars
// toward +X, Rot180 along -X with bars toward -Y, Rot270 along +Y with bars toward -X.
// Position is the one anchor along the axis; BarCodeJustify says which edge it names.

#include "report/engine/composer/RpDefine.h"

#include "platform/gfx/GdiObjects.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qx {

class TBaseReport;

enum TBarCodeRotation : std::uint8_t { Rot0, Rot90, Rot180, Rot270 };
enum TCodePage128 : std::uint8_t { cpCodeA, cpCodeB, cpCodeC };

// Draws one bar in place of the composer (corners in report units).
using TOverrideBar = std::function<void(double X1, double Y1, double X2, double Y2)>;
// Only its presence counts: it switches the symbol to override mode.
using TOverrideText = std::function<void(const QString& Text)>;

class TRPBarsBase {
public:
  explicit TRPBarsBase(TBaseReport* baseRpt);
  virtual ~TRPBarsBase();
  TRPBarsBase(const TRPBarsBase&) = delete;
  TRPBarsBase& operator=(const TRPBarsBase&) = delete;

  // Keeps only the characters the symbology accepts.
  virtual void SetText(const QString& value);
  virtual void SetUseChecksum(bool value) { FUseChecksum = value; }
  virtual void SetPrintReadable(bool value) { FPrintReadable = value; }
  // Draws the whole symbol at the current placement, then the readable line.
  virtual void Print() = 0;
  virtual bool IsValidChar(QChar) const { return true; }
  // Puts the anchor that BarCodeJustify names at x and the top at y, then prints.
  void PrintXY(double x, double y);

  TBaseReport* BaseReport() const { return FBaseReport; }
  void SetBaseReport(TBaseReport* value) { FBaseReport = value; }
  const QString& Text() const { return FText; }
  double Width() const { return GetWidth(); }
  QString Checksum() const { return GetChecksum(); }

  // Along the axis.
  TPrintJustify BarCodeJustify() const { return FBarCodeJustify; }
  // Keeps the symbol where it is: the new anchor takes the current value of its edge.
  void SetBarCodeJustify(TPrintJustify value);
  double Position() const { return FPosition; }
  void SetPosition(double value) { FPosition = value; }
  double Left() const;
  double Right() const;
  double Center() const;
  void SetLeft(double value);
  void SetRight(double value);
  void SetCenter(double value);

  // Across the axis. The setters work as for an unrotated symbol whatever the rotation.
  double Top() const { return FTop; }
  void SetTop(double value) { FTop = value; }
  double Bottom() const;
  void SetBottom(double value);
  double BarTop() const;
  void SetBarTop(double value);
  double BarBottom() const;
  void SetBarBottom(double value);
  double Height() const { return FBarHeight + ReadableHeight(); }
  // The composer's line height for the readable line; 0 without one or without the line.
  double ReadableHeight() const;

  double BarWidth() const { return FBarWidth; }
  void SetBarWidth(double value) { FBarWidth = value; }
  double BarHeight() const { return FBarHeight; }
  void SetBarHeight(double value) { FBarHeight = value; }
  double WideFactor() const { return FWideFactor; }
  void SetWideFactor(double value) { FWideFactor = value; }
  bool UseChecksum() const { return FUseChecksum; }
  bool PrintReadable() const { return FPrintReadable; }
  bool PrintChecksum() const { return FPrintChecksum; }
  void SetPrintChecksum(bool value) { FPrintChecksum = value; }
  bool PrintTop() const { return FPrintTop; }
  void SetPrintTop(bool value) { FPrintTop = value; }
  TPrintJustify TextJustify() const { return FTextJustify; }
  void SetTextJustify(TPrintJustify value) { FTextJustify = value; }
  TBarCodeRotation BarCodeRotation() const { return FBarCodeRotation; }
  void SetBarCodeRotation(TBarCodeRotation value) { FBarCodeRotation = value; }
  const TOverrideBar& OverrideBar() const { return FOverrideBar; }
  void SetOverrideBar(TOverrideBar value) { FOverrideBar = std::move(value); }
  const TOverrideText& OverrideText() const { return FOverrideText; }
  void SetOverrideText(TOverrideText value) { FOverrideText = std::move(value); }

protected:
  virtual void PrintText();
  virtual double GetWidth() const { return 0; }
  // The element codes of one encoded character or symbol value, in drawing order.
  virtual QString GetCharPattern(QChar ch) const = 0;
  virtual QString GetChecksum() const { return {}; }
  // Size of one element; the three values carry over from the element before.
  virtual void GetBarMetrics(QChar code, double& width, double& height, double& top) const = 0;
  // The characters actually encoded.
  virtual QString GetCodeText() const { return FText; }

  // The print frame: checks for a composer, saves and sets the canvas pen and brush, runs
  // the drawing and gives the pen and brush back, also when the drawing raises.
  void PrintFramed(const std::function<void()>& draw);
  // Start of the symbol's own drawing: cursor to the along-axis start and the bar top.
  void HomeCursor();
  void DrawPattern(const QString& pattern, bool firstIsBar, bool addGap);
  void DrawBar(double x1, double y1, double x2, double y2);
  // Prints one readable line by the rotation and text justification.
  void DrawReadable(QString line);
  bool IsOverride() const { return FIsOverride; }
  // The composer; only called where the frame guarantees one.
  TBaseReport& Report() const { return *FBaseReport; }
  // Along-axis distance in the composer's units, or unchanged without a composer.
  double InchesToUnits(double inches) const;
  // Sign of the along-axis direction (+1 for Rot0 and Rot270) and of the cross axis (+1
  // for Rot0 and Rot90).
  double AlongSign() const;
  double CrossSign() const;
  // Element width of 2 of 5 and Code 39: "1" narrow, "2" WideFactor narrow elements.
  double NarrowWideWidth(QChar code) const;

  double FWideFactor = 0;
  double FBarWidth = 0.01;
  double FBarHeight = 0.5;
  double FPosition = 0;
  double FTop = 0;
  TBaseReport* FBaseReport = nullptr;
  QString FText;
  double CurrX = 0;
  double CurrY = 0;
  bool FUseChecksum = false;
  std::int32_t FModulas = 0;
  bool FPrintReadable = true;
  bool FPrintChecksum = false;
  bool FPrintTop = false;
  TPrintJustify FTextJustify = pjCenter;
  TPrintJustify FBarCodeJustify = pjLeft;
  TBarCodeRotation FBarCodeRotation = Rot0;
  TOverrideBar FOverrideBar;
  TOverrideText FOverrideText;
  bool FIsOverride = false;

private:
  void CheckOverride() { FIsOverride = bool(FOverrideBar) || bool(FOverrideText); }
  void CheckBaseReport();
  void SaveDrawing();
  void RestoreDrawing();

  std::unique_ptr<TBrush> SaveBrush;
  std::unique_ptr<TPen> SavePen;
};

class TRPBars2of5 : public TRPBarsBase {
public:
  explicit TRPBars2of5(TBaseReport* baseRpt);
  void Print() override;
  bool IsValidChar(QChar ch) const override;

protected:
  void PrintText() override;
  double GetWidth() const override;
  QString GetCharPattern(QChar ch) const override;
  QString GetChecksum() const override;
  void GetBarMetrics(QChar code, double& width, double& height, double& top) const override;
  QString GetCodeText() const override;
};

class TRPBarsCode39 : public TRPBarsBase {
public:
  explicit TRPBarsCode39(TBaseReport* baseRpt);
  void Print() override;
  bool IsValidChar(QChar ch) const override;
  bool Extended() const { return FExtended; }
  // Does not filter Text again.
  void SetExtended(bool value) { FExtended = value; }
  // Text with each character replaced by its full-ASCII sequence.
  QString ExtendedText() const;

protected:
  double GetWidth() const override;
  QString GetCharPattern(QChar ch) const override;
  QString GetChecksum() const override;
  void GetBarMetrics(QChar code, double& width, double& height, double& top) const override;
  QString GetCodeText() const override;

private:
  bool FExtended = false;
};

class TRPBarsPostNet : public TRPBarsBase {
public:
  explicit TRPBarsPostNet(TBaseReport* baseRpt);
  // Digits only; the first 11 when longer, left-padded with "0" to 5 when shorter.
  void SetText(const QString& value) override;
  void Print() override;
  bool IsValidChar(QChar ch) const override;
  // Facing identification marks: first bar at along-axis x, top at y.
  void PrintFimA(double x, double y);
  void PrintFimB(double x, double y);
  void PrintFimC(double x, double y);

protected:
  double GetWidth() const override;
  QString GetCharPattern(QChar ch) const override;
  QString GetChecksum() const override;
  void GetBarMetrics(QChar code, double& width, double& height, double& top) const override;
  QString GetCodeText() const override;

private:
  double SpaceWidth() const;
  void PrintFim(const QString& pattern, double x, double y);
};

class TRPBarsCode128 : public TRPBarsBase {
public:
  explicit TRPBarsCode128(TBaseReport* baseRpt);
  void Print() override;
  bool IsValidChar(QChar ch) const override;
  TCodePage128 CodePage() const { return FCodePage; }
  void SetCodePage(TCodePage128 value) { FCodePage = value; }
  bool Optimize() const { return FOptimize; }
  void SetOptimize(bool value) { FOptimize = value; }
  // The start code set of the last encoding.
  TCodePage128 CodePageUsed() const { return FCodePageUsed; }
  // The symbol's data values (without start, check and stop), choosing the start set.
  std::vector<int> GetEncoded() const;
  // The check value of the values under a start set.
  static int CheckValue(TCodePage128 start, const std::vector<int>& values);

protected:
  double GetWidth() const override;
  // The pattern of a symbol value 0 to 105 (103 to 105 are the starts), given as its code.
  QString GetCharPattern(QChar ch) const override;
  QString GetChecksum() const override;
  void GetBarMetrics(QChar code, double& width, double& height, double& top) const override;

private:
  // Encodes Text from a start set; stops when maxLen is above 0 and reached.
  std::vector<int> EncodeText(TCodePage128 start, std::size_t maxLen) const;

  TCodePage128 FCodePage = cpCodeA;
  mutable TCodePage128 FCodePageUsed = cpCodeA;
  mutable TCodePage128 FUseCodePage = cpCodeA;
  bool FOptimize = true;
};

class TRPBarsUPC : public TRPBarsBase {
public:
  explicit TRPBarsUPC(TBaseReport* baseRpt);
  // Digits only, cut or left-padded with "0" to the data length.
  void SetText(const QString& value) override;
  // The check digit is always part of the symbol.
  void SetUseChecksum(bool) override { FUseChecksum = true; }
  void Print() override;
  bool IsValidChar(QChar ch) const override;

protected:
  void PrintText() override;
  double GetWidth() const override;
  QString GetCharPattern(QChar ch) const override;
  QString GetChecksum() const override;
  void GetBarMetrics(QChar code, double& width, double& height, double& top) const override;
  QString GetCodeText() const override;
  // The readable line's font size: fitted between the guard bars, then 0.9 of that.
  virtual double FitFontSize();
  // The size found by lowering the font in 0.1-point steps until the sample fits, times 0.9;
  // the composer's size is put back.
  double FitSize(const QString& sample);

  // Prints the readable pieces: the first digit, two groups, and the check digit unless it is
  // empty. The first and check digits print at smallSize and the groups at groupSize (a size
  // of 0 keeps the font); the rotated line lies crossFactor line heights beyond the bottom.
  void PrintRetailLine(const QString& first, const QString& group1, const QString& group2,
                       const QString& check, double smallSize, double groupSize,
                       double crossFactor);

  bool FPrintingGuard = false;
  std::int32_t ValidLen = 11;
};

class TRPBarsEAN : public TRPBarsUPC {
public:
  explicit TRPBarsEAN(TBaseReport* baseRpt);

protected:
  void PrintText() override;
  double FitFontSize() override;
};

} // namespace qx

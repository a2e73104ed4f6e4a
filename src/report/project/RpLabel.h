#pragma once
// TLabelShell: prints sheets of labels. It knows the geometry of the label stocks, walks the
// label positions of each sheet row by row or column by column, leaves positions empty on
// request, draws the label outlines, and calls the owner's events for each label, page and
// report. Lengths are in inches.

#include "report/project/RpShell.h"

#include "platform/gfx/GdiObjects.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qx {

class TLabelShell;

enum TLabelShape : std::uint8_t { lsRoundRect, lsRect, lsRound };

enum TLabelBrand : std::uint8_t {
  lbAV5167, lbAV5267, lbAV5927, lbAV5160, lbAV5260, lbAV5920, lbAV5161, lbAV5261, lbAV5162, lbAV5262,
  lbAV5922, lbAV5163, lbAV5263, lbAV5923, lbAV5963, lbAV5164, lbAV5264, lbAV5667, lbAV5660, lbAV5930,
  lbAV5661, lbAV5662, lbAV5932, lbAV5663, lbAV5664, lbAV5165, lbAV5265, lbAV5266, lbAV5066, lbAV5766,
  lbAV5866, lbAV5966, lbAV5366, lbAV5293, lbAV5294, lbAV5295, lbAV5196, lbAV5096, lbAV5896, lbAV5197,
  lbAV5097, lbAV5897, lbAV5198, lbAV5199FACE, lbAV5199SPINE, lbAV5395, lbAV5095, lbAV5895BADGE,
  lbAV5895SPINE, lbAV5371, lbAV5376, lbAV5377, lbAV5372, lbAV5911, lbAV5383, lbAV5390, lbAV5883,
  lbAV5384, lbAV5392, lbAV5385, lbAV5386, lbAV5388, lbAV5389, lbAV12_294, lbAV12_295, lbAV12_296,
  lbAV12_297, lbAV5305, lbAV5309, lbAV5315, lbAV5361, lbAV5362, lbAV5361SINGLE, lbAV5362SINGLE,
  lbAV5364, lbAV5364S, lbAV8160, lbAV8460, lbAV8920, lbAV8161, lbAV8162, lbAV8462, lbAV8922, lbAV8163,
  lbAV8463, lbAV8923, lbAV8164, lbAV8165, lbAV8166, lbAV8167, lbAV8927, lbAV8196, lbAV8315,
  lbAV8316PORTRAIT, lbAV8316LANDSCAPE, lbAV8371, lbAV8376, lbAV8377, lbAV8372, lbAV8660, lbAV8930,
  lbAV8662, lbAV8932, lbAV8663, lbAV6460, lbAV6464, lbAV6466, lbAV6490, lbAV2160, lbAV2162, lbAV2163,
  lbAV2660, lbAV2662, lbAV2663, lbAV2180, lbAV2181, lbAV2186, lbAV5824, lbAV5836LABEL, lbAV5836TAB,
  lbAV5837LABEL, lbAV5837TAB, lbAV5838LABEL, lbAV5838TAB, lbAV5848LABEL, lbAV5848TAB, lbAV5849LABEL,
  lbAV5849TAB, lbAV5855LABEL, lbAV5855TAB, lbAV5839, lbAV5840, lbAV5841, lbAV5842, lbAV5843, lbAV5844,
  lbAV5845, lbCustom
};

using TLabelEvent = std::function<void(TBaseReport* reportPrinter, TLabelShell* labelShell)>;
using TLabelValidEvent = std::function<void(TBaseReport* reportPrinter, TLabelShell* labelShell, bool& valid)>;

class TLabelShell : public TBaseShell {
public:
  explicit TLabelShell(TComponent* owner);
  ~TLabelShell() override;

  // Prints the labels on the report, or through the Engine when there is none.
  void Execute(TBaseReport* report) override;

  int NumAcross() const { return FNumAcross; }
  void SetNumAcross(int value);
  int NumDown() const { return FNumDown; }
  void SetNumDown(int value);
  double LabelWidth() const { return FLabelWidth; }
  void SetLabelWidth(double value);  // 0 is ignored
  double LabelHeight() const { return FLabelHeight; }
  void SetLabelHeight(double value);  // 0 is ignored
  // The spacing setters store exactly 0 as 0.0001.
  double SpacingLeft() const { return FSpacingLeft; }
  void SetSpacingLeft(double value);
  double SpacingTop() const { return FSpacingTop; }
  void SetSpacingTop(double value);
  double SpacingWidth() const { return FSpacingWidth; }
  void SetSpacingWidth(double value);
  double SpacingHeight() const { return FSpacingHeight; }
  void SetSpacingHeight(double value);
  // The stock: sets its geometry and shape; lbCustom, and a stock whose geometry is not
  // known here, keep the geometry there is.
  TLabelBrand LabelBrand() const { return FLabelBrand; }
  void SetLabelBrand(TLabelBrand value);
  // The eight geometry values of one stock, through the setters.
  void SetLabelLayout(int across, int down, double labelWidth, double labelHeight, double spacingTop,
                      double spacingLeft, double spacingWidth, double spacingHeight);
  TLabelShape LabelShape() const { return FLabelShape; }
  void SetLabelShape(TLabelShape value) { FLabelShape = value; }
  const TPen& DrawPen() const { return *FDrawPen; }
  void SetDrawPen(const TPen& value) { FDrawPen->Assign(value); }

  bool DrawExtents = false;
  bool DrawPreviewOnly = true;
  bool PrintByRow = true;
  double Border = 0;

  // The label position being printed, from 1.
  int Row() const { return FRow; }
  int Col() const { return FCol; }
  // The first position to print on the first sheet (0: from the first), and the number of
  // positions to leave empty before printing; a run consumes them.
  int StartRow = 0;
  int StartCol = 0;
  int SkipNum = 0;

  TLabelEvent OnReportBefore;
  TLabelEvent OnPageBefore;
  TLabelValidEvent OnLabelBefore;
  TLabelValidEvent OnLabelPrint;
  TLabelValidEvent OnLabelAfter;
  TLabelEvent OnPageAfter;
  TLabelEvent OnReportAfter;

protected:
  virtual void DoReportBefore();
  virtual void DoPageBefore();
  virtual void DoLabelBefore(bool& valid);
  virtual void DoLabelPrint(bool& valid);
  virtual void DoLabelAfter(bool& valid);
  virtual void DoPageAfter();
  virtual void DoReportAfter();

private:
  void PrintLabels(TBaseReport& report);
  void DrawOutlines(TBaseReport& report);
  // False when a label reported that no data is left.
  bool PrintLabelAt(TBaseReport& report, int row, int column);
  void PageBeforeHandler(TComponent* sender);
  void PageAfterHandler(TComponent* sender);
  void Fire(const TLabelEvent& event);
  void Fire(const TLabelValidEvent& event, bool& valid);

  int FNumAcross = 3;
  int FNumDown = 10;
  double FLabelWidth = 0;
  double FLabelHeight = 0;
  double FSpacingLeft = 0;
  double FSpacingTop = 0;
  double FSpacingWidth = 0;
  double FSpacingHeight = 0;
  std::unique_ptr<TPen> FDrawPen;
  TLabelBrand FLabelBrand = lbCustom;
  TLabelShape FLabelShape = lsRoundRect;
  int FRow = 0;
  int FCol = 0;
};

} // namespace qx

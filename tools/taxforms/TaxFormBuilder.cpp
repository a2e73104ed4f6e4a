#include "TaxFormBuilder.h"

#include "report/components/RvCsData.h"
#include "report/components/RvCsDraw.h"
#include "report/components/RvCsStd.h"
#include "report/engine/composer/RpDevice.h"
#include "report/engine/composer/RpFitText.h"
#include "report/engine/renderers/RpRenderCanvas.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontModel.h"
#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <functional>

namespace qx::taxforms {

const QStringList ProjectReports{
    "CheckTop",       "CheckMiddle", "CheckBottom", "PrinterGrid",   "Form941",   "Form941V",
    "ScheduleB",      "Form944",     "Form944V",    "Form940",       "Form940V",  "ScheduleA",
    "FormW2",         "FormW2_CopyD1", "FormW2_SSA", "FormW3",       "Form1094C", "Form1094CPage3",
    "Form1095C",      "Form1095CInst", "NJUIDIRA",  "FormNJ927",     "FormWR30",  "FormNJW3"};

Sources ReadSources(const QString& folder) {
  Sources sources;
  sources.Folder = folder;
  sources.Params = ReadParams(folder);
  for (const QString& report : TableReports(folder)) {
    Table table = ReadTable(QDir(folder).filePath(report + QStringLiteral(".txt")));
    if (!sources.Params.contains(report))
      throw TableError({table.File, 1}, "report \"" + report + "\" has no parameter list in params.txt");
    sources.Tables.push_back(std::move(table));
  }
  for (auto it = sources.Params.cbegin(); it != sources.Params.cend(); ++it)
    if (!QFileInfo::exists(QDir(folder).filePath(it.key() + QStringLiteral(".txt"))))
      throw TableError(it->At, "report \"" + it.key() + "\" has no table " + it.key() + ".txt");
  return sources;
}

namespace {

constexpr double Fit = 1e-9;

bool Inside(const Page& page, double x, double y) {
  return x >= -Fit && y >= -Fit && x <= page.Width() + Fit && y <= page.Height() + Fit;
}

void CheckInside(const Page& page, double x1, double y1, double x2, double y2, const Origin& at, const QString& what) {
  if (!Inside(page, x1, y1) || !Inside(page, x2, y2))
    throw TableError(at, what + " leaves the page (" + QString::number(page.Width()) + " x " +
                             QString::number(page.Height()) + " in)");
}

} // namespace

void CheckTable(const Table& table, const ReportParams& params) {
  QMap<QString, const Field*> seen;
  for (const Page& page : table.Pages) {
    for (const Rule& r : page.Rules) CheckInside(page, r.X1, r.Y1, r.X2, r.Y2, r.At, "the rule");
    for (const Box& b : page.Boxes) CheckInside(page, b.X, b.Y, b.X + b.W, b.Y + b.H, b.At, "the box");
    for (const Caption& c : page.Captions) CheckInside(page, c.X, c.Y, c.X, c.Y, c.At, "the caption");
    for (const Field& f : page.Fields) {
      CheckInside(page, f.X, f.Y, f.X + f.W, f.Y + f.H, f.At, "field \"" + f.Name + "\"");
      if (const Field* first = seen.value(f.Name); first && !f.Again)
        throw TableError(f.At, "field \"" + f.Name + "\" is already on line " + QString::number(first->At.Line) +
                                   " (a value printed twice says \"again\")");
      if (!seen.contains(f.Name)) seen.insert(f.Name, &f);
      if (!params.Names.contains(f.Name))
        throw TableError(f.At, "field \"" + f.Name + "\" is not a parameter of " + table.Report + " (" +
                                   params.At.Where() + ")");
    }
  }
  for (const QString& name : params.Names)
    if (!seen.contains(name))
      throw TableError({table.File, table.Pages.front().At.Line},
                       "parameter \"" + name + "\" of " + table.Report + " (" + params.At.Where() + ") has no field");
}

namespace {

// Runs draw inside a page composer writing a snapshot in memory; gives the snapshot. The
// composer measures on the device given, or, without one, where a print run measures: on the
// printer, or on the render device when none is installed.
QByteArray Compose(TRPBaseDevice* device, bool landscape, const std::function<void(TBaseReport&)>& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.NoBufferLine = true;
  writer.SetLocalDevice(device);
  if (landscape) writer.SetOrientation(poLandScape);
  writer.OnPrint = [&](TComponent*) { draw(writer); };
  writer.Execute();
  return buffer.data();
}

void SetTableFont(TCanvasFont& font, const QString& name, double size, bool bold, bool italic) {
  font.SetName(name);
  font.SetHeight(-int(std::lround(size * font.PixelsPerInch / 72.0)));
  font.SetColor(clBlack);
  TFontStyles styles;
  styles.Bold = bold;
  styles.Italic = italic;
  font.SetStyle(styles);
}

// The drop from a text control's top to its baseline in the font.
double BaselineDrop(TBaseReport& composer, const TCanvasFont& font) {
  composer.AssignFont(font);
  composer.SetLineTop(0);
  return composer.YPos();
}

// The cap height the generator centres a value's baseline by, as a part of the em.
constexpr double CapHeight = 0.68;
// How far a value's ascent keeps below its area's top, and its baseline above its bottom: a
// half-point rule of the printed box may run along the edge, and the composer rounds to its
// pixels.
constexpr double EdgeClearance = 0.375 / 72;
// Left- and right-aligned values keep this far from their area's sides.
constexpr double SidePad = 0.015;
// A name or address keeps the room the windows' text boxes keep between their frame and
// their text, 4 pixels at 96 per inch, from its area's sides whatever its alignment.
constexpr double BoxPad = 4.0 / 96;
constexpr TColor ShadeColor = 0xE0E0E0;

// The resolutions of the printers a form may go to, office lasers and inkjets. A printer
// measures a text in whole pixels of each character at its resolution, so the same text is
// wider on one printer than on another, and wider there than on the render device a run
// without a printer measures on.
constexpr int PrinterResolutions[] = {300, 360, 600, 720, 1200, 1440, 2400};

// Measures texts as a printer of the resolution measures them, with no printer installed.
class PrinterMeasure : public TRPBaseDevice {
public:
  explicit PrinterMeasure(int dpi) : Dpi(dpi) {
    Scratch.DpiX = Scratch.DpiY = dpi;
    InitBase();
  }
  TCanvas& Canvas() override { return Scratch; }
  int XDPI() override { return Dpi; }
  int YDPI() override { return Dpi; }
  int TextWidth(const QString& value) override { return PrinterTextWidth(Scratch, value); }

private:
  int Dpi;
  TCanvas Scratch;
};

// A field's control and its longest value.
struct Fitting {
  const Field* Source = nullptr;
  const TDuzoText* Control = nullptr;
  QString Longest;
};

// The widest a text's ink in the composer's font can be, as the renderers draw it: the
// advances of its characters, unrounded, at the em the page keeps for the font. A report font
// keeps its height while its pixel count on the device stays the same, so the page holds
// either the size asked for or the device's whole pixels of it, whichever came first.
double InkWidth(TBaseReport& composer, const QString& text) {
  const FontFace& face = composer.Canvas().Font.Handle()->Face();
  const double em = std::max(composer.FontHeight(), std::abs(composer.Canvas().Font.Height()) / double(composer.YDPI()));
  double units = 0;
  ForEachCodePoint(text, [&](char32_t c) { units += face.AdvanceUnits(c); });
  return units * em / face.UnitsPerEm();
}

// Refuses the field whose longest value a print run measuring on the composer's device would
// not print whole in its area: one wider than its control (the data text cuts it), a fitted
// one that does not fit even at the smallest size the control prints it in, or one whose ink
// passes the area's sides (a left- or right-aligned value may grow into the padding on the
// side it grows to; a comb's characters stand in their cells). device names the device.
void CheckFits(TBaseReport& composer, const Fitting& value, const QString& device) {
  const Field& f = *value.Source;
  const double room = value.Control->GetWidth();
  composer.AssignFont(*value.Control->Font());
  const double needed = composer.TextWidth(value.Longest);
  const bool shrinks = f.Fitted && needed > room;
  const double points = shrinks ? FittingFontSize(composer, value.Longest, room) : 0;
  const QString field = "field \"" + f.Name + "\" is " + QString::number(f.W, 'f', 3) + " in wide; ";
  const QString font = " in in " + f.Font + " " + QString::number(f.Size);
  if (shrinks ? points <= 0 : needed > room)
    throw TableError(f.At, field + "its longest value \"" + value.Longest + "\" needs " +
                               QString::number(needed + f.W - room, 'f', 3) + font +
                               (f.Fitted ? " and does not fit even smaller " : " ") + device);
  if (f.Alignment == Align::Comb) return;
  if (shrinks) composer.SetFontSize(points);
  const double ink = InkWidth(composer, value.Longest);
  const double pad = (f.W - room) / 2;
  if (ink > room + pad + Fit)
    throw TableError(f.At, field + "the ink of its longest value \"" + value.Longest + "\" needs " +
                               QString::number(ink + pad, 'f', 3) + font +
                               (shrinks ? " printed at " + QString::number(points) + " points " : " ") + device);
}

class ReportBuilder {
public:
  // Each field's control and longest value go to fittings, to be checked on every device.
  ReportBuilder(TBaseReport& composer, const SampleValues& samples, const Table& table, TDuzoReport& report,
                std::vector<Fitting>& fittings)
      : Composer(composer), Samples(samples), Source(table), Report(report), Fittings(fittings) {}

  void Build() {
    Report.SetName(Source.Report);
    Report.SetDescription(Source.Revision);
    TDuzoComponentList pages;
    for (std::size_t i = 0; i < Source.Pages.size(); ++i) {
      TDuzoPage* page = i == 0 ? Report.FirstPage() : Report.NewPage();
      const Page& source = Source.Pages[i];
      if (source.Landscape) page->SetOrientation(poLandScape);
      // Shading lies under everything else, lines and frames under the texts.
      for (const Box& b : source.Boxes)
        if (b.Style == BoxStyle::Shade) AddBox(*page, b.X, b.Y, b.W, b.H, b.Pt, b.Style);
      for (const Rule& r : source.Rules) AddRule(*page, r);
      for (const Box& b : source.Boxes)
        if (b.Style != BoxStyle::Shade) AddBox(*page, b.X, b.Y, b.W, b.H, b.Pt, b.Style);
      for (const Caption& c : source.Captions) AddCaption(*page, source, c);
      for (const Field& f : source.Fields) AddField(*page, f);
      pages.Items.push_back(page);
    }
    Report.SetPageList(&pages);
  }

private:
  template <class C> C* Add(TDuzoPage& page, const QString& name) {
    auto* control = new C(&page);
    control->SetParent(&page);
    control->SetName(name);
    return control;
  }
  QString ArtName(const char* kind) { return QLatin1String(kind) + QString::number(++ArtCount); }

  void AddRule(TDuzoPage& page, const Rule& r) {
    TDuzoLine* line = nullptr;
    if (r.Y1 == r.Y2) line = Add<TDuzoHLine>(page, ArtName("ArtLine"));
    else if (r.X1 == r.X2) line = Add<TDuzoVLine>(page, ArtName("ArtLine"));
    else line = Add<TDuzoLine>(page, ArtName("ArtLine"));
    // A line runs from its top-left to its bottom-right corner, or the other diagonal.
    line->SetNESW((r.X2 - r.X1) * (r.Y2 - r.Y1) < 0);
    line->SetBoundsRect({std::min(r.X1, r.X2), std::min(r.Y1, r.Y2), std::max(r.X1, r.X2), std::max(r.Y1, r.Y2)});
    line->SetLineWidthType(wtPoints);
    line->SetLineWidth(r.Pt);
    line->SetForeColor(clBlack);
  }

  void AddBox(TDuzoPage& page, double x, double y, double w, double h, double pt, BoxStyle style) {
    TDuzoSurface* shape = style == BoxStyle::Circle ? static_cast<TDuzoSurface*>(Add<TDuzoEllipse>(page, ArtName("ArtRing")))
                                                    : Add<TDuzoRectangle>(page, ArtName("ArtBox"));
    shape->SetBoundsRect({x, y, x + w, y + h});
    shape->SetLineWidthType(wtPoints);
    shape->SetLineWidth(pt);
    shape->SetForeColor(clBlack);
    // The colour first: giving a clear brush a colour makes it solid.
    shape->SetBackColor(ShadeColor);
    shape->SetFillStyle(style == BoxStyle::Shade ? fsSolid : fsClear);
  }

  void AddCaption(TDuzoPage& page, const Page& source, const Caption& c) {
    auto* text = Add<TDuzoText>(page, ArtName("ArtText"));
    SetTableFont(*text->Font(), c.Font, c.Size, c.Bold, c.Italic);
    text->SetText(c.Text);
    const double drop = BaselineDrop(Composer, *text->Font());
    const double measured = Composer.TextWidth(c.Text);
    double left = c.X;
    if (c.Alignment == Align::Centre) left -= measured / 2;
    if (c.Alignment == Align::Right) left -= measured;
    CheckInside(source, left, c.Y - drop, left + measured, c.Y, c.At, "the caption");
    text->SetFontJustify(c.Alignment == Align::Centre ? pjCenter : c.Alignment == Align::Right ? pjRight : pjLeft);
    text->SetBoundsRect({left, c.Y - drop, left + measured, c.Y - drop + text->GetHeight()});
  }

  void AddField(TDuzoPage& page, const Field& f) {
    // A value printed in several places is one parameter; its later controls are its copies.
    const int copy = ++Printed[f.Name];
    auto* text = Add<TDuzoDataText>(page, copy == 1 ? f.Name : f.Name + QStringLiteral("_Copy") + QString::number(copy));
    SetTableFont(*text->Font(), f.Font, f.Size, false, false);
    text->SetDataField(QStringLiteral("Param.") + f.Name);
    const double drop = BaselineDrop(Composer, *text->Font());
    const double ascent = Composer.AscentHeight();
    const QString longest = Samples.Longest(Source.Report, f.Name, f.At);
    double left = f.X, width = f.W;
    TPrintJustify justify = f.Alignment == Align::Centre ? pjCenter : f.Alignment == Align::Right ? pjRight : pjLeft;
    if (f.Alignment == Align::Comb) {
      // One character a cell: the value is letter-spaced from the first cell's centre to the
      // last one's, so a value of as many characters as cells puts one in each.
      const double cell = f.W / f.Cells;
      const double glyph = Composer.TextWidth(QStringLiteral("0"));
      if (longest.size() > f.Cells || glyph > cell)
        throw TableError(f.At, "field \"" + f.Name + "\" has " + QString::number(f.Cells) + " cells of " +
                                   QString::number(cell, 'f', 3) + " in for its longest value \"" + longest + "\"");
      left = f.X + (cell - glyph) / 2;
      width = f.W - (cell - glyph);
      justify = f.Cells > 1 ? pjBlock : pjLeft;
    } else {
      const double pad = f.Fitted ? BoxPad : f.Alignment != Align::Centre ? SidePad : 0;
      left += pad;
      width -= 2 * pad;
      text->SetShrinkToFit(f.Fitted);
    }
    Fittings.push_back({&f, text, longest});
    // Capitals centred in the area, unless that lifts the font's ascent onto the area's top.
    const double highest = f.Y + EdgeClearance + ascent, lowest = f.Y + f.H - EdgeClearance;
    if (highest > lowest)
      throw TableError(f.At, "field \"" + f.Name + "\" is " + QString::number(f.H, 'f', 3) + " in high; the ascent of " +
                                 f.Font + " " + QString::number(f.Size) + " needs " +
                                 QString::number(ascent + 2 * EdgeClearance, 'f', 3) + " in");
    const double baseline = std::max(f.Y + (f.H + CapHeight * f.Size / 72.0) / 2, highest);
    text->SetFontJustify(justify);
    text->SetBoundsRect({left, baseline - drop, left + width, baseline - drop + text->GetHeight()});
    if (f.Boxed) AddBox(page, f.X, f.Y, f.W, f.H, 0.5, BoxStyle::Plain);
  }

  TBaseReport& Composer;
  const SampleValues& Samples;
  const Table& Source;
  TDuzoReport& Report;
  std::vector<Fitting>& Fittings;
  int ArtCount = 0;
  QMap<QString, int> Printed;
};

} // namespace

void BuildReports(const Sources& sources, TDuzoProjectManager& project) {
  const SampleValues samples(sources.Folder);
  for (const Table& table : sources.Tables) CheckTable(table, sources.Params[table.Report]);
  // Laid out on the render device, whatever printer the building machine has; every value
  // then has to fit on it and on each printer.
  std::vector<Fitting> fittings;
  TRPRenderDevice renderDevice;
  Compose(&renderDevice, false, [&](TBaseReport& composer) {
    for (const Table& table : sources.Tables)
      ReportBuilder(composer, samples, table, *project.NewReport(), fittings).Build();
    for (const Fitting& value : fittings) CheckFits(composer, value, QStringLiteral("with no printer"));
  });
  for (const int dpi : PrinterResolutions) {
    PrinterMeasure printer(dpi);
    Compose(&printer, false, [&](TBaseReport& composer) {
      for (const Fitting& value : fittings)
        CheckFits(composer, value, QStringLiteral("on a %1-dpi printer").arg(dpi));
    });
  }
}

QByteArray ProjectBytes(TDuzoProjectManager& project) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  project.SaveToStream(buffer);
  return buffer.data();
}

QByteArray ExecuteToSnapshot(TRvProject& project, const QString& report, const QMap<QString, QString>& params,
                             bool landscape) {
  const QByteArray snapshot = Compose(nullptr, landscape, [&](TBaseReport& composer) {
    project.SetEngine(&composer);
    project.Open();
    project.SelectReport(report, false);
    for (auto it = params.cbegin(); it != params.cend(); ++it) project.SetParam(it.key(), it.value());
    project.Execute();
    project.ClearParams();
  });
  project.SetEngine(nullptr);
  return snapshot;
}

namespace {

// Draws snapshot pages onto an image whose pixel (0, 0) is the point (X0, Y0).
class ImageRender : public TRvRenderCanvas {
public:
  ImageRender(double pixelsPerInch, double x0, double y0, int width, int height)
      : TRvRenderCanvas(nullptr), Ppi(pixelsPerInch), X0(x0), Y0(y0), Image(width, height) {
    Image.Image().fill(Qt::white);
  }
  TCanvas& Canvas() override { return Image.Canvas(); }
  int GetXDPI() const override { return int(std::lround(Ppi)); }
  int GetYDPI() const override { return int(std::lround(Ppi)); }
  // The origin falls on a whole pixel, so that a length takes the same pixels wherever it
  // lies (the renderer sizes fonts by the pixels between two points).
  int XI2D(double pos) const override { return int(std::nearbyint(pos * Ppi) - std::nearbyint(X0 * Ppi)); }
  int YI2D(double pos) const override { return int(std::nearbyint(pos * Ppi) - std::nearbyint(Y0 * Ppi)); }
  double Ppi, X0, Y0;
  TBitmap Image;
};

} // namespace

QImage RenderSnapshotPage(const QByteArray& snapshot, int page, double pixelsPerInch, double x0, double y0, int width,
                          int height) {
  ImageRender render(pixelsPerInch, x0, y0, width, height);
  render.FirstPage = page;
  render.LastPage = page;
  QByteArray data = snapshot;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  render.Render(&buffer);
  return render.Image.Image();
}

QImage RenderWindowPicture(TRvProject& project, const Table& table, int page) {
  const Page& source = table.Pages.at(std::size_t(page - 1));
  const Picture& picture = *source.Window;
  const QByteArray snapshot = ExecuteToSnapshot(project, table.Report, {}, table.Pages.front().Landscape);
  return RenderSnapshotPage(snapshot, page, 96.0 * picture.Scale, picture.X0, picture.Y0, picture.Width,
                            picture.Height);
}

} // namespace qx::taxforms

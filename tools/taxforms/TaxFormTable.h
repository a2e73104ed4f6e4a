#pragma once
// The readable sources of the tax-form report project (data/taxforms/): one layout table per
// report (<Report>.txt), the parameter names each report prints (params.txt sections
// "[Report]"), the longest sample value of every parameter
// (samples.txt, <Report>.samples), the IRS reference maps (<Report>.irs) and the window
// picture box lists (<Report>.window). Every reader refuses bad input with the file and the
// line in the message.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace qx::taxforms {

// Where a record was read.
struct Origin {
  QString File;
  int Line = 0;
  QString Where() const { return File + ':' + QString::number(Line); }
};

// A refused source: "file:line: what is wrong".
class TableError : public std::runtime_error {
public:
  TableError(const Origin& at, const QString& text);
  QString Text() const { return QString::fromUtf8(what()); }
};

enum class Align { Left, Centre, Right, Comb };
enum class BoxStyle { Plain, Shade, Circle };

struct Rule {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Pt = 0;
  Origin At;
};

struct Box {
  double X = 0, Y = 0, W = 0, H = 0, Pt = 0;
  BoxStyle Style = BoxStyle::Plain;
  Origin At;
};

// A caption: X is its left edge, centre or right edge by Alignment; Y its baseline.
struct Caption {
  double X = 0, Y = 0;
  QString Font;
  double Size = 0;
  bool Bold = false, Italic = false;
  Align Alignment = Align::Left;
  QString Text;
  Origin At;
};

// The area left for one parameter's value; Cells > 0 only for a comb.
struct Field {
  QString Name;
  double X = 0, Y = 0, W = 0, H = 0;
  Align Alignment = Align::Left;
  int Cells = 0;
  QString Font;
  double Size = 0;
  bool Boxed = false;
  // The parameter prints in more places than this one: the field comes from a copy of a
  // block placed without a slot, or its record says "again".
  bool Again = false;
  // A value of the client's that may run longer than its box was drawn for: a name, an
  // address, or an amount the payroll fills in from year-to-date figures. It keeps the
  // padding the windows' text boxes keep from its area's sides, and a value too long for the
  // room left prints smaller (down to the report library's floor for a heading) rather than
  // needing that room at full size.
  bool Fitted = false;
  QString Label;
  Origin At;
};

// A window picture made from a page: Width x Height pixels, pixel = ((x - X0) * 96 * Scale,
// (y - Y0) * 96 * Scale).
struct Picture {
  QString File;
  int Width = 0, Height = 0;
  double X0 = 0, Y0 = 0, Scale = 1;
  Origin At;
};

struct Page {
  bool Landscape = false;
  std::optional<Picture> Window;
  std::vector<Rule> Rules;
  std::vector<Box> Boxes;
  std::vector<Caption> Captions;
  std::vector<Field> Fields;
  Origin At;
  double Width() const { return Landscape ? 11.0 : 8.5; }
  double Height() const { return Landscape ? 8.5 : 11.0; }
};

// One report's table, blocks already placed.
struct Table {
  QString Report;
  QString File;
  QString Revision;
  std::vector<Page> Pages;
  // Every field of every page, in table order.
  std::vector<const Field*> AllFields() const;
};

// The record tokens of one line: blanks separate, double quotes hold blanks, "#" outside
// quotes ends the line. An unclosed quote is refused.
QStringList SplitRecord(const QString& line, const Origin& at);

// Reads <Report>.txt; the report is the file's base name. Besides the records of the agreed
// format, "include File.blocks" (before the first page) reads block definitions shared by
// several tables from a file beside them.
Table ReadTable(const QString& fileName);

// The parameter names of each report, with where each report's list was read.
struct ReportParams {
  QStringList Names;
  Origin At;
};
using ParamSet = QMap<QString, ReportParams>;
// params.txt of the folder: sections "[Report]" followed by names; a report named twice, or a
// name twice in one report, is refused.
ParamSet ReadParams(const QString& folder);

// The longest value each parameter may take, by name pattern ("*" and "?" wildcards): the
// report's own <Report>.samples first, then samples.txt, each in file order.
class SampleValues {
public:
  explicit SampleValues(const QString& folder);
  // The longest sample of the report's parameter; refused (at the field's line) when no
  // pattern matches.
  QString Longest(const QString& report, const QString& name, const Origin& at) const;

private:
  struct Pattern {
    QString Glob;
    QString Value;
  };
  static std::vector<Pattern> ReadFile(const QString& fileName);
  std::vector<Pattern> Shared;
  mutable QMap<QString, std::vector<Pattern>> PerReport;
  QString Folder;
};

// One compared field of an IRS map: the IRS field names whose rectangles' union it matches.
struct IrsLink {
  QString Field;
  int Page = 1;
  QStringList IrsFields;
  Origin At;
};
struct IrsShift {
  int Page = 1;
  double Dx = 0, Dy = 0;
};
struct IrsMap {
  QString Reference;  // the JSON file name
  std::vector<IrsLink> Links;
  std::vector<IrsShift> Shifts;
};
// Reads <Report>.irs.
IrsMap ReadIrsMap(const QString& fileName);

// The printed boxes a window lays its entry boxes over, per picture page (1 = the report's
// first page): "page n" then "Name x y w h" lines in pixels of the picture, Name being the
// printed field's.
struct WindowBox {
  QString Name;
  int X = 0, Y = 0, W = 0, H = 0;
  Origin At;
};
using WindowBoxes = QMap<int, std::vector<WindowBox>>;
WindowBoxes ReadWindowBoxes(const QString& fileName);

// The reports whose tables lie in the folder (<Report>.txt other than params.txt and
// samples.txt), sorted.
QStringList TableReports(const QString& folder);

} // namespace qx::taxforms

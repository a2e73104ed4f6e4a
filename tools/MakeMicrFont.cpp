// Writes the shipped font "MICR.ttf", family "MICR", from the E-13B pictures in data/fonts/:
// a TrueType file with the tables glyf, loca, cmap (format 4), hmtx, head, hhea, maxp,
// name, OS/2 and post.
//
//   make_micr_font SOURCE.txt OUTPUT.ttf
//
// Every glyph advances 0.9 em, so that at 10 points each character takes 0.125 in, eight
// to the inch as the E-13B line wants. The em is 1250 units, which makes a grid square of
// 0.013 in exactly 117 units. The output carries no time stamp: it is the same bytes on
// every build. It is written beside and renamed into place.

#include "MicrGlyphs.h"
#include "platform/gfx/FontModel.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using qx::MicrGlyph;

constexpr int UnitsPerEm = 1250;
constexpr int Square = 117;       // 0.013 in at 10 points: 0.013 * 7.2 * 1250
constexpr int Advance = 1125;     // 0.9 em, 0.125 in at 10 points
constexpr int Ascent = 1125;
constexpr int Descent = 125;
constexpr int CapHeight = qx::MicrRows * Square;
// 1 January 2021, in seconds since 1904 (head's created and modified dates).
constexpr quint64 FontDate = 3692304000ull;

// 10 points are 10/72 in: a length L in inches is L * 7.2 em.
static_assert(Square * 10 * 1000 == 13 * 72 * UnitsPerEm);   // 0.013 in
static_assert(Advance * 10 * 1000 == 125 * 72 * UnitsPerEm); // 0.125 in

// A big-endian table under construction.
class Table {
public:
  void U8(int v) { Bytes.append(char(v & 0xFF)); }
  void U16(int v) { U8(v >> 8); U8(v); }
  void S16(int v) { U16(v & 0xFFFF); }
  void U32(quint32 v) { U16(int(v >> 16)); U16(int(v & 0xFFFF)); }
  void U64(quint64 v) { U32(quint32(v >> 32)); U32(quint32(v)); }
  void Text(const char* text) { Bytes.append(text); }
  void Zeros(int count) { Bytes.append(QByteArray(count, '\0')); }
  int Size() const { return int(Bytes.size()); }
  QByteArray Bytes;
};

struct Point {
  int X = 0, Y = 0;
  auto operator<=>(const Point&) const = default;
};

using Contour = std::vector<Point>;

struct Glyph {
  std::vector<Contour> Contours;
  int XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  int PointCount() const {
    int n = 0;
    for (const Contour& c : Contours) n += int(c.size());
    return n;
  }
};

// The outline of a picture's filled squares, in grid squares with y up and the bottom row
// on y 0. Each square adds its four sides clockwise; a side two squares share cancels,
// so what is left are the outer outlines (clockwise) and the holes (counter-clockwise),
// as TrueType wants them.
std::vector<Contour> TraceSquares(const MicrGlyph& picture) {
  using Edge = std::pair<Point, Point>;
  std::set<Edge> edges;
  auto add = [&](Point from, Point to) {
    if (!edges.erase({to, from})) edges.insert({from, to});
  };
  for (int row = 0; row < qx::MicrRows; ++row)
    for (int column = 0; column < picture.Columns(); ++column) {
      if (!picture.Filled(column, row)) continue;
      const int y = qx::MicrRows - 1 - row;
      add({column, y}, {column, y + 1});
      add({column, y + 1}, {column + 1, y + 1});
      add({column + 1, y + 1}, {column + 1, y});
      add({column + 1, y}, {column, y});
    }
  std::vector<Contour> contours;
  while (!edges.empty()) {
    Edge edge = *edges.begin();
    edges.erase(edges.begin());
    Contour contour{edge.first};
    while (edge.second != contour.front()) {
      // Where two squares touch only at a corner, two sides leave the point: take the right
      // turn, so that each square keeps its own outline.
      auto next = edges.end();
      const Point in{edge.second.X - edge.first.X, edge.second.Y - edge.first.Y};
      for (auto it = edges.lower_bound({edge.second, {INT_MIN, INT_MIN}});
           it != edges.end() && it->first == edge.second; ++it) {
        const Point out{it->second.X - it->first.X, it->second.Y - it->first.Y};
        if (next == edges.end() || in.X * out.Y - in.Y * out.X < 0) next = it;
      }
      if (next == edges.end()) throw std::logic_error(picture.Name + ": an open outline");
      contour.push_back(edge.second);
      edge = *next;
      edges.erase(next);
    }
    // Keep the corners only.
    Contour corners;
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = contour[(i + n - 1) % n];
      const Point& b = contour[i];
      const Point& c = contour[(i + 1) % n];
      if ((b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X) != 0) corners.push_back(b);
    }
    contours.push_back(std::move(corners));
  }
  return contours;
}

// The picture in font units, centred in the advance.
Glyph MakeGlyph(const MicrGlyph& picture) {
  const int left = (Advance - picture.Columns() * Square) / 2;
  Glyph glyph;
  glyph.Contours = TraceSquares(picture);
  glyph.XMin = glyph.YMin = INT_MAX;
  glyph.XMax = glyph.YMax = INT_MIN;
  for (Contour& contour : glyph.Contours)
    for (Point& p : contour) {
      p = {left + p.X * Square, p.Y * Square};
      glyph.XMin = std::min(glyph.XMin, p.X);
      glyph.YMin = std::min(glyph.YMin, p.Y);
      glyph.XMax = std::max(glyph.XMax, p.X);
      glyph.YMax = std::max(glyph.YMax, p.Y);
    }
  return glyph;
}

// A simple glyph: every point on the curve, coordinates as 16-bit deltas; padded to four
// bytes so that every glyph starts aligned.
QByteArray GlyphData(const Glyph& glyph) {
  Table t;
  if (glyph.Contours.empty()) return {};
  t.S16(int(glyph.Contours.size()));
  t.S16(glyph.XMin);
  t.S16(glyph.YMin);
  t.S16(glyph.XMax);
  t.S16(glyph.YMax);
  int end = -1;
  for (const Contour& c : glyph.Contours) t.U16(end += int(c.size()));
  t.U16(0);  // no instructions
  for (int i = 0; i < glyph.PointCount(); ++i) t.U8(0x01);
  for (int axis = 0; axis < 2; ++axis) {
    int previous = 0;
    for (const Contour& c : glyph.Contours)
      for (const Point& p : c) {
        const int v = axis == 0 ? p.X : p.Y;
        t.S16(v - previous);
        previous = v;
      }
  }
  t.Zeros((4 - t.Size() % 4) % 4);
  return t.Bytes;
}

// Format 4 over the characters' codes: one segment per run of codes whose glyphs follow
// on, and the closing segment at 0xFFFF.
QByteArray CharacterMap(const std::map<int, int>& glyphOf) {
  struct Segment {
    int Start, End, Delta;
  };
  std::vector<Segment> segments;
  for (const auto& [code, glyph] : glyphOf) {
    if (!segments.empty() && segments.back().End + 1 == code && segments.back().Delta == glyph - code)
      segments.back().End = code;
    else
      segments.push_back({code, code, glyph - code});
  }
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const int count = int(segments.size());
  int power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  Table sub;
  sub.U16(4);
  sub.U16(16 + 8 * count);
  sub.U16(0);  // language
  sub.U16(2 * count);
  sub.U16(2 * power);
  sub.U16(log2);
  sub.U16(2 * count - 2 * power);
  for (const Segment& s : segments) sub.U16(s.End);
  sub.U16(0);
  for (const Segment& s : segments) sub.U16(s.Start);
  for (const Segment& s : segments) sub.S16(s.Delta);
  for (int i = 0; i < count; ++i) sub.U16(0);  // idRangeOffset: the deltas map every code
  Table t;
  t.U16(0);
  t.U16(1);
  t.U16(3);  // Windows
  t.U16(1);  // Unicode BMP
  t.U32(12);
  t.Bytes.append(sub.Bytes);
  return t.Bytes;
}

QByteArray NameTable() {
  const std::vector<std::pair<int, QString>> names = {
      {1, "MICR"}, {2, "Regular"}, {3, "Quillex: MICR E-13B"}, {4, "MICR"}, {5, "Version 1.000"}, {6, "MICR"}};
  Table t, strings;
  t.U16(0);
  t.U16(int(names.size()));
  t.U16(6 + 12 * int(names.size()));
  for (const auto& [id, text] : names) {
    const int offset = strings.Size();
    for (QChar c : text) strings.U16(c.unicode());
    t.U16(3);
    t.U16(1);
    t.U16(0x0409);
    t.U16(id);
    t.U16(strings.Size() - offset);
    t.U16(offset);
  }
  t.Bytes.append(strings.Bytes);
  return t.Bytes;
}

QByteArray MakeFont(const std::vector<MicrGlyph>& pictures) {
  // Glyph 0 is the missing-character glyph and 1 the space, both blank.
  std::vector<Glyph> glyphs(2);
  std::map<int, int> glyphOf{{' ', 1}};
  for (const MicrGlyph& picture : pictures) {
    for (char c : picture.Chars) glyphOf[quint8(c)] = int(glyphs.size());
    glyphs.push_back(MakeGlyph(picture));
  }
  const int count = int(glyphs.size());

  Table glyf, loca, hmtx;
  int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN, maxPoints = 0, maxContours = 0;
  int minRight = INT_MAX;
  for (const Glyph& g : glyphs) {
    loca.U32(quint32(glyf.Size()));
    glyf.Bytes.append(GlyphData(g));
    hmtx.U16(Advance);
    hmtx.S16(g.Contours.empty() ? 0 : g.XMin);
    if (g.Contours.empty()) continue;
    xMin = std::min(xMin, g.XMin);
    yMin = std::min(yMin, g.YMin);
    xMax = std::max(xMax, g.XMax);
    yMax = std::max(yMax, g.YMax);
    minRight = std::min(minRight, Advance - g.XMax);
    maxPoints = std::max(maxPoints, g.PointCount());
    maxContours = std::max(maxContours, int(g.Contours.size()));
  }
  loca.U32(quint32(glyf.Size()));

  Table head;
  head.U32(0x00010000);
  head.U32(0x00010000);  // font revision 1.0
  head.U32(0);           // checkSumAdjustment, set when the file is packed
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);      // baseline at y 0, left side bearing at x 0, whole pixels per em
  head.U16(UnitsPerEm);
  head.U64(FontDate);
  head.U64(FontDate);
  head.S16(xMin);
  head.S16(yMin);
  head.S16(xMax);
  head.S16(yMax);
  head.U16(0);  // macStyle
  head.U16(6);  // smallest readable size in pixels
  head.S16(2);
  head.S16(1);  // long loca offsets
  head.S16(0);

  Table hhea;
  hhea.U32(0x00010000);
  hhea.S16(Ascent);
  hhea.S16(-Descent);
  hhea.S16(0);
  hhea.U16(Advance);
  hhea.S16(xMin);
  hhea.S16(minRight);
  hhea.S16(xMax);
  hhea.S16(1);  // upright caret
  hhea.S16(0);
  hhea.S16(0);
  hhea.Zeros(8);
  hhea.S16(0);
  hhea.U16(count);

  Table maxp;
  maxp.U32(0x00010000);
  maxp.U16(count);
  maxp.U16(maxPoints);
  maxp.U16(maxContours);
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);  // zones
  maxp.Zeros(16);

  Table os2;
  os2.U16(4);
  os2.S16(Advance);  // average width
  os2.U16(400);
  os2.U16(5);  // normal width
  os2.U16(0);  // installable: printing may embed the font
  for (int v : {650, 700, 0, 140, 650, 700, 0, 480}) os2.S16(v);  // sub- and superscripts
  os2.S16(60);   // strikeout size
  os2.S16(450);  // strikeout position
  os2.S16(0);    // family class
  os2.Zeros(10); // PANOSE: any
  os2.U32(1);    // Basic Latin
  os2.Zeros(12);
  os2.Text("QLLX");
  os2.U16(0x0040);  // regular
  os2.U16(glyphOf.begin()->first);
  os2.U16(glyphOf.rbegin()->first);
  os2.S16(Ascent);
  os2.S16(-Descent);
  os2.S16(0);
  os2.U16(Ascent);
  os2.U16(Descent);
  os2.U32(1);  // code page 1252
  os2.U32(0);
  os2.S16(0);  // no lowercase letters
  os2.S16(CapHeight);
  os2.U16(0);
  os2.U16(' ');
  os2.U16(1);

  Table post;
  post.U32(0x00030000);  // no glyph names
  post.U32(0);
  post.S16(-Descent);
  post.S16(60);
  post.U32(1);  // fixed pitch
  post.Zeros(16);

  return qx::PackFontFile({{"OS/2", os2.Bytes},
                           {"cmap", CharacterMap(glyphOf)},
                           {"glyf", glyf.Bytes},
                           {"head", head.Bytes},
                           {"hhea", hhea.Bytes},
                           {"hmtx", hmtx.Bytes},
                           {"loca", loca.Bytes},
                           {"maxp", maxp.Bytes},
                           {"name", NameTable()},
                           {"post", post.Bytes}});
}

void WriteFont(const QByteArray& font, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(font) != font.size() || !file.commit())
    throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.ttf\n", argv[0]);
    return 2;
  }
  try {
    WriteFont(MakeFont(qx::ReadMicrGlyphs(argv[1])), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_micr_font: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The shipped font "MICR": a font file the system reads as family MICR, eight characters to
// the inch at 10 points, and glyphs that draw the E-13B pictures they are made from.

#include "MicrGlyphs.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontModel.h"
#include "platform/sys/Rounding.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

namespace qx {
namespace {

const QString FontFile = QStringLiteral(QX_SHIPPED_MICR_FONT);
const char* const Source = QX_MICR_SOURCE;
// Every character the font prints, the space included.
const QString Printed = QStringLiteral("0123456789toadD ");

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

TEST(MicrFont, IsATrueTypeFontOfFamilyMicr) {
  QProcess scan;
  scan.start("fc-scan", {"--format", "%{family}|%{style}|%{spacing}|%{fontformat}", FontFile});
  ASSERT_TRUE(scan.waitForFinished(30000));
  EXPECT_EQ(scan.exitCode(), 0);
  // Spacing 100: every glyph equally wide.
  EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()), "MICR|Regular|100|TrueType");

  const QRawFont raw(FontFile, 10);
  ASSERT_TRUE(raw.isValid());
  EXPECT_EQ(raw.familyName(), "MICR");
  for (QChar c : Printed) EXPECT_TRUE(raw.supportsCharacter(c)) << c.toLatin1();
  EXPECT_FALSE(raw.supportsCharacter(QChar('x')));

  // The program finds it by name once registered.
  EXPECT_EQ(FontFace::Resolve("MICR", false, false, DEFAULT_PITCH)->Family(), "MICR");
}

TEST(MicrFont, IsTheSameBytesOnEveryBuild) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString again = dir.filePath("MICR.ttf");
  ASSERT_EQ(QProcess::execute(QStringLiteral(QX_MICR_FONT_TOOL), {QString::fromUtf8(Source), again}), 0);
  const QByteArray shipped = ReadAll(FontFile);
  ASSERT_FALSE(shipped.isEmpty());
  EXPECT_EQ(ReadAll(again), shipped);
}

// MICR 10 realised at a resolution, as the canvas realises a font of 10 points.
HFont Micr10(int pixelsPerInch) {
  TLogFont log;
  log.FaceName = "MICR";
  log.Height = -MulDiv(10, pixelsPerInch, 72);
  return CreateFontIndirect(log);
}

TEST(MicrFont, EveryCharacterAdvancesAnEighthInchAtTenPoints) {
  const auto face = FontFace::Resolve("MICR", false, false, DEFAULT_PITCH);
  for (QChar c : Printed) EXPECT_EQ(face->AdvanceUnits(c.unicode()) * 10, face->UnitsPerEm() * 9) << c.toLatin1();
  // Realised at 10 points on screen, on the page composer's 600 px/in and at 720 px/in,
  // where 10 points is a whole 100 px em.
  for (int dpi : {96, 600, 720}) {
    const HFont font = Micr10(dpi);
    for (QChar c : Printed)
      EXPECT_EQ(font->CharAdvance(c.unicode()), RoundHalfEven(MicrPitchInches * dpi)) << dpi << " " << c.toLatin1();
  }
}

// Draws a text in MICR 10 on a white page of 300 px/in, its baseline at y 100 from x 20.
QImage RenderMicr(const QString& text) {
  QImage page(560, 140, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas canvas(&page);
  canvas.DpiX = canvas.DpiY = 300;
  canvas.Font.PixelsPerInch = 300;
  canvas.Font.SetName("MICR");
  canvas.Font.SetSize(10);
  canvas.Font.SetColor(clBlack);
  canvas.BkMode = TBkMode::Transparent;
  canvas.TextAlign = TA_LEFT | TA_BASELINE;
  canvas.TextOut(20, 100, text);
  return page;
}

// The pictures themselves at the same place: each character's squares centred in its
// advance, the bottom row on the baseline, for the em the page's 10 points realise.
QImage DrawPictures(const QString& text, const std::map<char, MicrGlyph>& glyphs, double em, int advance) {
  QImage page(560, 140, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  const double square = MicrSquareInches / (MicrPointSize / 72) * em;
  for (int i = 0; i < text.size(); ++i) {
    const MicrGlyph& glyph = glyphs.at(text[i].toLatin1());
    const double left = 20 + i * advance + (advance - glyph.Columns() * square) / 2;
    for (int row = 0; row < MicrRows; ++row)
      for (int column = 0; column < glyph.Columns(); ++column)
        if (glyph.Filled(column, row))
          painter.fillRect(QRectF(left + column * square, 100 - (MicrRows - row) * square, square, square), Qt::black);
  }
  return page;
}

bool Ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(MicrFont, RendersThePicturesOfItsSource) {
  std::map<char, MicrGlyph> glyphs;
  for (const MicrGlyph& g : ReadMicrGlyphs(Source))
    for (char c : g.Chars) glyphs[c] = g;
  const QString text = "0123456789tod";
  const QImage rendered = RenderMicr(text);
  // 10 points at 300 px/in realise a 42 px em; the characters stand a whole 38 px apart.
  const HFont font = Micr10(300);
  ASSERT_EQ(font->EmPixels(), 42);
  const int advance = RoundHalfEven(0.9 * font->EmPixels());
  ASSERT_EQ(font->CharAdvance('0'), advance);
  const QImage expected = DrawPictures(text, glyphs, font->EmPixels(), advance);

  // Pixels may differ only along an edge of the pictures (anti-aliasing and hinting move
  // an edge by at most a pixel); away from the edges both agree exactly.
  int ink = 0, edgeDifferences = 0, inner = 0;
  for (int y = 1; y < expected.height() - 1; ++y)
    for (int x = 1; x < expected.width() - 1; ++x) {
      const bool want = Ink(expected, x, y);
      ink += want;
      if (Ink(rendered, x, y) == want) continue;
      bool nearEdge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) nearEdge = nearEdge || Ink(expected, x + dx, y + dy) != want;
      (nearEdge ? edgeDifferences : inner) += 1;
    }
  EXPECT_GT(ink, 2000);
  EXPECT_EQ(inner, 0);
  EXPECT_LT(edgeDifferences, ink / 10);
}

TEST(MicrFont, CapitalDPrintsTheDash) {
  EXPECT_EQ(RenderMicr("12D45"), RenderMicr("12d45"));
  EXPECT_NE(RenderMicr("12D45"), RenderMicr("12045"));
}

TEST(MicrGlyphs, RefusesMalformedSources) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"glyph a 1\nX\nX\nX\nX\nX\nX\nX\nX\n", "a needs 9 rows"},
      {"glyph a 1\nX\nX\nX\nX\nXX\nX\nX\nX\nX\n", "rows of a differ in width"},
      {"glyph a 1\n.\n.\n.\n.\n.\n.\n.\n.\n.\n", "a is empty"},
      {"glyph a 1\nXXXXXXXX\n", "1 to 7 squares wide"},
      {"glyph a 1 d\nX\nX\nX\nX\nX\nX\nX\nX\nX\nglyph b d\n", "d printed by two glyphs"},
      {"X\n", "a picture row outside a glyph"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("source.txt").toStdString();
  for (const auto& [text, message] : cases) {
    std::ofstream(path) << text;
    try {
      ReadMicrGlyphs(path);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

} // namespace
} // namespace qx

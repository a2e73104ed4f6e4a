// The page snapshot writer: exact bytes, state dumps, page records and their links, page
// variables, graphic reuse, stream modes and refusals.

#include "report/engine/snapshot/NdrFormat.h"
#include "report/engine/snapshot/RpFiler.h"

#include "fixtures/FakePrintSystem.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <bit>

namespace qx {
namespace {

using namespace ndr;

// Builds expected snapshot bytes field by field.
class Bytes {
public:
  // Only the low eight bits of v are kept, so codes above 127, such as 254 or 1 + 128, go in as
  // plain ints.
  Bytes& B(int v) {
    Data.append(char(v));
    return *this;
  }
  // Low byte first: 10000 is 0x2710 and becomes 10 27. The value is cut to 16 bits.
  Bytes& W(int v) {
    char b[2];
    qToLittleEndian(std::uint16_t(v), b);
    Data.append(b, 2);
    return *this;
  }
  Bytes& I(std::int32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    Data.append(b, 4);
    return *this;
  }
  // Narrowing to float is the last step, after the expected value was computed in double. The
  // comparison is on bit patterns, so the rounding has to match exactly.
  Bytes& F(double v) { return I(std::bit_cast<std::int32_t>(float(v))); }
  // Writes the length as a single byte, then the UTF-16 units. That form holds for up to 191
  // units; a test with longer text has to spell out the two-byte prefix itself.
  Bytes& T(const QString& s) {
    B(int(s.size()));
    for (QChar c : s) W(c.unicode());
    return *this;
  }
  QByteArray Data;
};

// Reads a snapshot the way a test needs it: header fields and the chain of page records.
struct Snapshot {
  QByteArray Data;
  // The offset counts from the start of the snapshot, and the caller must keep all four bytes
  // inside Data.
  std::int32_t Int(qsizetype at) const { return qFromLittleEndian<std::int32_t>(Data.constData() + at); }
  float Float(qsizetype at) const { return std::bit_cast<float>(Int(at)); }
  // Skips one signature byte, a two-byte word and the title's length byte, then two bytes per
  // unit. The title "Duzo Report" has 11 units, so the job fields start at 4 + 22 = 26. This
  // relies on a title short enough for a one-byte length.
  qsizetype AfterTitle() const { return 4 + 2 * std::uint8_t(Data[3]); }
  std::int32_t PageCount() const { return Int(AfterTitle() + job::PageCount); }
  // The 1 is the length byte of an empty output name. With a name set, the first page would start
  // further on and this result would not hold.
  qsizetype FirstPageStart() const { return AfterTitle() + job::OutputName + 1; }
  // Page record starts, following the next-page links.
  std::vector<qsizetype> Pages() const {
    std::vector<qsizetype> pages;
    // A zero link ends the chain. An offset outside the data also stops the walk, and the limit of
    // 100 records keeps links that form a circle from hanging the test.
    for (qsizetype p = FirstPageStart(); p > 0 && p < Data.size() && pages.size() < 100;
         p = Int(p + page::NextPagePos)) {
      pages.push_back(p);
      if (Int(p + page::NextPagePos) == 0) break;
    }
    return pages;
  }
  // Compares the UTF-16 units without a length prefix, so a match inside a longer text counts too:
  // "Page 1" would also be found in "Page 10".
  bool Contains(const QString& text) const {
    return Data.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  }
  // Counts raw byte matches anywhere, with no regard for record borders. A pattern needs enough
  // bytes that floats, positions or text do not match it by chance.
  qsizetype Count(const QByteArray& pattern) const { return Data.count(pattern); }
};

class RpFilerTest : public testing::Test {
protected:
  // Tests write to the in-memory buffer unless they switch StreamMode themselves.
  RpFilerTest() {
    Buffer.open(QIODevice::ReadWrite);
    Writer.StreamMode = smUser;
    Writer.Stream = &Buffer;
  }
  // Installs draw as the print handler and executes the whole run. An exception that leaves
  // Execute passes through to the test. The result holds its own byte array, so clearing Buffer
  // afterwards does not alter a snapshot already returned.
  Snapshot Run(const std::function<void(TRvNDRWriter&)>& draw) {
    Writer.OnPrint = [this, draw](TComponent*) { draw(Writer); };
    Writer.Execute();
    return Snapshot{Buffer.data()};
  }

  // Members are destroyed in reverse order, so the writer goes first, while its stream and the
  // print system still exist.
  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  QBuffer Buffer;
  TRvNDRWriter Writer{nullptr};
};

TEST_F(RpFilerTest, ExactBytesOfAOnePageSnapshot) {
  const Snapshot snapshot = Run([](TRvNDRWriter& w) { w.PrintXY(1, 1, "Hello"); });
  Bytes expected;
  expected.B(0x5A).W(10000).T("Duzo Report");
  expected.I(1).I(1).I(9999).F(8.5).F(11).F(0).F(0).F(0).F(0);  // count, pages, sheet, wastes
  expected.B(0).W(265).B(0).B(0).W(1).W(1).W(0).W(0).T("");     // printer settings, output
  // Remembered so that the last check can confirm the arithmetic in FirstPageStart, on which the
  // tests that follow page links depend.
  const int pageStart = int(expected.Data.size());
  // Both page links are zero because the only page has no neighbour. The page number 1 and the
  // sheet size follow.
  expected.B(80).I(0).I(0).I(1).F(8.5).F(11).B(0).W(512);
  expected.B(41).I(clBlack).B(42).B(1).B(43).B(0);  // brush: black, clear, no pattern
  expected.B(51).T("Arial").B(52).I(clBlack).B(53).B(0).B(63).B(1);
  expected.B(55).B(0).B(57).B(0).B(56).B(0).B(58).B(0).B(59).B(0).B(60).B(0).B(61).W(0).B(62).B(0);
  // Heights are stored in inches: 10 points are 10 / 72, about 0.139.
  expected.B(54).F(10.0 / 72).F(5.275);  // height, then the sample's width
  expected.B(71).I(clBlack).B(72).B(4).B(73).B(0).B(74).F(1.0 / 600);
  expected.B(28).F(100).B(29).F(100).B(26).B(0).B(27).I(clWhite);
  // Font measures are device pixels divided by 600 dpi: 75 gives 0.125 inch and 18 gives 0.03. The
  // line height is a sixth of an inch.
  expected.B(83).F(75.0 / 600).F(18.0 / 600).F(10.0 / 60);  // ascent, descent, line height
  expected.B(24).F(1).T("Hello").F(1);
  expected.B(82);
  // Hex with spaces makes a failure show readable bytes, so the first differing field can be found
  // by eye.
  EXPECT_EQ(snapshot.Data.toHex(' '), expected.Data.toHex(' '));
  EXPECT_EQ(snapshot.FirstPageStart(), pageStart);
}

// Up to 191 units the length takes one byte. From 192 on it takes two: 0xC0 combined with the high
// bits, then the low byte. So 300, which is 0x12C, becomes C1 2C.
TEST_F(RpFilerTest, TextLengthPrefix) {
  const struct {
    int Length;
    // The zero prefix is built with an explicit size, because a string literal holding only a null
    // character would convert to an empty array.
    QByteArray Prefix;
  } cases[] = {{191, "\xBF"}, {192, "\xC0\xC0"}, {300, "\xC1\x2C"}, {0, QByteArray(1, '\0')}};
  for (const auto& c : cases) {
    // Removes the previous case's bytes, so the search below can find only this case's record.
    Buffer.buffer().clear();
    const Snapshot s = Run([&](TRvNDRWriter& w) { w.PrintXY(2, 3, QString(c.Length, 'x')); });
    // The record stores y before the text and x after it, so PrintXY(2, 3) begins with 3.
    const QByteArray record = Bytes().B(24).F(3).Data + c.Prefix;
    ASSERT_TRUE(s.Data.contains(record)) << c.Length;
    // Steps over the prefix and two bytes per unit to where x must be. Reading 2.0 there shows
    // that the prefix agrees with the number of units written.
    const qsizetype at = s.Data.indexOf(record) + record.size() + 2 * c.Length;
    EXPECT_EQ(s.Float(at), 2.0f) << c.Length;
  }
}

// A text of 16384 units would be written with a length prefix that reads as another
// length, and every record after it would be misread.
TEST_F(RpFilerTest, TextsTooLongForTheLengthPrefixAreRefusedWithoutATrace) {
  // The two-byte prefix leaves 14 bits for the length. 16383 fills them as FF FF, and 16384 is the
  // first length that needs another bit.
  const QString tooLong(16384, 'x');
  // Draws the same page with or without the refused calls. Equal bytes from both runs show that a
  // refusal leaves neither a partial record nor changed state behind, and "after" shows that
  // drawing continues normally.
  auto draw = [&](TRvNDRWriter& w, bool refused) {
    w.PrintXY(1, 1, QString(16383, 'x'));  // the longest text that can be stored
    if (refused) {
      QByteArray data("abc");
      QBuffer image(&data);
      // A failed ASSERT returns from this lambda only, not from the test.
      ASSERT_TRUE(image.open(QIODevice::ReadOnly));
      const TRect r{0, 0, 600, 600};
      const std::function<void()> calls[] = {
          [&] { w.PrintLeft(tooLong, 1); },
          [&] { w.PrintCenter(tooLong, 1); },
          [&] { w.PrintRight(tooLong, 1); },
          [&] { w.PrintBlock(tooLong, 1, 2); },
          [&] { w.TextRect(r, 1, 1, tooLong); },
          [&] { w.PrintData(tooLong); },
          [&] { w.PrintImageRect(1, 1, 2, 2, image, tooLong); },
          [&] { w.PIVar(tooLong); },
          [&] { w.SetPIVar(tooLong, "1"); },
          [&] { w.SelectBin(tooLong); },
      };
      for (const auto& call : calls) EXPECT_THROW(call(), EReportPrinter);
      EXPECT_EQ(image.pos(), 0);  // the image was not copied either
    }
    w.PrintLeft("after", 1);
  };
  const QByteArray plain = Run([&](TRvNDRWriter& w) { draw(w, false); }).Data;
  Buffer.buffer().clear();
  EXPECT_EQ(Run([&](TRvNDRWriter& w) { draw(w, true); }).Data.toHex(), plain.toHex());
  // Not caught, the refusal ends the run.
  Buffer.buffer().clear();
  EXPECT_THROW(Run([&](TRvNDRWriter& w) { w.PrintXY(1, 1, tooLong); }), EReportPrinter);
  // The exception leaves through Execute, and the writer must not stay marked as printing
  // afterwards.
  EXPECT_FALSE(Writer.Printing());
}

// Each value differs from what a page opens with (Arial, not bold, a black pen of 1/600 inch). A
// count of 1 is therefore the change itself and not part of the opening state.
TEST_F(RpFilerTest, UnchangedStateIsNotWrittenAgain) {
  const Snapshot s = Run([](TRvNDRWriter& w) {
    w.SetFont("Courier New", 10);
    w.SetFont("Courier New", 10);
    w.SetBold(true);
    w.SetBold(true);
    w.SetPen(clRed, TPenStyle::psSolid, 2, TPenMode::pmCopy);
    w.SetPen(clRed, TPenStyle::psSolid, 2, TPenMode::pmCopy);
  });
  EXPECT_EQ(s.Count(Bytes().B(51).T("Courier New").Data), 1);
  EXPECT_EQ(s.Count(Bytes().B(55).B(1).Data), 1);
  EXPECT_EQ(s.Count(Bytes().B(71).I(clRed).Data), 1);
  EXPECT_EQ(s.Count(Bytes().B(74).F(2.0 / 600).Data), 1);
}

TEST_F(RpFilerTest, EveryPageStartsWithTheWholeState) {
  const Snapshot s = Run([](TRvNDRWriter& w) {
    w.SetFont("Times New Roman", 12);
    w.PrintXY(1, 1, "one");
    w.NewPage();
    w.PrintXY(1, 1, "two");
  });
  const std::vector<qsizetype> pages = s.Pages();
  ASSERT_EQ(pages.size(), 2u);
  const qsizetype dump2 = pages[1] + page::StateDump;
  EXPECT_EQ(std::uint8_t(s.Data[dump2]), 41);
  // Page 2 never sets a font, yet its dump names Times New Roman: state carried over from page 1
  // is written out again at the start of the page.
  EXPECT_TRUE(s.Data.mid(dump2).startsWith(Bytes().B(41).I(clBlack).B(42).B(1).B(43).B(0).B(51).T(
      "Times New Roman").Data));
}

TEST_F(RpFilerTest, PagesOutsideTheSelectionLeaveNoRecord) {
  Writer.SetSelection("2,3");
  const Snapshot s = Run([](TRvNDRWriter& w) {
    for (int page = 1; page <= 4; ++page) {
      w.PrintXY(1, 1, QStringLiteral("Page %1").arg(page));
      // No break follows the last page, since it would begin a fifth one.
      if (page < 4) w.NewPage();
    }
  });
  EXPECT_EQ(s.PageCount(), 2);
  const std::vector<qsizetype> pages = s.Pages();
  ASSERT_EQ(pages.size(), 2u);
  // Stored pages are numbered by their place in the snapshot: the report's page 2 becomes record 1
  // and its page 3 becomes record 2.
  EXPECT_EQ(s.Int(pages[0] + page::PageNo), 1);
  EXPECT_EQ(s.Int(pages[1] + page::PageNo), 2);
  EXPECT_EQ(s.Int(pages[1] + page::PrevPagePos), pages[0]);
  EXPECT_EQ(s.Int(pages[1] + page::NextPagePos), 0);
  EXPECT_FALSE(s.Contains("Page 1"));
  EXPECT_TRUE(s.Contains("Page 2"));
  EXPECT_TRUE(s.Contains("Page 3"));
  EXPECT_FALSE(s.Contains("Page 4"));
  // The last byte is still a page end, so the unselected page 4 added nothing after page 3.
  EXPECT_EQ(std::uint8_t(s.Data.back()), 82);
}

TEST_F(RpFilerTest, PageRecordsAreLinkedBothWays) {
  const Snapshot s = Run([](TRvNDRWriter& w) {
    // The first page is already open when the handler starts, so two breaks make three pages.
    w.NewPage();
    w.NewPage();
  });
  EXPECT_EQ(s.PageCount(), 3);
  const std::vector<qsizetype> pages = s.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(s.Int(pages[0] + page::PrevPagePos), 0);
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_EQ(s.Int(pages[i] + page::PrevPagePos), pages[i - 1]);
    EXPECT_EQ(std::uint8_t(s.Data[pages[i] - 1]), 82);  // the page before ended
    EXPECT_EQ(s.Int(pages[i] + page::PageNo), int(i) + 1);
  }
}

// The discarded page changes everything that outlives a page: a new placeholder, a second value
// for a variable and two graphic slots. After AbortPage each of these must be as it was at the end
// of page 1, or later records would point into bytes that were cut.
TEST_F(RpFilerTest, AnAbortedPageIsCutFromTheStream) {
  TBitmap logo(4, 4);
  TBitmap seal(6, 6);
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    w.PrintXY(1, 1, "One");
    w.SetPIVar("Kept", "1");
    w.Draw(1, 1, seal);
    w.RegisterGraphic(2);
    w.NewPage();
    w.PrintXY(1, 1, "Two");
    w.PIVar("Total");
    w.SetPIVar("Kept", "2");
    w.Draw(1, 1, logo);
    w.RegisterGraphic(1);
    // Overwrites the slot that held the seal, so the abort has to restore the earlier registration
    // and not merely drop new ones.
    w.RegisterGraphic(2);
    w.AbortPage();
    w.NewPage();
    w.PrintXY(1, 1, "Three");
    w.ReuseGraphic(1);  // registered on the discarded page: written in full
    w.Draw(2, 2, logo);
    w.ReuseGraphic(2);  // registered on page 1 again
    w.Draw(3, 3, seal);
    w.SetPIVar("Total", "42");
  });
  EXPECT_EQ(s.PageCount(), 2);
  EXPECT_FALSE(s.Contains("Two"));
  const std::vector<qsizetype> pages = s.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(s.Int(pages[1] + page::PrevPagePos), pages[0]);
  EXPECT_EQ(s.Int(pages[1] + page::PageNo), 2);
  EXPECT_EQ(s.Int(pages[1] + page::NextPagePos), 0);
  EXPECT_TRUE(s.Contains("Three"));
  EXPECT_EQ(s.Count(Bytes().B(5).B(1).Data), 2);  // the seal on page 1, the logo in full
  // References to a graphic point past the record code and the kind byte, to the length of the
  // stored data.
  const qsizetype seal1 = s.Data.indexOf(Bytes().B(5).B(1).Data) + 2;
  // Adding 128 to the kind marks a reference: a 32-bit position follows instead of the image.
  EXPECT_EQ(s.Count(Bytes().B(5).B(1 + 128).I(std::int32_t(seal1)).Data), 1);
  // Page 3's header refers to page 1's value of Kept and to nothing of the discarded page.
  const QByteArray kept = Bytes().B(37).T("Kept").Data;
  const qsizetype keptBlock = s.Data.indexOf(kept) + kept.size();
  // The position is negative because Kept already had its value when the page began. A placeholder
  // still waiting for its value is referred to by a positive position.
  EXPECT_EQ(s.Count(kept + Bytes().B(4).B(254).I(-std::int32_t(keptBlock)).Data), 1);
  EXPECT_EQ(s.Count(kept), 2);
  // Total was asked for only on the discarded page, so the new header must not refer to it.
  EXPECT_EQ(s.Count(Bytes().B(37).T("Total").B(4).B(254).Data), 0);
  EXPECT_EQ(std::uint8_t(s.Data.back()), 82);
}

TEST_F(RpFilerTest, NewPageAfterAbortEndsThePageBeforeItRefuses) {
  QStringList events;
  Writer.OnPrintFooter = [&](TComponent*) { events << "footer"; };
  Writer.AddReportEvent(reEndPage, &events, [&](TComponent*) { events << "end page"; });
  Writer.AddReportEvent(reBeginPage, &events, [&](TComponent*) { events << "begin page"; });
  // Run is not wrapped in an expectation: the refusal leaves the handler before "after NewPage" is
  // recorded, yet Execute returns normally.
  Run([&](TRvNDRWriter& w) {
    w.Abort();
    w.NewPage();
    events << "after NewPage";
  });
  // No page begins after the refusal, and the finish adds no second footer.
  EXPECT_EQ(events, QStringList({"begin page", "footer", "end page"}));
  EXPECT_FALSE(Writer.Printing());
}

// The writer's record of the font last written does not hide the composer's ten font slots.
TEST_F(RpFilerTest, SavedFontSlotsComeBackIntoTheStream) {
  const Snapshot s = Run([](TRvNDRWriter& w) {
    w.SetFont("Courier New", 12);
    EXPECT_TRUE(w.SaveFont(1));
    w.SetFont("Arial", 8);
    w.PrintXY(1, 1, "small");
    EXPECT_TRUE(w.RestoreFont(1));
    w.PrintXY(1, 2, "again");
  });
  const QByteArray courier = Bytes().B(51).T("Courier New").Data;
  // One record from SetFont and one from RestoreFont. The second is needed because Arial was
  // written in between.
  EXPECT_EQ(s.Count(courier), 2);
  const qsizetype restored = s.Data.lastIndexOf(courier);
  EXPECT_GT(restored, s.Data.indexOf(Bytes().T("small").Data));
  // Searching from the restored name skips the height written by the first SetFont. It must also
  // come before "again", or that text would be drawn at 8 points.
  const qsizetype height = s.Data.indexOf(Bytes().B(54).F(12.0 / 72).Data, restored);
  EXPECT_GT(height, restored);
  EXPECT_LT(height, s.Data.indexOf(Bytes().T("again").Data));
}

TEST_F(RpFilerTest, APlaceholderLaterHoldsTheValue) {
  const QString value = QString(100, 'v');
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    EXPECT_EQ(w.PIVar("Pages"), QString(QChar(0xFD)) + "$RPCV" + QChar(0xFC) + "Pages" + QChar(0xFB));
    w.NewPage();
    // Differs in case from the name given to PIVar, yet must fill the same placeholder. The value
    // is longer than the 64 characters the block takes, so it is cut.
    w.SetPIVar("pages", value);
  });
  const QByteArray record = Bytes().B(37).T("Pages").Data;
  // The first Pages record is the placeholder from page 1. It is filled in place although the
  // value arrives on page 2.
  const qsizetype block = s.Data.indexOf(record) + record.size();
  EXPECT_EQ(std::uint8_t(s.Data[block]), 128);
  EXPECT_EQ(std::uint8_t(s.Data[block + 1]), 64);  // the first 64 characters
  // mid(1) drops the length byte, which was checked above, leaving 64 units of two bytes each.
  EXPECT_TRUE(s.Data.mid(block + 2, 128).startsWith(Bytes().T(QString(64, 'v')).Data.mid(1)));
  // The second page's header refers to the placeholder.
  EXPECT_EQ(s.Count(Bytes().B(37).T("Pages").B(4).B(254).I(std::int32_t(block)).Data), 1);
}

TEST_F(RpFilerTest, GraphicsCanBeStoredOnceAndReferred) {
  TBitmap logo(8, 8);
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    w.ReuseGraphic(3);  // nothing registered yet: written in full
    w.Draw(1, 1, logo);
    w.RegisterGraphic(3);
    w.ReuseGraphic(3);
    w.Draw(2, 2, logo);
  });
  const qsizetype first = s.Data.indexOf(Bytes().B(5).B(1).Data);
  ASSERT_GT(first, 0);
  // The stored image starts with its byte count, and this is also the position that the reference
  // below carries.
  EXPECT_EQ(s.Int(first + 2), logo.SaveToBytes().size());
  EXPECT_EQ(s.Count(Bytes().B(5).B(129).I(std::int32_t(first + 2)).Data), 1);
  try {
    Writer.RegisterGraphic(11);
    FAIL();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "RegisterGraphic: Index must be between 1 and 10");
  }
}

TEST_F(RpFilerTest, SectionsAndShapes) {
  const Snapshot s = Run([](TRvNDRWriter& w) {
    w.AllowAll();  // already all: nothing
    w.AllowPreviewOnly();
    w.AllowPreviewOnly();
    w.AllowAll();
    w.SetOriginX(1);
    w.RoundRect(0, 0, 2, 1, 0.25, 0.5);
  });
  // This counts a single byte value, which is also the letter T. A text with a capital T added to
  // this test would raise the count.
  EXPECT_EQ(s.Count(QByteArray(1, char(84))), 1);
  const QByteArray sections = Bytes().B(84).B(86).Data;
  // The origin moves both x edges by 1, from 0 and 2 to 1 and 3. The corner sizes 0.25 and 0.5 are
  // lengths and stay as given.
  EXPECT_TRUE(s.Data.contains(sections + Bytes().B(20).F(1).F(0).F(3).F(1).F(0.25).F(0.5).Data));
}

TEST_F(RpFilerTest, PositioningModeWritesTheMeasuredWidth) {
  Writer.AccuracyMethod = amPositioning;
  double width = 0;
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    w.SetYPos(1);
    // Measured inside the handler, because font calls need the canvas that exists only during a
    // run.
    width = w.TextWidth("two words");
    w.PrintRight("two words", 5);
    w.PrintLeft("single", 1);
  });
  // Right alignment at 5 puts the left edge at 5 - width. The record carries that edge and then
  // the width.
  EXPECT_TRUE(s.Data.contains(Bytes().B(33).F(1).T("two words").F(5 - width).F(width).Data));
  EXPECT_TRUE(s.Data.contains(Bytes().B(24).F(1).T("single").F(1).Data));
}

TEST_F(RpFilerTest, Refusals) {
  EXPECT_THROW(Writer.SetFont("Arial", 10), EReportPrinter);  // no run: no canvas
  try {
    Run([](TRvNDRWriter& w) {
      const TRect r{0, 0, 1, 1};
      TCanvas other;
      w.CopyRect(r, other, r);
    });
    // FAIL returns from the test instead of throwing, so the catch below cannot hide it.
    FAIL();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "CopyRect() not supported in file mode.");
  }
  Writer.Stream = nullptr;
  try {
    Writer.Execute();
    FAIL();
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "StreamMode is smUser but Stream is nil");
  }
  EXPECT_FALSE(Writer.Printing());
}

TEST_F(RpFilerTest, ShapeAndStreamRecords) {
  const TRect pixels{600, 1200, 1800, 2400};  // 1, 2, 3 and 4 inches on the 600-dpi device
  QByteArray data("abc");
  // Both buffers read the same bytes but keep separate read positions, so the two calls do not
  // disturb each other.
  QBuffer dataStream(&data);
  QBuffer imageStream(&data);
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    // The coordinates all differ, so swapped fields would show in the record.
    w.Arc(1, 2, 3, 4, 5, 6, 7, 8);
    w.Chord(1, 2, 3, 4, 5, 6, 7, 8);
    w.Pie(1, 2, 3, 4, 5, 6, 7, 8);
    w.Ellipse(1, 2, 3, 4);
    w.Rectangle(1, 2, 3, 4);
    w.TabRectangle(1, 2, 3, 4);
    w.FrameRect(pixels);
    w.FillRect(pixels);
    w.DrawFocusRect(pixels);
    ASSERT_TRUE(dataStream.open(QIODevice::ReadOnly));
    // A count of 0 copies the whole stream, here 3 bytes.
    w.PrintDataStream(dataStream, 0);
    ASSERT_TRUE(imageStream.open(QIODevice::ReadOnly));
    w.PrintImageRect(1, 2, 3, 4, imageStream, "png");
    // The earlier call read to the end. Rewound, the stream offers 3 bytes where the next call
    // asks for 10.
    ASSERT_TRUE(dataStream.seek(0));
    EXPECT_THROW(w.PrintDataStream(dataStream, 10), EInOutError);  // the stream ends early
  });
  const QByteArray four = Bytes().F(1).F(2).F(3).F(4).Data;
  const QByteArray eight = four + Bytes().F(5).F(6).F(7).F(8).Data;
  const QByteArray records[] = {
      Bytes().B(rcArc).Data + eight,
      Bytes().B(rcChord).Data + eight,
      Bytes().B(rcPie).Data + eight,
      Bytes().B(rcEllipse).Data + four,
      Bytes().B(rcRectangle).Data + four,
      Bytes().B(rcTabRectangle).Data + four,
      Bytes().B(rcFrameRect).Data + four,
      Bytes().B(rcFillRect).Data + four,
      Bytes().B(rcDrawFocusRect).Data + four,
      Bytes().B(rcPrintDataStream).I(3).Data + "abc",
      Bytes().B(rcPrintImageRect).I(3).Data + "abc" + Bytes().T("png").Data + four,
  };
  for (const QByteArray& record : records) EXPECT_EQ(s.Count(record), 1) << int(record[0]);
}

// The point count is stored in a word: a longer list would be written with a count that
// wrapped, and every record after it would be misread.
TEST_F(RpFilerTest, PointListsLongerThanTheCountWordAreRefused) {
  // The word stores the count less one, so 65536 points are written as 65535 and still fit. With
  // 65537 the stored value would be 65536, which wraps to 0.
  const std::vector<TPoint> most(65536, TPoint{1, 1});
  const std::vector<TPoint> tooMany(65537, TPoint{1, 1});
  const Snapshot s = Run([&](TRvNDRWriter& w) {
    w.Polyline(most);
    for (const auto& draw : {&TRvNDRWriter::Polyline, &TRvNDRWriter::Polygon}) {
      try {
        (w.*draw)(tooMany);
        // ADD_FAILURE does not leave the loop, so Polygon is still tried when Polyline fails.
        ADD_FAILURE() << "a list of 65537 points was written";
      } catch (const EReportPrinter& e) {
        EXPECT_EQ(e.message(), "A list of 65537 points cannot be stored in a page snapshot; the "
                               "limit is 65536 points.");
      }
    }
  });
  EXPECT_EQ(s.Count(Bytes().B(rcPolyline).W(65535).Data), 1);
}

TEST_F(RpFilerTest, FileModeReplacesTheFileOnlyWhenTheRunSucceeds) {
  QTemporaryDir dir;
  const QString name = dir.filePath("QUILLEX.RPT");
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("previous report");
  old.close();
  Writer.StreamMode = smFile;
  Writer.FileName = name;
  Writer.OnPrint = [](TComponent* sender) {
    // Drawing before the throw makes the run fail with output already under way, not before it
    // began.
    static_cast<TRvNDRWriter*>(sender)->PrintXY(1, 1, "x");
    throw EReportPrinter("drawing failed");
  };
  EXPECT_THROW(Writer.Execute(), EReportPrinter);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "previous report");
  old.close();
  // Only the old report remains: a failed run must not leave a partial file beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
  Writer.OnPrint = [](TComponent* sender) { static_cast<TRvNDRWriter*>(sender)->PrintXY(1, 1, "x"); };
  Writer.Execute();
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_TRUE(old.readAll().startsWith("\x5A\x10\x27"));
}

TEST_F(RpFilerTest, TempFileModeNamesTheFile) {
  Writer.StreamMode = smTempFile;
  Writer.OnPrint = [](TComponent* sender) { static_cast<TRvNDRWriter*>(sender)->PrintXY(1, 1, "x"); };
  Writer.Execute();
  // In this mode the writer chooses the path and reports it through FileName, so it can be read
  // only after Execute.
  const QFileInfo info(Writer.FileName);
  EXPECT_TRUE(info.fileName().startsWith("RV"));
  EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_GT(info.size(), 100);
  // The file outlives the run, so the test has to delete it.
  QFile::remove(Writer.FileName);
}

TEST_F(RpFilerTest, RenderPageSeesThePagesWrittenSoFar) {
  std::vector<int> seen;
  Writer.OnRenderPage = [&](TComponent*) {
    seen.push_back(int(Writer.OutputStream()->pos()));
    seen.push_back(int(Writer.OutputStream()->size()));
  };
  Run([](TRvNDRWriter& w) { w.NewPage(); });
  // Two entries mean a single call, though the run has two pages. The stream is handed over
  // rewound to 0 with its content already present, so a handler can read it from the start.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0);
  EXPECT_GT(seen[1], 100);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// Uses its own print system with printers in place of the fixture's, so resolution, margins and
// bin come from a device.
TEST(RpFilerWithPrinter, HeadersCarryThePrinterSettings) {
  test::ScopedPrintSystem spooler(test::TwoPrinters());
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.SetCopies(3);
  writer.OnPrint = [&](TComponent*) {
    EXPECT_EQ(writer.XDPI(), 300);  // measured on the printer
    writer.PrintXY(1, 1, "x");
  };
  writer.Execute();
  const Snapshot s{buffer.data()};
  const qsizetype t = s.AfterTitle();
  // 2400 / 300 gives 8 printable inches, and unprintable strips of 0.25 on each side make 8.5.
  EXPECT_FLOAT_EQ(s.Float(t + job::PaperWidth), 8.5f);  // 2400 / 300 printable + the strips
  EXPECT_FLOAT_EQ(s.Float(t + job::LeftWaste), 0.25f);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.Data.constData() + t + job::Bin), 7);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.Data.constData() + t + job::Copies), 3);
  const qsizetype p = s.FirstPageStart();
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.Data.constData() + p + page::Bin), 7);
  // The default pen is one device pixel wide, so its width in inches follows the printer's
  // resolution.
  EXPECT_TRUE(s.Data.contains(Bytes().B(74).F(1.0 / 300).Data));  // a one-pixel pen at 300 dpi
}

} // namespace
} // namespace qx

// The memo buffer: line breaking as it reaches the page, printing by count and by height
// with continuation, format codes that survive editing, loading, and its errors.

#include "report/components/RpMemo.h"

#include "report/engine/composer/RpBase.h"

#include "../engine/SnapshotFixture.h"

#include "platform/sys/Exception.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>

namespace qx {
namespace {

using test::ComposeSnapshot;
using test::LogNum;
using test::RecordingRender;

// The text entries of a played snapshot: "L 'one two' y" for left-justified text, "B" for
// block-justified, with the baseline in inches.
QStringList PrintedTexts(const QByteArray& snapshot) {
  // Play parses the snapshot into one log entry per drawing call, so the tests compare what
  // reaches the page and not the memo's internal state.
  RecordingRender render;
  render.Play(snapshot);
  QStringList texts;
  for (const QString& entry : render.Log) {
    const QStringList parts = entry.split(QLatin1Char('\''));
    // Splitting at the apostrophes leaves the text in parts[1] and " x y ..." in parts[2]. The
    // leading space makes field 0 of that empty, so field 2 is y. Texts used with this helper must
    // therefore hold no apostrophe.
    if (entry.startsWith("LeftText")) texts << "L '" + parts[1] + "' " + parts[2].split(' ')[2];
    if (entry.startsWith("PrintSpaces")) texts << "B '" + parts[1] + "' " + parts[2].split(' ')[2];
  }
  return texts;
}

// Runs the body on the snapshot writer in 10-point Arial with the memo on the writer,
// printing from x 1 at the top of the page; answers what the page shows.
QStringList PrintMemo(TMemoBuf& memo, const std::function<void(TRvNDRWriter&, TMemoBuf&)>& body) {
  // PrintEnd is left to the body, because most callers derive it from text widths that can only be
  // measured once the writer has its font.
  return PrintedTexts(ComposeSnapshot([&](TRvNDRWriter& writer) {
    writer.SetFont("Arial", 10);
    memo.BaseReport = &writer;
    memo.PrintStart = 1;
    body(writer, memo);
  }));
}

// The width of a case is given as a text, not in inches, so it is measured in the same font that
// prints the lines.
struct LineCase {
  const char* Name;
  QString Text;
  QString Fits;  // the widest text the line holds
  bool KeepSpaces;
  TPrintJustify Justify;
  QStringList Lines;  // kind and text of each printed line, top to bottom
};

// Each case is checked twice: MemoLines must predict the number of lines, and the print must then
// produce those lines in order. In the over-long word case "abcdef" fills the first line, and the
// rest, "ghij", shares the next line with "kl".
TEST(RpMemo, TextBreaksIntoTheLinesThatFit) {
  const LineCase cases[] = {
      {"two words then the third", "one two three", "one two", false, pjLeft,
       {"L 'one two'", "L 'three'"}},
      {"a paragraph keeps its indent, a wrapped line loses it", "  lead on\r\n  tie one", "  lead",
       false, pjLeft, {"L '  lead'", "L 'on'", "L '  tie'", "L 'one'"}},
      {"kept spaces stay on wrapped lines", "  lead  on", "  lead", true, pjLeft,
       {"L '  lead'", "L '  on'"}},
      {"an over-long word is split", "abcdefghij kl", "abcdef", false, pjLeft,
       {"L 'abcdef'", "L 'ghij kl'"}},
      {"CR LF and a lone LF each end one paragraph", "a\r\nb\nc", "a b c", false, pjLeft,
       {"L 'a'", "L 'b'", "L 'c'"}},
      {"block text prints each paragraph's last line left", "aa bb cc dd\r\nee ff", "aa bb cc",
       false, pjBlock, {"B 'aa bb cc'", "L 'dd'", "L 'ee ff'"}},
      {"a line too narrow for one character still takes one", "ab", "", false, pjLeft,
       {"L 'a'", "L 'b'"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoBuf memo;
    memo.SetText(c.Text);
    memo.KeepSpaces = c.KeepSpaces;
    memo.Justify = c.Justify;
    int linesLeft = 0;
    const QStringList printed = PrintMemo(memo, [&](TRvNDRWriter& w, TMemoBuf& m) {
      // Just short of the next character: a tenth of the narrowest letter.
      m.PrintEnd = m.PrintStart + w.TextWidth(c.Fits) + w.TextWidth("i") / 10;
      // Counting comes before printing, because printing moves through the text. The full set of
      // lines expected afterwards also shows that counting leaves the memo's position alone.
      linesLeft = w.MemoLines(m);
      // A line count of 0 prints everything that is left.
      w.PrintMemo(m, 0, false);
    });
    EXPECT_EQ(linesLeft, c.Lines.size());
    // This has to stop the test on a mismatch, since the loop below indexes c.Lines by the printed
    // position.
    ASSERT_EQ(printed.size(), c.Lines.size()) << printed.join(" | ").toStdString();
    double lastY = 0;
    for (qsizetype i = 0; i < printed.size(); ++i) {
      // The expected kind and text are matched as a prefix, which leaves the baseline at the end
      // free. It is read from the last field below.
      EXPECT_TRUE(printed[i].startsWith(c.Lines[i] + " ")) << printed[i].toStdString();
      const double y = printed[i].section(' ', -1).toDouble();
      EXPECT_GT(y, lastY) << "each line below the one before";
      lastY = y;
    }
  }
}

// Three lines are asked for and the text fills one. The cursor must still move down three line
// heights, and the returned height must agree with that movement.
TEST(RpMemo, CountedLinesAdvanceTheCursorEvenPastTheText) {
  TMemoBuf memo;
  memo.SetText("only");
  double top = 0, bottom = 0, lineHeight = 0, used = 0;
  const QStringList printed = PrintMemo(memo, [&](TRvNDRWriter& w, TMemoBuf& m) {
    m.PrintEnd = 5;
    // The cursor is placed before its position is read, so that top and bottom enclose just the
    // three lines.
    w.Home();
    top = w.YPos();
    lineHeight = w.LineHeight();
    used = w.PrintMemo(m, 3, false);
    bottom = w.YPos();
  });
  ASSERT_FALSE(printed.isEmpty());
  EXPECT_TRUE(printed[0].startsWith("L 'only' "));
  EXPECT_NEAR(bottom - top, 3 * lineHeight, 1e-6);
  EXPECT_NEAR(used, 3 * lineHeight, 1e-6);
}

// The memo remembers how far it has printed. Two lines go on the first page, and the later call on
// the new page picks up at "third".
TEST(RpMemo, PrintingInPartsContinuesAtTheNextWord) {
  TMemoBuf memo;
  memo.SetText("  first second third fourth");
  QStringList heights;
  const QStringList printed = PrintMemo(memo, [&](TRvNDRWriter& w, TMemoBuf& m) {
    // The width of "  second" holds one word per line: "  first" fits with its indent, but "second
    // third" does not. That gives four lines, and the 0.01 keeps rounding from breaking the widest
    // one.
    m.PrintEnd = m.PrintStart + w.TextWidth("  second") + 0.01;
    const double line = w.LineHeight();
    // Both calls only measure. Four lines remain, and a limit of 2.5 lines is cut down to 2 whole
    // ones; neither may use up text, or the prints below would start too late.
    heights << LogNum(m.MemoHeightLeft() / line) << LogNum(m.ConstrainHeightLeft(2.5 * line) / line);
    // Less than a line prints nothing; two and a half lines print two.
    heights << LogNum(m.PrintHeight(0.9 * line, false)) << LogNum(m.PrintHeight(2.5 * line, false) / line);
    w.NewPage();
    m.PrintLines(0, false);
  });
  EXPECT_EQ(heights, QStringList({"4", "2", "0", "2"}));
  QStringList texts;
  // Dropping the last field removes the baseline, so only kind and text are compared.
  for (const QString& p : printed) texts << p.section(' ', 0, -2);
  EXPECT_EQ(texts, QStringList({"L '  first'", "L 'second'", "L 'third'", "L 'fourth'"}));
}

// In the first case the replacement contains the search text. Searching again inside it would
// never end, so the expected result has each original "ab" replaced once. An empty search text
// changes nothing.
TEST(RpMemo, ReplaceAllResumesAfterEachReplacement) {
  struct {
    QString Text, Search, Replace;
    bool CaseMatters;
    QString Expected;
  } const cases[] = {
      {"ab ab", "ab", "abab", true, "abab abab"},
      {"Ab aB", "ab", "x", false, "x x"},
      {"Ab aB", "ab", "x", true, "Ab aB"},
      {"abc", "", "x", true, "abc"},
      {"ab", "abc", "x", true, "ab"},
  };
  for (const auto& c : cases) {
    TMemoBuf memo;
    memo.SetText(c.Text);
    memo.SetPos(1);
    memo.ReplaceAll(c.Search, c.Replace, c.CaseMatters);
    EXPECT_EQ(memo.Text(), c.Expected) << c.Text.toStdString();
    // The position must be 1 after the call, as set before it, and not stay behind the last
    // replacement.
    EXPECT_EQ(memo.Pos(), 1);
  }
}

// Formatting comes from code blocks anchored in the text; editing keeps what each
// remaining character had.
TEST(RpMemo, EditingKeepsTheFormatOfTheTextAround) {
  // The literals are split after \x01 because a hex escape takes in every hex digit that follows:
  // "\x01B1" would be read as one character. In these codes \x01 opens a block, \x02 separates its
  // codes and \x04 closes it.
  const QString bold = QStringLiteral("\x01" "B1\x04");
  const QString big = QStringLiteral("\x01" "Z20\x04");
  const QString plain = QStringLiteral("\x01" "B0\x02Z12\x04");
  struct {
    const char* Name;
    std::function<void(TMemoBuf&)> Edit;
    QStringList Runs;  // text, size and weight of each run
  } const cases[] = {
      {"as loaded", [](TMemoBuf&) {}, {"'x' 12", "'big' 20", "'bold' 20 bold", "'end' 12"}},
      {"deleting a formatted run", [](TMemoBuf& m) { m.Delete(1, 3); },
       {"'x' 12", "'bold' 20 bold", "'end' 12"}},
      {"replacing inside a run", [](TMemoBuf& m) { m.ReplaceAll("old", "OLD", true); },
       {"'x' 12", "'big' 20", "'b' 20 bold", "'OLD' 20 bold", "'end' 12"}},
      {"deleting to the end", [](TMemoBuf& m) { m.Delete(4, 100); }, {"'x' 12", "'big' 20"}},
      {"inserting a coded buffer",
       [&](TMemoBuf& m) {
         // The inserted text brings its own bold at size 12. Neither may spread to "big" behind
         // it, which has to stay at size 20 and not bold.
         TMemoBuf other;
         other.SetText(bold + "ins");
         m.InsertMemoBuf(1, other);
       },
       {"'x' 12", "'ins' 12 bold", "'big' 20", "'bold' 20 bold", "'end' 12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoBuf memo;
    memo.SetText("x" + big + "big" + bold + "bold" + plain + "end");
    // Text() leaves the codes out, and the edits count in this plain text from 0: Delete(1, 3)
    // removes "big", and Delete(4, 100) keeps "xbig" and stops at the end of the text.
    ASSERT_EQ(memo.Text(), "xbigboldend");
    c.Edit(memo);
    RecordingRender render;
    render.Play(ComposeSnapshot([&](TRvNDRWriter& w) {
      w.SetFont("Arial", 10);
      // The composer is assigned only after the edit, so the edits have to work without one. The
      // expected size 12 for "x" is not the writer's 10 points.
      memo.BaseReport = &w;
      memo.PrintStart = 1;
      memo.PrintEnd = 7;
      w.PrintMemo(memo, 0, false);
    }));
    QStringList runs;
    for (const QString& e : render.Entries("LeftText")) {
      // Splitting at spaces works because no run contains one. Field 1 is the quoted text, and
      // size and weight start at field 5; entries with an empty text are skipped.
      const QStringList f = e.split(' ');
      if (f[1] != "''") runs << (f[1] + " " + f.mid(5).join(' '));
    }
    EXPECT_EQ(runs, c.Runs);
  }
}

// Codes set the paragraph indents (the first line of each paragraph further in) and the
// font, whose largest size on a line decides the line's share of a height.
TEST(RpMemo, CodedLinesTakeIndentsAndHeightsFromTheirCodes) {
  TMemoBuf memo;
  // L sets the left indent and F adds to it on a paragraph's first line: 1 + 0.5 + 0.25 = 1.75 for
  // "AAA", and 1.5 for the wrapped "BBB". The second block changes only the size, so the indents
  // carry on into the later paragraphs.
  memo.SetText(QStringLiteral("\x01" "L0.5\x02" "F0.25\x02" "Z20\x04" "AAA BBB\r\n"
                              "\x01" "Z10\x04" "ccc\r\nddd\r\neee"));
  double fitted = 0, limit = 0, nothing = -1;
  RecordingRender render;
  render.Play(ComposeSnapshot([&](TRvNDRWriter& w) {
    // The font is set to 20 points just to measure its height; the second call puts the writer
    // back to 10 points before printing.
    w.SetFont("Arial", 20);
    const double h20 = w.FontHeight();
    w.SetFont("Arial", 10);
    const double h10 = w.FontHeight();
    memo.BaseReport = &w;
    memo.PrintStart = 1;
    // One inch beside the first line's indent: "AAA BBB" in 20 points needs more.
    memo.PrintEnd = 2.76;
    // The limit is exactly three lines at 1.2 times their font height: "AAA" and "BBB" in 20
    // points and "ccc" in 10. The 0.001 absorbs rounding, and "ddd" must wait for page 2.
    limit = 1.2 * (2 * h20 + h10) + 0.001;
    fitted = memo.ConstrainHeightLeft(limit) / limit;
    // A height of 0 prints nothing and returns 0. The variable starts at -1, so the check cannot
    // pass on its initial value.
    nothing = memo.PrintHeight(0, false);
    memo.PrintHeight(limit, false);
    w.NewPage();
    memo.PrintLines(0, false);
  }));
  EXPECT_NEAR(fitted, 1, 0.01);
  EXPECT_EQ(nothing, 0);
  QStringList lines;
  for (const QString& e : render.Log) {
    const QStringList f = e.split(' ');
    if (e.startsWith("BeginPage")) lines << e;
    if (e.startsWith("LeftText") && f[1] != "''") lines << f[1] + " " + f[2] + " " + f[5];
  }
  EXPECT_EQ(lines, QStringList({"BeginPage 1", "'AAA' 1.75 20", "'BBB' 1.5 20", "'ccc' 1.75 10",
                                "BeginPage 2", "'ddd' 1.75 10", "'eee' 1.75 10"}));
}

TEST(RpMemo, RichTextLoadsAsFormattedLines) {
  TMemoBuf memo;
  memo.SetRTFText(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 plain \b heavy\b0\par next})");
  // simplified() turns the paragraph break into a single space, so this compares the words without
  // depending on how the break is stored.
  EXPECT_EQ(memo.Text().simplified(), "plain heavy next");
  RecordingRender render;
  render.Play(ComposeSnapshot([&](TRvNDRWriter& w) {
    memo.BaseReport = &w;
    memo.PrintStart = 1;
    memo.PrintEnd = 7;
    w.PrintMemo(memo, 0, false);
  }));
  const QStringList texts = render.Entries("LeftText");
  ASSERT_GE(texts.size(), 3);
  // Filtering with the quotes included finds the run that is exactly this word. Bold must begin at
  // \b and end at \b0, before the next paragraph.
  EXPECT_TRUE(texts.filter("'heavy'").value(0).endsWith("bold"));
  EXPECT_FALSE(texts.filter("'next'").value(0).endsWith("bold"));
}

TEST(RpMemo, StreamsTakeTheirEncodingFromTheByteOrderMark) {
  // The marks select UTF-8, UTF-16 little-endian and UTF-16 big-endian. Without a mark the bytes
  // are read as Windows-1252, where 0x80 is the euro sign. The UTF-16 cases give their length
  // because a zero byte would otherwise end the literal.
  struct {
    QByteArray Bytes;
    QString Text;
  } const cases[] = {
      {"\xEF\xBB\xBF" "caf\xC3\xA9", QStringLiteral("caf\u00e9")},
      {QByteArray("\xFF\xFE" "c\0\xE9\0", 6), QStringLiteral("c\u00e9")},
      {QByteArray("\xFE\xFF" "\0c\0\xE9", 6), QStringLiteral("c\u00e9")},
      {"caf\xE9 \x80", QStringLiteral("caf\u00e9 \u20ac")},
  };
  for (const auto& c : cases) {
    QBuffer stream;
    stream.setData(c.Bytes);
    stream.open(QIODevice::ReadOnly);
    TMemoBuf memo;
    memo.LoadFromStream(stream);
    EXPECT_EQ(memo.Text(), c.Text);
  }
  // A count reads only that much; a stream that runs short is an error.
  QBuffer stream;
  stream.setData("abcdef");
  stream.open(QIODevice::ReadOnly);
  TMemoBuf memo;
  memo.LoadFromStream(stream, 3);
  EXPECT_EQ(memo.Text(), "abc");
  // The first load stopped after "abc", so three bytes remain where ten are asked for. The failed
  // load must leave the earlier text in place, as the next line checks.
  EXPECT_THROW(memo.LoadFromStream(stream, 10), EInOutError);
  EXPECT_EQ(memo.Text(), "abc");
  EXPECT_THROW(memo.LoadFromFile("/nonexistent/memo.txt"), EInOutError);

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  memo.SaveToStream(saved);
  // Saving writes UTF-16 little-endian without a byte order mark, two bytes for each of the three
  // characters.
  EXPECT_EQ(saved.data(), QByteArray("a\0b\0c\0", 6));
}

TEST(RpMemo, ErrorsNameTheMissingComposerAndTheReversedEdges) {
  TMemoBuf memo;
  memo.SetText("text");
  bool eol = false;
  try {
    // Breaking lines needs font widths from the composer, so a memo without one must raise and not
    // return a line.
    memo.GetNextLine(eol);
    FAIL() << "no composer";
  } catch (const EReportPrinter& e) {
    EXPECT_EQ(e.message(), "TMemoBuf.BaseReport not assigned.");
  }
  QString message;
  PrintMemo(memo, [&](TRvNDRWriter& w, TMemoBuf& m) {
    // Equal edges are already an error: PrintEnd has to be strictly greater.
    m.PrintEnd = m.PrintStart;
    // The exception is caught inside the body so that the snapshot can still be finished. If
    // nothing is raised, message stays empty and the comparison below fails.
    try {
      w.PrintMemo(m, 0, false);
    } catch (const EReportPrinter& e) {
      message = e.message();
    }
  });
  EXPECT_EQ(message, "TMemoBuf.PrintEnd must be greater than TMemoBuf.PrintStart");
}

} // namespace
} // namespace qx

// The standard components: texts at their page place in their font (smaller where one set
// to shrink to fit is too wide), sections that hand their area to a script, pictures fitted
// into their box or replaced by the placeholder box, the page-number reset, and every
// component through the project file.

#include "report/components/RvCsStd.h"
#include "report/components/RvCsRpt.h"
#include "report/engine/composer/RpFitText.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"

#include "platform/gfx/Graphic.h"

#include "../engine/SnapshotFixture.h"
#include "MemoFixture.h"
#include "fixtures/MemoryDataView.h"
#include "../project/FilerFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

// A project with an owner, into which the tests place components.
struct Project {
  Project() : Manager(new TDuzoProjectManager(&Owner)) {}
  template <class C> C* Add(TDuzoComponent* parent = nullptr) {
    auto* c = new C(Manager);
    c->SetParent(parent ? parent : Manager);
    return c;
  }
  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Manager;
};

// What the drawing procedure printed, as the snapshot reader plays it back.
QStringList Printed(const std::function<void(TRvNDRWriter&)>& draw) {
  test::RecordingRender render;
  render.Play(test::ComposeSnapshot(draw));
  return render.Log;
}

// A text 2 in wide at 0.5, 0.25 in a section at 1, 2, so that its page corner is 1.5, 2.25.
TDuzoText* AddText(Project& project, const QString& value, TPrintJustify justify) {
  auto* section = project.Add<TDuzoSection>();
  section->SetBoundsRect({1, 2, 5, 4});
  auto* text = project.Add<TDuzoText>(section);
  text->SetPos(0.5, 0.25);
  text->SetWidth(2);
  text->SetText(value);
  text->SetFontJustify(justify);
  return text;
}

QStringList Drawn(const QStringList& log) {
  QStringList drawn;
  for (const QString& e : log)
    if (e.startsWith("Rectangle") || e.startsWith("MoveTo") || e.startsWith("LineTo") ||
        e.startsWith("PrintBitmapRect") || e.contains("Text '"))
      drawn << e;
  return drawn;
}

TEST(RvCsStd, ATextPrintsAtItsPageCornerInItsJustification) {
  struct Case {
    TPrintJustify Justify;
    const char* Expected;
  };
  for (const Case& c : {Case{pjLeft, "LeftText 'Pay' 1.5"}, Case{pjCenter, "CenterText 'Pay' 2.5"},
                        Case{pjRight, "RightText 'Pay' 3.5"}}) {
    Project project;
    auto* text = AddText(project, "Pay", c.Justify);
    double lineTop = 0;
    const QStringList log = Printed([&](TRvNDRWriter& w) {
      text->PrintSelf(&w);
      lineTop = w.LineTop();
    });
    const QStringList drawn = Drawn(log);
    ASSERT_EQ(drawn.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(drawn[0].startsWith(c.Expected)) << drawn[0].toStdString();
    EXPECT_TRUE(drawn[0].endsWith("Arial 10")) << drawn[0].toStdString();
    EXPECT_NEAR(lineTop, 2.25, 1e-9);
  }
}

// A text set to shrink to fit prints as any other while it fits its width; a longer one
// prints smaller, on the same baseline and within the width, in its justification, and is
// not cut.
TEST(RvCsStd, AShrinkToFitTextPrintsSmallerOnlyWhenTooWide) {
  const QString longText = QStringLiteral("Gross pay for the whole quarter to date");
  const struct {
    QString Text;
    TPrintJustify Justify;
    const char* Kind;
    double X;
  } cases[] = {{"Pay", pjLeft, "LeftText", 1.5},
               {longText, pjRight, "RightText", 3.5},
               {longText, pjCenter, "CenterText", 2.5}};
  QString fittingBaseline;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    Project project;
    auto* text = AddText(project, c.Text, c.Justify);
    text->SetShrinkToFit(true);
    double width = 0;  // of the text in the font it printed in
    const QStringList drawn = Drawn(Printed([&](TRvNDRWriter& w) { text->PrintSelf(&w); }));
    ASSERT_EQ(drawn.size(), 1);
    // "Kind 'text' x baseline font size"
    const QStringList tail = drawn[0].mid(drawn[0].lastIndexOf('\'') + 2).split(' ');
    ASSERT_EQ(tail.size(), 4) << drawn[0].toStdString();
    EXPECT_TRUE(drawn[0].startsWith(QStringLiteral("%1 '%2' ").arg(c.Kind, c.Text))) << drawn[0].toStdString();
    EXPECT_DOUBLE_EQ(tail[0].toDouble(), c.X);
    if (fittingBaseline.isEmpty()) fittingBaseline = tail[1];
    EXPECT_EQ(tail[1], fittingBaseline);
    const double size = tail[3].toDouble();
    Printed([&](TRvNDRWriter& w) {
      w.AssignFont(text->SelectedFont());
      w.SetFontSize(size);
      width = w.TextWidth(c.Text);
    });
    if (c.Text == longText) {
      EXPECT_LT(size, 10);
      EXPECT_GE(size, FitFloorPoints);
      EXPECT_LE(width, 2);
    } else {
      EXPECT_EQ(size, 10);
    }
  }
}

// A font master's font prints and measures in place of the text's own; its colour is the
// master's.
TEST(RvCsStd, AFontMasterLendsItsFont) {
  Project project;
  auto* text = project.Add<TDuzoText>();
  text->SetText("Net");
  text->Font()->SetSize(12);
  EXPECT_DOUBLE_EQ(text->GetHeight(), 0.2);
  EXPECT_EQ(text->GetForeColor(), clBlack);

  auto* master = project.Add<TDuzoFontMaster>();
  master->Font()->SetName("Courier New");
  master->Font()->SetSize(24);
  text->SetFontMirror(master);
  EXPECT_DOUBLE_EQ(text->GetHeight(), 0.4);
  EXPECT_EQ(text->GetForeColor(), clNone);
  EXPECT_EQ(text->GetFontAttr(faAll), nullptr);
  const QStringList drawn = Drawn(Printed([&](TRvNDRWriter& w) { text->PrintSelf(&w); }));
  ASSERT_EQ(drawn.size(), 1);
  EXPECT_TRUE(drawn[0].endsWith("Courier New 24")) << drawn[0].toStdString();

  // Replacing the master follows the new one; only a master can replace it.
  auto* other = project.Add<TDuzoFontMaster>();
  text->ChangeReference(master, other);
  EXPECT_EQ(text->FontMirror(), other);
  EXPECT_THROW(text->ChangeReference(other, text), EInvalidCast);
}

TEST(RvCsStd, FontAttributesCopyOnlyWhatIsAsked) {
  TCanvasFont source;
  source.SetName("Times New Roman");
  source.SetSize(14);
  source.SetStyle({true, true, false, false});
  struct Case {
    TFontAttribute Attr;
    const char* Name;
    int Size;
    bool Bold, Italic;
  };
  for (const Case& c : {Case{faAll, "Times New Roman", 14, true, true}, Case{faName, "Times New Roman", 10, false, false},
                        Case{faSize, "Arial", 14, false, false}, Case{faBold, "Arial", 10, true, false},
                        Case{faItalic, "Arial", 10, false, true}}) {
    TDuzoText text(nullptr);
    text.SetFontAttr(c.Attr, source);
    EXPECT_EQ(text.Font()->Name(), c.Name) << int(c.Attr);
    EXPECT_EQ(text.Font()->Size(), c.Size) << int(c.Attr);
    EXPECT_EQ(text.Font()->Style().Bold, c.Bold) << int(c.Attr);
    EXPECT_EQ(text.Font()->Style().Italic, c.Italic) << int(c.Attr);
  }
}

TEST(RvCsStd, APageNumberResetMakesThePagePrintingTheStartValue) {
  Project project;
  project.Manager->SetParam("Start", "Page 7.9");
  auto* reset = project.Add<TDuzoPageNumInit>();
  reset->SetInitValue(5);
  struct Case {
    const char* DataField;
    int Expected;
  };
  for (const Case& c : {Case{"", 5}, Case{"Param.Start", 7}, Case{"Param.Unset", 1}}) {
    reset->SetInitDataField(c.DataField);
    int relative = 0, next = 0;
    Printed([&](TRvNDRWriter& w) {
      w.NewPage();
      w.NewPage();
      reset->PrintSelf(&w);
      relative = w.RelativePage();
      w.NewPage();
      next = w.RelativePage();
    });
    EXPECT_EQ(relative, c.Expected) << c.DataField;
    EXPECT_EQ(next, c.Expected + 1) << c.DataField;
  }
}

// A module whose code is a test routine: it sees the composer handed to a print event and
// may suspend.
class ScriptModule : public TDuzoModule {
public:
  void ResolveForwardRefs() override {}
  void SaveToStream(QIODevice&) override {}
  void Execute(int, std::shared_ptr<void>& suspendState) override {
    Code(*static_cast<TBaseReport**>(LastParam));
    if (Suspend) suspendState = std::make_shared<int>(0);
    else suspendState.reset();
  }
  void PushParam(void* address) override { LastParam = address; }
  void Changing(TDuzoModule*, TDuzoModule*) override {}
  void BuildSource() override {}
  void Compile(bool) override {}
  void EventConnect() override {}
  std::function<void(TBaseReport*)> Code;
  bool Suspend = false;
  void* LastParam = nullptr;
};

TEST(RvCsStd, ASectionHandsItsAreaToItsScript) {
  Project project;
  auto* module = new ScriptModule;
  project.Manager->SetModule(std::unique_ptr<TDuzoModule>(module));
  auto* outer = project.Add<TDuzoSection>();
  outer->SetPos(1, 1);
  auto* section = project.Add<TDuzoSection>(outer);
  section->SetBoundsRect({0.5, 1, 3.5, 2});
  auto* child = project.Add<TDuzoText>(section);
  child->SetText("Child");
  auto* event = new TDuzoPrintEvent;
  event->ModuleOwner = project.Manager;
  section->SetOnPrint(event);
  QStringList seen;
  module->Code = [&](TBaseReport* report) {
    seen << QStringLiteral("%1 %2 %3 %4").arg(report->OriginX()).arg(report->OriginY()).arg(report->SectionRight())
                .arg(report->SectionBottom());
    report->PrintLeft("Drawn", 0);
  };
  QStringList origin;
  const QStringList log = Printed([&](TRvNDRWriter& w) {
    section->Print(&w);
    origin << QString::number(w.OriginX()) << QString::number(w.OriginY());
  });
  EXPECT_EQ(seen, QStringList{"1.5 2 3 1"});
  EXPECT_EQ(origin, (QStringList{"0", "0"}));
  const QStringList drawn = Drawn(log);
  ASSERT_EQ(drawn.size(), 2) << log.join('\n').toStdString();
  EXPECT_TRUE(drawn[0].startsWith("LeftText 'Drawn' 1.5 ")) << drawn[0].toStdString();
  EXPECT_TRUE(drawn[1].startsWith("LeftText 'Child' 1.5 ")) << drawn[1].toStdString();
  EXPECT_TRUE(section->GetDonePrinting());

  // A script that suspends leaves the section to print again on the next page.
  module->Suspend = true;
  Printed([&](TRvNDRWriter& w) { section->Print(&w); });
  EXPECT_FALSE(section->GetDonePrinting());
}

TEST(RvCsStd, AWasteFitSectionIsPulledIntoThePrintableArea) {
  struct Case {
    TDuzoRect Bounds;
    TDuzoRect Expected;
  };
  for (const Case& c : {Case{{1, 1, 4, 3}, {1, 1, 4, 3}}, Case{{-1, 0, 9, 3}, {0.01, 0.01, 8.49, 3}},
                        Case{{2, 10, 3, 12}, {2, 10, 3, 10.99}}}) {
    Project project;
    auto* section = project.Add<TDuzoSection>();
    section->SetWasteFit(true);
    section->SetBoundsRect(c.Bounds);
    TDuzoRect bounds;
    Printed([&](TRvNDRWriter& w) {
      section->BeforePrint(&w);
      bounds = section->BoundsRect();
    });
    EXPECT_NEAR(bounds.Left, c.Expected.Left, 1e-9);
    EXPECT_NEAR(bounds.Top, c.Expected.Top, 1e-9);
    EXPECT_NEAR(bounds.Right, c.Expected.Right, 1e-9);
    EXPECT_NEAR(bounds.Bottom, c.Expected.Bottom, 1e-9);
  }
}

// Picture files for the image tests, in a folder of their own.
struct Pictures {
  QString Save(const QString& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = Dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir Dir;
};

QStringList PrintImage(TDuzoBaseImage& image) {
  return Drawn(Printed([&](TRvNDRWriter& w) { image.PrintSelf(&w); }));
}

TEST(RvCsStd, APictureIsFittedIntoItsBoxBySide) {
  Pictures files;
  const QString wide = files.Save("wide.bmp", 40, 20, "BMP");
  const QString tall = files.Save("tall.jpg", 20, 40, "JPEG");
  struct Case {
    TMatchSide Side;
    const QString& File;
    TDuzoRect Box;
    const char* Expected;
  };
  for (const Case& c : {Case{msWidth, wide, {1, 1, 3, 5}, "PrintBitmapRect 1 1 3 2 "},
                        Case{msHeight, wide, {1, 1, 3, 5}, "PrintBitmapRect 1 1 9 5 "},
                        Case{msBoth, tall, {1, 1, 3, 5}, "PrintBitmapRect 1 1 3 5 "},
                        Case{msInside, tall, {1, 1, 5, 2}, "PrintBitmapRect 1 1 1.5 2 "},
                        Case{msInside, wide, {1, 1, 2, 5}, "PrintBitmapRect 1 1 2 1.5 "}}) {
    TDuzoBitmap image(nullptr);
    image.SetBoundsRect(c.Box);
    image.SetMatchSide(c.Side);
    image.SetFileLink("  " + c.File + " ");
    const QStringList drawn = PrintImage(image);
    ASSERT_EQ(drawn.size(), 1) << c.File.toStdString() << int(c.Side);
    EXPECT_TRUE(drawn[0].startsWith(c.Expected)) << drawn[0].toStdString();
    EXPECT_FALSE(image.ImageValid()); // the picture was for that print only
  }
}

// Without a valid picture (no file, no pixels, a metafile) the box prints grey with its
// diagonals; a picture of 0 by 0 pixels is no picture.
TEST(RvCsStd, WithoutAPictureThePlaceholderBoxPrints) {
  Pictures files;
  QByteArray empty;
  {
    // A bitmap file image of 0 by 0 pixels: file header and info header only.
    QDataStream out(&empty, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0x4D42) << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(0) << qint32(0) << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
  }
  const QString noPixels = files.Write("empty.bmp", empty);
  const QString meta = files.Write("chart.emf", QByteArray("\x01\x00\x00\x00 EMF", 8));
  const QStringList box = {"Rectangle 1 2 4 3", "MoveTo 1 2", "LineTo 4 3", "MoveTo 1 3", "LineTo 4 2"};
  TDuzoBitmap missing(nullptr), zero(nullptr), bitmapOfMeta(nullptr);
  TDuzoMetaFile metafile(nullptr);
  missing.SetFileLink(files.Dir.filePath("none.bmp"));
  zero.SetFileLink(noPixels);
  metafile.SetFileLink(meta);
  bitmapOfMeta.SetFileLink(meta);
  for (TDuzoGraphicImage* image : std::initializer_list<TDuzoGraphicImage*>{&missing, &zero, &metafile, &bitmapOfMeta}) {
    image->SetBoundsRect({1, 2, 4, 3});
    for (TMatchSide side : {msWidth, msHeight, msInside}) {
      image->SetMatchSide(side);
      EXPECT_EQ(PrintImage(*image), box) << image->FileLink().toStdString();
    }
  }
}

// A text field names the picture's file; a null field prints nothing at all.
TEST(RvCsStd, AnImageFieldNamesItsPictureOrPrintsNothingWhenNull) {
  Pictures files;
  const QString picture = files.Save("logo.png", 10, 10, "PNG");
  QDir::setCurrent(files.Dir.path());
  Project project;
  auto* view = new test::MemoryDataView(project.Manager, {{"Logo"}}, {{"logo.png"}, {QVariant()}});
  view->SetParent(project.Manager);
  view->Open();
  view->First();
  auto* image = project.Add<TDuzoBitmap>();
  image->SetBoundsRect({1, 1, 2, 2});
  image->SetMatchSide(msBoth);
  image->SetDataView(view);
  image->SetDataField("Logo");
  EXPECT_EQ(PrintImage(*image), QStringList{"PrintBitmapRect 1 1 2 2 10x10 ff0000"});
  view->Next();
  EXPECT_EQ(PrintImage(*image), QStringList{});
}

// ---- Memos ----

// The memo prints what fits in its height; the rest waits and prints at the memo's top on
// the next page, until it is done; a truncating memo drops the rest.
TEST(RvCsStd, AMemoContinuesAtItsTopOnTheNextPage) {
  for (bool truncate : {false, true}) {
    Project project;
    auto* section = project.Add<TDuzoSection>();
    section->SetPos(1, 2);
    auto* memo = project.Add<TDuzoMemo>(section);
    memo->SetBoundsRect({0.5, 0.5, 3.5, 0.9}); // room for two lines of 10 points
    memo->SetText("One\r\nTwo\r\nThree\r\nFour\r\nFive");
    memo->SetTruncate(truncate);
    double firstNeed = 0;
    int pages = 0;
    const QStringList log = Printed([&](TRvNDRWriter& w) {
      project.Manager->BaseReport = &w;
      section->BeforeReport();
      memo->InitPrintState();
      firstNeed = memo->HeightToPrint() / w.LineHeight();
      do {
        if (pages++) w.NewPage();
        section->Print(&w);
      } while (!section->GetDonePrinting() && pages < 5);
      section->AfterReport();
      project.Manager->BaseReport = nullptr;
    });
    EXPECT_NEAR(firstNeed, 5, 1e-6);
    const QStringList lines = test::MemoLines(log);
    ASSERT_FALSE(lines.isEmpty());
    const QString top = lines[0].section(' ', 1, 1);
    const QString second = lines[1].section(' ', 1, 1);
    const QStringList expected =
        truncate ? QStringList{"1 " + top + " One", "1 " + second + " Two"}
                 : QStringList{"1 " + top + " One", "1 " + second + " Two", "2 " + top + " Three",
                               "2 " + second + " Four", "3 " + top + " Five"};
    EXPECT_EQ(lines, expected) << truncate;
    EXPECT_NEAR(top.toDouble(), 2.5, 0.2);
    EXPECT_EQ(memo->Anchor(), 0); // the run's stretch anchor is given back
  }
}

// A run that ends before the memo is done leaves nothing behind: the next run starts over
// and never reaches the composer of the run before.
TEST(RvCsStd, AMemoLeftUnfinishedStartsOverInTheNextRun) {
  TDuzoMemo memo(nullptr);
  memo.SetBoundsRect({1, 1, 4, 1.2});
  memo.SetText("One\r\nTwo");
  for (int run = 0; run < 2; ++run) {
    const QStringList lines = test::MemoLines(Printed([&](TRvNDRWriter& w) {
      memo.BeforeReport();
      memo.Print(&w);
      EXPECT_FALSE(memo.GetDonePrinting());
      memo.AfterReport();
    }));
    ASSERT_EQ(lines.size(), 1) << run;
    EXPECT_TRUE(lines[0].endsWith(" One")) << run;
    EXPECT_TRUE(memo.GetDonePrinting());
    EXPECT_EQ(memo.HeightToPrint(), 0);
  }
}

// In a band that is the first on its page, a memo longer than the region prints what fits and
// the band splits: the rest prints from the band's top on the next page.
TEST(RvCsStd, AMemoInABandContinuesAtTheBandsTopOnTheNextPage) {
  test::MemoBandReport<TDuzoBand, TDuzoMemo> report;
  QStringList lines;
  for (int i = 1; i <= 20; ++i) lines << "Line " + QString::number(i);
  report.Memo->SetText(lines.join("\r\n"));
  const QStringList printed =
      test::MemoLines(Printed([&](TRvNDRWriter& w) { report.Report->InternalExecute(&w); }));
  ASSERT_EQ(printed.size(), 20);
  QStringList texts;
  for (const QString& line : printed) texts << line.section(' ', 2);
  EXPECT_EQ(texts, lines);
  const auto pageBreak = std::find_if(printed.begin(), printed.end(), [](const QString& l) { return l.startsWith("2 "); });
  ASSERT_NE(pageBreak, printed.end());
  EXPECT_GT(pageBreak - printed.begin(), 5);
  EXPECT_EQ(pageBreak->section(' ', 1, 1), printed[0].section(' ', 1, 1));
  EXPECT_NEAR(printed[0].section(' ', 1, 1).toDouble(), 1.1, 0.1);
}

// Rich text is known by its header, blanks before it allowed, in any case: its codes do not
// print. A text that only looks like rich text prints as it is.
TEST(RvCsStd, AMemoReadsRichTextByItsHeader) {
  struct Case {
    const char* Text;
    bool ContainsRTF;
    bool Rich;
  };
  for (const Case& c : {Case{" \t {\\RTF1\\ansi Net pay}", false, true}, Case{"{\\rtf1 Net pay}", false, true},
                        Case{" \\rtf1\\ansi Net pay}", false, false}, Case{"Net {\\b pay}", true, true},
                        Case{"Net {\\b pay}", false, false}}) {
    TDuzoMemo memo(nullptr);
    memo.SetText(c.Text);
    memo.SetContainsRTF(c.ContainsRTF);
    QStringList texts;
    for (const QString& line : test::MemoLines(Printed([&](TRvNDRWriter& w) { memo.PrintSelf(&w); })))
      texts << line.section(' ', 2);
    const QString printed = texts.join("").trimmed();
    if (c.Rich) {
      EXPECT_TRUE(printed.endsWith("Net pay")) << c.Text << " printed " << printed.toStdString();
      EXPECT_FALSE(printed.contains('\\') || printed.contains('{')) << c.Text << " printed " << printed.toStdString();
    } else {
      EXPECT_EQ(printed, QString(c.Text).trimmed()) << c.Text;
    }
  }
}

TEST(RvCsStd, MailMergeItemsReplaceTheirTokensByDataTexts) {
  Project project;
  project.Manager->SetParam("Name", "Ann Lee");
  auto* memo = project.Add<TDuzoMemo>();
  memo->SetText("Dear <NAME>, your id is [ID], not [id].");
  TDuzoMailMergeList items;
  for (auto [token, value, caseMatters] : {std::tuple{"<name>", "Param.Name", false}, {"[ID]", "'42'", true}}) {
    auto* item = new TDuzoMailMergeItem;
    item->SetSearchToken(token);
    item->SetReplaceString(value);
    item->SetCaseMatters(caseMatters);
    items.Add(item);
  }
  memo->SetMailMergeItems(&items);
  const QStringList lines = test::MemoLines(Printed([&](TRvNDRWriter& w) { memo->PrintSelf(&w); }));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].section(' ', 2), "Dear Ann Lee, your id is 42, not [id].");
}

// ---- The project file ----

TEST(RvCsStd, EveryComponentComesBackFromTheProjectFile) {
  RunGroupProcs("RVCL");
  Project project;
  auto* master = project.Add<TDuzoFontMaster>();
  master->SetName("Heading");
  master->Font()->SetName("Times New Roman");
  master->Font()->SetSize(16);
  master->Font()->SetStyle({true, false, true, false});
  master->Font()->SetColor(clNavy);

  auto* text = project.Add<TDuzoText>();
  text->SetText("Gross pay");
  text->SetFontJustify(pjRight);
  text->SetTruncate(true);
  text->SetShrinkToFit(true);
  text->SetRotation(90);
  text->SetBoundsRect({1, 2, 3.5, 2.2});
  text->Font()->SetColor(clMaroon);
  auto* mirrored = project.Add<TDuzoText>();
  mirrored->SetFontMirror(master);

  auto* reset = project.Add<TDuzoPageNumInit>();
  reset->SetInitValue(5);
  reset->SetInitDataField("Param.Start");

  auto* section = project.Add<TDuzoSection>();
  section->SetWasteFit(true);
  section->SetBoundsRect({0.5, 0.5, 8, 10});
  auto* onPrint = new TDuzoPrintEvent;
  onPrint->Body = "Report.PrintLeft('x', 0);";
  section->SetOnPrint(onPrint);

  auto* bitmap = project.Add<TDuzoBitmap>();
  bitmap->SetMatchSide(msInside);
  bitmap->SetFileLink("logo.bmp");
  TDuzoGraphic picture(std::make_unique<TBitmap>(3, 2));
  bitmap->SetImage(&picture);
  auto* metafile = project.Add<TDuzoMetaFile>();
  metafile->SetMatchSide(msBoth);

  auto* memo = project.Add<TDuzoMemo>();
  memo->SetText("Line one\r\nLine two");
  memo->SetExpandParent(false);
  memo->SetFontMirror(master);
  TDuzoMailMergeList items;
  auto* item = new TDuzoMailMergeItem;
  item->SetSearchToken("<name>");
  item->SetReplaceString("Param.Name");
  item->SetCaseMatters(true);
  items.Add(item);
  memo->SetMailMergeItems(&items);

  // Each copy goes into a second project, the font master first, so that the reference to
  // it finds the master's copy.
  Project target;
  std::vector<TDuzoComponent*> copies;
  for (TDuzoComponent* original :
       std::initializer_list<TDuzoComponent*>{master, text, mirrored, reset, section, bitmap, metafile, memo}) {
    const QByteArray stored = test::WriteTree(*original);
    auto* copy = static_cast<TDuzoComponent*>(original->ClassInfo().Create(target.Manager));
    copy->SetParent(target.Manager);
    test::ReadTree(stored, *copy);
    EXPECT_EQ(test::WriteTree(*copy).toHex().toStdString(), stored.toHex().toStdString())
        << original->ClassInfo().Name.toStdString();
    copies.push_back(copy);
  }
  const auto* textCopy = static_cast<TDuzoText*>(copies[1]);
  EXPECT_EQ(textCopy->GetText(), "Gross pay");
  EXPECT_EQ(textCopy->Font()->Color(), clMaroon);
  EXPECT_EQ(textCopy->Font()->Size(), 10);
  EXPECT_TRUE(textCopy->Truncate());
  EXPECT_TRUE(textCopy->ShrinkToFit());
  const auto* mirrorCopy = static_cast<TDuzoText*>(copies[2]);
  EXPECT_EQ(mirrorCopy->FontMirror(), copies[0]);
  EXPECT_EQ(mirrorCopy->Font()->Color(), clBlack);
  EXPECT_EQ(mirrorCopy->SelectedFont().Name(), "Times New Roman");
  const auto* bitmapCopy = static_cast<TDuzoBitmap*>(copies[5]);
  EXPECT_EQ(bitmapCopy->ImageWidth(), 3);
  EXPECT_EQ(bitmapCopy->ImageHeight(), 2);
  const auto* memoCopy = static_cast<TDuzoMemo*>(copies[7]);
  EXPECT_FALSE(memoCopy->ExpandParent());
  ASSERT_EQ(memoCopy->MailMergeItems()->Count(), 1);
  const auto* itemCopy = static_cast<const TDuzoMailMergeItem*>(memoCopy->MailMergeItems()->Item(0));
  EXPECT_EQ(itemCopy->ReplaceString(), "Param.Name");
  EXPECT_TRUE(itemCopy->CaseMatters());
}

TEST(RvCsStd, RegisteredOnTheStandardPalette) {
  RunGroupProcs("RVCL");
  for (const char* name : {"TDuzoText", "TDuzoMemo", "TDuzoSection", "TDuzoBitmap", "TDuzoMetaFile", "TDuzoFontMaster",
                           "TDuzoPageNumInit"}) {
    ASSERT_NE(DuzoClassRegistry().Find(name), nullptr) << name;
    EXPECT_EQ(FindClassModule(name), "RvCsStd") << name;
  }
  for (const char* name : {"TDuzoCustomText", "TDuzoBaseImage", "TDuzoGraphicImage"})
    EXPECT_EQ(DuzoClassRegistry().Find(name), nullptr) << name;
}

} // namespace
} // namespace qx

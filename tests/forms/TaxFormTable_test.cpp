// The layout tables' reader and the generator's refusals: every refusal names the file and
// the line it is about.

#include "taxforms/TaxFormBuilder.h"

#include "report/components/RvCsData.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"

#include "fixtures/FakePrintSystem.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx::taxforms {
namespace {

// A folder of table sources written by the test.
class TableFolder : public ::testing::Test {
protected:
  // The folder is emptied first so that no table of an earlier test is read along. The samples
  // give the longest value by parameter name, with wildcards: F1Amount takes -999999999.99, F1Mark
  // takes X and EIN1 takes 9. A name that no line matches, such as Other, is refused.
  void SetUp() override {
    Folder = QDir(test::TestHome()).filePath("taxforms");
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder);
    Write("samples.txt", "*Amount* -999999999.99\n*Mark* X\nCompName WWWWWWWWWWWWWWWWWWWW\nEIN? 9\n");
  }
  void Write(const QString& name, const QString& text) {
    QFile file(QDir(Folder).filePath(name));
    // A failed assertion here returns from Write only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  QString Path(const QString& name) const { return QDir(Folder).filePath(name); }
  // The message of the refusal that building the folder's project gives.
  QString Refusal() {
    // Reading and building share one try block, so a refusal from either step comes back the same
    // way. An empty string means the folder was accepted; an exception of another type is not
    // caught and fails the test.
    try {
      const Sources sources = ReadSources(Folder);
      TRvProject project(nullptr);
      BuildReports(sources, *project.GetProjMan());
    } catch (const TableError& e) {
      return e.Text();
    }
    return QString();
  }
  QString Folder;
};

TEST_F(TableFolder, BlocksPlaceCopiesWithSlotNames) {
  // The slot number at the end of a use line is joined to each field name of the block. Boxa in
  // slot 1 becomes Boxa1, while Box1, which already ends in a digit, becomes Box1_1.
  Write("Form.txt", "revision \"Rev. June 2021\"\n"
                    "block Copy\n"
                    "  field Boxa 1 1 2 0.2 left Courier 10 \"box a\"\n"
                    "  field Box1 1 1.5 1.5 0.2 right Courier 10 \"box 1\"\n"
                    "  rule 1 2 3 2 0.5\n"
                    "end\n"
                    "page\n"
                    "use Copy 0 0 1\n"
                    "use Copy 0.5 5 2   # the second copy\n"
                    "text 4.25 0.5 Arial 9 b centre \"Two copies\"\n");
  const Table table = ReadTable(Path("Form.txt"));
  EXPECT_EQ(table.Revision, "Rev. June 2021");
  ASSERT_EQ(table.Pages.size(), 1u);
  const Page& page = table.Pages[0];
  QStringList names;
  for (const Field& f : page.Fields) names << f.Name;
  // Fields stand in the order of the use lines, and within a copy in the order of the block.
  EXPECT_EQ(names, QStringList({"Boxa1", "Box1_1", "Boxa2", "Box1_2"}));
  // The second copy is shifted by 0.5 across and 5 down: Box1 at 1, 1.5 lands at 1.5, 6.5, and the
  // end of the rule moves from y 2 to 7.
  EXPECT_DOUBLE_EQ(page.Fields[3].X, 1.5);
  EXPECT_DOUBLE_EQ(page.Fields[3].Y, 6.5);
  EXPECT_EQ(page.Fields[3].Alignment, Align::Right);
  EXPECT_EQ(page.Fields[3].At.Line, 4);  // a copy keeps the line of its block record
  ASSERT_EQ(page.Rules.size(), 2u);
  EXPECT_DOUBLE_EQ(page.Rules[1].Y2, 7);
  ASSERT_EQ(page.Captions.size(), 1u);
  EXPECT_EQ(page.Captions[0].Text, "Two copies");
  EXPECT_EQ(page.Captions[0].Alignment, Align::Centre);
  EXPECT_TRUE(page.Captions[0].Bold);
}

TEST_F(TableFolder, SyntaxErrorsNameFileAndLine) {
  const struct {
    const char* Text;
    int Line;
    const char* Says;
  } cases[] = {
      {"page\n", 1, "must begin with its revision"},
      {"revision \"R\"\npage\nbox 1 1 0 1\n", 3, "width must be above 0"},
      {"revision \"R\"\npage\nrule 1 1 2 x 1\n", 3, "y2 \"x\" is not a number"},
      {"revision \"R\"\npage\nfield A 1 1 1 1 middle Courier 10 \"a\"\n", 3, "unknown alignment \"middle\""},
      {"revision \"R\"\npage\nfield A 1 1 1 1 comb Courier 10 \"a\"\n", 3, "cell count \"Courier\" is not a count"},
      {"revision \"R\"\npage\ntext 1 1 Arial 9 \"open\n", 3, "quote is not closed"},
      {"revision \"R\"\nblock B\npage\n", 3, "page: inside a block"},
      {"revision \"R\"\nblock B\n", 2, "block: not ended"},
      {"revision \"R\"\npage\nuse C 0 0 1\n", 3, "no block \"C\""},
      {"revision \"R\"\nrule 1 1 2 2 1\n", 2, "no page has been started"},
      {"revision \"R\"\npage\nbox 1 1 1 1\npicture a.png 10 10 0 0 1\n", 4, "right after its page"},
      {"revision \"R\"\npage\nsquare 1 1 1 1\n", 3, "unknown record \"square\""},
      {"revision \"R\"\n", 1, "has no page"},
  };
  for (const auto& c : cases) {
    Write("Bad.txt", c.Text);
    try {
      ReadTable(Path("Bad.txt"));
      ADD_FAILURE() << c.Text;
    } catch (const TableError& e) {
      // The whole prefix is compared, path, line and colon, so the right words reported for a
      // wrong line still fail.
      EXPECT_TRUE(e.Text().startsWith(Path("Bad.txt") + ':' + QString::number(c.Line) + ": ")) << e.what();
      EXPECT_TRUE(e.Text().contains(c.Says)) << e.what();
    }
  }
}

TEST_F(TableFolder, TheGeneratorRefusesTablesThatDoNotFitTheirParameters) {
  // An empty Where marks a table that must be accepted. Accepted and refused cases stand close
  // together to pin each limit: on a landscape page a field at y 7 and 0.5 high ends at 7.5 and
  // fits in 8.5, while one at 8 and 0.6 high ends at 8.6 and is refused. A parameter that no field
  // prints has no record of its own, so it is reported at the page line.
  const struct {
    const char* Table;
    const char* Params;
    const char* Where;  // file and line named
    const char* Says;
  } cases[] = {
      {"revision \"R\"\npage\nfield F1Amount 1 1 1.2 0.2 right Courier 10 \"line 1\"\n"
       "field F1Amount 1 2 1.2 0.2 right Courier 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "F1.txt:4", "field \"F1Amount\" is already on line 3"},
      {"revision \"R\"\npage\nfield F1Mark 1 1 0.2 0.2 centre Courier 10 \"box\"\n", "[F1]\nF1Amount\n",
       "F1.txt:3", "\"F1Mark\" is not a parameter of F1 (" },
      {"revision \"R\"\npage\n", "[F1]\nF1Amount\n", "F1.txt:2", "parameter \"F1Amount\" of F1 ("},
      {"revision \"R\"\npage\nbox 8 1 1 1\n", "[F1]\n", "F1.txt:3", "the box leaves the page (8.5 x 11 in)"},
      {"revision \"R\"\npage landscape\nfield F1Amount 8.5 7 2 0.5 right Courier 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "", ""},
      {"revision \"R\"\npage landscape\nfield F1Amount 8.5 8 2 0.6 right Courier 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "F1.txt:3", "leaves the page (11 x 8.5 in)"},
      // Thirteen characters of Courier New 10 need 13 advances of 6 points: 1.078 in as a run
      // without a printer measures them, 1.083 in on a printer, whose advances are whole
      // pixels; a value keeps 0.015 in from each side.
      {"revision \"R\"\npage\nfield F1Amount 1 1 1.0 0.2 right \"Courier New\" 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "F1.txt:3", "its longest value \"-999999999.99\" needs 1.108 in"},
      {"revision \"R\"\npage\nfield F1Amount 1 1 1.11 0.2 right \"Courier New\" 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "F1.txt:3", "needs 1.113 in in Courier New 10 on a 300-dpi printer"},
      {"revision \"R\"\npage\nfield F1Amount 1 1 1.115 0.2 right \"Courier New\" 10 \"line 1\"\n",
       "[F1]\nF1Amount\n", "", ""},
      // A fitted name needs its room only at the smallest size it may print in.
      {"revision \"R\"\npage\nfield CompName 1 1 1.4 0.2 left \"Courier New\" 10 \"name\"\n", "[F1]\nCompName\n",
       "F1.txt:3", "its longest value \"WWWWWWWWWWWWWWWWWWWW\" needs"},
      {"revision \"R\"\npage\nfield CompName 1 1 1.4 0.2 left \"Courier New\" 10 fitted \"name\"\n", "[F1]\nCompName\n",
       "", ""},
      {"revision \"R\"\npage\nfield CompName 1 1 1.0 0.2 left \"Courier New\" 10 fitted \"name\"\n", "[F1]\nCompName\n",
       "F1.txt:3", "and does not fit even smaller"},
      {"revision \"R\"\npage\nfield EIN1 1 1 0.9 0.2 comb 2 \"Courier New\" 10 \"EIN\"\n", "[F1]\nEIN1\n", "", ""},
      {"revision \"R\"\npage\nfield CompName 1 1 1.9 0.2 comb 19 \"Courier New\" 10 \"name\"\n",
       "[F1]\nCompName\n", "F1.txt:3", "has 19 cells of 0.100 in for its longest value"},
      {"revision \"R\"\npage\nfield Other 1 1 1 0.2 left \"Courier New\" 10 \"x\"\n", "[F1]\nOther\n", "F1.txt:3",
       "no sample value for parameter \"Other\""},
      // A value's ascent stays below its area's top, where the printed box's rule runs.
      {"revision \"R\"\npage\nfield F1Mark 1 1 0.2 0.12 centre \"Courier New\" 10 \"box\"\n", "[F1]\nF1Mark\n",
       "F1.txt:3", "field \"F1Mark\" is 0.120 in high; the ascent of Courier New 10 needs 0.12"},
      {"revision \"R\"\npage\nfield F1Mark 1 1 0.2 0.13 centre \"Courier New\" 10 \"box\"\n", "[F1]\nF1Mark\n", "",
       ""},
      {"revision \"R\"\npage\ntext 8.4 1 Arial 10 \"TOO WIDE\"\n", "[F1]\n", "F1.txt:3", "the caption leaves the page"},
      {"revision \"R\"\npage\n", "[F1]\n[F2]\n", "params.txt:2", "report \"F2\" has no table F2.txt"},
  };
  // The three amount widths separate the two measures: 1.0 fails the 1.078 + 0.03 = 1.108 needed
  // without a printer, 1.11 passes that but fails the 1.083 + 0.03 = 1.113 needed on one, and
  // 1.115 passes both. In the comb case 1.9 in over 19 cells gives 0.100 in each, one cell too few
  // for the 20 letters of the sample.
  for (const auto& c : cases) {
    QDir(Folder).remove("F1.txt");
    Write("F1.txt", c.Table);
    Write("params.txt", c.Params);
    const QString refusal = Refusal();
    if (QLatin1String(c.Where).isEmpty()) {
      EXPECT_EQ(refusal, "") << c.Table;
      continue;
    }
    EXPECT_TRUE(refusal.startsWith(QDir(Folder).filePath(c.Where) + ": ")) << c.Table << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(c.Says)) << refusal.toStdString();
  }
}

// What the generator takes prints whole and within its field, whatever the run measures it
// on: the render device of a run without a printer, or a printer at 300 or 600 dpi. A capital
// of Courier New 10 measures 0.0830 in on the render device and 0.0833 in on any printer; a
// 300-dpi printer draws it 0.0840 in wide, in its whole pixels of the font's size. A
// left-aligned value keeps 0.015 in from each side of its field, and its ink may grow into
// the padding on the right.
TEST_F(TableFolder, AValueTheGeneratorTakesPrintsWholeInItsFieldOnEveryDevice) {
  // The cases hold references to these two strings, so both have to outlive the table of cases.
  const QString ten(10, QLatin1Char('W')), fortyFive(45, QLatin1Char('W'));
  // Two different limits are tried. Ten letters advance 10 x 0.0833 = 0.833 in, and with 0.015 on
  // each side need 0.863, so 0.862 is refused and 0.865 taken. Forty-five advance 3.75 and would
  // need 3.78, which 3.785 gives; but their ink, at about 0.084 a letter after the left padding,
  // reaches 3.796, so only 3.8 is taken. The small excess of each letter decides only in a long
  // value.
  const struct {
    const QString& Longest;
    double Width;
    QString Refused;  // empty: taken
  } cases[] = {
      {ten, 0.862, "its longest value \"WWWWWWWWWW\" needs 0.863 in in Courier New 10 on a 300-dpi printer"},
      {ten, 0.865, ""},
      {fortyFive, 3.785,
       "the ink of its longest value \"" + fortyFive + "\" needs 3.796 in in Courier New 10 on a 300-dpi printer"},
      {fortyFive, 3.8, ""},
  };
  Write("params.txt", "[F1]\nBoxd\n");
  for (const auto& c : cases) {
    const std::string what = QStringLiteral("%1 W in %2 in").arg(c.Longest.size()).arg(c.Width).toStdString();
    Write("samples.txt", "Boxd " + c.Longest + "\n");
    // The caption before the field sets a font of another size, as on a form, so that the
    // field's font takes the device's whole pixels.
    Write("F1.txt", QStringLiteral("revision \"R\"\npage\nfield Boxd 1 1 %1 0.2 left \"Courier New\" 10 \"box d\"\n"
                                   "text 1 0.95 Arial 6 \"d\"\n")
                        .arg(c.Width));
    TRvProject built(nullptr);
    try {
      BuildReports(ReadSources(Folder), *built.GetProjMan());
    } catch (const TableError& e) {
      EXPECT_EQ(e.Text().toStdString(),
                QStringLiteral("%1:3: field \"Boxd\" is %2 in wide; %3").arg(Path("F1.txt")).arg(c.Width, 0, 'f', 3).arg(
                    c.Refused).toStdString());
      continue;
    }
    // Reached only when the build succeeded, so a case that expects a refusal fails here.
    EXPECT_EQ(c.Refused.toStdString(), "") << what;
    {
      // The inner block closes the file, and with that flushes it, before the project below reads
      // it. Printing from the reopened file tests what was saved, not the objects the generator
      // still holds in memory.
      QFile file(Path("F1.ZUV"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.write(ProjectBytes(*built.GetProjMan())) > 0);
    }
    TRvProject project(nullptr);
    project.SetProjectFile(Path("F1.ZUV"));
    project.Open();
    // 0 is the run without a printer. One and the same file has to fit on all three devices, since
    // the generator cannot know which will print it.
    for (const int dpi : {0, 300, 600}) {
      const test::ScopedPrintSystem spooler(test::PrinterAt(dpi));
      const test::ReportCapture capture(ExecuteToSnapshot(project, "F1", {{"Boxd", c.Longest}}, false));
      ASSERT_EQ(capture.Texts.size(), 2u) << what << " at " << dpi << " dpi";
      // The caption prints first although its record comes after the field's, so the last captured
      // text is the value.
      const test::CapturedText& text = capture.Texts.back();
      EXPECT_EQ(text.Text.toStdString(), c.Longest.toStdString()) << what << " at " << dpi << " dpi";
      // The field starts at x 1, so its right edge is 1 + Width, for example 1.865. The limit is
      // the edge itself and not the padding before it, which the ink may enter.
      EXPECT_LE(text.Ink.Right, 1 + c.Width) << what << " at " << dpi << " dpi";
    }
  }
}

TEST_F(TableFolder, ParameterListsComeFromTheSectionsOfParamsTxt) {
  // Names may share a line or continue on the next, and a section without names is still a report,
  // with an empty list.
  Write("params.txt", "# lists\n[A]\nA1 A2\nA3\n[B]\n");
  const ParamSet set = ReadParams(Folder);
  EXPECT_EQ(set.keys(), QStringList({"A", "B"}));
  EXPECT_EQ(set["A"].Names, QStringList({"A1", "A2", "A3"}));
  EXPECT_TRUE(set["B"].Names.isEmpty());
  EXPECT_EQ(set["A"].At.Where(), Path("params.txt") + ":2");

  const struct {
    const char* Params;
    const char* Says;
  } refused[] = {
      {"[A]\nA1\n[A]\n", "params.txt:3: report \"A\" has a second section"},
      {"[A]\nA1 A1\n", "params.txt:2: parameter \"A1\" is listed twice"},
      {"A1\n", "params.txt:1: names before the first"},
  };
  for (const auto& c : refused) {
    Write("params.txt", c.Params);
    try {
      ReadParams(Folder);
      ADD_FAILURE() << c.Params;
    } catch (const TableError& e) {
      EXPECT_TRUE(e.Text().contains(c.Says)) << e.what();
    }
  }
}

// A value printed in several places: the copies of a block placed without a slot keep their
// names, and a field saying "again" repeats one; any other second field of a name is refused.
TEST_F(TableFolder, AParameterPrintsAgainOnlyWhereTheTableSaysSo) {
  // Two parameters and four fields: each of the names is printed twice, CompName by two slotless
  // copies on one page and F1Amount on two pages.
  Write("params.txt", "[F1]\nCompName F1Amount\n");
  Write("F1.txt", "revision \"R\"\n"
                  "block Copy\n"
                  "  field CompName 1 1 2 0.2 left \"Courier New\" 10 \"name\"\n"
                  "end\n"
                  "page\n"
                  "use Copy 0 0\n"
                  "use Copy 4 0\n"
                  "field F1Amount 1 2 1.2 0.2 right \"Courier New\" 10 \"line 1\"\n"
                  "page\n"
                  "field F1Amount 1 2 1.2 0.2 right \"Courier New\" 10 again \"line 1\"\n");
  const Table table = ReadTable(Path("F1.txt"));
  QStringList names;
  // AllFields goes through the pages in order, so the second F1Amount, on page two, comes last.
  for (const Field* f : table.AllFields()) names << f->Name;
  EXPECT_EQ(names, QStringList({"CompName", "CompName", "F1Amount", "F1Amount"}));
  // The copy used at 4, 0 moves the field from x 1 to 5 while its name stays CompName.
  EXPECT_DOUBLE_EQ(table.Pages[0].Fields[1].X, 5);
  EXPECT_EQ(Refusal(), "");
  TRvProject project(nullptr);
  BuildReports(ReadSources(Folder), *project.GetProjMan());
  QStringList printed;
  // The build is checked in the report itself: it must hold a text for each of the four fields,
  // both of a pair bound to the same parameter, rather than merge the repeats. params.txt names
  // one report, so the front one is F1.
  for (TDuzoComponent* item : project.GetProjMan()->ReportList().front()->PageList()->Items)
    for (int i = 0; i < item->GetChildCount(); ++i)
      if (auto* text = dynamic_cast<TDuzoDataText*>(item->GetChild(i))) printed << text->DataField();
  EXPECT_EQ(printed, QStringList({"Param.CompName", "Param.CompName", "Param.F1Amount", "Param.F1Amount"}));

  // Inside one block a repeated name is an error of the table alone, so the reader refuses it
  // before parameters come into play; this is why ReadTable is called here and not Refusal.
  Write("F1.txt", "revision \"R\"\nblock Copy\n"
                  "  field CompName 1 1 2 0.2 left \"Courier New\" 10 \"name\"\n"
                  "  field CompName 1 2 2 0.2 left \"Courier New\" 10 \"name\"\nend\n");
  try {
    ReadTable(Path("F1.txt"));
    ADD_FAILURE();
  } catch (const TableError& e) {
    EXPECT_EQ(e.Text(), Path("F1.txt") + ":4: field \"CompName\" is already in the block on line 3");
  }
  Write("F1.txt", "revision \"R\"\nblock Copy\n"
                  "  field CompName 1 1 2 0.2 left \"Courier New\" 10 \"name\"\nend\npage\nuse Copy 0 0\n"
                  "field CompName 1 3 2 0.2 left \"Courier New\" 10 \"name\"\n"
                  "field F1Amount 1 2 1.2 0.2 right \"Courier New\" 10 \"line 1\"\n");
  EXPECT_TRUE(Refusal().startsWith(Path("F1.txt") + ":7: field \"CompName\" is already on line 3")) << Refusal().toStdString();
}

TEST_F(TableFolder, WindowBoxesNameTheirFields) {
  // A box line is a name followed by x, y, width and height, and belongs to the last page line
  // before it.
  Write("F1.window", "# boxes\npage 2\nEIN1 162 17 23 24\nCompName 142 51 330 24\n");
  const WindowBoxes boxes = ReadWindowBoxes(Path("F1.window"));
  // The key is the number written on the page line, so a file that describes only page 2 has no
  // entry for page 1.
  ASSERT_EQ(boxes.keys(), QList<int>({2}));
  ASSERT_EQ(boxes[2].size(), 2u);
  EXPECT_EQ(boxes[2][1].Name, "CompName");
  EXPECT_EQ(boxes[2][1].X, 142);
  EXPECT_EQ(boxes[2][1].H, 24);
  // In the second case the name was left out, so 162 is taken for the name and the other three
  // numbers fill x, y and width; the message therefore speaks of the height. Width 0 is refused
  // because a box needs some extent.
  const struct {
    const char* Text;
    const char* Says;
  } refused[] = {
      {"EIN1 1 1 1 1\n", ":1: a box before the first \"page\" line"},
      {"page 1\n162 17 23 24\n", ":2: box: height is missing"},
      {"page 1\nEIN1 162 17 0 24\n", ":2: box: width \"0\" is not a count"},
  };
  for (const auto& c : refused) {
    Write("F1.window", c.Text);
    try {
      ReadWindowBoxes(Path("F1.window"));
      ADD_FAILURE() << c.Text;
    } catch (const TableError& e) {
      EXPECT_TRUE(e.Text().contains(c.Says)) << e.what();
    }
  }
}

TEST_F(TableFolder, SharedBlocksComeFromAnIncludedFile) {
  // The included name has no folder and is found beside the table that names it.
  Write("Art.blocks", "block Frame\n  box 1 1 2 2\nend\n");
  Write("A.txt", "revision \"R\"\ninclude Art.blocks\npage\nuse Frame 0 3 1\n");
  const Table table = ReadTable(Path("A.txt"));
  ASSERT_EQ(table.Pages[0].Boxes.size(), 1u);
  // The box at y 1 in the block is moved down by the 3 of the use line.
  EXPECT_DOUBLE_EQ(table.Pages[0].Boxes[0].Y, 4);
  EXPECT_EQ(table.Pages[0].Boxes[0].At.Where(), Path("Art.blocks") + ":2");

  // A.txt is unchanged and read again; the fault now lies in the included file, and the refusal
  // must name that file with its own line count.
  Write("Art.blocks", "page\n");
  try {
    ReadTable(Path("A.txt"));
    ADD_FAILURE();
  } catch (const TableError& e) {
    EXPECT_EQ(e.Text(), Path("Art.blocks") + ":1: page: an included file only defines blocks");
  }
}

} // namespace
} // namespace qx::taxforms

// The road the forms print through: a report the project lacks is reported once and prints
// nothing; the others print their parameters; a project file that cannot be read whole stops
// the run with one message naming it.

#include "forms/TaxFormProject.h"

#include "report/components/RvCsData.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"

#include "core/PayGlobals.h"
#include "fixtures/TestHome.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace qx {
namespace {

// Each test drives the same road a form takes: SetEngine, Open, SelectReport, SetParam, Execute,
// ClearParams and Close, called from inside a page writer. SetUp first saves a small project file
// and points Project at it, and Road reaches that object through its callback. What came out is
// judged by the writer's bytes, the page count left in Pages and the boxes Driver recorded.
class TaxFormRoad : public ::testing::Test {
protected:
  void SetUp() override {
    // A project with the one report "ScheduleB", which prints the parameter "CompName" to the
    // right.
    const QString path = QDir(test::TestHome()).filePath("TAXFORMS.ZUV");
    {
      // The writing project lives only in this block, so it is gone before Project is pointed at
      // the file it saved.
      TRvProject source(nullptr);
      TDuzoReport* report = source.GetProjMan()->NewReport();
      report->SetName("ScheduleB");
      auto* text = new TDuzoDataText(report->FirstPage());
      text->SetParent(report->FirstPage());
      text->SetName("CompName");
      text->SetDataField("Param.CompName");
      text->SetFontJustify(pjRight);
      text->SetBoundsRect({1, 1, 4, 1.2});
      source.GetProjMan()->SetFileName(path);
      source.GetProjMan()->Save();
    }
    Project.SetProjectFile(path);
  }

  QString Path() const { return Project.ProjectFile(); }

  // Runs the print procedure inside a page composer; gives the pages and texts it printed.
  QString Printed(const std::function<void(TBaseReport&)>& procedure) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TRvNDRWriter writer(nullptr);
    writer.StreamMode = smUser;
    writer.Stream = &buffer;
    writer.OnPrint = [&](TComponent*) { procedure(writer); };
    // An exception thrown in the procedure has to come out of this call; the damaged-file test
    // catches it around Printed, and Pages then keeps its former value.
    writer.Execute();
    Pages = writer.AbsolutePage();
    // Hex carries every byte of the stream, zeros included, through a QString; a caller that looks
    // for text decodes it again with fromHex.
    return QString::fromLatin1(buffer.data().toHex());
  }

  // Declared before Road, so it is built first and destroyed last, and the callback's reference
  // stays good for as long as Road exists.
  TRvProject Project{nullptr};
  TRvTaxFormProject Road{[this]() -> TRvProject& { return Project; }};
  TestDriver Driver;
  int Pages = 0;
};

TEST_F(TaxFormRoad, AMissingReportIsReportedOnceAndPrintsNothing) {
  // A run that prints nothing gives the bytes to compare with, since the writer's own framing is
  // not empty.
  const QString empty = Printed([](TBaseReport&) {});
  const QString printed = Printed([&](TBaseReport& report) {
    Road.SetEngine(&report);
    Road.Open();
    // The run asks for the report twice (a form printing several copies).
    for (int copy = 0; copy < 2; ++copy) {
      // Skipping the rest of the pass also skips NewPage, which is why the page count stays at 1
      // after two copies.
      if (!Road.SelectReport("Form941")) continue;
      Road.SetParam("CompName", "ACME");
      Road.Execute();
      Road.ClearParams();
      report.NewPage();
    }
    // A parameter set anyway and an execution reach nothing.
    Road.SetParam("CompName", "ACME");
    Road.Execute();
    Road.ClearParams();
    Road.Close();
  });
  // Two selections of the same missing name give one box.
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_EQ(Driver.Boxes[0].Text, "The report \"Form941\" is missing from TAXFORMS.ZUV.");
  EXPECT_EQ(Driver.Boxes[0].Caption, AppTitle);
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
  EXPECT_EQ(printed, empty);
  EXPECT_EQ(Pages, 1);
}

TEST_F(TaxFormRoad, AReportThatExistsPrintsItsParametersAndIsReportedAgainAfterClose) {
  const QString printed = Printed([&](TBaseReport& report) {
    Road.SetEngine(&report);
    Road.Open();
    // The failed selection comes first on purpose: it must not keep the next one, of a report that
    // exists, from printing.
    EXPECT_FALSE(Road.SelectReport("Form941"));
    EXPECT_TRUE(Road.SelectReport("ScheduleB"));
    Road.SetParam("CompName", "ACME");
    Road.Execute();
    Road.ClearParams();
    Road.Close();
    // Closing forgets which names were reported, so the same missing report brings a second box
    // after this Open, and the count below is 2.
    Road.Open();
    EXPECT_FALSE(Road.SelectReport("Form941"));
    Road.Close();
  });
  // The stream may hold the text in two-byte or one-byte characters. The length 8 is needed
  // because the literal contains zeros and would otherwise end after the A.
  EXPECT_TRUE(QByteArray::fromHex(printed.toLatin1()).contains(QByteArray("A\0C\0M\0E\0", 8)) ||
              QByteArray::fromHex(printed.toLatin1()).contains("ACME"));
  EXPECT_EQ(Driver.Boxes.size(), 2u);
}

TEST_F(TaxFormRoad, AProjectFileThatCannotBeReadWholeStopsTheRunWithOneMessageNamingIt) {
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray sound = file.readAll();
  file.close();
  // Each of the three altered copies swaps a word for one of equal length, so only the word is
  // wrong and nothing after it moves. The ASSERT_NE checks catch a replacement that found nothing,
  // which would leave the sound file under test.
  QByteArray unknownClass = sound;
  unknownClass.replace("TDuzoDataText", "TDuzoDataTexx");
  ASSERT_NE(unknownClass, sound);
  QByteArray unknownValue = sound; // with a byte that is no printable character
  unknownValue.replace("pjRight", QByteArray("pjRi\x01ht"));
  ASSERT_NE(unknownValue, sound);
  QByteArray unknownProperty = sound;
  unknownProperty.replace("FontJustify", "FontJustifz");
  ASSERT_NE(unknownProperty, sound);
  struct Case {
    const char* Name;
    std::optional<QByteArray> Content; // none: the file is missing
    QString ReaderText;                // empty: whatever the reader says
  };
  const Case cases[] = {
      {"missing", std::nullopt, "The following reporting project does not exist:\r\"" + Path() + "\""},
      {"empty", QByteArray(), "The project file is empty."},
      {"truncated", sound.left(sound.size() / 2), ""},
      {"garbage", QByteArray(200, '\x5A'), "Invalid Project Format"},
      {"unknown class", unknownClass,
       "The project file is damaged: it holds a component of the unknown class \"TDuzoDataTexx\"."},
      {"unknown value", unknownValue,
       "The project file is damaged: the property FontJustify of \"CompName\" holds the unknown value "
       "\"pjRi\\x01ht\"."},
      {"unknown property", unknownProperty,
       "The project file is damaged: \"CompName\" holds the unknown property FontJustifz."},
  };
  const QString heading = "The tax-form file \"" + Path() + "\" is damaged or missing.\r\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removed for every case, so that "missing" finds no file and no case sees the bytes of the
    // one before.
    QFile::remove(Path());
    if (c.Content) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(*c.Content) == c.Content->size());
      file.close();
    }
    QString message;
    try {
      Printed([&](TBaseReport& report) {
        Road.SetEngine(&report);
        Road.Open();
        // Reached only if Open returns instead of throwing; message then stays empty and the
        // heading check fails too.
        ADD_FAILURE() << "the project opened";
      });
    } catch (const EInOutError& e) {
      message = e.message();
    }
    ASSERT_TRUE(message.startsWith(heading)) << message.toStdString();
    // Only the truncated case leaves its text open; there it is enough that something follows the
    // heading.
    if (!c.ReaderText.isEmpty()) EXPECT_EQ(message.mid(heading.size()), c.ReaderText);
    else EXPECT_GT(message.size(), heading.size());
    // The failure travels as the exception alone, and the project is left inactive, ready for
    // another attempt.
    EXPECT_TRUE(Driver.Boxes.empty());
    EXPECT_FALSE(Project.Active());
  }
  // Mended, the file opens again.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(sound) == sound.size());
  file.close();
  // The same Road and Project are used again after seven failed openings, so nothing of those
  // failures may stay behind.
  Road.Open();
  EXPECT_TRUE(Road.SelectReport("ScheduleB"));
  Road.Close();
}

} // namespace
} // namespace qx

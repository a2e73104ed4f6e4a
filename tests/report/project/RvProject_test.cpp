/*
 * The tests drive a project component against a small project file and check which report it
 * selects, what it prints and what it asks the user. The fixture saves that file before each test
 * and gives the component only its path, so a test can set handlers or a stored project before
 * calling Open. Printing needs an engine, which Printed supplies for the length of one composer
 * run.
 */
#include "report/project/RvProject.h"

#include "report/project/RvDefine.h"

#include "ProjectFixture.h"
#include "RecordingReport.h"
#include "ReportFixture.h"
#include "fixtures/TestHome.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(RvProject, ProjectFileGetsTheProjectExtensionOnlyWhenItHasNoDot) {
  struct Case {
    const char* Name;
    const char* Stored;
  };
  const Case cases[] = {
      {"/opt/quillex/TAXFORMS.ZUV", "/opt/quillex/TAXFORMS.ZUV"},
      {"/opt/quillex/TAXFORMS", "/opt/quillex/TAXFORMS.zuv"},
      {"/opt/quillex.d/TAXFORMS", "/opt/quillex.d/TAXFORMS"}, // any "." counts, even in a folder
      {"", ""},
  };
  TRvProject project(nullptr);
  for (const Case& c : cases) {
    project.SetProjectFile(c.Name);
    EXPECT_EQ(project.ProjectFile(), c.Stored) << c.Name;
  }
}

class ProjectComponent : public ::testing::Test {
protected:
  void SetUp() override {
    test::RegisterReportTestClasses();
    Path = QDir(test::TestHome()).filePath("FORMS.zuv");
    // Two reports: W2 prints the company name, Check the "X" of its box.
    TDuzoContainerControl owner(nullptr);
    // The manager goes with its local owner when SetUp returns; the tests see only what reached
    // the file.
    auto* source = new TDuzoProjectManager(&owner);
    source->New();
    AddText(source->ActiveReport(), "Param.CompName");
    // New made this report as Report1. The new name also lets the stored project test tell the
    // file from a project still holding a Report1.
    source->ActiveReport()->SetName("W2");
    source->ActiveReport()->SetCategory("Federal");
    TDuzoReport* check = source->NewReport();
    check->SetName("Check");
    check->SetCategory("Checks");
    // The argument is the text printed when Box has no value, so an empty parameter gives "-"
    // here, where CompName in W2 gives an empty text.
    AddText(check, "Param.Box('-')");
    source->SetFileName(Path);
    source->Save();
    Project.SetProjectFile(Path);
  }

  static void AddText(TDuzoReport* report, const QString& text) {
    auto* control = new test::PageText(report->FirstPage());
    control->SetParent(report->FirstPage());
    control->SetName("Text1");
    control->Text = text;
  }

  // The texts printed by what the procedure does inside a running composer.
  QStringList Printed(const std::function<void()>& procedure) {
    test::RecordingReport composer;
    composer.Run([&](test::RecordingReport& report) {
      Project.SetEngine(&report);
      procedure();
    });
    // The composer is local while Project lives on in the fixture, so the pointer must be cleared
    // before this function returns.
    Project.SetEngine(nullptr);
    QStringList texts;
    // Drops the first three fields separated by spaces and keeps the rest whole: "a b c Acme Co"
    // gives "Acme Co".
    for (const QString& entry : composer.Entries("left")) texts << entry.section(' ', 3);
    return texts;
  }

  QString Path;
  TRvProject Project{nullptr};
};

TEST_F(ProjectComponent, AMissingProjectFileLeavesTheComponentClosed) {
  int before = 0, after = 0;
  Project.OnBeforeOpen = [&](TComponent*) { ++before; };
  Project.OnAfterOpen = [&](TComponent*) { ++after; };
  const QString missing = QDir(test::TestHome()).filePath("NONE.zuv");
  Project.SetProjectFile(missing);
  try {
    Project.Open();
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "The following reporting project does not exist:\r\"" + missing + "\"");
  }
  EXPECT_FALSE(Project.Active());
  // The before handler runs even though the open then fails, while the after handler runs only for
  // a project that did open.
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
}

TEST_F(ProjectComponent, ParametersReachOneExecutionOnly) {
  const QStringList printed = Printed([&] {
    Project.Open();
    EXPECT_TRUE(Project.SelectReport("w2", false));
    Project.SetParam("CompName", "Acme Co");
    Project.Execute();
    Project.ClearParams();
    Project.Execute();
    Project.SelectReport("Check", false);
    Project.SetParam("Box", "X");
    Project.Execute();
    Project.SetParam("Box", "");
    Project.Execute();
    Project.ExecuteReport("NoSuchReport");
    Project.Close();
  });
  // Five executions give four texts: the value set, nothing after ClearParams, X, and the default
  // once Box is emptied. The unknown report prints nothing and raises nothing.
  EXPECT_EQ(printed, QStringList({"Acme Co", "", "X", "-"}));
  EXPECT_FALSE(Project.Active());
}

TEST_F(ProjectComponent, UnknownReportsAndCategories) {
  Project.Open();
  EXPECT_FALSE(Project.SelectReport("Nope", false));
  // A failed selection leaves the earlier report selected.
  EXPECT_EQ(Project.ReportName(), "W2");
  const auto names = [&](const QString& categories) {
    QStringList list;
    for (const auto& [name, report] : Project.GetReportCategoryList(categories, false)) list << name;
    return list;
  };
  // Categories are split at semicolons and matched without regard to case, and a trailing
  // semicolon adds nothing. A space does not separate, so "Federal Checks" is one category that no
  // report has.
  EXPECT_EQ(names("federal;CHECKS"), QStringList({"W2", "Check"}));
  EXPECT_EQ(names("Federal;Checks;"), QStringList({"W2", "Check"}));
  EXPECT_EQ(names("Checks"), QStringList({"Check"}));
  EXPECT_EQ(names("Federal Checks"), QStringList());
  try {
    Project.Design();
    ADD_FAILURE();
  } catch (const EReportPrinter& e) {
    EXPECT_STREQ(e.what(), "Error loading DUZO.DLL");
  }
}

TEST_F(ProjectComponent, AStoredProjectOlderThanTheFileAsksWhichToUse) {
  TDuzoContainerControl owner(nullptr);
  auto* stored = new TDuzoProjectManager(&owner);
  stored->New();
  QBuffer blob;
  blob.open(QIODevice::ReadWrite);
  stored->SaveToStream(blob);
  Project.LoadDuzoBlob(blob);
  Project.SetDuzoBlobDateTime(1); // stored on the last day of 1899
  TestDriver driver;
  // The answer has to be queued before Open, which raises the box while it runs.
  driver.Answer(IDNO);
  Project.Open();
  ASSERT_EQ(driver.Boxes.size(), 1u);
  EXPECT_TRUE(driver.Boxes[0].Text.startsWith("The report project stored in the executable is older than the disk file\r\""));
  // No keeps the stored project, whose only report is Report1; Yes further down takes the disk
  // file, where W2 comes first.
  EXPECT_EQ(Project.ReportName(), "Report1");
  // Closing makes the next Open choose again; the stored date is unchanged, so the question
  // returns.
  Project.Close();
  driver.Answer(IDYES);
  Project.Open();
  EXPECT_EQ(Project.ReportName(), "W2");
}

} // namespace
} // namespace qx

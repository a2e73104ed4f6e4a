/*
 * The tests build report projects, turn them into bytes in memory or into files, load those into
 * other managers and compare names, lists and bytes. An empty manager comes from Fresh and a
 * filled one from Sample, while Saved and Load make the round trip through a buffer. Expected
 * values depend on the names that New, NewReport and NewDataObject hand out, such as Report1 and
 * SimpleSecurity1. Tests that need a real file put it in the test home folder.
 */
#include "report/project/RvProjMan.h"

#include "report/project/RvDefine.h"
#include "report/project/RvSecurity.h"

#include "fixtures/FileSizeLimit.h"
#include "ProjectFixture.h"
#include "ReportFixture.h"
#include "fixtures/TestHome.h"

#include "platform/sys/Exception.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx {
namespace {

class ProjManTest : public ::testing::Test {
protected:
  void SetUp() override { test::RegisterReportTestClasses(); }

  TDuzoProjectManager& Fresh() {
    // Each project has an owner of its own: loading gives it the name stored in the file.
    Owners.push_back(std::make_unique<TDuzoContainerControl>(nullptr));
    // Nothing here deletes the manager: it is handed to the owner just added, and callers hold
    // only a reference.
    auto* project = new TDuzoProjectManager(Owners.back().get());
    project->SetName("DuzoProject");
    return *project;
  }

  static QByteArray Saved(TDuzoProjectManager& project) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    project.SaveToStream(buffer);
    return buffer.data();
  }

  static void Load(TDuzoProjectManager& project, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    project.LoadFromStream(buffer);
  }

  // A report with two pages in its page list, a global page, a text on each and a
  // security controller that the report refers to.
  TDuzoProjectManager& Sample() {
    // New supplies the first report with its first page, so the names Report1 and Page1 that the
    // tests look up are given by the manager, not set here.
    TDuzoProjectManager& project = Fresh();
    project.New();
    TDuzoReport* report = project.ActiveReport();
    TDuzoPage* second = report->NewPage();
    auto* text = new test::PageText(report->FirstPage());
    text->SetParent(report->FirstPage());
    text->SetName("Text1");
    text->Text = "Param.CompName";
    // A reference to a control of a page read later waits until that page is read.
    auto* target = new test::TestText(second);
    target->SetParent(second);
    target->SetName("Target");
    auto* link = new test::TestText(report->FirstPage());
    link->SetParent(report->FirstPage());
    link->SetName("Link");
    link->Link = target;
    TDuzoComponentList pages;
    pages.Items = {report->FirstPage(), second};
    report->SetPageList(&pages);
    project.NewGlobalPage();
    auto* security = static_cast<TDuzoSimpleSecurity*>(project.NewDataObject(TDuzoSimpleSecurity::StaticClass()));
    security->UserList()->Lines = {"Bob=Secret"};
    report->SetSecurityControl(security);
    // Nothing refers to this second security object. It lets the run copy test tell objects a
    // report uses from those that merely exist in the project.
    project.NewDataObject(TDuzoSimpleSecurity::StaticClass());
    project.NewReport();
    // A second report now exists, so Report1 is made active explicitly; the round trip test
    // expects to find it active after loading.
    project.ActivateReport(report);
    return project;
  }

  // Held by pointer so that growth of the vector moves only the pointers: the owners, and the
  // references Fresh gave out, stay where they are when a test asks for another project.
  std::vector<std::unique_ptr<TDuzoContainerControl>> Owners;
};

TEST_F(ProjManTest, ANewProjectIsWrittenWithTheFileHeader) {
  TDuzoProjectManager& project = Fresh();
  project.New();
  const QByteArray expected = QByteArray::fromHex("5A55561AC0D401000000075265706F72743100");
  // Only as many bytes as expected holds are compared, so records further on may change without
  // failing this test. Hex keeps a mismatch readable.
  EXPECT_EQ(Saved(project).left(expected.size()).toHex(), expected.toHex());
  EXPECT_EQ(project.FileName(), "Project1.zuv");
}

// Equal bytes alone would not show something the writer leaves out, as both saves would lack it.
// The page list, security controller and active report are therefore also checked on the loaded
// copy.
TEST_F(ProjManTest, SaveLoadSaveIsByteIdentical) {
  const QByteArray first = Saved(Sample());
  TDuzoProjectManager& copy = Fresh();
  Load(copy, first);
  ASSERT_EQ(copy.ReportList().size(), 2u);
  TDuzoReport* report = copy.FindReport("REPORT1", false);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->PageList(), nullptr);
  EXPECT_EQ(report->PageList()->Items.size(), 2u);
  EXPECT_NE(report->SecurityControl(), nullptr);
  EXPECT_EQ(copy.ActiveReport(), report);
  EXPECT_EQ(Saved(copy).toHex(), first.toHex());
}

TEST_F(ProjManTest, ADamagedFileIsRefused) {
  const QByteArray good = Saved(Sample());
  TDuzoProjectManager& empty = Fresh(); // header and project record, no item
  const QByteArray noItem = Saved(empty);
  struct Case {
    const char* What;
    QByteArray Bytes;
    const char* Message; // null: a stream read error
  };
  QByteArray badSignature = good;
  badSignature[0] = 'Y';
  QByteArray badHeader = good;
  // The header test expects 0 at offset 8, so a 1 there spoils the header while the signature
  // stays right. The nine bytes of the "header alone" case end just after this byte.
  badHeader[8] = 1;
  const Case cases[] = {
      {"signature", badSignature, "Invalid Project Format"},
      {"header code", badHeader, "Invalid Project Header Code"},
      {"header alone", good.left(9), nullptr},
      {"no item", noItem, nullptr},
      {"cut in a block", good.left(good.size() - 5), nullptr},
  };
  // Each damaged file gets a manager of its own, so what one failed load leaves behind cannot
  // influence the next case.
  for (const Case& c : cases) {
    TDuzoProjectManager& project = Fresh();
    try {
      Load(project, c.Bytes);
      ADD_FAILURE() << c.What << " was accepted";
    } catch (const EDuzoException& e) {
      // For a case whose Message is null this comparison fails, because EXPECT_STREQ treats null
      // as different from every string. A shortened file must thus end in EInOutError, not in a
      // format error.
      EXPECT_STREQ(c.Message, e.what()) << c.What;
    } catch (const EInOutError&) {
      EXPECT_EQ(c.Message, nullptr) << c.What;
    }
  }
}

TEST_F(ProjManTest, AFailedLoadLeavesNoReferenceWaiting) {
  const QByteArray good = Saved(Sample());
  TDuzoProjectManager& project = Fresh();
  const qsizetype cut = good.indexOf("Target") + 3; // inside the page that the link waits for
  EXPECT_THROW(Load(project, good.left(cut)), EInOutError);
  // The same manager is used again on purpose: a reference still waiting from the failed load
  // would be kept in it, and a fresh manager could not show that.
  project.Unload();
  Load(project, good);
  auto* link = dynamic_cast<test::TestText*>(project.FindDuzoComponent("Page1.Link", nullptr));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->Link, nullptr);
  EXPECT_EQ(link->Link->Name(), "Target");
}

// Three saves to one path: the first creates the file, the second must move its bytes to the
// backup, and the third fails and must leave the second's bytes in place.
TEST_F(ProjManTest, SaveKeepsThePreviousFileAndAFailedSaveLeavesItAsItWas) {
  const QString path = QDir(test::TestHome()).filePath("TAXFORMS.zuv");
  TDuzoProjectManager& project = Sample();
  project.SetFileName(path);
  project.Save();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray first = file.readAll();
  // Closed after every read, since QFile does not open twice. Opening by name again also reads
  // whatever file stands at the path after the next Save.
  file.close();
  EXPECT_EQ(first, Saved(project));

  project.SetParam("A", "1");
  project.NewReport();
  project.Save();
  QFile backup(QDir(test::TestHome()).filePath("TAXFORMS.~ra"));
  ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
  EXPECT_EQ(backup.readAll(), first);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray second = file.readAll();
  file.close();

  project.NewReport();
  {
    // The limit is confined to this block, so that the checks below run without it.
    test::FileSizeLimit limit(16);
    EXPECT_THROW(project.Save(), EInOutError);
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), second);
  // A failed save must not leave its partly written file beside the project either.
  EXPECT_FALSE(QFile::exists(QDir(test::TestHome()).filePath("TAXFORMS.$$$")));
}

TEST_F(ProjManTest, NamesReportsAndActiveReport) {
  TDuzoProjectManager& project = Fresh();
  project.New();
  project.NewReport();
  project.NewReport();
  // With Report1 and Report3 left, the lowest free number is 2, so the next name is Report2 and
  // not Report4.
  project.DeleteItem(project.FindReport("Report2", false));
  EXPECT_EQ(project.GetUniqueName("Report", project, false), "Report2");
  // Names separated by "|" are tried in turn. Total is free and is taken without a number; in the
  // next line Report1 is in use, so the last name, Report, gets the first free number, 2.
  EXPECT_EQ(project.GetUniqueName("Total|Report", project, true), "Total");
  EXPECT_EQ(project.GetUniqueName("Report1|Report", project, true), "Report2");

  // The file's active report is matched with regard to case, FindReport without.
  project.ActivateReport(project.FindReport("report3", false));
  EXPECT_EQ(project.LastActiveReport, "Report3");
  const QByteArray bytes = Saved(project);
  TDuzoProjectManager& exact = Fresh();
  Load(exact, bytes);
  EXPECT_EQ(exact.ActiveReport()->Name(), "Report3");
  TDuzoProjectManager& other = Fresh();
  other.New();
  other.NewReport();
  // Differs from Report2 only in case, so loading finds no match and falls back to the first
  // report, Report1.
  other.LastActiveReport = "report2";
  TDuzoProjectManager& loaded = Fresh();
  Load(loaded, Saved(other));
  EXPECT_EQ(loaded.ActiveReport()->Name(), "Report1");
}

TEST_F(ProjManTest, ARunCopyHoldsTheReportAndWhatItRefersTo) {
  TDuzoProjectManager& project = Sample();
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  project.ReportToStream(project.FindReport("Report1", false), stream);
  TDuzoProjectManager& copy = Fresh();
  // Takes the whole buffer through data(), so the position that writing left in the stream does
  // not matter.
  Load(copy, stream.data());
  ASSERT_EQ(copy.ReportList().size(), 1u);
  EXPECT_EQ(copy.ReportList().front()->Name(), "Report1");
  ASSERT_EQ(copy.DataObjectList().size(), 1u);
  EXPECT_EQ(copy.DataObjectList().front()->Name(), "SimpleSecurity1");
  EXPECT_TRUE(copy.GlobalPageList().empty());
}

// A later spelling of a name takes over the existing line, name and value both, and keeps its
// place in the list. An empty value removes the line, which then reads back as an empty string.
TEST_F(ProjManTest, ParametersAreOneLinePerNameWhateverItsCase) {
  TDuzoProjectManager& project = Fresh();
  project.SetParam("CompName", "Acme Co");
  project.SetParam("COMPNAME", "Acme Inc");
  project.SetParam("EIN1", "1");
  EXPECT_EQ(project.Params.Lines(), QStringList({"COMPNAME=Acme Inc", "EIN1=1"}));
  EXPECT_EQ(project.GetParam("compname"), "Acme Inc");
  project.SetParam("EIN1", "");
  EXPECT_EQ(project.GetParam("EIN1"), "");
  EXPECT_EQ(project.Params.Lines(), QStringList({"COMPNAME=Acme Inc"}));
}

TEST_F(ProjManTest, ExportedItemsImportBesideTheProjectsOwn) {
  TDuzoProjectManager& source = Sample();
  source.SetUnits(unMM);
  // Fresh calls every project DuzoProject, so this report is bound to clash with the importing
  // project itself.
  source.FindReport("Report2", false)->SetName("DuzoProject");
  const QString path = QDir(test::TestHome()).filePath("Export.zuv");
  source.ExportProject(path, {source.FindReport("Report1", false), source.GlobalPageList().front(),
                              source.FindReport("DuzoProject", false)});

  const auto reportNames = [](const TDuzoProjectManager& project) {
    QStringList names;
    for (const TDuzoReport* report : project.ReportList()) names << report->Name();
    return names;
  };
  // The lists are in report order. Without replacing, the incoming Report1 gets a number appended
  // and becomes Report11. In the last row the handler's name wins over autoReplace, so the target
  // keeps its Report1.
  struct Case {
    bool autoReplace;
    bool handler;
    QStringList reports;
  };
  // A name clashing with the project itself is renamed even when replacing.
  const Case cases[] = {
      {false, false, {"Report1", "Report11", "DuzoProject1"}},
      {true, false, {"Report2", "Report1", "DuzoProject1"}},
      {true, true, {"Report1", "Imported", "DuzoProject1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reports.join(",").toStdString());
    TDuzoProjectManager& target = Fresh();
    target.New();
    if (c.handler)
      target.OnImportConflict = [](TDuzoProjectItem* current, QString& name) {
        // Also shows that the handler is not asked about the clash with the project's own name, as
        // any other current item would fail here.
        EXPECT_EQ(current->Name(), "Report1");
        name = "Imported";
      };
    ASSERT_TRUE(target.ImportProject(path, c.autoReplace));
    EXPECT_EQ(reportNames(target), c.reports);
    EXPECT_EQ(target.GlobalPageList().size(), 1u);
    EXPECT_TRUE(target.DataObjectList().empty()); // the security object was not exported
    EXPECT_EQ(target.Units(), unInch);             // the file's project settings are dropped
    EXPECT_TRUE(target.DataChanged());
    ASSERT_NE(target.ActiveReport(), nullptr);
  }

  TDuzoProjectManager& target = Fresh();
  target.New();
  // A missing or empty file is reported by a false result, not an exception, and the target keeps
  // its single report.
  EXPECT_FALSE(target.ImportProject(QDir(test::TestHome()).filePath("Missing.zuv"), false));
  QFile empty(QDir(test::TestHome()).filePath("Empty.zuv"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(target.ImportProject(empty.fileName(), false));
  EXPECT_EQ(reportNames(target), QStringList{"Report1"});

  const QString unwritable = QDir(test::TestHome()).filePath("NoSuchFolder/Export.zuv");
  // Export, unlike import, raises when the file cannot be written.
  EXPECT_THROW(source.ExportProject(unwritable, {source.FindReport("Report1", false)}), EInOutError);
  EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
} // namespace qx

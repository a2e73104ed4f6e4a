// The preview window's PDF and HTML exports: the keys and buttons, the save dialogs, and
// the run's option that allows them; on a full disk, they and the snapshot save keep the
// file they would have replaced.

#include "ExportTools.h"
#include "SnapshotFixture.h"

#include "report/export/PreviewExport.h"

#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/windows/CustPreviewForm.h"

#include "fixtures/FakePrintSystem.h"
#include "fixtures/SmallDisk.h"
#include "fixtures/TwoUsers.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestDriver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qx {
namespace {

class PreviewExportTest : public testing::Test {
protected:
  PreviewExportTest() {
    RegisterPreviewExports();
    SavedTitle = Application->Title;
    Application->Title = QStringLiteral("Quillex 2021");
  }
  ~PreviewExportTest() override {
    Form.reset();
    SetPreviewExports({});
    Application->Title = SavedTitle;
  }
  // The preview of a two-page report; with a picture on its second page where asked.
  TFrmReportPreview& Open(bool picture = false) {
    Snapshot = test::ComposeSnapshot([picture](TRvNDRWriter& w) {
      w.PrintXY(1, 1, QStringLiteral("First page"));
      w.NewPage();
      w.PrintXY(1, 1, QStringLiteral("Second page"));
      if (!picture) return;
      TBitmap bitmap(4, 4);
      bitmap.Image().fill(Qt::green);
      w.PrintBitmapRect(1, 2, 2, 3, bitmap);
    });
    Stream.setBuffer(&Snapshot);
    Stream.open(QIODevice::ReadOnly);
    Form = test::ShowPreview(Run, Stream);
    return *Form;
  }
  void Key(int key) { TestDriver::PressKey(*Form->ScrollBox1, key, ssCtrl); }

  test::ScopedPrintSystem Spooler{std::make_unique<test::FakePrintSystem>()};
  TestDriver Driver;
  TRvSystem Run{nullptr};
  QString SavedTitle;
  QByteArray Snapshot;
  QBuffer Stream;
  std::unique_ptr<TFrmReportPreview> Form;
  QTemporaryDir Dir;
};

TEST_F(PreviewExportTest, CtrlDAndCtrlHWriteTheFilesChosenAndThePreviewGoesOn) {
  TFrmReportPreview& f = Open();
  EXPECT_EQ(f.BtnExportPDF->Hint(), "Export to PDF (Ctrl+D)");
  EXPECT_EQ(f.BtnExportHTML->Hint(), "Export to HTML (Ctrl+H)");
  const QString pdf = Dir.filePath("Report.pdf");
  Driver.ChooseFile(pdf);
  Key('D');
  const test::ToolResult check = test::RunTool("qpdf", {"--check", pdf});
  EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
  const QString text = test::RunTool("pdftotext", {pdf, "-"}).Output;
  EXPECT_TRUE(text.contains("First page") && text.contains("Second page")) << text.toStdString();
  EXPECT_TRUE(test::RunTool("pdfinfo", {pdf}).Output.contains("Quillex 2021"));

  // A name without extension takes the dialog's; each page is a file of its own.
  Driver.ChooseFile(Dir.filePath("Report"));
  TestDriver::Click(*f.BtnExportHTML);
  EXPECT_TRUE(QFile::exists(Dir.filePath("Report1.html")));
  EXPECT_TRUE(test::ReadAll(Dir.filePath("Report2.html")).contains("Second"));
  ASSERT_EQ(Driver.FileDialogTitles.size(), 2u);
  EXPECT_EQ(Driver.FileDialogTitles[0], "Save to PDF Document");
  EXPECT_EQ(Driver.FileDialogTitles[1], "Save to HTML Document");
  EXPECT_EQ(f.SaveDialogPDF->Filter, "Adobe Portable Document (*.pdf)|*.pdf");
  EXPECT_EQ(f.SaveDialogHTML->Filter, "Web Document (*.html)|*.html");

  // The preview still reads its snapshot; a cancelled dialog writes nothing.
  TestDriver::Click(*f.BtnNext);
  EXPECT_EQ(f.RvRenderPreview->CurrentPage(), 2);
  Key('D');
  EXPECT_EQ(Driver.FileDialogTitles.size(), 3u);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(PreviewExportTest, WithoutLeaveToPrintTheExportsAreOffAndWriteNothing) {
  Run.SystemOptions = {soPreviewModal, soAllowSaveFromPreview};
  TFrmReportPreview& f = Open();
  EXPECT_FALSE(f.BtnExportPDF->Enabled());
  EXPECT_FALSE(f.BtnExportHTML->Enabled());
  Driver.ChooseFile(Dir.filePath("Report.pdf"));
  Key('D');
  Key('H');
  EXPECT_TRUE(Driver.FileDialogTitles.empty());
  EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

TEST_F(PreviewExportTest, OnAFullDiskEachSaveKeepsTheOldFileAndNamesTheCause) {
  struct Case {
    const char* Chosen;      // the name given in the save dialog
    const char* Replaced;    // the file the save would replace
    const char* Message;     // %1: the replaced file's path
    TSpeedButton* TFrmReportPreview::*Button;
  };
  const Case cases[] = {
      {"Report.pdf", "Report.pdf", "Cannot write the PDF file: No space left on device", &TFrmReportPreview::BtnExportPDF},
      {"Report.html", "Report1.html", "Cannot write file \"%1\". No space left on device",
       &TFrmReportPreview::BtnExportHTML},
      {"Report.ndr", "Report.ndr", "Cannot write file \"%1\". No space left on device", &TFrmReportPreview::BtnSave},
  };
  TFrmReportPreview& f = Open();
  const QByteArray old = "the file as it was before the save";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Chosen);
    test::SmallDisk disk(64);
    if (!disk.Mounted) GTEST_SKIP() << "cannot mount a small file system here: " << disk.Refusal.toStdString();
    const QString replaced = disk.FilePath(c.Replaced);
    QFile file(replaced);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    file.close();
    ASSERT_TRUE(disk.Fill());
    Driver.Boxes.clear();
    Driver.ChooseFile(disk.FilePath(c.Chosen));
    TestDriver::Click(*(f.*c.Button));
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, QString::fromLatin1(c.Message).replace("%1", replaced));
    EXPECT_EQ(test::ReadAll(replaced), old);
    const QStringList left = QDir(disk.FilePath(".")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, QStringList({c.Replaced, test::SmallDisk::FillerName}));
  }
}

// What the preview writes out from a client's report (its PDF, its HTML pages and picture,
// the report file saved) is never wider than the client (0600 here), whatever the umask,
// also where somebody (another user, where the test may act as one) laid a link at each
// name to a file this user lets everyone read; that file stays as it was.
TEST_F(PreviewExportTest, EveryFileWrittenFromAClientIsNoWiderThanTheClient) {
  const QString client = Dir.filePath("ACME.P21");
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(write(client, "client"));
  ASSERT_TRUE(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner));
  SetReportDataFileHook([client] { return client; });
  const auto unhook = qScopeGuard([] { SetReportDataFileHook({}); });
  const QString shown = Dir.filePath("public.txt");
  ASSERT_TRUE(write(shown, "public"));
  ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0711), 0); // another user may reach the folders below
  ASSERT_EQ(::chmod(QFile::encodeName(shown).constData(), 0644), 0);
  // A picture takes a name nothing is at yet: only the other names replace what is there.
  const struct {
    const char* Chosen;
    QStringList Replaced, Written;
    TSpeedButton* TFrmReportPreview::*Button;
  } exports[] = {
      {"Report.pdf", {"Report.pdf"}, {"Report.pdf"}, &TFrmReportPreview::BtnExportPDF},
      {"Report.html", {"Report1.html", "Report2.html"}, {"Report1.html", "Report2.html", "0000.jpg"},
       &TFrmReportPreview::BtnExportHTML},
      {"Report.ndr", {"Report.ndr"}, {"Report.ndr"}, &TFrmReportPreview::BtnSave},
  };
  TFrmReportPreview& f = Open(true);
  for (const mode_t umask : {mode_t(022), mode_t(077)})
    for (const bool linked : {false, true})
      for (const auto& e : exports) {
        SCOPED_TRACE(QStringLiteral("umask %1, %2, %3").arg(umask, 3, 8, QLatin1Char('0')).arg(linked).arg(e.Chosen).toStdString());
        const QString folder = Dir.filePath(QStringLiteral("out-%1-%2-%3").arg(umask).arg(linked).arg(e.Chosen));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        if (linked) {
          const test::AsUser other(test::ClerkB); // as this user where the test cannot act as another
          for (const QString& name : e.Replaced) ASSERT_TRUE(QFile::link(shown, folder + "/" + name)) << name.toStdString();
        }
        Driver.ChooseFile(folder + "/" + e.Chosen);
        const mode_t before = ::umask(umask);
        TestDriver::Click(*(f.*e.Button));
        ::umask(before);
        EXPECT_TRUE(Driver.Boxes.empty()) << (Driver.Boxes.empty() ? "" : Driver.Boxes[0].Text.toStdString());
        Driver.Boxes.clear();
        const QStringList written = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(QSet<QString>(written.begin(), written.end()), QSet<QString>(e.Written.begin(), e.Written.end()));
        for (const QString& name : written) {
          struct stat st {};
          ASSERT_EQ(::lstat(QFile::encodeName(folder + "/" + name).constData(), &st), 0);
          EXPECT_TRUE(S_ISREG(st.st_mode)) << name.toStdString();
          EXPECT_EQ(st.st_mode & 077, 0u) << name.toStdString() << ": " << std::oct << (st.st_mode & 07777);
        }
      }
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(shown).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(test::ReadAll(shown), "public");
}

} // namespace
} // namespace qx

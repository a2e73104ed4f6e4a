// Printing for real: a CUPS scheduler of the test's own (its own configuration folder and
// socket, reached through CUPS_SERVER, so the machine's printers are untouched) with one
// queue that writes each job as a PDF file. A two-page report is printed with two copies
// by the report printer and by a report run through the printer renderer, and the PDF the
// queue wrote is read back: its pages, their texts and the copies. Where the scheduler
// cannot start, the test says why and is skipped.

#include "report/engine/composer/Rprinter.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpSystem.h"

#include "platform/print/PrintSystem.h"
#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace qx {
namespace {

const QString Queue = QStringLiteral("QuillexTest");

// A printer description whose filters turn a PDF job into a PDF with the copies made.
const char* const QueuePpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QXTEST.PPD"
*Manufacturer: "Quillex"
*Product: "(Quillex Test PDF)"
*ModelName: "Quillex Test PDF"
*NickName: "Quillex Test PDF"
*ShortNickName: "Quillex Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
)PPD";

bool WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Runs a command of the scheduler's tools against our socket; its output, or an empty
// text with the reason in error.
QString Run(const QString& program, const QStringList& args, const QString& socket, QString* error = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CUPS_SERVER", socket);
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = program + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return QString();
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A scheduler in a folder of its own, stopped when the object goes.
class OwnScheduler {
public:
  // Empty when running; else why not.
  QString Start() {
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
    Lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/local/sbin"});
    Lpstat = QStandardPaths::findExecutable("lpstat");
    if (cupsd.isEmpty() || Lpadmin.isEmpty() || Lpstat.isEmpty())
      return "the CUPS scheduler and its tools (cups-daemon, cups-client) are not installed";
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
      return "pdfinfo and pdftotext (poppler-utils) are not installed";
    if (!QFileInfo::exists("/usr/lib/cups/filter/pdftopdf")) return "the CUPS filters (cups-filters) are not installed";
    if (!Dir.isValid()) return "no temporary folder";
    const QString root = Dir.path();
    Socket = root + "/cups.sock";
    Output = root + "/out/job.pdf";
    // The filters run as another user when the scheduler runs as root: they must reach
    // the folders.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "out"}) QDir(root).mkdir(sub);
    for (const char* open : {"spool", "cache", "state", "log", "tmp", "out"})
      QFile::setPermissions(root + "/" + open, QFileDevice::Permissions(0x7777));
    QByteArray files = "ServerRoot " + (root + "/conf").toUtf8() + "\nRequestRoot " + (root + "/spool").toUtf8() +
                       "\nCacheDir " + (root + "/cache").toUtf8() + "\nStateDir " + (root + "/state").toUtf8() +
                       "\nTempDir " + (root + "/tmp").toUtf8() + "\nErrorLog " + (root + "/log/error_log").toUtf8() +
                       "\nAccessLog " + (root + "/log/access_log").toUtf8() + "\nPageLog " +
                       (root + "/log/page_log").toUtf8() + "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n";
    if (geteuid() == 0 && getpwnam("lp")) files += "User lp\nGroup lp\n";
    const QByteArray conf = "Listen " + Socket.toUtf8() + "\nLogLevel warn\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
    if (!WriteText(root + "/conf/cupsd.conf", conf) || !WriteText(root + "/conf/cups-files.conf", files) ||
        !WriteText(root + "/queue.ppd", QueuePpd))
      return "the scheduler's configuration cannot be written";
    Daemon.setProcessChannelMode(QProcess::MergedChannels);
    Daemon.start(cupsd, {"-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"});
    if (!Daemon.waitForStarted(5000)) return "cupsd did not start: " + Daemon.errorString();
    QElapsedTimer timer;
    timer.start();
    while (Run(Lpstat, {"-r"}, Socket).trimmed() != "scheduler is running") {
      if (Daemon.state() != QProcess::Running || timer.elapsed() > 10000)
        return "cupsd did not come up: " + QString::fromLocal8Bit(Daemon.readAll()).trimmed();
      QThread::msleep(100);
    }
    QString error;
    Run(Lpadmin, {"-p", Queue, "-E", "-v", "file://" + Output, "-P", root + "/queue.ppd"}, Socket, &error);
    if (!error.isEmpty()) return "the queue cannot be added: " + error;
    return QString();
  }

  // Waits until every job is done and answers the PDF the queue wrote (moved aside).
  QString TakeOutput(const QString& name) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
      const QString pending = Run(Lpstat, {"-o", Queue}, Socket);
      if (pending.trimmed().isEmpty() && QFileInfo(Output).size() > 0) {
        const QString taken = Dir.filePath(name);
        return QFile::rename(Output, taken) ? taken : QString();
      }
      QThread::msleep(200);
    }
    return QString();
  }

  ~OwnScheduler() {
    if (Daemon.state() != QProcess::NotRunning) {
      Daemon.terminate();
      if (!Daemon.waitForFinished(5000)) Daemon.kill();
    }
  }

  QString Socket;

private:
  QTemporaryDir Dir;
  QString Output;
  QString Lpadmin;
  QString Lpstat;
  QProcess Daemon;
};

int PdfPages(const QString& pdf) {
  const QString info = Run("pdfinfo", {pdf}, QString());
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// The texts of the PDF's pages, one entry per page.
QStringList PdfPageTexts(const QString& pdf) {
  QStringList pages = Run("pdftotext", {"-layout", pdf, "-"}, QString()).split('\f');
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  for (QString& p : pages) p = p.simplified();
  return pages;
}

void TwoPages(TBaseReport& report) {
  report.SetFont("Arial", 14);
  report.PrintXY(1, 1, "Quarterly payroll journal page one");
  report.NewPage();
  report.PrintXY(1, 1, "Quarterly payroll journal page two");
}

class CupsPrintTest : public testing::Test {
protected:
  void SetUp() override {
    const QString why = Scheduler.Start();
    if (!why.isEmpty()) GTEST_SKIP() << "The test's own CUPS scheduler cannot run: " << why.toStdString();
    // Only this test's scheduler is asked for printers from here on.
    qputenv("CUPS_SERVER", Scheduler.Socket.toLocal8Bit());
    qputenv("CUPS_PRINTER", Queue.toLocal8Bit());
    ResetGlobalPrinterDevice();
  }
  void TearDown() override { ResetGlobalPrinterDevice(); }

  void ExpectTwoCopiesOfTwoPages(const QString& pdf) {
    ASSERT_FALSE(pdf.isEmpty()) << "the queue wrote no output";
    EXPECT_EQ(PdfPages(pdf), 4);
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 4);
    const QStringList once{"Quarterly payroll journal page one", "Quarterly payroll journal page two"};
    // Collated or not, each page of the report appears twice.
    EXPECT_EQ(pages.count(once[0]), 2) << pages.join(" | ").toStdString();
    EXPECT_EQ(pages.count(once[1]), 2) << pages.join(" | ").toStdString();
  }

  OwnScheduler Scheduler;
  TestDriver Driver;
};

TEST_F(CupsPrintTest, TheReportPrinterAndAReportRunPrintTwoCopies) {
  ASSERT_TRUE(PrintSystem().Printers().contains(Queue));

  TReportPrinter printer(nullptr);
  ASSERT_TRUE(printer.SelectPrinter(Queue));
  printer.Title = "Journal";
  printer.SetCopies(2);
  printer.OnPrint = [](TComponent* sender) { TwoPages(*static_cast<TBaseReport*>(sender)); };
  printer.Execute();
  ExpectTwoCopiesOfTwoPages(Scheduler.TakeOutput("printer.pdf"));

  TRvSystem run(nullptr);
  run.SystemSetups.Exclude(ssAllowSetup);
  run.SystemOptions.Exclude(soShowStatus);
  run.DefaultDest = rdPrinter;
  run.SystemPrinter.Copies = 2;
  run.SystemPrinter.Collate = true;
  run.OnPrint = [](TComponent* sender) { TwoPages(*static_cast<TBaseReport*>(sender)); };
  run.Execute();
  ExpectTwoCopiesOfTwoPages(Scheduler.TakeOutput("run.pdf"));
  EXPECT_TRUE(Driver.Boxes.empty());
}

} // namespace
} // namespace qx

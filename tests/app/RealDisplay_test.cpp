// The program on a real X display: Xvfb, started here, with the program binary on it and a
// client built here. Real X input (xdotool) opens the employee roster's preview, clicks the
// next-page button and the PDF button, and the test checks the page shown and the file
// written. The page shown is read off the screen: the tool bar's status and the page after
// the click must be exactly what the keyboard's next-page key shows. Skipped where Xvfb or
// xdotool is missing or the display cannot start.

#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/Deadline.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/TestHome.h"
#include "platform/sys/Registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace qx {
namespace {

// The preview's tool bar row and the page below it, in the window: the page status stands
// after the export buttons.
constexpr QPoint NextButton{147, 14};
constexpr QPoint PdfButton{205, 14};
const QRect PageStatus{243, 2, 120, 25};
const QRect PageShown{40, 60, 500, 400};
// How long the save dialog has to close and the PDF to be written before Return is pressed
// again.
constexpr int ReturnAgainAfterMs = 3000;
// How long the preview must show the same pixels to count as done drawing: it handles
// waiting events while it draws a page, so a loaded machine can show a page half drawn for
// a while.
constexpr qint64 SettledAfterMs = 1000;

// Answers what the command printed, or an empty text when it failed or hung.
QString RunCommand(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {}) {
  QProcess process;
  if (!environment.isEmpty()) process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(test::StuckAfterMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << " did not finish";
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A process of the test's own, ended when the test ends: asked to end first, so that Xvfb
// takes its socket and lock file away with it, and killed when it does not.
struct OwnProcess {
  QProcess Process;
  ~OwnProcess() {
    if (Process.state() == QProcess::NotRunning) return;
    Process.terminate();
    if (Process.waitForFinished(test::StuckAfterMs)) return;
    Process.kill();
    Process.waitForFinished();
  }
};

// The screen's pixels as Xvfb keeps them in its frame-buffer file (the XWD layout: a header
// of 32-bit fields, the colour map, then the rows).
class FrameBuffer {
public:
  explicit FrameBuffer(const QString& fileName) : File(fileName) {}
  // The pixels of a rectangle of the screen; empty while the file cannot be read.
  QByteArray Grab(const QRect& area) {
    if (!File.isOpen() && !File.open(QIODevice::ReadOnly)) return {};
    if (!File.seek(0)) return {};
    const QByteArray header = File.read(100);
    if (header.size() < 100) return {};
    bool bigEndian = true;
    const auto field = [&](int i) {
      const auto* p = reinterpret_cast<const uchar*>(header.constData()) + 4 * i;
      return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    if (field(1) != 7) bigEndian = false;
    if (field(1) != 7 || field(11) != 32) return {};
    const qint64 pixels = qint64(field(0)) + qint64(field(19)) * 12;
    const qint64 line = field(12);
    QByteArray result;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (!File.seek(pixels + y * line + area.left() * 4)) return {};
      const QByteArray row = File.read(area.width() * 4);
      if (row.size() != area.width() * 4) return {};
      result += row;
    }
    return result;
  }

private:
  QFile File;
};

class RealDisplayTest : public testing::Test {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it): the test on a real display is skipped";
    ASSERT_TRUE(Screen.isValid());
    if (!StartDisplay()) GTEST_SKIP() << "Xvfb did not start a display: the test on a real display is skipped";
  }

  // Starts Xvfb on a display number it picks itself and tells through a pipe. Without
  // -noreset the server starts itself over each time its last client leaves, which every
  // xdotool command does, and the program would connect to a server in the middle of that.
  // What the server says goes to the test's output, where a failure shows it.
  bool StartDisplay() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    Xvfb.Process.setProcessChannelMode(QProcess::ForwardedChannels);
    Xvfb.Process.start("Xvfb", {"-displayfd", QString::number(pipeEnds[1]), "-noreset", "-screen", "0", "1920x1080x24",
                                "-fbdir", Screen.path(), "-nolisten", "tcp"});
    ::close(pipeEnds[1]);
    QByteArray number;
    pollfd fd{pipeEnds[0], POLLIN, 0};
    while (!number.endsWith('\n') && ::poll(&fd, 1, test::StuckAfterMs) == 1) {
      char c;
      if (::read(pipeEnds[0], &c, 1) != 1) break;
      number += c;
    }
    ::close(pipeEnds[0]);
    bool ok = false;
    Display = number.trimmed().toInt(&ok);
    // The display is taken as started once a client can open it.
    return ok && number.endsWith('\n') &&
           QTest::qWaitFor([this] { return !Tool({"getdisplaygeometry"}).isEmpty(); }, test::StuckAfterMs);
  }

  QProcessEnvironment DisplayEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(Display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
  }
  QString Tool(const QStringList& arguments) const { return RunCommand("xdotool", arguments, DisplayEnvironment()); }

  // The window of the program whose whole name matches the pattern, once it is shown; 0
  // when it never is. xdotool's search gives up with an error when a window it looks at
  // goes away meanwhile (a menu closing), so it is asked again until the time is up.
  qulonglong WindowNamed(const QString& pattern) const {
    qulonglong window = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
          window = Tool({"search", "--onlyvisible", "--name", "^" + pattern + "$"}).section('\n', 0, 0).toULongLong();
          return window != 0;
        },
        test::StuckAfterMs);
    return shown ? window : 0;
  }
  QPoint WindowOrigin(qulonglong window) const {
    QPoint origin;
    for (const QString& line : Tool({"getwindowgeometry", "--shell", QString::number(window)}).split('\n')) {
      if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
    return origin;
  }
  void Keys(qulonglong window, const QStringList& keys) {
    Tool({"windowfocus", "--sync", QString::number(window)});
    Tool(QStringList{"key", "--clearmodifiers"} + keys);
  }

  // What the preview shows at origin: its page status and a part of its page.
  QByteArray Shown(const QPoint& origin) {
    const QByteArray status = Pixels.Grab(PageStatus.translated(origin));
    const QByteArray page = Pixels.Grab(PageShown.translated(origin));
    return status.isEmpty() || page.isEmpty() ? QByteArray() : status + page;
  }
  // Waits until the preview shows something else than before and has finished drawing it
  // (the pixels stayed the same for a while); answers that, or nothing when it never does.
  QByteArray ShownAfter(const QPoint& origin, const QByteArray& before) {
    QByteArray now;
    QElapsedTimer unchanged;
    const bool settled = QTest::qWaitFor(
        [&] {
          const QByteArray look = Shown(origin);
          if (look.isEmpty() || look == before) {
            now.clear();
            return false;
          }
          if (look != now) {
            now = look;
            unchanged.start();
          }
          return unchanged.elapsed() >= SettledAfterMs;
        },
        test::StuckAfterMs);
    return settled ? now : QByteArray();
  }
  bool Shows(const QPoint& origin, const QByteArray& expected) {
    return QTest::qWaitFor([&] { return Shown(origin) == expected; }, test::StuckAfterMs);
  }

  QTemporaryDir Screen;
  OwnProcess Xvfb;
  int Display = -1;
  FrameBuffer Pixels{Screen.filePath("Xvfb_screen0")};
};

TEST_F(RealDisplayTest, TheMousePagesThePreviewAndExportsItsPdf) {
  // A client of three employees: the roster prints one page for each.
  const QString data = test::TestHome() + "/Documents/Quillex/2021/Data";
  ASSERT_TRUE(QDir().mkpath(data));
  const QString client = data + "/ACME.P21";
  test::WriteClient(client, test::ValidCompany(5),
                    {test::ProcessedEmployee(1, 500), test::ProcessedEmployee(2, 600), test::ProcessedEmployee(3, 700)});
  {
    TRegistry settings;
    ASSERT_TRUE(settings.OpenKey("Software\\Quillex\\2021\\Splash", true));
    settings.WriteBool("Display", false);
  }

  OwnProcess program;
  program.Process.setProcessEnvironment(DisplayEnvironment());
  program.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.Process.start(QX_PROGRAM, {client});
  ASSERT_TRUE(program.Process.waitForStarted(test::StuckAfterMs));

  // File, Print, the roster; then the report dialog's OK and the setup's OK.
  const qulonglong main = WindowNamed("Quillex Version .* - Acme Tools");
  ASSERT_NE(main, 0u) << (program.Process.state() == QProcess::NotRunning
                              ? "the program ended (exit code " + std::to_string(program.Process.exitCode()) +
                                    ") before it showed its window"
                              : "the program's main window never showed");
  Keys(main, {"alt+f", "p", "Return"});
  const qulonglong reports = WindowNamed("Payroll Report Date");
  ASSERT_NE(reports, 0u);
  Keys(reports, {"Return"});
  const qulonglong setup = WindowNamed("Employee Roster Report Setup");
  ASSERT_NE(setup, 0u);
  Keys(setup, {"Return"});
  const qulonglong preview = WindowNamed("Employee Roster Report Preview");
  ASSERT_NE(preview, 0u);
  const QPoint origin = WindowOrigin(preview);

  // The pointer, which the screen shows too, stays off what is compared.
  Tool({"mousemove", "--sync", "0", "0"});
  const QByteArray firstPage = ShownAfter(origin, {});
  ASSERT_FALSE(firstPage.isEmpty());
  const QPoint next = origin + NextButton;
  Tool({"mousemove", "--sync", QString::number(next.x()), QString::number(next.y()), "click", "1"});
  const QByteArray clicked = ShownAfter(origin, firstPage);
  ASSERT_NE(clicked, firstPage) << "the click on \">\" did not turn the page";
  // What the click shows is page 2: the previous-page key goes back to page 1, and the
  // next-page key shows exactly what the click showed.
  Keys(preview, {"alt+p"});
  EXPECT_TRUE(Shows(origin, firstPage));
  Keys(preview, {"alt+n"});
  EXPECT_TRUE(Shows(origin, clicked));

  const QString pdf = Screen.filePath("roster.pdf");
  const QPoint export_ = origin + PdfButton;
  Tool({"mousemove", "--sync", QString::number(export_.x()), QString::number(export_.y()), "click", "1"});
  const qulonglong save = WindowNamed("Save to PDF Document");
  ASSERT_NE(save, 0u) << "the click on PDF did not open the save dialog";
  Tool({"windowfocus", "--sync", QString::number(save)});
  Tool({"type", "--delay", "0", pdf});
  const auto written = [&] {
    QFile file(pdf);
    return file.open(QIODevice::ReadOnly) && file.size() > 8 && file.seek(file.size() - 7) && file.read(7) == "%%EOF\r\n";
  };
  // The file name box offers completions in a list of its own, which may take a Return; a
  // Return that reaches the preview after the dialog closed does nothing there.
  const QDeadlineTimer deadline(test::StuckAfterMs);
  bool saved = false;
  while (!saved && !deadline.hasExpired()) {
    Tool({"key", "Return"});
    saved = QTest::qWaitFor(written, ReturnAgainAfterMs);
  }
  EXPECT_TRUE(saved) << "no PDF file was written";
  EXPECT_FALSE(RunCommand("qpdf", {"--check", pdf}).isEmpty());
  EXPECT_TRUE(RunCommand("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+3\\b")));
}

} // namespace
} // namespace qx

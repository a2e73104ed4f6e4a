/*
 * Stands in for a real composer: it takes a report through its pages and writes text entries to
 * Log where another would draw. Start, NewPage and Finish keep the page state, fire the report
 * events and mark page borders in the log. The print and line methods first ask Drawing, then log
 * their position and move the cursor, so that later positions come out right.
 */
#include "RecordingReport.h"

#include "platform/gfx/Canvas.h"

namespace qx::test {

QString Num(double value) { return QString::number(value, 'f', 3); }

RecordingReport::RecordingReport(bool renderDevice) : TBaseReport(nullptr) {
  if (renderDevice) SetLocalDevice(&Render);
}

RecordingReport::~RecordingReport() {
  // A run left by an exception never reaches Finish, so the font is unhooked here.
  if (Printing()) UnhookCanvasFont();
}

QStringList RecordingReport::Entries(const QString& prefix) const {
  QStringList result;
  for (const QString& e : Log)
    if (e.startsWith(prefix)) result.append(e);
  return result;
}

void RecordingReport::Run(const std::function<void(RecordingReport&)>& draw) {
  OnPrint = [this, draw](TComponent*) { draw(*this); };
  Execute();
}

void RecordingReport::Add(const QString& entry) { Log.append(entry); }

// When this is false, callers log nothing and leave the cursor where it is.
bool RecordingReport::Drawing() {
  CheckPrinting();
  return !OutputInvalid();
}

void RecordingReport::Start() {
  CheckNotPrinting();
  ReportDateTime = QDateTime::currentDateTime();
  FCurrentPage = 0;
  JobPages = 0;
  FAborted = false;
  DoBeforePrint();
  ResetPrinter();
  FPrinting = true;
  FXDPI = Device().XDPI();
  FYDPI = Device().YDPI();
  HookCanvasFont();
  // Keeps the tab settings across Reset.
  PushTabs();
  Reset();
  PopTabs();
  CreateLineLists();
  FCurrentPage = 1;
  FPageInvalid = !PageSelected(1);
  // Only pages selected for output are counted, though the page number advances regardless.
  if (!FPageInvalid) ++JobPages;
  UpdateStatus();
  Add("page 1");
  FireReportEvents(reBeginPage);
  DoNewPage();
  DoPrintHeader();
}

void RecordingReport::NewPage() {
  if (!Printing()) CheckPrinting();
  // Footer and end events come before the base call changes the page, so they are logged under the
  // old one.
  DoPrintFooter();
  FireReportEvents(reEndPage);
  Add("endpage");
  TBaseReport::NewPage();
  if (!FPageInvalid) ++JobPages;
  Add(QStringLiteral("page %1").arg(CurrentPage()));
  FireReportEvents(reBeginPage);
  DoNewPage();
  if (Columns() > 1) DoNewColumn();
  DoPrintHeader();
}

void RecordingReport::Finish() {
  // An aborted run gets no footer or end events, but its page is still closed in the log.
  if (!Aborted()) {
    DoPrintFooter();
    FireReportEvents(reEndPage);
  }
  Add("endpage");
  UnhookCanvasFont();
  EndRunCleanup();
  FPrinting = false;
  DoAfterPrint();
}

void RecordingReport::PrintLeftInch(const QString& text, double x) {
  if (!Drawing()) return;
  Add("left " + Num(x) + " " + Num(CursorYInch()) + " " + text);
  SetCursorXInch(x);
  AdvanceCursor(TextWidth(text));
}

void RecordingReport::PrintCenterInch(const QString& text, double x) {
  if (!Drawing()) return;
  Add("center " + Num(x) + " " + Num(CursorYInch()) + " " + text);
  SetCursorXInch(x);
  // The text is centered on x, so only half its width lies beyond: 2 inches wide at 3 ends at 4.
  // Right-aligned text ends at x itself and needs no advance.
  AdvanceCursor(TextWidth(text) / 2);
}

void RecordingReport::PrintRightInch(const QString& text, double x) {
  if (!Drawing()) return;
  Add("right " + Num(x) + " " + Num(CursorYInch()) + " " + text);
  SetCursorXInch(x);
}

void RecordingReport::PrintBlockInch(const QString& text, double x, double width) {
  if (!Drawing()) return;
  Add("block " + Num(x) + " " + Num(CursorYInch()) + " " + Num(width) + " " + text);
  SetCursorXInch(x);
  AdvanceCursor(XI2U(width));
}

void RecordingReport::TabRectangle(double x1, double y1, double x2, double y2) {
  if (!Drawing()) return;
  Add("tabrect " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " +
      QString::number(Canvas().Brush.Color(), 16));
}

void RecordingReport::Rectangle(double x1, double y1, double x2, double y2) {
  if (!Drawing()) return;
  Add("rect " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
}

void RecordingReport::MoveTo(double x, double y) {
  if (!Drawing()) return;
  if (!NoBufferLine) {
    // A buffered move is not logged yet. The point is kept with the origin added, so it stays
    // valid if the origin changes before the line is drawn.
    SetLastLinePoint(x + OriginX(), y + OriginY());
    return;
  }
  Add("move " + Num(x) + " " + Num(y));
}

void RecordingReport::LineTo(double x, double y) {
  if (!Drawing()) return;
  if (!NoBufferLine) {
    double fromX = 0;
    double fromY = 0;
    // True means the line was taken into the buffer and there is nothing to log. Otherwise the
    // start point comes back, and the origin is taken off again: with an origin of 1, x = 2 is
    // kept as 3 and logged as 2.000.
    if (BufferLine(x + OriginX(), y + OriginY(), fromX, fromY)) return;
    Add("move " + Num(fromX - OriginX()) + " " + Num(fromY - OriginY()));
  }
  Add("line " + Num(x) + " " + Num(y) + " w" + QString::number(Canvas().Pen.Width()));
}

} // namespace qx::test

/*
 * Prints a picture of a form's client area on one page. PrintFormImage takes the picture first,
 * then asks the print system for the default printer and its settings, and runs the job in the
 * order StartDoc, StartPage, draw, EndPage, EndDoc. A refused step throws EPrinter, and the guard
 * object around the job turns an early exit into an abort.
 */
#include "platform/ui/FormPrint.h"

#include "platform/print/PrintSystem.h"
#include "platform/ui/Form.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace qx {

namespace {

// Aborts the document unless it was finished, so a failure leaves no half-open job.
class OpenPrintDocument {
public:
  explicit OpenPrintDocument(std::unique_ptr<TPrintJob> job) : Job(std::move(job)) {}
  // Runs during unwinding too, when a Check throws between StartDoc and EndPage; Job is null if
  // StartDoc gave none.
  ~OpenPrintDocument() {
    if (Job && !Finished) Job->Abort();
  }
  OpenPrintDocument(const OpenPrintDocument&) = delete;
  OpenPrintDocument& operator=(const OpenPrintDocument&) = delete;
  explicit operator bool() const { return Job != nullptr; }
  TPrintJob* operator->() const { return Job.get(); }
  bool Finished = false;

private:
  std::unique_ptr<TPrintJob> Job;
};

void Check(bool accepted) {
  if (!accepted) throw EPrinter(QStringLiteral("The printer did not accept the page."));
}

} // namespace

QImage FormImage(const TForm& form) { return form.ContainerWidget()->grab().toImage(); }

void PrintFormImage(const TForm& form) {
  const QImage image = FormImage(form);
  TPrintSystem& spooler = PrintSystem();
  const QString printer = spooler.DefaultPrinter();
  if (printer.isEmpty()) throw EPrinter(QStringLiteral("There is no default printer currently selected"));
  const std::optional<TDevMode> devMode = spooler.DefaultDevMode(printer);
  if (!devMode) throw EPrinter("The printer " + printer + " cannot be opened.");
  OpenPrintDocument job(spooler.StartDoc(printer, *devMode, form.Caption(), QString()));
  if (!job) throw EPrinter("The printer " + printer + " did not accept the document.");
  Check(job->StartPage(*devMode));
  QPainter* painter = job->Painter();
  Check(painter != nullptr);
  const QRect page = painter->viewport();
  // An empty picture or page would make the scale meaningless (a zero width divides by zero), so
  // the page then goes out blank.
  if (!image.isNull() && !page.isEmpty()) {
    // The smaller ratio keeps the whole picture on the page: 800 x 600 on 4000 x 6000 gives min(5,
    // 10) = 5, drawn as 4000 x 3000 from the top left corner.
    const double scale = std::min(double(page.width()) / image.width(), double(page.height()) / image.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
  }
  Check(job->EndPage());
  // Set before EndDoc, so from here on the destructor no longer aborts, even if EndDoc is refused.
  job.Finished = true;
  Check(job->EndDoc());
}

} // namespace qx

// The print system over QtPrintSupport (CUPS on Linux).

#include "platform/print/PrintSystem.h"

#include <QFontDatabase>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace qx {

namespace {

// The platform's bin numbers of Qt's paper sources.
int BinNumber(QPrinter::PaperSource source) {
  // Qt's own enum values are not these numbers, so each source is mapped by name. The numbers skip
  // 12 and 13, and a source without a case counts as automatic, 7.
  switch (source) {
  case QPrinter::OnlyOne: return 1;
  case QPrinter::Lower: return 2;
  case QPrinter::Middle: return 3;
  case QPrinter::Manual: return 4;
  case QPrinter::Envelope: return 5;
  case QPrinter::EnvelopeManual: return 6;
  case QPrinter::Auto: return 7;
  case QPrinter::Tractor: return 8;
  case QPrinter::SmallFormat: return 9;
  case QPrinter::LargeFormat: return 10;
  case QPrinter::LargeCapacity: return 11;
  case QPrinter::Cassette: return 14;
  case QPrinter::FormSource: return 15;
  default: return 7;
  }
}

// Inverts BinNumber by searching with it, so the two directions cannot disagree and a new source
// needs a case there and an entry here. A number that nothing maps to, such as 12, gives Auto.
QPrinter::PaperSource PaperSourceFor(int bin) {
  static constexpr QPrinter::PaperSource Sources[] = {
      QPrinter::OnlyOne,   QPrinter::Lower,       QPrinter::Middle,        QPrinter::Manual,
      QPrinter::Envelope,  QPrinter::EnvelopeManual, QPrinter::Auto,     QPrinter::Tractor,
      QPrinter::SmallFormat, QPrinter::LargeFormat, QPrinter::LargeCapacity, QPrinter::Cassette,
      QPrinter::FormSource};
  for (QPrinter::PaperSource s : Sources)
    if (BinNumber(s) == bin) return s;
  return QPrinter::Auto;
}

// Rounds to the nearest tenth, since the product may fall just below a whole number and truncation
// would then lose a tenth: 215.9 mm gives 2159.
int Tenths(double millimetres) { return int(std::lround(millimetres * 10.0)); }

// Puts the device settings into a printer.
void Apply(QPrinter& printer, const TDevMode& dm) {
  // Explicit extents, in tenths of a millimetre, win over the paper number when both are positive:
  // 2100 by 2970 becomes 210 by 297 mm. Otherwise the number is looked up among Qt's sizes.
  QPageSize size;
  if (dm.PaperSize == DMPAPER_USER || (dm.PaperWidth > 0 && dm.PaperLength > 0))
    size = QPageSize(QSizeF(dm.PaperWidth / 10.0, dm.PaperLength / 10.0), QPageSize::Millimeter);
  else
    size = QPageSize(QPageSize::id(dm.PaperSize));
  // A number Qt does not know, or a custom size without extents, gives an invalid size; the
  // printer then keeps the page size it had.
  if (size.isValid()) printer.setPageSize(size);
  printer.setPageOrientation(dm.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
  // A count of zero or below is raised to one copy.
  printer.setCopyCount(std::max<int>(1, dm.Copies));
  printer.setCollateCopies(dm.Collate != 0);
  // 2 and 3 are the two-sided modes; any other value, including an unset 0, prints on one side.
  // Read writes 1 for that case.
  printer.setDuplex(dm.Duplex == 2   ? QPrinter::DuplexLongSide
                    : dm.Duplex == 3 ? QPrinter::DuplexShortSide
                                     : QPrinter::DuplexNone);
  printer.setPaperSource(PaperSourceFor(dm.DefaultSource));
  // The quality codes become the resolutions CUPS offers for draft to high quality.
  if ((dm.Fields & DM_PRINTQUALITY) && dm.PrintQuality <= -1 && dm.PrintQuality >= -4) {
    static constexpr int Resolutions[] = {150, 300, 600, 1200};
    // Code -1 picks index 0, 150 dpi, and -4 picks index 3, 1200 dpi. The range check above keeps
    // the index inside the table; outside it the printer's resolution stays as it is.
    printer.setResolution(Resolutions[-1 - dm.PrintQuality]);
  }
}

// Goes the other way from Apply. The settings come in by value and are returned changed, so
// members not assigned here, such as DefaultSource and PrintQuality, keep what the caller passed.
TDevMode Read(const QPrinter& printer, TDevMode dm) {
  const QPageSize size = printer.pageLayout().pageSize();
  // Qt gives 0 for a size without a Windows number; such a size is recorded as DMPAPER_USER with
  // its extents.
  dm.PaperSize = std::int16_t(size.windowsId() > 0 ? size.windowsId() : DMPAPER_USER);
  if (dm.PaperSize == DMPAPER_USER) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    dm.PaperWidth = std::int16_t(Tenths(mm.width()));
    dm.PaperLength = std::int16_t(Tenths(mm.height()));
  } else {
    // The extents must be cleared for a numbered size, because Apply would prefer old positive
    // ones to the number.
    dm.PaperWidth = dm.PaperLength = 0;
  }
  dm.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE
                                                                               : DMORIENT_PORTRAIT;
  dm.Copies = std::int16_t(printer.copyCount());
  dm.Collate = printer.collateCopies() ? 1 : 0;
  dm.Duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
              : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                              : 1;
  return dm;
}

// One document being printed. The constructor only configures the printer; the first StartPage
// begins the painter, later ones ask for a new page, and EndDoc or Abort ends it. Drawing goes
// through Painter between StartPage and EndPage.
class QtPrintJob : public TPrintJob {
public:
  QtPrintJob(const QPrinterInfo& info, const TDevMode& dm, const QString& title,
             const QString& outputFile)
      : Printer(info, QPrinter::HighResolution) {
    Apply(Printer, dm);
    Printer.setDocName(title);
    if (!outputFile.isEmpty()) Printer.setOutputFileName(outputFile);
  }

  bool StartPage(const TDevMode& dm) override {
    if (!Started) {
      // The full settings go in before the painter begins, because Qt refuses to change several of
      // them, such as resolution and copy count, while a printer is active. If begin fails,
      // Started stays false and the next StartPage tries again.
      Apply(Printer, dm);
      Started = Painter_.begin(&Printer);
      PageOpen = Started;
      return Started;
    }
    // After the first page only the orientation is taken from dm. It must be set before newPage,
    // as Qt applies it from the next page on.
    Printer.setPageOrientation(dm.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
    PageOpen = Printer.newPage();
    return PageOpen;
  }

  bool EndPage() override {
    // Qt closes a page when the next one starts; the first page of a document is already
    // open once the painter begins, so the next StartPage must not start another.
    if (!PageOpen) return false;
    PageOpen = false;
    return true;
  }

  // A document without a started page has no active painter to end, and counts as a success.
  bool EndDoc() override { return !Started || Painter_.end(); }

  bool Abort() override {
    // The abort comes before the painter is ended, since ending it is what normally completes the
    // document. The result is the abort's alone.
    const bool ok = Printer.abort();
    if (Painter_.isActive()) Painter_.end();
    return ok;
  }

  // Null between pages and after a failed start, so callers must check it and fetch it again for
  // each page.
  QPainter* Painter() override { return PageOpen ? &Painter_ : nullptr; }

  bool PassThrough(const QByteArray&) override { return false; }

private:
  // Declared before the painter so that it is destroyed after it: a painter still active ends
  // itself in its destructor and needs its device then.
  QPrinter Printer;
  QPainter Painter_;
  bool Started = false;
  bool PageOpen = false;
};

class QtPrintSystem : public TPrintSystem {
public:
  QStringList Printers() override { return QPrinterInfo::availablePrinterNames(); }

  QString DefaultPrinter() override { return QPrinterInfo::defaultPrinterName(); }

  std::optional<TDevMode> DefaultDevMode(const QString& name) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    TDevMode dm;
    dm.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                DM_DEFAULTSOURCE | DM_COLLATE;
    // A single listed mode leaves nothing to choose, so duplex is marked as a setting only where
    // there are at least two.
    if (info.supportedDuplexModes().size() > 1) dm.Fields |= DM_DUPLEX;
    // Set before Read, which takes the paper from the printer's page layout.
    printer.setPageSize(info.defaultPageSize());
    return Read(printer, dm);
  }

  std::optional<TPageMetrics> Metrics(const QString& name, const TDevMode& dm) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    // Must precede the measurements: the settings may change the resolution, paper and
    // orientation, on which all of them depend.
    Apply(printer, dm);
    TPageMetrics m;
    m.DpiX = printer.logicalDpiX();
    m.DpiY = printer.logicalDpiY();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    m.PhysicalWidth = int(std::lround(paper.width()));
    m.PhysicalHeight = int(std::lround(paper.height()));
    m.HorzRes = int(std::lround(page.width()));
    m.VertRes = int(std::lround(page.height()));
    // Distance from the sheet's edge to the printable area: a quarter-inch margin at 600 dpi gives
    // 150.
    m.OffsetX = int(std::lround(page.left() - paper.left()));
    m.OffsetY = int(std::lround(page.top() - paper.top()));
    // Qt does not tell a colour printer from a monochrome one; treat every one as colour.
    m.Monochrome = false;
    return m;
  }

  QList<TNumberedName> Bins(const QString&) override {
    // Qt does not list a printer's input slots on this platform: the automatic source
    // is the one every printer offers.
    return {{DMBIN_AUTO, QStringLiteral("Automatically Select")}};
  }

  QList<TNumberedName> Papers(const QString& name) override {
    QList<TNumberedName> papers;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    for (const QPageSize& size : info.supportedPageSizes())
      if (size.windowsId() > 0) papers.append({size.windowsId(), size.name()});
    return papers;
  }

  int MaxCopies(const QString& name) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return 1;
    QPrinter printer(info);
    // 9999 is a fixed ceiling, not a figure asked of the printer.
    return printer.supportsMultipleCopies() ? 9999 : 1;
  }

  bool CustomExtents(const QString& name, QSize& minimum, QSize& maximum) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // On false, minimum and maximum are left untouched; on true they are in tenths of a
    // millimetre.
    if (info.isNull() || !info.supportsCustomPageSizes()) return false;
    const QSizeF lo = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF hi = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    minimum = QSize(Tenths(lo.width()), Tenths(lo.height()));
    maximum = QSize(Tenths(hi.width()), Tenths(hi.height()));
    return true;
  }

  QStringList Fonts(const QString&) override { return QFontDatabase::families(); }

  std::unique_ptr<TPrintJob> StartDoc(const QString& name, const TDevMode& dm, const QString& title,
                                      const QString& outputFile) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An unknown printer is refused only when there is no output file to write to instead.
    if (info.isNull() && outputFile.isEmpty()) return nullptr;
    return std::make_unique<QtPrintJob>(info, dm, title, outputFile);
  }

  // Seeds a temporary printer from the request, lets the dialog change it, and reads it back. The
  // request is changed only when the user accepts.
  bool ShowDialog(TPrintDialogRequest& request) override {
    QPrinter printer(QPrinterInfo::printerInfo(request.PrinterName), QPrinter::HighResolution);
    if (request.HasDevMode) Apply(printer, request.DevMode);
    bool accepted = false;
    if (request.SetupOnly) {
      QPageSetupDialog dialog(&printer);
      accepted = dialog.exec() == QDialog::Accepted;
    } else {
      printer.setFromTo(request.FromPage, request.ToPage);
      // Comes after Apply so that the request's own collate choice overrides the one in its device
      // settings.
      printer.setCollateCopies(request.Collate);
      QPrintDialog dialog(&printer);
      dialog.setMinMax(request.MinPage, request.MaxPage);
      QAbstractPrintDialog::PrintDialogOptions options;
      if (request.AllowPrintToFile) options |= QAbstractPrintDialog::PrintToFile;
      if (request.AllowPageNums) options |= QAbstractPrintDialog::PrintPageRange;
      if (request.AllowSelection) options |= QAbstractPrintDialog::PrintSelection;
      options |= QAbstractPrintDialog::PrintCollateCopies;
      dialog.setOptions(options);
      dialog.setPrintRange(request.Range == TPrintRange::Selection  ? QAbstractPrintDialog::Selection
                           : request.Range == TPrintRange::PageNums ? QAbstractPrintDialog::PageRange
                                                                    : QAbstractPrintDialog::AllPages);
      accepted = dialog.exec() == QDialog::Accepted;
      if (accepted) {
        request.Range = dialog.printRange() == QAbstractPrintDialog::Selection ? TPrintRange::Selection
                        : dialog.printRange() == QAbstractPrintDialog::PageRange
                            ? TPrintRange::PageNums
                            : TPrintRange::AllPages;
        request.FromPage = printer.fromPage();
        request.ToPage = printer.toPage();
        request.Collate = printer.collateCopies();
        request.PrintToFile = !printer.outputFileName().isEmpty();
      }
    }
    if (accepted) {
      request.PrinterName = printer.printerName();
      // Passing in the request's settings keeps the members that Read does not fill.
      request.DevMode = Read(printer, request.DevMode);
      request.HasDevMode = true;
    }
    return accepted;
  }
};

// Holds the one installed system, created on first use; PrintSystem and SetPrintSystem both work
// on it by reference.
std::unique_ptr<TPrintSystem>& Installed() {
  static std::unique_ptr<TPrintSystem> system;
  return system;
}

} // namespace

TPrintSystem& PrintSystem() {
  auto& system = Installed();
  // Fills an empty holder, so after SetPrintSystem with null the next call installs a new Qt
  // system.
  if (!system) system = std::make_unique<QtPrintSystem>();
  return *system;
}

std::unique_ptr<TPrintSystem> SetPrintSystem(std::unique_ptr<TPrintSystem> system) {
  // Ownership passes to the caller, null if none was installed. References obtained earlier from
  // PrintSystem point to this object and last only as long as the caller keeps it.
  auto previous = std::move(Installed());
  Installed() = std::move(system);
  return previous;
}

TPlatformPrinter& PlatformPrinter() {
  static TPlatformPrinter printer;
  return printer;
}

} // namespace qx

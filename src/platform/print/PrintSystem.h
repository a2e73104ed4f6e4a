#pragma once
// The print spooler as the report engine sees it: the printers and the default one, each
// printer's device settings (the DEVMODE fields the engine uses), capabilities (bins,
// papers, copies, custom extents, fonts), page metrics, documents and pages, and the print
// and print-setup dialogs. TPrintSystem is the interface; the installed implementation
// works over QtPrintSupport and CUPS, and tests install their own.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace qx {

// dmFields bits.
inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;
inline constexpr std::uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr std::uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr std::uint32_t DM_DUPLEX = 0x00001000;
inline constexpr std::uint32_t DM_COLLATE = 0x00008000;

inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;
inline constexpr int DMPAPER_LETTER = 1;
inline constexpr int DMPAPER_USER = 256;
inline constexpr int DMBIN_AUTO = 7;
inline constexpr int DMDUP_SIMPLEX = 1;

// The device settings of one printer (the public part of the platform's DEVMODE).
struct TDevMode {
  std::uint32_t Fields = 0;
  std::int16_t Orientation = DMORIENT_PORTRAIT;
  std::int16_t PaperSize = DMPAPER_LETTER;
  std::int16_t PaperLength = 0;  // tenths of a millimetre
  std::int16_t PaperWidth = 0;   // tenths of a millimetre
  std::int16_t Copies = 1;
  std::int16_t DefaultSource = DMBIN_AUTO;
  std::int16_t Duplex = DMDUP_SIMPLEX;
  std::int16_t Collate = 0;
  // -1 draft, -2 low, -3 medium, -4 high; read only when DM_PRINTQUALITY is set.
  std::int16_t PrintQuality = 0;
  friend bool operator==(const TDevMode&, const TDevMode&) = default;
};

// A bin or paper: the platform's number and its name.
struct TNumberedName {
  int Number = 0;
  QString Name;
};

// What a device context reports about the page (GetDeviceCaps), in device pixels.
struct TPageMetrics {
  int DpiX = 0;
  int DpiY = 0;
  int HorzRes = 0;
  int VertRes = 0;
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  bool Monochrome = false;
};

// One open spooler document. Every call answers whether the spooler accepted it.
class TPrintJob {
public:
  virtual ~TPrintJob() = default;
  // Starts a page with the settings in force (orientation, paper, bin).
  virtual bool StartPage(const TDevMode& devMode) = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  virtual bool Abort() = 0;
  // The painter of the open page; null between pages.
  virtual QPainter* Painter() = 0;
  // Raw bytes for the printer, unchanged.
  virtual bool PassThrough(const QByteArray& data) = 0;
};

enum class TPrintRange { AllPages, Selection, PageNums };

// What the print and print-setup dialogs show and answer.
struct TPrintDialogRequest {
  bool SetupOnly = false;  // the print-setup dialog rather than the print dialog
  QString PrinterName;     // in: the selected printer; out: the one chosen
  TDevMode DevMode;        // in and out
  bool HasDevMode = false;
  bool Collate = false;
  bool PrintToFile = false;
  bool AllowPrintToFile = false;
  bool AllowPageNums = false;
  bool AllowSelection = false;
  TPrintRange Range = TPrintRange::AllPages;
  int FromPage = 0;
  int ToPage = 0;
  int MinPage = 0;
  int MaxPage = 0;
};

class TPrintSystem {
public:
  virtual ~TPrintSystem() = default;
  // The printers known to the spooler, local and connected, in its order.
  virtual QStringList Printers() = 0;
  // The system's default printer; empty when none is set.
  virtual QString DefaultPrinter() = 0;
  // The printer's default device settings; none when the printer cannot be opened or its
  // driver refuses.
  virtual std::optional<TDevMode> DefaultDevMode(const QString& printer) = 0;
  // The metrics of a context on the printer with those settings; none when no context
  // can be made.
  virtual std::optional<TPageMetrics> Metrics(const QString& printer, const TDevMode& devMode) = 0;
  virtual QList<TNumberedName> Bins(const QString& printer) = 0;
  virtual QList<TNumberedName> Papers(const QString& printer) = 0;
  virtual int MaxCopies(const QString& printer) = 0;
  // Smallest and largest custom paper (tenths of a millimetre); false when unknown.
  virtual bool CustomExtents(const QString& printer, QSize& minimum, QSize& maximum) = 0;
  virtual QStringList Fonts(const QString& printer) = 0;
  // Starts a document; null when the spooler refuses.
  virtual std::unique_ptr<TPrintJob> StartDoc(const QString& printer, const TDevMode& devMode,
                                              const QString& title, const QString& outputFile) = 0;
  // Shows the dialog modally; true when the user confirmed.
  virtual bool ShowDialog(TPrintDialogRequest& request) = 0;
};

// The print system in use (the Qt one unless a test installed another).
TPrintSystem& PrintSystem();
// Installs a print system and answers the previous one; null restores the Qt one.
std::unique_ptr<TPrintSystem> SetPrintSystem(std::unique_ptr<TPrintSystem> system);

// The platform's one global printer selection, which programs exchange their choice with.
struct TPlatformPrinter {
  QString Device;
  QString Driver;
  QString Port;
  TDevMode DevMode;
  bool HasDevMode = false;
};
TPlatformPrinter& PlatformPrinter();

} // namespace qx

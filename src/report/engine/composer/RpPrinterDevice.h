#pragma once
// The printer seen through the print spooler: the printer list, the selected printer with
// its device settings, an information or device context on it, the print and print-setup
// dialogs, bin, paper and font lists, documents and pages, and output to a file. One
// device serves the whole process (GlobalPrinterDevice). With no usable printer it answers
// the fallbacks (100 dpi, no page, one copy) and ignores its setters.

#include "report/engine/composer/RpDevice.h"

#include <optional>

namespace qx {

class TCanvas;

enum TPrintDialogOption : std::uint8_t {
  poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile
};
using TPrintDialogOptions = TEnumSet<TPrintDialogOption>;
enum TPrintRangeKind : std::uint8_t { prAllPages, prSelection, prPageNums };

struct TPrintDialogRec {
  bool Collate = false;
  std::int32_t Copies = 1;
  std::int32_t FromPage = 0;
  std::int32_t ToPage = 0;
  std::int32_t MinPage = 0;
  std::int32_t MaxPage = 0;
  TPrintDialogOptions Options;
  bool PrintToFile = false;
  TPrintRangeKind PrintRange = prAllPages;
};

class TRpPrinterDevice : public TRPBaseDevice {
public:
  TRpPrinterDevice();
  ~TRpPrinterDevice() override;

  bool IgnoreNDRBin() const { return FIgnoreNDRBin; }
  void SetIgnoreNDRBin(bool value) { FIgnoreNDRBin = value; }
  int SetupBin() const { return FSetupBin; }
  void SetSetupBin(int value) { FSetupBin = value; }
  const QString& Device() const { return FDeviceName; }
  const QString& Driver() const { return FDriverName; }
  const QString& Output() const { return FOutputName; }
  TDeviceState State() const { return FDeviceState; }
  void SetState(TDeviceState state);
  bool DevModeChanged() const { return FDevModeChanged; }
  // The selected printer's settings; null without a usable printer.
  TDevMode* DevMode();
  // Opens an information context when none is open; true when a context exists.
  bool Handle();

  int DeviceIndex();
  void SetDeviceIndex(int value);
  bool InvalidPrinter();
  bool SelectPrinter(const QString& printerName, bool exact);
  bool PrinterSetupDialog();
  bool PrintDialog(TPrintDialogRec& rec);
  bool SimplePrintDialog(int& firstPage, int& lastPage);
  void ResetHandle(bool force);
  void LoadFromPrinter();
  void SaveToPrinter();
  const QString& OutputFile() const { return FOutputFile; }
  void SetOutputFile(const QString& fileName);

  TCanvas& Canvas() override;
  int XDPI() override;
  int YDPI() override;
  TRect Waste() override;
  void SetBin(int value) override;
  int Bin() override;
  const QList<TNumberedName>* Bins() override;
  const QList<TNumberedName>* Papers() override;
  const QStringList* Fonts() override;
  const QStringList* Printers() override;
  TOrientation Orientation() override;
  void SetOrientation(TOrientation value) override;
  int MaxCopies() override;
  void SetCopies(int value) override;
  int Copies() override;
  void SetDuplex(TDuplex value) override;
  TDuplex Duplex() override;
  void SetCollate(bool value) override;
  bool Collate() override;
  int PageHeight() override;
  int PageWidth() override;
  int TextWidth(const QString& value) override;
  void RawOut(const QByteArray& data) override;
  void BeginDoc() override;
  void BeginDocSelect() override;
  void EndDoc() override;
  void Abort() override;
  void NewPage() override;
  void NewPageSelect(bool pageValid) override;
  bool SelectBin(const QString& binName, bool exact) override;
  bool SelectPaper(const QString& paperName, bool exact) override;
  void GetCustomExtents(TPoint& minExtent, TPoint& maxExtent) override;
  bool SetPaperSize(int size, int width, int height) override;
  bool SupportBin(int binNum) override;
  bool SupportPaper(int paperNum) override;
  bool SupportOrientation() override;
  bool SupportDuplex() override;
  bool SupportCollate() override;

  // True while a page of the open document is open.
  bool PageOpen() const { return OnPage; }

private:
  void CheckNotPrinting() const;
  void CheckPrinting() const;
  void OpenDevice(int n);
  void ReleaseDevice();
  int FindDevice(const QString& name);
  void SaveCanvasState();
  void RestoreCanvasState();
  void RefreshCanvas();
  void MakeContext();
  void StartPage();
  void EndPage();
  // When the spooler refused a step of the document, abandons the document, so that the
  // pages it holds are not printed as if they were all, and raises EReportPrinter.
  void CheckSpooler(bool ok, const char* step);
  // Leaves the printing state: the document's job is released and the context closed.
  void CloseDocument();
  // Finds a paper or bin by name (the whole name, or a part of it in any case) and stores its
  // number in the device-mode field, marking the field as set.
  bool SelectNumbered(const QList<TNumberedName>& list, const QString& name, bool exact,
                      std::int16_t TDevMode::*field, std::uint32_t fieldFlag);
  // What the print dialogs start from (this printer and its settings), and taking the
  // printer and settings the user chose in them.
  TPrintDialogRequest DialogRequest() const;
  void TakeDialogAnswer(const TPrintDialogRequest& request);

  bool FIgnoreNDRBin = false;
  int FSetupBin = 0;
  QString FDeviceName;
  QString FDriverName;
  QString FOutputName;
  std::optional<TPageMetrics> Context;  // the open information or device context
  std::optional<TDevMode> FDevMode;
  TDeviceState FDeviceState = dsNone;
  std::optional<QStringList> FFontList;
  std::optional<QStringList> FPrinterList;
  std::optional<QList<TNumberedName>> FBinList;
  std::optional<QList<TNumberedName>> FPaperList;
  int FDeviceIndex = -2;
  QString FOutputFile;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TPrintJob> Job;
  bool CanvasActive = false;
  bool FDevModeChanged = false;
  bool OnPage = false;
  bool KeepDevMode = false;
  bool FInvalidPrinter = false;
};

} // namespace qx

#pragma once
// TRvSystem: the report-run component. A run has three steps, each of which its owner may
// replace through an override handler: the output options window (where the report goes,
// how many copies), the generation of every page into a page snapshot while a status
// window shows progress, and the output of the snapshot to the printer, a file or a
// preview window. The report's own drawing runs in OnPrint against the snapshot writer the
// run creates. The run also owns its three settings objects: what goes into the composer
// (TSystemPrinter), into the preview renderer (TSystemPreview) and where the snapshot is
// kept (TSystemFiler).

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDefine.h"

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QBuffer;
class QIODevice;

namespace qx {

class TRPRender;
class TRvNDRWriter;
class TRvRenderPreview;
class TRvSystem;

enum TOverrideMode : std::uint8_t { omCreate, omShow, omWait, omFree };

// A replaceable window of a run: omCreate creates it into the form variable, omShow shows
// it, omWait waits for the user, omFree frees it and clears the variable. A handler must
// take omFree with a null variable.
using TRvSystemEvent = std::function<void(TRvSystem& reportSystem, TOverrideMode mode, TForm*& form)>;

// The settings a run copies into its composer.
class TSystemPrinter {
public:
  int Copies = 1;
  bool Collate = false;
  TDuplex Duplex = dupSimplex;
  int FirstPage = 1;
  int LastPage = OpenLastPage;
  TLineHeightMethod LineHeightMethod = lhmFont;
  int LinesPerInch = 6;
  double MarginBottom = 0;
  double MarginLeft = 0;
  double MarginRight = 0;
  double MarginTop = 0;
  TOrientation Orientation = poPortrait;
  double ScaleX = 100;
  double ScaleY = 100;
  QString StatusFormat = QStringLiteral("Printing page %p");
  QStringList StatusText;
  TBKMode TextBKMode = bkTransparent;
  QString Title = QStringLiteral("Duzo Report");

  int TabShade() const { return FTabShade; }
  // Kept within 0..100.
  void SetTabShade(int value);
  TPrintUnits Units() const { return FUnits; }
  // Sets the factor of the unit; unUser keeps the factor.
  void SetUnits(TPrintUnits value);
  double UnitsFactor() const { return FUnitsFactor; }
  // Ignores a factor not above 0; otherwise the unit follows it (unUser unless the factor
  // is exactly that of inches, millimetres, centimetres or points).
  void SetUnitsFactor(double value);

  // Copies the settings into the composer; collation and duplex only when a printer is
  // usable or there is no printer device at all.
  void InitPrinter(TBaseReport& report) const;

private:
  int FTabShade = 0;
  TPrintUnits FUnits = unInch;
  double FUnitsFactor = 1;
};

// The settings of the preview window and its renderer.
class TSystemPreview {
public:
  TSystemPreview();

  int FormWidth = 615;
  int FormHeight = 450;
  TWindowState FormState = TWindowState::wsNormal;
  double GridHoriz = 0;
  double GridVert = 0;
  TPen GridPen;
  TMarginMethod MarginMethod = mmFixed;
  double MarginPercent = 0;
  int PagesWide = 1;
  int PagesHigh = 1;
  int PageInc = 1;
  TRulerType RulerType = rtNone;
  int ZoomInc = 10;

  bool Monochrome() const { return FMonochrome; }
  // Refused with a message box while a shadow is set.
  void SetMonochrome(bool value);
  int ShadowDepth() const { return FShadowDepth; }
  // A shadow is refused with a message box while the page is monochrome.
  void SetShadowDepth(int value);
  double ZoomFactor() const { return FZoomFactor; }
  // Kept within 10..200 percent.
  void SetZoomFactor(double value);

  void InitPreview(TRvRenderPreview& preview) const;

private:
  bool FMonochrome = false;
  int FShadowDepth = 0;
  double FZoomFactor = 100;
};

// Where the snapshot of a run is kept.
class TSystemFiler {
public:
  TSystemFiler();
  ~TSystemFiler();
  TSystemFiler(const TSystemFiler&) = delete;
  TSystemFiler& operator=(const TSystemFiler&) = delete;

  TAccuracyMethod AccuracyMethod = amPositioning;
  // smFile: the snapshot file; a relative name lies in the running copy's own folder of
  // the user's (see RunFilePath). smTempFile: the generated name during a run.
  QString FileName;
  QString StatusFormat = QStringLiteral("Generating page %p");
  QStringList StatusText;
  TStreamMode StreamMode = smMemory;
  bool IgnoreRPTF = false;

  // The snapshot stream: the caller's in smUser, the run's memory stream in smMemory.
  QIODevice* Stream() const { return FStream; }
  // A stream of the caller's; a memory stream the filer made is freed.
  void SetStream(QIODevice* stream);
  // Frees the memory stream the filer made (smMemory) and clears Stream.
  void ReleaseMemoryStream();

  // Copies the settings into the composer; a snapshot writer also gets the stream, an
  // smMemory one a new memory stream of the filer's that it writes as its caller's stream.
  void InitFiler(TBaseReport& report);

private:
  QIODevice* FStream = nullptr;
  std::unique_ptr<QBuffer> FMemoryStream;
};

class TRvSystem : public TRPBaseComponent {
public:
  explicit TRvSystem(TComponent* owner);
  ~TRvSystem() override;

  // Titles of the three windows; empty for a run made in code until its creator sets them.
  QString TitleSetup;
  QString TitleStatus;
  QString TitlePreview;
  // What the output options window lets the user change.
  TSystemSetups SystemSetups{ssAllowSetup,       ssAllowCopies,      ssAllowCollate,
                             ssAllowDuplex,      ssAllowDestPreview, ssAllowDestPrinter,
                             ssAllowDestFile,    ssAllowPrinterSetup, ssAllowPreviewSetup};
  TSystemOptions SystemOptions{soShowStatus, soAllowPrintFromPreview, soAllowSaveFromPreview,
                               soPreviewModal};
  // The destination preselected in the output options window, and the one chosen.
  TReportDest DefaultDest = rdPreview;
  TReportDest ReportDest = rdPreview;
  // The file of the destination rdFile.
  QString OutputFileName;
  // With rdFile and no renderer: the printer's own output goes to the file (true), or the
  // snapshot itself is the file (false).
  bool DoNativeOutput = true;
  // The renderer that writes the file; null for a snapshot or native output.
  TRPRender* RenderObject() const { return FRenderObject; }
  void SetRenderObject(TRPRender* render) { FRenderObject = render; }
  TSystemPrinter SystemPrinter;
  TSystemPreview SystemPreview;
  TSystemFiler SystemFiler;

  // The snapshot stream of SystemFiler.
  QIODevice* Stream() const { return SystemFiler.Stream(); }
  void SetStream(QIODevice* stream) { SystemFiler.SetStream(stream); }
  // The composer of the run in progress; null outside the generation step.
  TBaseReport* BaseReport() const { return FBaseReport; }
  // True when the user cancelled, the generation was aborted or it failed.
  bool Aborted() const { return FAborted; }
  void SetAborted(bool value) { FAborted = value; }
  // The macro data of the last generation.
  const QStringList& StorageMacroData() const { return FStorageMacroData; }
  void SetStorageMacroData(const QStringList& lines) { FStorageMacroData = lines; }
  // The windows of the three steps while they exist.
  TForm* SetupForm() const { return FSetupForm; }
  TForm* StatusForm() const { return FStatusForm; }
  TForm* PreviewForm() const { return FPreviewForm; }

  TNotifyEvent OnPrint;
  TPrintPageEvent OnPrintPage;
  TNotifyEvent OnBeforePrint;
  TNotifyEvent OnAfterPrint;
  TNotifyEvent OnAfterPreviewPrint;
  TNotifyEvent OnNewPage;
  TNotifyEvent OnNewColumn;
  TNotifyEvent OnPrintHeader;
  TNotifyEvent OnPrintFooter;
  TNotifyEvent OnEndOfSection;
  TDecodeImageEvent OnDecodeImage;
  TNotifyEvent OnPreviewSetup;
  TNotifyEvent OnPreviewShow;
  TNotifyEvent OnRenderPage;
  TNotifyEvent OnRenderData;
  TRvSystemEvent OverrideSetup;
  TRvSystemEvent OverrideStatus;
  TRvSystemEvent OverridePreview;

  // Runs the report: setup, generation, output, clean-up by stream mode.
  void Execute();
  // The generation step alone, without windows and output; the snapshot stays where
  // SystemFiler says.
  void Generate();
  // Fires OnPreviewShow when one is assigned.
  void PreviewShowEvent(TComponent* sender);

  // The handlers used when the override events are not assigned.
  virtual void DefaultOverrideSetup(TRvSystem& reportSystem, TOverrideMode mode, TForm*& form);
  virtual void DefaultOverrideStatus(TRvSystem& reportSystem, TOverrideMode mode, TForm*& form);
  virtual void DefaultOverridePreview(TRvSystem& reportSystem, TOverrideMode mode, TForm*& form);

  // Opens the snapshot for a render object by stream mode, at position 0: a copy of the
  // memory stream, the file (read, others may not write it) or the caller's stream. A
  // stream opened here is put in owned.
  QIODevice& OpenSnapshotStream(std::unique_ptr<QIODevice>& owned);

private:
  void ShowSetup();
  void GenerateWithStatus(bool withStatus);
  void AssignReportEvents(TRvNDRWriter& writer);
  void ShowOutput();
  void RenderToPrinter();
  void RenderToObject();
  void ShowPreview();
  void CallStatus(TOverrideMode mode);
  void CleanUp();
  // Runs omCreate, omShow and omWait of a window step, and omFree however they end.
  void RunWindowStep(const TRvSystemEvent& handler, TForm*& form);

  bool FAborted = false;
  TBaseReport* FBaseReport = nullptr;
  QStringList FStorageMacroData;
  TRPRender* FRenderObject = nullptr;
  TForm* FSetupForm = nullptr;
  TForm* FStatusForm = nullptr;
  TForm* FPreviewForm = nullptr;
};

} // namespace qx

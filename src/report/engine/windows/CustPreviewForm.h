#pragma once
// TFrmReportPreview: the program's own preview window, which every report form shows in
// place of the library's. A preview renderer shows one page of the run's snapshot in the
// scroll box; the tool bar, the keys and the mouse wheel page through it and zoom it; Print
// plays the snapshot onto the printer again, Save keeps it as a snapshot file (or through a
// registered renderer), Open shows another snapshot file. ReportPreviewOverride is the
// preview step that the report forms give their runs.

#include "report/engine/windows/RpSystem.h"

#include "platform/sys/SharedFileDevice.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"

#include <functional>
#include <memory>

class QIODevice;

namespace qx {

class TRvRenderPreview;
class TRvRenderPrinter;

class TFrmReportPreview : public TForm {
public:
  explicit TFrmReportPreview(TComponent* owner);
  ~TFrmReportPreview() override;

  TPanel* Panel1;
  TScrollBox* ScrollBox1;
  TToolBar* ToolBar1;
  TSpeedButton* BtnOpen;
  TSpeedButton* BtnSave;
  TSpeedButton* BtnPrint;
  TSpeedButton* BtnFirst;
  TSpeedButton* BtnPrior;
  TSpeedButton* BtnNext;
  TSpeedButton* BtnLast;
  TSpeedButton* BtnExportPDF;
  TSpeedButton* BtnExportHTML;
  TStatusBar* StatusBar;
  TSpeedButton* BtnZoomIn;
  TSpeedButton* BtnZoomOut;
  TSpeedButton* BtnZoomWidth;
  TSpeedButton* BtnZoomFit;
  TSpeedButton* BtnZoomActual;
  TSpeedButton* BtnExit;
  TOpenDialog* OpenDialog;
  TSaveDialog* SaveDialogNDR;
  TSaveDialog* SaveDialogPDF;
  TSaveDialog* SaveDialogHTML;

  // The snapshot to show: a file the window opens itself, or else a stream of the run.
  QString InputFileName;
  QIODevice* InputStream = nullptr;
  TNotifyEvent OnAfterPreviewPrint;
  // The run whose options apply; set by the creator before the window is shown.
  TRvSystem* ReportSystem = nullptr;
  TRvRenderPrinter* RvRenderPrinter = nullptr;
  TRvRenderPreview* RvRenderPreview = nullptr;
  bool FormClosed() const { return fFormClosed; }

  // Shows page 1 of the snapshot, then tells the run the preview is shown.
  void InitFromRPSystem();
  // Shows another snapshot file; a stream of the run's is never freed here.
  void OpenFile(const QString& fileName);
  // Enables the buttons from the page shown and the run's options.
  void UpdateButtons();
  // The file opened on the snapshot, if the window opened one; closed before the run may
  // delete the file.
  void ReleaseSnapshotFile();

protected:
  // Fires OnAfterPreviewPrint with the printer renderer.
  virtual void DoAfterPreviewPrint();

private:
  void CreateControls();
  void FormCreate();
  void FormShow();
  void FormKeyDown(int& key, TShiftState shift);
  void FormKeyPress(QChar& key);
  void FormMouseWheel(bool down, bool& handled);
  void ShowPageStatus();
  void NDRPreviewZoomChange();
  void BtnOpenClick();
  void BtnSaveClick();
  void BtnPrintClick();
  void BtnExportPDFClick();
  void BtnExportHTMLClick();
  // Writes the snapshot shown into the file chosen with the dialog, when the run allows
  // printing and the user confirms.
  void ExportSnapshot(TSaveDialog& dialog, const std::function<void(QIODevice&, const QString&)>& write);
  void BtnFirstClick();
  void BtnPriorClick();
  void BtnNextClick();
  void BtnLastClick();
  void BtnZoomInClick();
  void BtnZoomOutClick();
  void BtnZoomWidthClick();
  void BtnZoomFitClick();
  void BtnZoomActualClick();
  void AddRenderFilters();
  const TRvSystem& Run() const { return ReportSystem ? *ReportSystem : DefaultRun; }
  // Opens a snapshot file for reading; nobody may write it while the window shows it.
  void OpenSnapshotFile(const QString& fileName);

  TRvSystem DefaultRun{nullptr};
  std::unique_ptr<SharedFileDevice> OwnedStream;
  bool FAlternateNDRLoaded = false;
  bool fFormClosed = false;
};

// The preview's PDF and HTML exports. The writers live in the export library above the
// engine, so the program hands them over at start-up; without them the export buttons
// write nothing.
struct TPreviewExports {
  std::function<void(QIODevice& snapshot, const QString& fileName, const QString& applicationTitle)> ToPDF;
  std::function<void(QIODevice& snapshot, const QString& fileName)> ToHTML;
};
void SetPreviewExports(TPreviewExports exports);

// The preview step of the program's report runs: TFrmReportPreview, owned by the run's
// owner (the report form), shown modally at 85 percent.
void ReportPreviewOverride(TRvSystem& reportSystem, TOverrideMode mode, TForm*& form);

} // namespace qx

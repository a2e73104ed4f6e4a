#pragma once
// TDuzoPreviewForm: the report library's own preview window. A preview renderer shows one
// page of a snapshot in the scroll box; the menu, the tool bar, the keys and the pop-up menu
// page through the report and zoom it; Print sends it to the printer (the pages chosen in
// the output options window), Save As keeps the snapshot or writes it through a file
// renderer, and Open shows another snapshot file.

#include "report/engine/windows/RpSystem.h"

#include "platform/ui/ActionList.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"

#include <QFile>

#include <memory>
#include <vector>

class QIODevice;

namespace qx {

class TRvRenderPreview;
class TRvRenderPrinter;

class TDuzoPreviewForm : public TForm {
public:
  explicit TDuzoPreviewForm(TComponent* owner);
  ~TDuzoPreviewForm() override;

  // Where the snapshot comes from: a file the window opens itself, or a stream of the run.
  QString InputFileName;
  QIODevice* InputStream = nullptr;
  // Fired after printing from the preview, with the printer renderer.
  TNotifyEvent OnAfterPreviewPrint;
  // The run whose options and setups apply; without one, those of a fresh run.
  TRvSystem* ReportSystem = nullptr;
  TRvRenderPrinter* RvRenderPrinter;
  TRvRenderPreview* RvRenderPreview;

  // Shows the snapshot (page 1), then tells the run the preview is shown.
  void InitFromRPSystem();
  // Shows another snapshot file, opened by the preview renderer.
  void OpenFile(const QString& fileName);
  // A window of the application's showing the file, without waiting.
  static TDuzoPreviewForm* PreviewFile(const QString& fileName);
  // Sets every action's enabled state from the options and the page shown.
  void UpdatePreviewActions();

  TMainMenu* MainMenu1;
  TPopupMenu* PopupMenu1;
  TPanel* ToolBar1;
  TScrollBox* ScrollBox1;
  TStatusBar* sbarMain;
  TEdit* PageEdit;
  TPanel* PageLabel;
  TEdit* ZoomEdit;
  TOpenDialog* dlogOpen;
  TSaveDialog* dlogSave;
  TMenuItem* GotoPage1;

  TAction* actnFile_Print;
  TAction* actnFile_Save;
  TAction* actnFile_Exit;
  TAction* actnFile_Open;
  TAction* actnPage_First;
  TAction* actnPage_Next;
  TAction* actnPage_Previous;
  TAction* actnPage_Last;
  TAction* actnZoom_In;
  TAction* actnZoom_Out;
  TAction* actnZoom_PageWidth;
  TAction* actnZoom_Page;
  std::vector<TAction*> Actions;

protected:
  // Fires OnAfterPreviewPrint with the printer renderer.
  virtual void AfterPreviewPrint();

private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void FormCreate();
  TAction* NewAction(const QString& name, const QString& category, const QString& caption,
                     const QString& hint, int key, TShiftState shift);
  const TRvSystem& Run() const { return ReportSystem ? *ReportSystem : DefaultRun; }
  bool ActionAllowed(const TAction* action) const;

  void NDRPreviewPageChange();
  void NDRPreviewZoomChange();
  void GotoPageExecute();
  void OpenExecute();
  void SaveExecute();
  void PrintExecute();
  void SetSaveFilter();

  void FormKeyDown(int& key, TShiftState shift);
  void FormKeyPress(QChar& key);
  // Scroll keys of the table of the box; true when the key acted.
  bool ScrollKey(int key, TShiftState shift);
  void PageEditKeyPress(QChar& key);
  void PageEditExit();
  void ZoomEditKeyPress(QChar& key);
  void ZoomEditExit();
  void SelectEdits();

  TRvSystem DefaultRun{nullptr};
  std::unique_ptr<QFile> OwnedStream;
  bool FAlternateNdrLoaded = false;
};

} // namespace qx

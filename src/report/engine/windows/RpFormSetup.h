#pragma once
// TRPSetupForm: the modal "Output Options" window of a report run. In its destination mode
// the user chooses where the report goes (preview, printer, or a file in a chosen format),
// the copies, collation and duplex, and may open the print-setup dialog; the choices go to
// the run (ReportSystem). In its print-range mode (PreviewSetup) it asks which pages to
// print from the preview, and the choices go to the preview's printer renderer
// (FilePrinter). The run's SystemSetups decide which controls are enabled.

#include "report/engine/composer/RpDefine.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace qx {

class TRPRender;
class TRvRenderPrinter;
class TRvSystem;

class TRPSetupForm : public TForm {
public:
  explicit TRPSetupForm(TComponent* owner);

  // Set by the creator.
  TRvSystem* ReportSystem = nullptr;
  TRvRenderPrinter* FilePrinter = nullptr;
  bool PreviewSetup = false;

  TButton* bbtnOK;
  TButton* CancelBB;
  TButton* SetupBB;
  TGroupBox* GroupBox1;
  TLabel* PrinterLabel;
  TGroupBox* GroupBox2;
  TLabel* CopiesLabel;
  TEdit* CopiesED;
  TCheckBox* CollateCK;
  TCheckBox* DuplexCK;
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  TTabSheet* TabSheet2;
  TGroupBox* DestGB;
  TRadioButton* PrinterRB;
  TRadioButton* PreviewRB;
  TRadioButton* FileRB;
  TEdit* editFileName;
  TSpeedButton* FileNameSB;
  TLabel* Label1;
  TComboBox* cboxFormat;
  TGroupBox* RangeGB;
  TRadioButton* AllRB;
  TRadioButton* SelectionRB;
  TRadioButton* PagesRB;
  TLabel* FromLabel;
  TEdit* FromED;
  TLabel* ToLabel;
  TEdit* ToED;
  TLabel* SelectionLabel;
  TEdit* SelectionED;
  TSaveDialog* dlogSave;

  // The renderer of a format item; null for the snapshot and native printer items.
  TRPRender* FormatRender(int item) const;

private:
  void CreateControls();
  void FormCreate();
  void FormShow();
  void FillFormatList();
  void UpdatePrinterLabel();
  void ShowRangeMode();
  void ShowDestinationMode();
  void ShowOptions();
  void PrinterRBClick();
  void FileRBClick();
  void EnableOkForFileName();
  void FileNameSBClick();
  void SetupBBClick();
  void AllRBClick();
  void SelectionRBClick();
  void PagesRBClick();
  void bbtnOKClick();
  // The copies, collation and duplex to a run's printer settings or the printer renderer.
  template <class Target> void ApplyOptions(Target& target);
  const TSystemSetups& Setups() const;

  std::vector<TRPRender*> FormatRenders;  // beside each format item
};

} // namespace qx

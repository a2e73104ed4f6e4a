#pragma once
// The program's one printer setup: the printer, paper size, paper source, orientation,
// collation, two-sided printing and copies, kept in the settings under the key "Printer".
// TFrmPrinterSetup edits it; SetPrinterSetup applies it to a report's composer, from the
// run's OnBeforePrint, so that it is in force before the first page is drawn.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

#include <QString>

#include <cstdint>

namespace qx {

class TEnterAsTab;
class TFilterEdit;
class TReportPrinter;

struct PrinterSetupData {
  QString PrinterName;  // at most 60 ANSI characters; blank: no setup is stored
  QString Paper;        // at most 40
  QString Bin;          // at most 40
  std::uint8_t Orientation = 0;  // 0 portrait, 1 landscape, 2 the printer's own
  bool Collate = false;
  std::uint8_t Duplex = 0;  // 0 none, 1 vertical, 2 horizontal
  std::int32_t Copies = 0;
};

extern PrinterSetupData PrinterSetupRec;

class TFrmPrinterSetup : public TForm {
public:
  explicit TFrmPrinterSetup(TComponent* owner);

  TComboBox* PrinterName;
  TLabel* Label1;
  TComboBox* PaperName;
  TLabel* Label2;
  TComboBox* BinName;
  TLabel* Label3;
  TGroupBox* OrientationGroup;
  TRadioButton* Portrait;
  TRadioButton* Landscape;
  TCheckBox* Collate;
  TGroupBox* DuplexGroup;
  TRadioButton* Simplex;
  TRadioButton* Vertical;
  TRadioButton* Horizontal;
  TFilterEdit* Copies;
  TLabel* Label4;
  TButton* BtnOk;
  TButton* BtnCancel;
  TReportPrinter* ReportPrinter;
  TSpeedButton* BtnHelp;
  TEnterAsTab* EnterAsTab;

  // Reads the key into PrinterSetupRec; without the key the record stays as it is.
  static void LoadFromRegistry();
  // Writes PrinterSetupRec under the key, creating it when missing.
  static void SaveToRegistry();
  // Applies the stored setup to the report (a TBaseReport); the stored orientation only
  // when setPO. Nothing is applied while no setup is stored.
  static void SetPrinterSetup(TComponent* sender, bool setPO);

private:
  void CreateControls();
  void FormShow();
  void PrinterNameChange();
  void GetPrinterOptions(bool newData);
  void GetData();
  void PutData();
  void ValidateFields();
  void BtnOkClick();
  void BtnHelpClick();
};

} // namespace qx

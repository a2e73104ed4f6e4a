#pragma once
// TFrmSSAForms: the Social Security copies (copy A) of Forms W-2 and W-3 on the red
// preprinted forms. The figures are drawn straight onto the printer in Courier New at
// fixed places, moved by four offsets the user calibrates to the printer. The offsets are
// kept in the settings under "SSAInfo" as floats, in inches.
//
// The offset captioned "Vertical offset" is added to x and the one captioned "Horizontal
// offset" to y: offsets users have stored are calibrated to that, so it stays.

#include "platform/ui/Form.h"

#include <array>

namespace qx {

class TBaseReport;
class TDollarEdit;
class TEnterAsTab;
class TMemo;
class TReportPrinter;
class TSpeedButton;

// The offsets last loaded or printed with, in inches, in the order W2VO, W2HO, W3VO, W3HO;
// kept for the run of the program.
extern std::array<double, 4> SSAOffsets;
// The Tag of the offset edit entered last (1 to 4); 0 before any.
extern int LastOffsetTag;

class TFrmSSAForms : public TForm {
public:
  explicit TFrmSSAForms(TComponent* owner);
  ~TFrmSSAForms() override;

  TMemo* SSAMemo;
  TDollarEdit* W2VO;
  TDollarEdit* W2HO;
  TDollarEdit* W3VO;
  TDollarEdit* W3HO;
  TSpeedButton* BtnFormW2;
  TSpeedButton* BtnFormW3;
  TSpeedButton* BtnClose;
  TSpeedButton* BtnHelp;
  TReportPrinter* RptSSAW2;
  TReportPrinter* RptSSAW3;
  TEnterAsTab* EnterAsTab;

  // The kind of payer and kind of employer of the company's W-3 must each be checked.
  void ValidateFields();
  void BtnFormW2Click();
  void BtnFormW3Click();

  // The drawing procedures, on the running composer: every employee's W-2 by name, two a
  // sheet, and the company's W-3.
  static void RptSSAW2Print(TBaseReport& report);
  static void RptSSAW3Print(TBaseReport& report);

private:
  void FormShow();
  void FormClose();
  void SSAMemoClick();
  void DollarEditEnter(TComponent* sender);
  void RptSSABeforePrint(TComponent* sender);
  void BtnHelpClick();
  // The print dialog and the paper reminder; true when the user went on with both.
  bool ConfirmPrint(TReportPrinter& report, const QString& reminder);
  std::array<TDollarEdit*, 4> OffsetEdits() const { return {W2VO, W2HO, W3VO, W3HO}; }
};

extern TFrmSSAForms* FrmSSAForms;

} // namespace qx

#pragma once
// The check printing form: prints the paychecks of the current pay period, one a page, on
// preprinted stock at the positions of the check printing setup or, with the check
// generator on, as complete checks on blank stock over a page of the report project, with
// an optional stub of the period's earnings and deductions and their year-to-date figures.

#include "platform/ui/Form.h"

#include <QString>

#include <memory>

namespace qx {

class TBaseReport;
class TButton;
class TCheckBox;
class TLabel;
class TRPBarsPostNet;
class TRvSystem;
class TSpeedButton;

// The amount in words of a check: "***", the words of amount, " DOLLARS" on blank stock,
// "***", in capitals.
QString GetAmount(double amount, bool generator);

class TFrmCheck : public TForm {
public:
  explicit TFrmCheck(TComponent* owner);
  ~TFrmCheck() override;

  TLabel* LblPayPeriod;
  TLabel* LblPayDate;
  TLabel* LblTotalChecks;
  TLabel* LblFromTo;
  TButton* BtnPrintAll;
  TButton* BtnPrintOne;
  TButton* BtnSetup;
  TButton* BtnDone;
  TSpeedButton* BtnHelp;
  TCheckBox* ChkDirDeposit;
  TLabel* MemDirDepositAdvice;
  TRvSystem* RptPrintChecks;

  // The employee record numbers (from 1) the next run walks.
  int FirstCheckRecord = 0;
  int LastCheckRecord = 0;

  void SetupButtons();
  // The drawing procedure of RptPrintChecks.
  void RptPrintChecksPrint(TBaseReport& report);

private:
  void FormShow();
  void BtnPrintAllClick();
  void BtnPrintOneClick();
  void BtnSetupClick();
  void BtnHelpClick();
  void RptPrintChecksBeforePrint(TComponent* sender);
  void RptPrintChecksAfterPrint();
  void PrintCheck(TBaseReport& report, double top);
  void PrintCheckFace(TBaseReport& report, bool advice);
  void PrintStub(TBaseReport& report);
  void PlaceFormParts(bool directDeposit);

  // The POSTNET bar code of the run in progress.
  std::unique_ptr<TRPBarsPostNet> CheckBarCode;
};

} // namespace qx

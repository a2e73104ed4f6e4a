#pragma once
// TBaseShell: a component that lays out one kind of printout and leaves the content to its
// owner's events. It prints into a report that is already running, or starts its engine (a
// report run or a page composer) and prints from that run's print handler.

#include "report/engine/composer/RpDefine.h"

namespace qx {

class TBaseReport;

class TBaseShell : public TRPBaseComponent {
public:
  explicit TBaseShell(TComponent* owner);
  ~TBaseShell() override;

  // Prints on the report, or runs the Engine when there is none.
  virtual void Execute(TBaseReport* report) = 0;

  // The composer being printed on; set only while printing.
  TBaseReport* ReportPrinter() const { return FReportPrinter; }
  TRpComponent* Engine() const { return FEngine; }
  // Becomes null when the engine is destroyed.
  void SetEngine(TRpComponent* value);

protected:
  // True when the shell is to print now on ReportPrinter; otherwise the shell made itself the
  // print handler of a report or run it started, which calls Execute again while printing.
  bool RunEngine(TBaseReport* report);
  void SetReportPrinter(TBaseReport* value) { FReportPrinter = value; }
  void ComponentFreed(TRpComponent* component) override;

private:
  bool PrintOn(TBaseReport& report);
  // The print handler installed on an engine: Execute with the printing composer.
  void ShellPrintHandler(TComponent* sender);

  TBaseReport* FReportPrinter = nullptr;
  TRpComponent* FEngine = nullptr;
};

} // namespace qx

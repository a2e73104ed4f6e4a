#pragma once
// TReportPrinter: the canvas composer on the printer. Start begins a document on the
// printer device and its first page, NewPage moves to the next sheet, Finish ends the
// document (or abandons it after Abort or a failure); the page events fire around them.

#include "report/engine/composer/RpCanvas.h"

namespace qx {

class TReportPrinter : public TCanvasReport {
public:
  explicit TReportPrinter(TComponent* owner);

  // Without a usable printer: a message box, and the run ends before any drawing.
  void Start() override;
  void Finish() override;
  void NewPage() override;
};

} // namespace qx

#pragma once
// TRvSystem: the report-run component. Here the settings the engine's output options and
// preview windows read and write: what the user may set up, where the report goes, the file
// it goes to and in which format, and the print settings; the run itself builds on them.

#include "report/engine/RpDefine.h"

#include "platform/ui/Control.h"

#include <QString>

namespace qx {

class TRPRender;

// The print settings of a run.
class TSystemPrinter {
public:
  int Copies = 1;
  bool Collate = false;
  TDuplex Duplex = dupSimplex;
};

class TRvSystem : public TRPBaseComponent {
public:
  explicit TRvSystem(TComponent* owner);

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
  // The printer's own output goes to the file instead of a snapshot.
  bool DoNativeOutput = false;
  // The renderer that writes the file; null for a snapshot or native output.
  TRPRender* RenderObject() const { return FRenderObject; }
  void SetRenderObject(TRPRender* render) { FRenderObject = render; }
  TSystemPrinter SystemPrinter;
  QString TitleSetup = QStringLiteral("Output Options");
  QString TitlePreview = QStringLiteral("Report Preview");

  // Fires OnPreviewShow when one is assigned.
  TNotifyEvent OnPreviewShow;
  void PreviewShowEvent(TComponent* sender);

private:
  TRPRender* FRenderObject = nullptr;
};

} // namespace qx

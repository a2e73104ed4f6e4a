#pragma once
// A report run answered as a user who only looks: the setup window with the preview, the
// preview closed at once. Keeps the number of pages the preview was given and, when asked,
// the drawing calls of its first pages, the floor a benchmark composes straight.

#include "PageOps.h"

#include "fixtures/PreviewSetupAnswer.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/TestDriver.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/RpSystem.h"

#include <memory>
#include <vector>

namespace qx::bench {

struct PreviewAnswer {
  int Pages = 0;
  // The pages whose calls the next preview keeps in Ops (0: none).
  int KeepPages = 0;
  std::vector<DrawOp> Ops;

  void Install(TestDriver& driver) {
    test::AnswerSetupWithPreview(driver);
    driver.OnModal("TFrmReportPreview", [this](TForm& form) {
      auto& preview = static_cast<TFrmReportPreview&>(form);
      Pages = preview.RvRenderPreview->Pages();
      if (KeepPages > 0) {
        std::unique_ptr<QIODevice> owned;
        Ops = RecordOps(preview.ReportSystem->OpenSnapshotStream(owned), KeepPages);
        KeepPages = 0;
      }
      TestDriver::Click(*preview.BtnExit);
    });
  }
};

} // namespace qx::bench

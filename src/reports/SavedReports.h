#pragma once
// The saved-reports viewer: a one-page placeholder goes straight into the preview window,
// whose Open button then loads a snapshot saved earlier from any report's preview.

namespace qx {

class TComponent;

// Print > Saved Reports.
void MnuSavedReportsClick(TComponent* sender);
// The placeholder page; sender is the page composer.
void RptSavedReportsPrint(TComponent* sender);

} // namespace qx

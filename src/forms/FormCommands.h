#pragma once
// Registers what the tax forms and checks offer the layers above: the road to the report
// project, over the data module's project component, and the tax-form windows the Tax
// Forms menu and the task links open ("TFrm940", "TFrm941", "TFrm944", "TFrmScheduleB").

namespace qx {

void RegisterFormWindows();

} // namespace qx

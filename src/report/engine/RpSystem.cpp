/*
 * Constructs the component and forwards preview-show events, dropping them while no handler is
 * set.
 */
#include "report/engine/RpSystem.h"

namespace qx {

TRvSystem::TRvSystem(TComponent* owner) : TRPBaseComponent(owner) {}

void TRvSystem::PreviewShowEvent(TComponent* sender) {
  if (OnPreviewShow) OnPreviewShow(sender);
}

} // namespace qx

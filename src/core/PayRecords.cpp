/*
 * Defines the shared federal and preparer buffers, value-initialized at program start.
 */
#include "core/PayRecords.h"

namespace qx {

FederalTaxData FederalRec{};
PreparerData PreparerRec{};

} // namespace qx

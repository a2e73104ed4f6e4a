#pragma once
// The layout helpers moved down to the payroll core, where the pay-cycle forms use them too.
#include "core/FormLayout.h"

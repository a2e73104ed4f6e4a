#pragma once
// The paid preparer's details, kept in the settings store under "Preparer".

namespace qx {

class TFrmPreparer {
public:
  // Reads the twelve values into PreparerRec; nothing changes when the key is missing.
  static void LoadFromRegistry();
};

} // namespace qx

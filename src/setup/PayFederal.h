#pragma once
// The federal withholding table: one 760-byte record in its own file in the program folder,
// read once at start-up into FederalRec.

namespace qx {

class TFrmFederal {
public:
  // Fills FederalRec from FederalFileName; a missing file is first created holding one
  // zero record. Raises EInOutError when the file cannot be created or read whole.
  static void LoadFromFile();
};

} // namespace qx

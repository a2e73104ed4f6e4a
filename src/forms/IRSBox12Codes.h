#pragma once
// TFrmIRSBox12Codes: the list of the 29 codes box 12 of Form W-2 accepts, each with its
// meaning. The W-2 window opens it on a double click of a box 12 code and reads Selected:
// the chosen line (0..28, the index into Box12Codes) or -1 for no choice.

#include "core/PickListForm.h"

#include <array>

namespace qx {

class TTabbedListBox;

// The box 12 codes in the order of the list.
inline constexpr std::array<const char*, 29> Box12Codes = {
    "A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "Q",
    "R", "S", "T", "V", "W", "Y", "Z", "AA", "BB", "DD", "EE", "FF", "GG", "HH"};

class TFrmIRSBox12Codes : public TPickListForm {
public:
  explicit TFrmIRSBox12Codes(TComponent* owner);

  TTabbedListBox* IRSCodesListBox;
  int Selected = -1;
};

} // namespace qx

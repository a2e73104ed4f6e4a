#pragma once
// TTabbedListBox: a list box whose items may hold tab characters, drawn in columns at the
// stops of its TabStops list. A stop counts average character widths of the list's font;
// only the first 100 stops apply. The list can scroll sideways over HorzExtent pixels.

#include "common/IntList.h"
#include "platform/ui/ListBox.h"

#include <cstdint>
#include <memory>

namespace qx {

class TTabbedListBox : public TListBox {
public:
  explicit TTabbedListBox(TComponent* owner);
  ~TTabbedListBox() override;

  std::uint16_t HorzExtent() const { return Extent; }
  void SetHorzExtent(std::uint16_t pixels);
  bool HorzScrollBar() const { return ScrollBarShown; }
  void SetHorzScrollBar(bool shown);

  // Owned by the list box; changing a stop redraws the list.
  TTabStopList* TabStops() const { return Stops.get(); }
  // Takes the values of stops.
  void SetTabStops(const TIntegerList& stops);
  void UpdateTabStops();

private:
  std::unique_ptr<TTabStopList> Stops;
  std::uint16_t Extent = 0;
  bool ScrollBarShown = false;
};

} // namespace qx

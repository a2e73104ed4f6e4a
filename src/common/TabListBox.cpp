/*
 * Keeps a list box's tab stops and sideways scroll settings and hands them to the base class, with
 * the stops converted to dialog units.
 */
#include "common/TabListBox.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qx {
namespace {

constexpr int MaxTabStops = 100;
constexpr int DialogUnitsPerChar = 4;

} // namespace

TTabbedListBox::TTabbedListBox(TComponent* owner) : TListBox(owner), Stops(std::make_unique<TTabStopList>(this)) {
  // Hands the defaults over directly, since the setters below skip unchanged values.
  SetHorizontalExtent(Extent);
  SetHorizontalScrollBar(ScrollBarShown);
  UpdateTabStops();
}

TTabbedListBox::~TTabbedListBox() = default;

void TTabbedListBox::SetHorzExtent(std::uint16_t pixels) {
  if (pixels == Extent) return;
  Extent = pixels;
  SetHorizontalExtent(pixels);
}

void TTabbedListBox::SetHorzScrollBar(bool shown) {
  if (shown == ScrollBarShown) return;
  ScrollBarShown = shown;
  SetHorizontalScrollBar(shown);
}

void TTabbedListBox::SetTabStops(const TIntegerList& stops) {
  Stops->Assign(stops);
  UpdateTabStops();
}

void TTabbedListBox::UpdateTabStops() {
  std::vector<int> units;
  for (int i = 0; i < std::min(Stops->Count(), MaxTabStops); ++i) {
    // A stop of 10 becomes 40. The product is 64-bit because 600000000 x 4 exceeds an int; the
    // next line caps it.
    const std::int64_t stop = std::int64_t(Stops->GetItem(i)) * DialogUnitsPerChar;
    units.push_back(int(std::min<std::int64_t>(stop, std::numeric_limits<int>::max())));
  }
  TListBox::SetTabStops(units);
}

} // namespace qx

#pragma once
// Where the style writes the captions of a control's widget, and the room each has there:
// a label's text inside its margins, a button's inside its bevel, a check box's and radio
// button's beside the mark, a text speed button's inside its frame, and each line of a
// drop-down list in its field. A scaled window uses it to keep every caption whole.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

namespace qx {

struct TCaptionRoom {
  QString Text; // as shown: accelerator marks dropped, lines split at "\n"
  QRect Room;
  bool Wraps = false; // a word-wrapped label: only its height counts

  // The size the caption takes in font: its widest line across (0 when it wraps) and its
  // lines down.
  QSize Needs(const QFont& font) const;
  bool FitsIn(const QFont& font) const;
};

// The captions the widget shows, with their rooms in the widget's coordinates.
std::vector<TCaptionRoom> CaptionRooms(const QWidget& w);

// Whether every caption of the widget fits its room in the widget's own font.
bool CaptionsFit(const QWidget& w);

} // namespace qx

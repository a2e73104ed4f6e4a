#pragma once
// Where the style writes the captions of a control's widget, and the room each has there:
// a label's text inside its margins, a button's inside its bevel, a check box's and radio
// button's beside the mark, a text speed button's inside its frame, each line of a drop-down
// list in its field, and an edit's text where the edit shows it without scrolling it. A
// scaled window uses it to keep every caption whole.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QLineEdit;
class QWidget;

namespace qx {

// What of a caption must fit its room.
enum class TCaptionFit {
  Whole,  // across and down
  Down,   // a word-wrapped label's lines
  Across, // an edit's line, which the edit scrolls once it outgrows the room
};

struct TCaptionRoom {
  QString Text; // as shown: accelerator marks dropped, lines split at "\n"
  QRect Room;
  TCaptionFit Fit = TCaptionFit::Whole;

  // The size the caption takes in font: its widest line across (0 when it wraps) and its
  // lines down (0 for an edit's line).
  QSize Needs(const QFont& font) const;
  bool FitsIn(const QFont& font) const;
};

// Where the edit writes its text without scrolling it: inside its frame and text margins,
// less the two pixels it keeps on either side and the cursor after the text.
QRect EditTextRoom(const QLineEdit& edit);

// The captions the widget shows, with their rooms in the widget's coordinates.
std::vector<TCaptionRoom> CaptionRooms(const QWidget& w);

// Whether every caption of the widget fits its room in the widget's own font.
bool CaptionsFit(const QWidget& w);

} // namespace qx

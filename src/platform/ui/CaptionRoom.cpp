/*
 * Works out which texts a widget shows, the rectangle the current style gives each, and whether
 * the text fits there. CaptionRooms chooses by widget type and asks the style for the rectangle;
 * CaptionsFit then runs every result through FitsIn, which compares the size from Needs with the
 * room. Nothing is cached, so each call reflects the widget's present size, style and text.
 */
#include "platform/ui/CaptionRoom.h"

#include "platform/ui/Control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace qx {

QSize TCaptionRoom::Needs(const QFont& font) const {
  const QFontMetrics metrics(font);
  // Wraps the text at the room's width and reports only the height, so the zero width drops out of
  // the comparison in FitsIn.
  if (Fit == TCaptionFit::Down) return {0, metrics.boundingRect(Room, Qt::TextWordWrap, Text).height()};
  const QStringList lines = Text.split(u'\n');
  int across = 0;
  for (const QString& line : lines) across = std::max(across, metrics.horizontalAdvance(line));
  if (Fit == TCaptionFit::Across) return {across, 0};
  // The first line takes the font's full height and each further one a line spacing: with a height
  // of 13 and a spacing of 15, three lines need 13 + 2 * 15 = 43.
  return {across, metrics.height() + int(lines.size() - 1) * metrics.lineSpacing()};
}

bool TCaptionRoom::FitsIn(const QFont& font) const {
  const QSize needs = Needs(font);
  return needs.width() <= Room.width() && needs.height() <= Room.height();
}

QRect EditTextRoom(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.contentsRect();
  // A frameless edit gets a line width of 0, so no frame is taken off its room.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  // With no text margins, a contents rectangle 100 pixels wide leaves 95 for the text.
  return contents.marginsRemoved(edit.textMargins()).adjusted(2, 0, -2 - 1, 0);
}

std::vector<TCaptionRoom> CaptionRooms(const QWidget& w) {
  const QStyle& style = *w.style();
  if (const auto* label = qobject_cast<const QLabel*>(&w)) {
    if (label->text().isEmpty()) return {};
    const int m = label->margin();
    return {{label->text(), label->contentsRect().adjusted(m, m, -m, -m),
             label->wordWrap() ? TCaptionFit::Down : TCaptionFit::Whole}};
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
    if (edit->displayText().isEmpty()) return {};
    return {{edit->displayText(), EditTextRoom(*edit), TCaptionFit::Across}};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
    // A button with an icon reports no caption, so CaptionsFit does not measure it.
    if (button->text().isEmpty() || !button->icon().isNull()) return {};
    const QString text = StripAccelerators(button->text());
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
      QStyleOptionToolButton option;
      option.initFrom(tool);
      const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
      return {{text, tool->rect().adjusted(frame, frame, -frame, -frame)}};
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // A button that is neither a push button nor a radio button is measured as a check box.
    const QStyle::SubElement part = qobject_cast<const QPushButton*>(button) ? QStyle::SE_PushButtonContents
                                    : qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_CheckBoxContents;
    return {{text, style.subElementRect(part, &option, button)}};
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(&w); combo && !combo->isEditable()) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    // The style writes the line a pixel inside the field on either side.
    const QRect field =
        style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).adjusted(1, 0, -1, 0);
    std::vector<TCaptionRoom> lines;
    // All items share one field, so the widest item decides whether the list fits.
    for (int i = 0; i < combo->count(); ++i) lines.push_back({combo->itemText(i), field});
    return lines;
  }
  return {};
}

bool CaptionsFit(const QWidget& w) {
  const std::vector<TCaptionRoom> rooms = CaptionRooms(w);
  // A widget without captions fits, since all_of is true for an empty range.
  return std::all_of(rooms.begin(), rooms.end(), [&w](const TCaptionRoom& c) { return c.FitsIn(w.font()); });
}

} // namespace qx

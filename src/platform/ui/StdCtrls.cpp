/*
 * Builds the standard form controls on Qt widgets. Each control's constructor makes its widget and
 * hands it to the TControl or TWinControl base, and accessors such as LineEdit and Button cast
 * Widget() back to that type, so the casts hold only while the widget stays the one made there.
 * Clicks and text changes arrive as Qt signals and reach OnClick and OnChange inside RunHandler.
 * Overrides such as CaptionChanged carry the caption to the widget. The memo and the scroll box
 * also put an EventBridge on the inner widget where the mouse lands.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/gfx/Graphic.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/LengthLimit.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QBitmap>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QValidator>

#include <algorithm>

namespace qx {
namespace {

// Refuses typed or pasted text beyond a length; the program's own setText is not checked,
// as a Windows edit's limit applies to the user only.
class LengthLimit : public QValidator {
public:
  LengthLimit(int length, QObject* parent) : QValidator(parent), Length(length) {}
  // With a length of 3, "abc" is accepted and "abcd" is invalid, which makes the line edit refuse
  // the change rather than cut the text.
  State validate(QString& input, int&) const override { return input.size() <= Length ? Acceptable : Invalid; }

private:
  int Length;
};

Qt::Alignment QtAlignment(TAlignment a) {
  switch (a) {
  case TAlignment::taLeftJustify:
    return Qt::AlignLeft | Qt::AlignVCenter;
  case TAlignment::taRightJustify:
    return Qt::AlignRight | Qt::AlignVCenter;
  case TAlignment::taCenter:
    return Qt::AlignCenter;
  }
  return Qt::AlignLeft;
}

} // namespace

void detail::LimitTypedLength(QLineEdit* edit, int length) {
  // The edit does not delete a validator that is replaced, so the old one is fetched first and
  // deleted once the edit has let go of it. A length of 0 leaves no validator and so no limit.
  const QValidator* old = edit->validator();
  edit->setValidator(length > 0 ? new LengthLimit(length, edit) : nullptr);
  delete old;
}

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel()) {
  Label()->setTextFormat(Qt::PlainText);
  Fit();
}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

void TLabel::CaptionChanged() { Fit(); }

void TLabel::FontChanged() { Fit(); }

void TLabel::ApplyGeometry() {
  // A size other than the text's was asked for: it is kept for when auto-sizing is off.
  if (Align() == TAlign::alNone && QSize(Width(), Height()) != Fitted) Given = QSize(Width(), Height());
  Fit();
}

void TLabel::SetAutoSize(bool autoSize) {
  AutoSizing = autoSize;
  // Brings back the size asked for while auto-sizing ruled: if the text fitted 40 by 13 and 100 by
  // 13 was asked for, Given holds 100 by 13 and is applied here. An invalid Given means no such
  // size was recorded.
  if (!autoSize && Align() == TAlign::alNone && Given.isValid()) KeepSize(Given.width(), Given.height());
  Fit();
}

// The whole text is set first, because sizeHint measures what the label holds. Only then is the
// size kept and applied, and the path shortened last, to the width that results. A label that
// wraps or is aligned keeps the size it has.
void TLabel::Fit() {
  QLabel& label = *Label();
  const QString text = ShowAccelChar ? StripAccelerators(Caption()) : Caption();
  label.setText(text);
  if (AutoSizing && !label.wordWrap() && Align() == TAlign::alNone) {
    // An empty label still gets the width of a space and the height of a line, so it does not
    // collapse to nothing.
    const QSize size = text.isEmpty()
                         ? QSize(label.fontMetrics().horizontalAdvance(u' '), label.fontMetrics().height())
                         : label.sizeHint();
    Fitted = size;
    KeepSize(size.width(), size.height());
  }
  // The base version is named outright, since this class's override calls Fit and would recurse
  // without end.
  TControl::ApplyGeometry();
  // Shortening starts from the full text each time, so a label that grows wider shows more of the
  // path again; the cut falls in the middle and keeps both ends.
  if (Ellipsis == TEllipsisPosition::epPathEllipsis)
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, label.contentsRect().width()));
}

void TLabel::SetAlignment(TAlignment alignment) { Label()->setAlignment(QtAlignment(alignment)); }
void TLabel::SetWordWrap(bool wrap) { Label()->setWordWrap(wrap); }

void TLabel::SetEllipsisPosition(TEllipsisPosition position) {
  Ellipsis = position;
  Fit();
}

TImage::TImage(TComponent* owner) : TControl(owner, new QLabel()) {
  static_cast<QLabel*>(Widget())->setScaledContents(true);
}

void TImage::SetPicture(const QString& imagePath) { static_cast<QLabel*>(Widget())->setPixmap(QPixmap(imagePath)); }

TButton::TButton(TComponent* owner) : TWinControl(owner, new QPushButton()) {
  QObject::connect(Button(), &QPushButton::clicked, [this] { Click(); });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::CaptionChanged() { Button()->setText(Caption()); }

void TButton::SetDefault(bool isDefault) {
  IsDefault = isDefault;
  Button()->setDefault(isDefault);
}

void TButton::Click() {
  if (!Enabled()) return;
  if (OnClick) RunHandler([&] { OnClick(this); });
  // Read after the handler has run, so a result the handler changes on the button is the one that
  // counts; mrNone leaves the form's result alone.
  if (ModalResult != mrNone)
    if (TForm* form = ParentForm()) form->SetModalResult(ModalResult);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new QLineEdit()) {
  QLineEdit* edit = LineEdit();
  // This signal is sent for the user's edits and not for setText, so replacing the text below does
  // not call this handler again.
  QObject::connect(edit, &QLineEdit::textEdited, [this, edit](const QString& text) {
    if (Case == TEditCharCase::ecNormal) return;
    const QString cased = Case == TEditCharCase::ecUpperCase ? text.toUpper() : text.toLower();
    if (cased == text) return;
    // setText moves the cursor to the end, so its place is saved first. Typing "b" between "A" and
    // "C" in an upper-case edit gives "AbC" with the cursor at 2; the text becomes "ABC" and the
    // cursor returns to 2, not 3.
    const int cursor = edit->cursorPosition();
    edit->setText(cased);
    edit->setCursorPosition(cursor);
  });
  // Unlike textEdited, this signal also follows SetText, so OnChange runs for changes made by the
  // program too.
  QObject::connect(edit, &QLineEdit::textChanged, [this] { RunHandler([&] { Change(); }); });
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

QChar TEdit::TypedChar(QChar c) const {
  if (Case == TEditCharCase::ecUpperCase) return c.toUpper();
  if (Case == TEditCharCase::ecLowerCase) return c.toLower();
  return c;
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(Widget()); }
QString TEdit::Text() const { return LineEdit()->text(); }
void TEdit::SetText(const QString& text) { LineEdit()->setText(text); }
void TEdit::SetReadOnly(bool readOnly) { LineEdit()->setReadOnly(readOnly); }
bool TEdit::ReadOnly() const { return LineEdit()->isReadOnly(); }
void TEdit::SelectAll() { LineEdit()->selectAll(); }
int TEdit::SelLength() const { return int(LineEdit()->selectedText().size()); }
int TEdit::SelStart() const {
  const QLineEdit* edit = LineEdit();
  // The cursor may stand at either end of a selection: with characters 1 to 4 selected from left
  // to right it is at 4, but the selection starts at 1.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TEdit::SetMaxLength(int length) {
  MaxChars = std::max(length, 0);
  detail::LimitTypedLength(LineEdit(), MaxChars);
}

void TEdit::SetAlignment(TAlignment alignment) {
  TextAlignment = alignment;
  LineEdit()->setAlignment(QtAlignment(alignment));
}

// Lowers the font in half-point steps until the text fits the room. From 10 points with a minimum
// of 9 it tries 10, 9.5 and 9, then stops even if the text is still too wide. It starts from the
// present font and never enlarges it, so a shorter text later does not bring the old size back.
void TEdit::ShrinkToFit(double minimumPoints) {
  QLineEdit& edit = *LineEdit();
  const int room = EditTextRoom(edit).width();
  QFont font = edit.font();
  while (font.pointSizeF() - 0.5 >= minimumPoints && QFontMetrics(font).horizontalAdvance(edit.text()) > room)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  edit.setFont(font);
}

void TEdit::SetPasswordChar(QChar c) {
  // The character only switches hiding on or off; the mark drawn in password mode is chosen by the
  // style.
  LineEdit()->setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TEdit::SetCharCase(TEditCharCase charCase) {
  Case = charCase;
  // Text already in the edit is converted at once; later typing is converted by the textEdited
  // handler.
  if (charCase == TEditCharCase::ecUpperCase) SetText(Text().toUpper());
  else if (charCase == TEditCharCase::ecLowerCase) SetText(Text().toLower());
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner, new QWidget()) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  TabStop = false;
}

TShape::TShape(TComponent* owner) : TControl(owner, new QFrame()) {
  auto* frame = static_cast<QFrame*>(Widget());
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(2);
  // The shape is only drawn, and clicks on it go to the widget beneath.
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette palette = frame->palette();
  // A plain frame is drawn in the palette's window text colour, so this sets the colour of the
  // line.
  palette.setColor(QPalette::WindowText, Qt::black);
  frame->setPalette(palette);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new QPlainTextEdit()) {
  // Clicks land on the text area, the box's viewport.
  Edit()->viewport()->installEventFilter(new detail::EventBridge(this, Edit()->viewport()));
}

QPlainTextEdit* TMemo::Edit() const { return static_cast<QPlainTextEdit*>(Widget()); }
// An empty memo gives a list with one empty string, not an empty list, because split keeps empty
// parts.
QStringList TMemo::Lines() const { return Edit()->toPlainText().split(u'\n'); }
void TMemo::SetLines(const QStringList& lines) { Edit()->setPlainText(lines.join(u'\n')); }
void TMemo::SetReadOnly(bool readOnly) { Edit()->setReadOnly(readOnly); }
bool TMemo::ReadOnly() const { return Edit()->isReadOnly(); }

void TMemo::SetWordWrap(bool wrap) {
  Edit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new QFrame()), CaptionLabel(new QLabel(Widget())) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  TabStop = false;
  CaptionLabel->setTextFormat(Qt::PlainText);
  CaptionLabel->setAlignment(Qt::AlignCenter);
  CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Puts the caption beneath the panel's other children, so that controls placed on the panel
  // cover it.
  CaptionLabel->lower();
  SetBevelOuter(TBevelCut::bvRaised);
  // The label is in no layout, so this filter refits it at each resize: a panel of 100 by 30 gives
  // it 96 by 28 at (2, 1). It is a child of the label and goes with it, and it returns false so
  // that the panel still handles the event.
  struct Resizer : QObject {
    QLabel* Label;
    explicit Resizer(QLabel* l) : QObject(l), Label(l) {}
    bool eventFilter(QObject* w, QEvent* e) override {
      if (e->type() == QEvent::Resize) Label->setGeometry(static_cast<QWidget*>(w)->rect().adjusted(2, 1, -2, -1));
      return false;
    }
  };
  Widget()->installEventFilter(new Resizer(CaptionLabel));
}

void TPanel::CaptionChanged() { CaptionLabel->setText(StripAccelerators(Caption())); }
QString TPanel::ShownText() const { return CaptionLabel->text(); }
void TPanel::SetAlignment(TAlignment alignment) { CaptionLabel->setAlignment(QtAlignment(alignment)); }

void TPanel::SetBevelOuter(TBevelCut bevel) {
  auto* frame = static_cast<QFrame*>(Widget());
  switch (bevel) {
  case TBevelCut::bvNone:
    frame->setFrameStyle(QFrame::NoFrame);
    break;
  case TBevelCut::bvLowered:
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    break;
  case TBevelCut::bvRaised:
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    break;
  }
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, new QGroupBox()) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  TabStop = false;
}

QGroupBox* TGroupBox::Box() const { return static_cast<QGroupBox*>(Widget()); }
void TGroupBox::CaptionChanged() { Box()->setTitle(StripAccelerators(Caption())); }

namespace {

// How strongly a disabled speed button shows. The style's disabled colours of the themes
// keep text readable and so lie close to the enabled ones; a disabled button also fades
// into the face it lies on, glyph and caption alike, so that it plainly reads as off.
constexpr double DisabledOpacity = 0.45;

class SpeedButtonWidget : public QToolButton {
protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Set before drawing, so that the one call below fades the face, glyph and caption together.
    if (!isEnabled()) painter.setOpacity(DisabledOpacity);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
  }
};

} // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner, new SpeedButtonWidget()) {
  // A click leaves the keyboard focus with the control that has it.
  Button()->setFocusPolicy(Qt::NoFocus);
  Button()->setAutoRaise(true);
  QObject::connect(Button(), &QToolButton::clicked, [this] { Click(); });
}

QToolButton* TSpeedButton::Button() const { return static_cast<QToolButton*>(Widget()); }

void TSpeedButton::SetGlyph(const QString& imagePath) {
  Button()->setIcon(QIcon(imagePath));
  // Taken from the button's size at this moment, so the button is to be sized first: 23 by 22
  // gives an icon of 17 by 16.
  Button()->setIconSize(QSize(Width() - 6, Height() - 6));
}

namespace {
// A glyph's pixels of its bottom-left colour are transparent, as on the platform.
QPixmap GlyphPixmap(const TBitmap& glyph) {
  QPixmap pixmap = QPixmap::fromImage(glyph.Image());
  // Image rows count from the top, so the bottom-left pixel of a glyph 16 high is (0, 15). An
  // empty glyph has no such pixel and is left without a mask.
  if (!glyph.Empty()) pixmap.setMask(pixmap.createMaskFromColor(glyph.Image().pixelColor(0, glyph.Height() - 1)));
  return pixmap;
}
} // namespace

void TSpeedButton::SetGlyph(const TBitmap& glyph, const TBitmap* disabledGlyph) {
  QIcon icon(GlyphPixmap(glyph));
  // Without a picture of its own for the disabled state, the icon leaves Qt to derive one from the
  // normal glyph.
  if (disabledGlyph) icon.addPixmap(GlyphPixmap(*disabledGlyph), QIcon::Disabled);
  GlyphCount = disabledGlyph ? 2 : 1;
  Button()->setIcon(icon);
  Button()->setIconSize(QSize(glyph.Width(), glyph.Height()));
}

void TSpeedButton::SetFlat(bool flat) { Button()->setAutoRaise(flat); }
void TSpeedButton::CaptionChanged() { Button()->setText(Caption()); }

void TSpeedButton::Click() {
  if (Enabled() && OnClick) RunHandler([&] { OnClick(this); });
}

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner, new QScrollArea()), Inner(new QWidget()) {
  Area()->setWidget(Inner);
  // Qt then leaves the inner widget's size alone; FitContents and TControlScrollBar::SetRange set
  // it.
  Area()->setWidgetResizable(false);
  Area()->setFrameStyle(QFrame::NoFrame);
  Inner->installEventFilter(new detail::EventBridge(this, Inner));
}

QScrollArea* TScrollBox::Area() const { return static_cast<QScrollArea*>(Widget()); }

// Finds the right and bottom edges that the visible controls reach, measured from the origin:
// controls at 10 with width 50 and at 30 with width 20 give 60. With no visible control the extent
// is 0 by 0.
QSize TScrollBox::PageExtent() const {
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = ControlAt(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  return {right, bottom};
}

// Gives the client size left after the frame and the bars the page needs. Take a client of 200 by
// 100, a bar of 16 and a page of 210 by 90: the first pass finds only the bar across, which leaves
// a height of 84, so the second pass adds the bar down and the room is 184 by 84.
QSize TScrollBox::PageRoom(QSize boxSize, QSize page) const {
  const int frame = 2 * Area()->frameWidth();
  const QSize client = boxSize - QSize(frame, frame);
  const int bar = Area()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Area()->verticalScrollBar());
  bool down = false, across = false;
  for (int pass = 0; pass < 2; ++pass) { // a bar one way may bring the other
    down = page.height() > client.height() - (across ? bar : 0);
    across = page.width() > client.width() - (down ? bar : 0);
  }
  return {client.width() - (down ? bar : 0), client.height() - (across ? bar : 0)};
}

void TScrollBox::FitContents() {
  // The area fills what the box shows (its viewport follows the box's size only once shown).
  const QSize page = PageExtent();
  const QSize room = PageRoom(Area()->size(), page);
  // Each side is at least the room, so a page of 60 by 40 in a room of 200 by 100 still fills the
  // box, while a longer page keeps its length and scrolls.
  Inner->resize(std::max(page.width(), room.width()), std::max(page.height(), room.height()));
}

} // namespace qx

#include "platform/ui/Control.h"

#include "platform/gfx/FontModel.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/OwnedList.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace qx {
namespace detail {
namespace {

// A key event whose handlers have run, handed on to the widget (or re-sent with a character
// changed by OnKeyPress): it reaches the widget and its parents without running them again.
QKeyEvent* ForwardedEvent = nullptr;

} // namespace

TShiftState ShiftOf(Qt::KeyboardModifiers m) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

EventBridge::EventBridge(TControl* control, QObject* parent) : QObject(parent), Control(control) {}

// The character a key types, as the Windows message loop makes it: Ctrl with a letter
// gives its control code (Ctrl+C is 3); Tab and Delete type nothing.
QChar TypedCharOf(const QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return {};
  const Qt::KeyboardModifiers m = event->modifiers();
  if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return QChar(key - Qt::Key_A + 1);
  // Ctrl+Enter types a line feed, as on Windows, so a form can tell it from Enter.
  if ((m & Qt::ControlModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter)) return QChar(10);
  const QString text = event->text();
  return text.isEmpty() ? QChar() : text.at(0);
}

bool EventBridge::HandleKeyPress(QObject* watched, QKeyEvent* event) {
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (!win) return false;
  TForm* form = win->ParentForm();
  const bool preview = form && form != win && form->KeyPreview;
  const TShiftState shift = ShiftOf(event->modifiers());

  int key = WindowsKeyCode(event->key());
  if (key == VK_TAB && !(shift & (ssCtrl | ssAlt)) && form && form != win) {
    form->SelectNext(win, !(shift & ssShift));
    return true;
  }
  // A handler that fails takes the key with it, as the message it was handling is dropped.
  if (key != 0) {
    if (preview && form->OnKeyDown && !RunHandler([&] { form->OnKeyDown(form, key, shift); })) return true;
    if (key != 0 && !RunHandler([&] { win->KeyDown(key, shift); })) return true;
    if (key == 0) return true;
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift == 0 && form && form->DialogKey(key, win)) return true;
  }

  QChar ch = TypedCharOf(event);
  if (ch.isNull()) return false;
  const QChar original = ch;
  if (preview && form->OnKeyPress && !RunHandler([&] { form->OnKeyPress(form, ch); })) return true;
  if (!ch.isNull() && !RunHandler([&] { win->KeyPress(ch); })) return true;
  if (ch.isNull()) return true;
  ch = win->TypedChar(ch);
  if (ch == original) return false;
  QKeyEvent changed(QEvent::KeyPress, ch.toUpper().unicode(), event->modifiers(), QString(ch));
  ForwardedEvent = &changed;
  QCoreApplication::sendEvent(watched, &changed);
  ForwardedEvent = nullptr;
  return true;
}

bool EventBridge::HandleKeyRelease(QKeyEvent* event) {
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (!win) return false;
  int key = WindowsKeyCode(event->key());
  if (key == 0) return false;
  TForm* form = win->ParentForm();
  const TShiftState shift = ShiftOf(event->modifiers());
  if (form && form != win && form->KeyPreview && form->OnKeyUp) RunHandler([&] { form->OnKeyUp(form, key, shift); });
  if (key != 0) RunHandler([&] { win->KeyUp(key, shift); });
  return key == 0;
}

bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::KeyPress: {
    if (event == ForwardedEvent) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!HandleKeyPress(watched, key)) {
      // The widget gets the key, and its parents after it when it leaves the key, as Qt
      // passes keys on; but Windows gives a key to the focused control alone, so the
      // parents' handlers do not run again.
      ForwardedEvent = key;
      QCoreApplication::sendEvent(watched, key);
      ForwardedEvent = nullptr;
    }
    key->accept();
    return true;
  }
  case QEvent::KeyRelease:
    return HandleKeyRelease(static_cast<QKeyEvent*>(event));
  case QEvent::FocusIn:
    // The form works out which control now holds its focus and fires exit and enter.
    if (auto* win = dynamic_cast<TWinControl*>(Control))
      if (TForm* form = win->ParentForm()) form->FocusArrived();
    return false;
  case QEvent::Resize:
    if (auto* win = dynamic_cast<TWinControl*>(Control); win && watched == win->ContainerWidget()) win->AlignControls();
    return false;
  case QEvent::MouseButtonRelease:
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Control->Enabled() &&
        Control->ClicksOnMouseUp())
      RunHandler([&] { Control->Click(); });
    return false;
  case QEvent::Enter:
  case QEvent::Leave:
    if (const TNotifyEvent& handler = event->type() == QEvent::Enter ? Control->OnMouseEnter : Control->OnMouseLeave)
      RunHandler([&] { handler(Control); });
    return false;
  case QEvent::MouseButtonDblClick:
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Control->Enabled())
      RunHandler([&] { Control->DblClick(); });
    return false;
  case QEvent::Wheel: {
    // The form hears the wheel first, at the innermost control it reaches; then the
    // innermost scroll box that holds that control (or is it).
    auto* wheel = static_cast<QWheelEvent*>(event);
    TForm* form = Control->ParentForm();
    const int delta = wheel->angleDelta().y();
    if (!form || delta == 0) return false;
    const TShiftState shift = ShiftOf(wheel->modifiers());
    bool handled = false;
    if (auto& handler = delta < 0 ? form->OnMouseWheelDown : form->OnMouseWheelUp)
      RunHandler([&] { handler(form, shift, handled); });
    TScrollBox* box = nullptr;
    for (TControl* c = Control; c && !box; c = c->Parent()) box = dynamic_cast<TScrollBox*>(c);
    if (box && !handled)
      if (auto& handler = delta < 0 ? box->OnMouseWheelDown : box->OnMouseWheelUp)
        RunHandler([&] { handler(box, shift, handled); });
    return handled;
  }
  default:
    return false;
  }
}

} // namespace detail

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), WidgetRef(widget) {
  WidthPx = widget->width();
  HeightPx = widget->height();
  widget->installEventFilter(new detail::EventBridge(this, widget));
}

TControl::~TControl() {
  if (ParentRef) EraseFromBack(ParentRef->Children, this);
  delete WidgetRef.data();
}

void TControl::SetParent(TWinControl* parent) {
  if (ParentRef == parent) return;
  if (ParentRef) EraseFromBack(ParentRef->Children, this);
  ParentRef = parent;
  if (parent) {
    parent->Children.push_back(this);
    WidgetRef->setParent(parent->ContainerWidget());
    WidgetRef->setFont(WidgetRef->font());
    ApplyGeometry();
    WidgetRef->setVisible(IsVisible);
    if (AlignMode != TAlign::alNone || parent->PlacesEveryChild()) parent->AlignControls();
  }
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c) {
    if (auto* f = dynamic_cast<TForm*>(const_cast<TControl*>(c))) return f;
    c = c->ParentRef;
  }
  return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  LeftPos = left;
  TopPos = top;
  WidthPx = width;
  HeightPx = height;
  ApplyGeometry();
  if (auto* win = dynamic_cast<TWinControl*>(this)) win->AlignControls();
  if (ParentRef && ParentRef->PlacesEveryChild()) ParentRef->AlignControls();
}

void TControl::ApplyGeometry() {
  if (WidgetRef) WidgetRef->setGeometry(LeftPos, TopPos, WidthPx, HeightPx);
}

void TControl::SetAlign(TAlign align) {
  AlignMode = align;
  if (ParentRef) ParentRef->AlignControls();
}

void TControl::SetVisible(bool visible) {
  IsVisible = visible;
  if (ParentRef) {
    WidgetRef->setVisible(visible);
    ParentRef->AlignControls();
  }
}

bool TControl::Enabled() const { return WidgetRef && !WidgetRef->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool enabled) { WidgetRef->setEnabled(enabled); }

void TControl::SetCaption(const QString& caption) {
  CaptionText = caption;
  CaptionChanged();
}

void TControl::SetHint(const QString& hint) {
  HintText = hint;
  // Shown as the tool tip, and on the status bar of a window that has one.
  WidgetRef->setToolTip(hint);
  WidgetRef->setStatusTip(hint);
}

int ScaledPixels(int pixels, double factor) { return int(std::lround(pixels * factor)); }

void TControl::ChangeScale(double factor) {
  const int left = ScaledPixels(LeftPos, factor), top = ScaledPixels(TopPos, factor);
  const int right = ScaledPixels(LeftPos + WidthPx, factor), bottom = ScaledPixels(TopPos + HeightPx, factor);
  SetBounds(left, top, right - left, bottom - top);
  TFont font = FontData;
  font.Size *= factor;
  SetFont(font);
}

void TControl::SetFont(const TFont& font) {
  FontData = font;
  QFont f(SubstituteFace(font.Name));
  f.setPointSizeF(font.Size);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  WidgetRef->setFont(f);
  if (font.Color.isValid()) {
    QPalette p = WidgetRef->palette();
    p.setColor(QPalette::WindowText, font.Color);
    p.setColor(QPalette::Text, font.Color);
    WidgetRef->setPalette(p);
  }
  FontChanged();
}

void TControl::SetColor(const QColor& color) {
  QPalette p = WidgetRef->palette();
  p.setColor(QPalette::Window, color);
  p.setColor(QPalette::Base, color);
  // The control's text, and that of the labels and boxes it holds, must read on the new
  // colour; a text colour set through the font stays.
  if (!FontData.Color.isValid()) UseReadableText(p, color);
  WidgetRef->setPalette(p);
  WidgetRef->setAutoFillBackground(true);
}

namespace {
// Longest wait for the window system to expose a window that is to be painted at once.
constexpr int ExposeWaitMs = 500;
} // namespace

QColor TControl::Color() const { return WidgetRef->palette().color(QPalette::Base); }

void TControl::SetCursor(TCursor cursor) {
  if (cursor == TCursor::crDefault) WidgetRef->unsetCursor();
  else WidgetRef->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::WaitCursor);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Repaint() {
  if (!WidgetRef) return;
  // A window shown a moment ago reaches the screen only once the window system has
  // exposed it: wait for that briefly, leaving user input queued.
  if (QWindow* window = WidgetRef->windowHandle(); window && WidgetRef->isWindow() && WidgetRef->isVisible()) {
    QDeadlineTimer deadline(ExposeWaitMs);
    while (!window->isExposed() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      QThread::msleep(1);
    }
  }
  WidgetRef->repaint();
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
  widget->setFocusPolicy(Qt::StrongFocus);
}

TWinControl::~TWinControl() {
  for (TControl* child : Children) child->ParentRef = nullptr;
}

int TWinControl::ClientWidth() const { return ContainerWidget()->width(); }
int TWinControl::ClientHeight() const { return ContainerWidget()->height(); }

void TWinControl::AlignControls() {
  QWidget* area = ContainerWidget();
  if (!area) return;
  QRect rect(0, 0, area->width(), area->height());
  const auto place = [&](TAlign which) {
    for (TControl* c : Children) {
      if (c->AlignMode != which || !c->IsVisible) continue;
      switch (which) {
      case TAlign::alTop:
        c->LeftPos = rect.left(), c->TopPos = rect.top(), c->WidthPx = rect.width();
        rect.setTop(rect.top() + c->HeightPx);
        break;
      case TAlign::alBottom:
        c->LeftPos = rect.left(), c->WidthPx = rect.width();
        c->TopPos = rect.bottom() + 1 - c->HeightPx;
        rect.setBottom(rect.bottom() - c->HeightPx);
        break;
      case TAlign::alLeft:
        c->LeftPos = rect.left(), c->TopPos = rect.top(), c->HeightPx = rect.height();
        rect.setLeft(rect.left() + c->WidthPx);
        break;
      case TAlign::alRight:
        c->TopPos = rect.top(), c->HeightPx = rect.height();
        c->LeftPos = rect.right() + 1 - c->WidthPx;
        rect.setRight(rect.right() - c->WidthPx);
        break;
      case TAlign::alClient:
        c->LeftPos = rect.left(), c->TopPos = rect.top();
        c->WidthPx = rect.width(), c->HeightPx = rect.height();
        break;
      case TAlign::alNone:
        break;
      }
      c->ApplyGeometry();
    }
  };
  for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) place(a);
}

void TWinControl::PlaceChild(TControl& child, int left, int top) {
  child.LeftPos = left;
  child.TopPos = top;
  child.ApplyGeometry();
}

bool TWinControl::Focused() const { return WidgetRef && WidgetRef->hasFocus(); }

bool TWinControl::CanFocus() const { return WidgetRef && WidgetRef->isVisible() && WidgetRef->isEnabled(); }

void TWinControl::SetFocus() {
  if (!WidgetRef) return;
  if (QWidget* window = WidgetRef->window(); window && !window->isActiveWindow()) window->activateWindow();
  WidgetRef->setFocus(Qt::OtherFocusReason);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(int& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(int& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

QString StripAccelerators(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out.append('&');
        ++i;
      }
      continue;
    }
    out.append(caption[i]);
  }
  return out;
}

} // namespace qx

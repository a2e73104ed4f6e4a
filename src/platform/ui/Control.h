#pragma once
// TControl and TWinControl: visible controls over Qt widgets, with the geometry, alignment,
// font and events of the Windows controls the forms are written against.
// Key events reach handlers in the Windows order: OnKeyDown (which may swallow the key by
// setting it to 0), then OnKeyPress with the character (which the handler may change or
// drop by setting it to 0), then OnKeyUp. Tab moves the focus in tab order before any of
// them. OnEnter and OnExit fire when the focus moves between the controls of a form (not
// when another window, a message box say, takes it for a while); see TForm::ActiveControl.

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>



namespace qx {

class TForm;
class TWinControl;
namespace detail {
class EventBridge;
}

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;

using TNotifyEvent = std::function<void(TComponent* sender)>;
using TKeyEvent = std::function<void(TComponent* sender, int& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent* sender, QChar& key)>;

struct TFont {
  QString Name = QStringLiteral("Tahoma");
  double Size = 8; // points; a scaled window's fonts take fractions of a point
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  QColor Color; // invalid: the theme's text colour
};

class TControl : public TComponent {
public:
  TControl(TComponent* owner, QWidget* widget);
  ~TControl() override;

  QWidget* Widget() const { return WidgetRef; }
  TWinControl* Parent() const { return ParentRef; }
  virtual void SetParent(TWinControl* parent);
  TForm* ParentForm() const;

  int Left() const { return LeftPos; }
  int Top() const { return TopPos; }
  int Width() const { return WidthPx; }
  int Height() const { return HeightPx; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, TopPos, WidthPx, HeightPx); }
  void SetTop(int v) { SetBounds(LeftPos, v, WidthPx, HeightPx); }
  void SetWidth(int v) { SetBounds(LeftPos, TopPos, v, HeightPx); }
  void SetHeight(int v) { SetBounds(LeftPos, TopPos, WidthPx, v); }

  TAlign Align() const { return AlignMode; }
  void SetAlign(TAlign align);

  bool Visible() const { return IsVisible; }
  virtual void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  const QString& Caption() const { return CaptionText; }
  virtual void SetCaption(const QString& caption);
  const QString& Hint() const { return HintText; }
  void SetHint(const QString& hint);

  const TFont& Font() const { return FontData; }
  void SetFont(const TFont& font);
  virtual void SetColor(const QColor& color);
  // The background colour (of an edit's text area).
  QColor Color() const;
  void SetCursor(TCursor cursor);

  int HelpContext = 0;
  int Tag = 0;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  // The mouse moved onto the control and off it again.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // A click and a double-click of the mouse; the defaults fire OnClick and OnDblClick.
  virtual void Click();
  virtual void DblClick();
  // Whether a mouse button released over the control is a click; controls whose widget
  // reports its own clicks (buttons) answer false.
  virtual bool ClicksOnMouseUp() const { return true; }

  // Repaints the control now, without waiting for the event loop.
  void Repaint();

  // Shrinks (or grows) the control by factor, as a scaled window does: its edges to the
  // nearest pixel (so that controls that meet or nest still do) and its font. A control that
  // sizes its own parts scales them too.
  virtual void ChangeScale(double factor);

protected:
  // Called after the caption changed; controls show it their own way.
  virtual void CaptionChanged() {}
  // Called after the font changed.
  virtual void FontChanged() {}
  // Geometry the widget actually gets; a form adds its menu bar, for example.
  virtual void ApplyGeometry();
  // Records a size without applying it (a form whose resize was refused keeps its size).
  void KeepSize(int width, int height) { WidthPx = width, HeightPx = height; }

  QPointer<QWidget> WidgetRef;

private:
  TWinControl* ParentRef = nullptr;
  int LeftPos = 0, TopPos = 0, WidthPx = 0, HeightPx = 0;
  TAlign AlignMode = TAlign::alNone;
  bool IsVisible = true;
  QString CaptionText;
  QString HintText;
  TFont FontData;

  friend class TWinControl;
};

// A control that holds other controls and can take the focus.
class TWinControl : public TControl {
public:
  TWinControl(TComponent* owner, QWidget* widget);
  ~TWinControl() override;

  // Widget into which child controls are placed (the inner area of a scroll box, say).
  virtual QWidget* ContainerWidget() const { return Widget(); }
  int ClientWidth() const;
  int ClientHeight() const;

  int ControlCount() const { return int(Children.size()); }
  TControl* ControlAt(int index) const { return Children[std::size_t(index)]; }

  // Lays out the aligned children inside the client area, in the Windows order:
  // top, bottom, left, right, then client.
  virtual void AlignControls();

  bool Focused() const;
  virtual void SetFocus();
  bool CanFocus() const;
  bool TabStop = true;
  // Position among the siblings when the focus moves with Tab; equal values keep the
  // order in which the controls were placed.
  int TabOrder = 0;
  bool ClicksOnMouseUp() const override { return false; }

  // The character a control makes of a typed one after the key-press handlers (an edit
  // forcing upper case, say); the default keeps it.
  virtual QChar TypedChar(QChar c) const { return c; }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

protected:
  // Whether this control places all its children itself (a tool bar), not only the aligned
  // ones: then every child placed or resized has it lay them out again.
  virtual bool PlacesEveryChild() const { return false; }
  // Moves a child without laying the children out again.
  static void PlaceChild(TControl& child, int left, int top);

  // The control's part of the Windows event order; each default fires its event. A control
  // that filters keys or checks its contents on leaving overrides these.
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(int& key, TShiftState shift);
  virtual void KeyPress(QChar& key);
  virtual void KeyUp(int& key, TShiftState shift);

private:
  friend class TControl;
  friend class TForm;
  friend class detail::EventBridge;
  std::vector<TControl*> Children;
};

// Runs an event handler the way the window event loop does: an exception that escapes it
// is shown by the application as a stop message box, and the form stays open. False when
// the handler was cut short that way.
bool RunHandler(const std::function<void()>& handler);

// A position or length scaled by factor, to the nearest pixel.
int ScaledPixels(int pixels, double factor);

// Accelerator markup of labels and panels: "&&" shows "&", a single "&" is dropped.
QString StripAccelerators(const QString& caption);

// A reference to a control that reads as null once the control's window is gone, the way
// a component that asked to be told of another's destruction forgets it.
template <class T>
class TControlRef {
public:
  TControlRef() = default;
  TControlRef(T* control) : Control(control), Guard(control ? control->Widget() : nullptr) {}
  T* Get() const { return Guard ? Control : nullptr; }

private:
  T* Control = nullptr;
  QPointer<QWidget> Guard;
};


} // namespace qx

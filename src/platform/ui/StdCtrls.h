#pragma once
// The standard controls: label, push button, panel (a container with a caption), plain
// custom control, group box, flat speed button and scroll box.

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <QSize>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qx {

// Where a label too narrow for its text shortens it with "…": nowhere (the text is cut
// where the label ends), or in the middle, so that a path keeps its start and its last names.
enum class TEllipsisPosition { epNone, epPathEllipsis };

class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner);
  void SetAlignment(TAlignment alignment);
  void SetWordWrap(bool wrap);
  void SetEllipsisPosition(TEllipsisPosition position);
  // An auto-sized label that is not aligned takes the size of its text (an empty caption
  // measures as one blank: a line high), whatever size it is given. It remembers a size
  // other than its text's that it was given, and takes it when auto-sizing is turned off,
  // so that the order of setting bounds and turning auto-sizing off does not matter.
  bool AutoSize() const { return AutoSizing; }
  void SetAutoSize(bool autoSize);
  // A label's "&" marks an accelerator unless ShowAccelChar is off.
  bool ShowAccelChar = true;

protected:
  void CaptionChanged() override;
  // An auto-sized label fits its text again in the new font.
  void FontChanged() override;
  void ApplyGeometry() override;

private:
  QLabel* Label() const;
  // Takes the size of the text when auto-sizing applies; then places the widget and shows
  // the text, shortened to its width where the ellipsis position asks for it.
  void Fit();
  bool AutoSizing = true;
  TEllipsisPosition Ellipsis = TEllipsisPosition::epNone;
  QSize Fitted; // the text's size when it was last fitted
  QSize Given;  // the last other size asked for
};

// A picture from an image file or resource, drawn scaled to the control.
class TImage : public TControl {
public:
  explicit TImage(TComponent* owner);
  void SetPicture(const QString& imagePath);
};

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);
  // A non-zero result is given to the form when the button is clicked.
  TModalResult ModalResult = mrNone;
  // Enter presses the default button of a form unless another button has the focus.
  void SetDefault(bool isDefault);
  bool Default() const { return IsDefault; }
  // Esc presses the cancel button of a form.
  bool Cancel = false;
  // Runs the button's click as a mouse click does.
  void Click() override;

protected:
  void CaptionChanged() override;

private:
  QPushButton* Button() const;
  bool IsDefault = false;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A one-line text edit.
class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* owner);
  virtual QString Text() const;
  virtual void SetText(const QString& text);
  // Limits what the user types or pastes, not the text a program sets; 0 means no limit.
  void SetMaxLength(int length);
  int MaxLength() const { return MaxChars; }
  // A non-null character hides what is typed (shown as that character).
  void SetPasswordChar(QChar c);
  // Letters typed or pasted are forced into this case.
  void SetCharCase(TEditCharCase charCase);
  TEditCharCase CharCase() const { return Case; }
  QChar TypedChar(QChar c) const override;
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;
  void SelectAll();
  // Characters selected; 0 when nothing is.
  int SelLength() const;
  // Where the selection starts, or the caret stands when nothing is selected.
  int SelStart() const;
  TAlignment Alignment() const { return TextAlignment; }
  void SetAlignment(TAlignment alignment);
  // Shows the whole text without scrolling it: while the text outgrows the edit, the edit
  // writes it half a point smaller, down to minimumPoints. The control's font stays as set;
  // setting it again shows the text in it.
  void ShrinkToFit(double minimumPoints);
  bool ClicksOnMouseUp() const override { return true; }
  TNotifyEvent OnChange;

protected:
  // The text changed, by the user or the program; the default fires OnChange.
  virtual void Change();
  QLineEdit* LineEdit() const;

private:
  TEditCharCase Case = TEditCharCase::ecNormal;
  TAlignment TextAlignment = TAlignment::taLeftJustify;
  int MaxChars = 0;
};

// A multi-line text box; its lines are set and read as a whole.
class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* owner);
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;
  // Without word wrap long lines run on and the box scrolls sideways.
  void SetWordWrap(bool wrap);
  bool ClicksOnMouseUp() const override { return true; }

private:
  QPlainTextEdit* Edit() const;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
  explicit TPanel(TComponent* owner);
  void SetAlignment(TAlignment alignment);
  void SetBevelOuter(TBevelCut bevel);
  // The caption as shown (accelerator markup resolved).
  QString ShownText() const;

protected:
  void CaptionChanged() override;

private:
  QLabel* CaptionLabel;
};

// A plain container without frame or caption, the base of controls drawn from others.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* owner);
};

// A rectangle outline (pen width 2, black) with a see-through inside, drawn above its
// siblings; mouse clicks go through it to what lies below.
class TShape : public TControl {
public:
  explicit TShape(TComponent* owner);
};

// A framed container with its caption as the title.
class TGroupBox : public TWinControl {
public:
  explicit TGroupBox(TComponent* owner);

protected:
  void CaptionChanged() override;

private:
  QGroupBox* Box() const;
};

class TBitmap;

class TSpeedButton : public TControl {
public:
  explicit TSpeedButton(TComponent* owner);
  void SetGlyph(const QString& imagePath);
  // A glyph drawn by the program, with a second one shown while the button is disabled
  // (without it the platform greys the first).
  void SetGlyph(const TBitmap& glyph, const TBitmap* disabledGlyph = nullptr);
  // 2 when the button has its own disabled glyph, else 1.
  int NumGlyphs() const { return GlyphCount; }
  void SetFlat(bool flat);
  void Click() override;
  bool ClicksOnMouseUp() const override { return false; } // the button reports its clicks

protected:
  // A button without a glyph shows its caption.
  void CaptionChanged() override;

private:
  QToolButton* Button() const;
  int GlyphCount = 1;
};

class TScrollBox : public TWinControl {
public:
  explicit TScrollBox(TComponent* owner);
  QWidget* ContainerWidget() const override { return Inner; }
  // Makes the scrollable area as large as its lowest and rightmost control.
  void FitContents();
  // How far right and down the visible controls reach: the page the box shows.
  QSize PageExtent() const;
  // The room a box of that size shows a page of that extent in: its client area less the
  // bars the page brings.
  QSize PageRoom(QSize boxSize, QSize page) const;

  // The mouse wheel turned towards the user (down) or away (up) over the box or a control
  // in it, after the form's own wheel handlers left it; a handler that sets handled keeps
  // the box (and the control) from taking the turn themselves.
  std::function<void(TComponent* sender, TShiftState shift, bool& handled)> OnMouseWheelDown;
  std::function<void(TComponent* sender, TShiftState shift, bool& handled)> OnMouseWheelUp;

private:
  QScrollArea* Area() const;
  QWidget* Inner;
};

} // namespace qx

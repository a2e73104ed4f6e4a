#pragma once
// TForm: a top-level window. Shown without waiting (Show) or modally (ShowModal, which
// returns the ModalResult that closed it). Closing runs OnCloseQuery, then OnClose with
// the close action (an OnClose that raises keeps the form open); the main form's close ends
// the program's event loop.
// Sizes follow the Windows convention: Width and Height are the outer size, the client
// area is smaller by the border, caption and menu bar.

#include "platform/ui/Control.h"

#include <QPointer>
#include <QSize>
#include <QString>

class QEventLoop;
class QMenuBar;
class QVBoxLayout;

namespace qx {

class TMainMenu;

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum class TPosition { poDesigned, poScreenCenter };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0; // 0 = no limit
};

class TForm : public TWinControl {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  QWidget* ContainerWidget() const override;
  void SetCaption(const QString& caption) override;

  TBorderStyle BorderStyle() const { return Border; }
  void SetBorderStyle(TBorderStyle style);
  // Without border icons the window has no system menu, minimize or close box.
  bool BorderIcons() const { return IconsShown; }
  void SetBorderIcons(bool shown);
  TPosition Position = TPosition::poDesigned;
  TWindowState WindowState = TWindowState::wsNormal;
  TSizeConstraints Constraints;
  bool KeyPreview = false;

  // Sets the outer size from the wanted client area.
  void SetClientSize(int width, int height);

  TMainMenu* Menu() const { return MenuRef; }
  void SetMenu(TMainMenu* menu);

  void Show();
  void Hide();
  TModalResult ShowModal();
  // Shows the form without waiting while every other window of the program refuses input,
  // as a progress window does whose Cancel must stay usable during a long step.
  void ShowBlockingOthers();
  bool BlocksOthers() const;
  // True while the window is on screen.
  bool Showing() const;
  void Close();
  // Destroys the form once the current event handler has returned.
  void Release();
  bool IsModal() const { return ModalState; }

  TModalResult ModalResult() const { return Result; }
  // Setting a non-zero result closes a modal form.
  void SetModalResult(TModalResult result);

  std::function<void(TForm* sender)> OnShow;
  std::function<void(TForm* sender)> OnHide;
  std::function<void(TForm* sender, bool& canClose)> OnCloseQuery;
  std::function<void(TForm* sender, TCloseAction& action)> OnClose;
  // Asked before every resize; answering false keeps the size.
  std::function<bool(TForm* sender, int& newWidth, int& newHeight)> OnCanResize;
  std::function<void(TForm* sender)> OnDestroy;
  // The mouse wheel turned towards the user (down) or away (up) over a control of the form;
  // a handler that sets handled keeps the turn from the control.
  std::function<void(TForm* sender, TShiftState shift, bool& handled)> OnMouseWheelDown;
  std::function<void(TForm* sender, TShiftState shift, bool& handled)> OnMouseWheelUp;

  // Called by the window system when the user closes the window.
  void SystemCloseRequest();
  // Enter and Esc pressed in a control of the form (after its key-down handlers): Enter
  // clicks the focused button, or else the default button; Esc clicks the cancel button.
  // True when a button took the key.
  bool DialogKey(int key, TWinControl* focused);

  // The control of the form that holds the focus, as far as the form's events go: it
  // changes when the focus moves between the form's controls, not while another window
  // (a message box) has it.
  TWinControl* ActiveControl() const { return ActiveWidget ? Active : nullptr; }
  // Moves the focus to the next (or previous) control in tab order after current, as Tab
  // does: controls that can take the focus and are tab stops, each container's controls by
  // TabOrder, wrapping round at the end.
  void SelectNext(TWinControl* current, bool forward);

protected:
  void ApplyGeometry() override;

private:
  int NonClientWidth() const;
  int NonClientHeight() const;
  void ApplyWindowFlags();
  void CenterOnScreen();
  bool CloseQueryAllows();
  // Called when a widget of the form received the focus: makes the control that now holds
  // it the active control, firing OnExit of the old one and OnEnter of the new one. A
  // handler that moves the focus (a check that takes it back) is followed, and focus
  // events that arrive while a handler runs (a message box coming and going) are settled
  // once it returns, so a check never fires again because its own box took the focus.
  void FocusArrived();
  TWinControl* FocusedControl() const;
  friend class detail::EventBridge;

  TWinControl* Active = nullptr;
  QPointer<QWidget> ActiveWidget; // cleared when the active control is destroyed
  bool SettlingFocus = false;

  QWidget* ClientArea;
  QVBoxLayout* Layout;
  TMainMenu* MenuRef = nullptr;
  TBorderStyle Border = TBorderStyle::bsSizeable;
  bool IconsShown = true;
  TModalResult Result = mrNone;
  bool ModalState = false;
  bool Closing = false;
  QEventLoop* ModalLoop = nullptr;
  QSize AppliedSize;
  bool Shrunk = false; // by the scaling setting, which the captions follow when shown
  friend void ScaleForm(TForm& form, int width, int height, int percent);
};

// Gives form a client area of width x height pixels, and when percent is below 100 shrinks
// it and every control in it (positions, sizes, fonts and pictures) to percent of that: a
// scroll box's page that fitted its box across or down still does, and once the form is
// shown every caption fits its control.
void ScaleForm(TForm& form, int width, int height, int percent);

} // namespace qx

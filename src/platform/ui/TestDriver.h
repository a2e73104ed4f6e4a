#pragma once
// The test driver: while one exists, message boxes do not wait for a person but are
// recorded and answered from a queue, modal forms are handed to handlers registered by
// class name instead of running a nested event loop, and blocking pauses are recorded
// instead of slept. Key and focus simulation go through the same event order as a real
// keyboard. Only tests create a driver.

#include "platform/ui/Control.h"

#include <QDate>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qx {

class TForm;

struct ShownBox {
  QString Text;
  QString Caption;
  unsigned Flags = 0;
  bool Plain = false; // a plain message (ShowMessage) rather than a message box
  int Answer = 0;
};

class TestDriver {
public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  static TestDriver* Active();

  // Queues the answer of the next message box that offers a choice. Boxes with only an
  // OK button need no answer; a choice with an empty queue is recorded as unexpected and
  // answered with its default button.
  void Answer(int result);
  std::vector<ShownBox> Boxes;
  std::vector<ShownBox> Unexpected;

  // Registers what happens when a form of that class is shown modally: the handler fills
  // controls and presses buttons. A form left open by its handler closes with Cancel;
  // a modal form without a handler is recorded in UnexpectedForms and cancelled.
  void OnModal(const QString& className, std::function<void(TForm&)> handler);
  std::vector<QString> ShownForms;
  std::vector<QString> UnexpectedForms;

  std::vector<int> Delays;
  // Help topics asked for, by context number, instead of opening them.
  std::vector<int> HelpContexts;
  // Documents and web addresses handed to the desktop, instead of opening them.
  std::vector<QString> OpenedAddresses;

  // Answers of the folder-browse dialog, in order; an empty text (or none queued) cancels.
  void ChooseFolder(const QString& folder) { FolderAnswers.push_back(folder); }
  std::vector<QString> FolderCaptions;
  // Answers of the open and save dialogs, in order; an empty text (or none queued) cancels.
  void ChooseFile(const QString& path) { FileAnswers.push_back(path); }
  std::vector<QString> FileDialogTitles;
  // The folder each of them was to open in (InitialDir; empty: the dialog's own choice).
  std::vector<QString> FileDialogFolders;

  // The date the program takes for today; invalid: the system's.
  QDate Today;
  // The network connection state the program sees; unset: the machine's.
  std::optional<bool> Connected;
  // A certificate file that downloads trust in place of the system's authorities.
  QString TrustedCertificates;

  // Warning beeps, counted instead of sounded.
  int Beeps = 0;
  // When set, every message box takes the focus into a window of its own while it is up
  // and the window system gives it back when it closes, as with a real box.
  bool BoxesStealFocus = false;

  // Layer hooks.
  int MessageBoxShown(const QString& text, const QString& caption, unsigned flags, bool plain);
  void FormShown(TForm& form);
  void RunModalHandler(TForm& form);
  QString FolderChosen(const QString& caption, const QString& start);
  QString FileChosen(const QString& title, const QString& folder);

  // Input simulation through the control's own event order.
  static void Focus(TWinControl& control);
  static void PressKey(TWinControl& control, int windowsKey, TShiftState shift = 0);
  static void TypeText(TWinControl& control, const QString& text);
  // A left click and a double-click in the middle of the control.
  static void Click(TControl& control);
  static void DoubleClick(TControl& control);
  // The left button pressed, the mouse moved with it held, and the button released, at a
  // point of the control (it may lie outside).
  static void MouseDown(TControl& control, int x, int y);
  static void MouseMove(TControl& control, int x, int y);
  static void MouseUp(TControl& control, int x, int y);
  // The mouse moving onto the control, and off it.
  static void MouseEnter(TControl& control);
  static void MouseLeave(TControl& control);
  // One notch of the mouse wheel over the middle of the control, towards the user (down)
  // or away.
  static void Wheel(TControl& control, bool down);

private:
  std::deque<int> Answers;
  std::deque<QString> FolderAnswers;
  std::deque<QString> FileAnswers;
  std::map<QString, std::function<void(TForm&)>> ModalHandlers;
  TestDriver* Previous;
};

} // namespace qx

/*
 * Plays the person at the keyboard: prompts raised by the program are logged and answered from
 * queues, and input is built as Qt events sent straight to a control's widget. Events are
 * delivered synchronously, so the handlers of a click or key have run when the call returns; an
 * answer must therefore be queued before the input that raises its prompt. Drivers nest: the
 * newest is the active one and its destructor reinstates the one before, so they must go in
 * reverse order of construction.
 */
#include "platform/ui/TestDriver.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QWidget>

namespace qx {
namespace {

TestDriver* Current = nullptr;

// Text edits insert the text a key event carries, not its key code, so both are needed. Letters
// follow Shift: 'A' (65) without it gives 65 + 32 = 97, "a". Digits ignore Shift.
QString TextOfKey(int windowsKey, TShiftState shift) {
  switch (windowsKey) {
  case VK_RETURN:
    return QStringLiteral("\r");
  case VK_ESCAPE:
    return QString(QChar(27));
  case VK_BACK:
    return QStringLiteral("\b");
  case VK_TAB:
    return QStringLiteral("\t");
  case VK_SPACE:
    return QStringLiteral(" ");
  default:
    break;
  }
  // A Ctrl or Alt combination carries no text, so it is not typed into an edit; the keys handled
  // above keep theirs even then.
  if (shift & (ssCtrl | ssAlt)) return {};
  if (windowsKey >= 'A' && windowsKey <= 'Z')
    return QString(QChar(shift & ssShift ? windowsKey : windowsKey + ('a' - 'A')));
  if (windowsKey >= '0' && windowsKey <= '9') return QString(QChar(windowsKey));
  return {};
}

// The release goes to the same widget even if the press moved the focus.
void SendKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

void SendMouseAt(QWidget* target, QEvent::Type type, QPointF at) {
  // Qt separates the button that caused an event from those held during it: a move has no cause
  // but the left button held, a release is caused by the left button and leaves none held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void SendMouse(QWidget* target, QEvent::Type type) {
  SendMouseAt(target, type, QPointF(target->width() / 2.0, target->height() / 2.0));
}

// A window of its own takes the focus for a moment and the window that had it is
// activated again, the way a real message box comes and goes.
void PassFocusThroughABox() {
  QWidget* previous = QApplication::activeWindow();
  {
    // The inner scope destroys the box, and the button it owns, before the previous window is
    // activated again.
    QWidget box(nullptr, Qt::Dialog);
    auto* button = new QPushButton("OK", &box);
    box.show();
    box.activateWindow();
    button->setFocus();
    // Lets the queued activation and focus events arrive while the box still exists.
    QApplication::processEvents();
  }
  if (previous) previous->activateWindow();
  QApplication::processEvents();
}

} // namespace

TestDriver::TestDriver() : Previous(Current) { Current = this; }
TestDriver::~TestDriver() { Current = Previous; }
TestDriver* TestDriver::Active() { return Current; }

void TestDriver::Answer(int result) { Answers.push_back(result); }

void TestDriver::OnModal(const QString& className, std::function<void(TForm&)> handler) {
  // Registering a class name again replaces its earlier handler.
  ModalHandlers[className] = std::move(handler);
}

// Only a box with a choice uses up an answer: with IDNO queued, an OK-only box returns IDOK and
// the yes/no box after it gets IDNO.
int TestDriver::MessageBoxShown(const QString& text, const QString& caption, unsigned flags, bool plain) {
  const MessageBoxStyle style = StyleOfFlags(flags);
  ShownBox box{text, caption, flags, plain, IDOK};
  if (style.OkCancel || style.YesNo || style.RetryCancel) {
    if (Answers.empty()) {
      box.Answer = style.DefaultAnswer;
      Unexpected.push_back(box);
    } else {
      box.Answer = Answers.front();
      Answers.pop_front();
    }
  }
  // Recorded before the focus moves, so handlers run by the focus change already find this box in
  // the list.
  Boxes.push_back(box);
  if (BoxesStealFocus) PassFocusThroughABox();
  return box.Answer;
}

void TestDriver::FormShown(TForm& form) { ShownForms.push_back(form.ClassName()); }

void TestDriver::RunModalHandler(TForm& form) {
  const auto it = ModalHandlers.find(form.ClassName());
  if (it == ModalHandlers.end()) {
    UnexpectedForms.push_back(form.ClassName());
    return;
  }
  // The handler may register handlers for further forms: inserting into a std::map keeps this
  // iterator valid.
  it->second(form);
}

// The start folder is ignored; the queue alone decides the result.
QString TestDriver::FolderChosen(const QString& caption, const QString&) {
  FolderCaptions.push_back(caption);
  if (FolderAnswers.empty()) return {};
  QString folder = FolderAnswers.front();
  FolderAnswers.pop_front();
  return folder;
}

QString TestDriver::FileChosen(const QString& title, const QString& folder) {
  FileDialogTitles.push_back(title);
  FileDialogFolders.push_back(folder);
  if (FileAnswers.empty()) return {};
  QString path = FileAnswers.front();
  FileAnswers.pop_front();
  return path;
}

void TestDriver::Click(TControl& control) {
  SendMouse(control.Widget(), QEvent::MouseButtonPress);
  SendMouse(control.Widget(), QEvent::MouseButtonRelease);
}

// Qt reports the second press of a double-click as a MouseButtonDblClick in place of a press, so
// the sequence is press, release, double-click, release.
void TestDriver::DoubleClick(TControl& control) {
  Click(control);
  SendMouse(control.Widget(), QEvent::MouseButtonDblClick);
  SendMouse(control.Widget(), QEvent::MouseButtonRelease);
}

void TestDriver::MouseDown(TControl& control, int x, int y) {
  SendMouseAt(control.Widget(), QEvent::MouseButtonPress, QPointF(x, y));
}

void TestDriver::MouseMove(TControl& control, int x, int y) {
  SendMouseAt(control.Widget(), QEvent::MouseMove, QPointF(x, y));
}

void TestDriver::MouseUp(TControl& control, int x, int y) {
  SendMouseAt(control.Widget(), QEvent::MouseButtonRelease, QPointF(x, y));
}

void TestDriver::MouseEnter(TControl& control) {
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(control.Widget(), &enter);
}

void TestDriver::MouseLeave(TControl& control) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(control.Widget(), &leave);
}

void TestDriver::Wheel(TControl& control, bool down) {
  QWidget* widget = control.Widget();
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  // Qt counts wheel turns in eighths of a degree: 120 is one 15-degree notch, negative towards the
  // user.
  QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

void TestDriver::Focus(TWinControl& control) {
  control.SetFocus();
  QApplication::processEvents();
}

void TestDriver::PressKey(TWinControl& control, int windowsKey, TShiftState shift) {
  SendKey(control.Widget(), QtKeyCode(windowsKey), QtModifiers(shift), TextOfKey(windowsKey, shift));
}

// Qt's key codes for letters are those of the capitals, so "a" is sent as code 65 with the text
// "a". Capitals come without a Shift modifier; their case is in the text alone.
void TestDriver::TypeText(TWinControl& control, const QString& text) {
  for (const QChar c : text) SendKey(control.Widget(), c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

} // namespace qx

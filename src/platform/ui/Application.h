#pragma once
// TApplication: the program's application object (title, help file, window theme, the
// event loop and the rule that an exception escaping an event handler is shown as a
// stop message box while the form stays open), and TScreen: the screen's size, its
// pixels per inch, the mouse cursor and the notification that the focused control changed.

#include "platform/ui/Component.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QApplication;

namespace qx {

class TForm;
class TWinControl;

class TApplication : public TComponent {
public:
  // Creates the Qt application; one per process.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Registers the fonts the forms and reports name (Tahoma, MS Sans Serif...) that the
  // system's font configuration does not already know.
  void Initialize();
  // Makes the faces of a font file available to the program by their family names; false
  // when the file is missing or holds no font.
  bool AddFont(const QString& fileName);
  // The same for the font file name in the program's folder folder, where it is the program's
  // own (ReadProgramFile): false where it is not, with refusal naming it and its owner where
  // something foreign lies there (empty where it is missing), or where it holds no font.
  bool AddProgramFont(const QString& folder, const QString& name, QString& refusal);

  QString Title;
  QString HelpFile;
  // Opens the help topic of that context number in the browser: the page
  // Help/<context>.html in the program folder, where it is the program's own
  // (OpenProgramDocument). A missing page, or one that is not, is reported in a stop box.
  void HelpContext(int context);

  // The first form created through CreateForm; closing it ends Run.
  TForm* MainForm = nullptr;
  template <class T> T* CreateForm() {
    T* form = new T(this);
    if (!MainForm) MainForm = form;
    return form;
  }

  // Runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return TerminateRequested; }
  // Handles the events waiting now, then returns.
  void ProcessMessages();

  // Shows the exception's message, as it is, as a stop box with the application title as
  // caption.
  void HandleException(const std::exception& e);

  // Command-line parameters after the program name.
  QStringList Params;

private:
  std::unique_ptr<QApplication> Qt;
  bool TerminateRequested = false;
};

// The program's one application object.
extern TApplication* Application;

enum class TCursor { crDefault, crHourGlass, crHandPoint };

// Told the control that has just received the focus of its form, by the user or by code.
using TActiveControlEvent = std::function<void(TWinControl* control)>;

class TScreen {
public:
  int Width() const;
  int Height() const;
  int PixelsPerInch() const { return 96; }
  TCursor Cursor() const { return CurrentCursor; }
  void SetCursor(TCursor cursor);

  // The active-control-change handler: one at a time, installed by its owner (replacing
  // any other) and removed by that owner only.
  void SetOnActiveControlChange(const void* owner, TActiveControlEvent handler);
  void RemoveOnActiveControlChange(const void* owner);
  // Called by a form when the focus moved to another of its controls.
  void ActiveControlChanged(TWinControl* control);

private:
  friend class TActiveControlChangePause;
  TCursor CurrentCursor = TCursor::crDefault;
  const void* HandlerOwner = nullptr;
  TActiveControlEvent Handler;
};

extern TScreen Screen;

// Detaches the screen's active-control-change handler for its lifetime and puts it back
// afterwards: held while a modal form or a message box is open, so that the focus moving
// in that window does not reach the handler of the form beneath it.
class TActiveControlChangePause {
public:
  TActiveControlChangePause();
  ~TActiveControlChangePause();
  TActiveControlChangePause(const TActiveControlChangePause&) = delete;
  TActiveControlChangePause& operator=(const TActiveControlChangePause&) = delete;

private:
  const void* Owner;
  TActiveControlEvent Handler;
};

// Blocks the window thread for the given time (the test driver records it instead).
void BlockFor(int milliseconds);

// Hands a web address or document to the desktop's "open" action (the web browser for an
// address); false when the desktop cannot open it. The test driver records it instead.
bool OpenDocument(const QString& address);
// Hands the file name (relative) below the program's folder folder to the desktop where it is
// the program's own (CheckProgramFile). False where it is not, with refusal naming it and its
// owner where something foreign lies there (empty where it is missing), or where the desktop
// cannot open it.
bool OpenProgramDocument(const QString& folder, const QString& name, QString& refusal);

// Sounds the warning beep (the test driver counts it instead).
void Beep();

} // namespace qx

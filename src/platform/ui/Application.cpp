/*
 * Owns the Qt application object and runs its event loop, and gives the program its fonts, help,
 * cursor, focus notification and exception reporting. The TApplication constructor sets the global
 * Application, which RunHandler uses to show what a handler threw. While a TestDriver is active,
 * help requests, opened documents, delays and beeps are recorded in it and not carried out.
 */
#include "platform/ui/Application.h"

#include "platform/sys/Exception.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ProgramFiles.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtLoadPaths.h"
#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace qx {

TApplication* Application = nullptr;
TScreen Screen;

namespace {

// The Qt application object, made once Qt can no longer load plugins from the program's folder.
std::unique_ptr<QApplication> MakeQtApplication(int& argc, char** argv) {
  KeepPluginsOutOfProgramFolder();
  return std::make_unique<QApplication>(argc, argv);
}

} // namespace

// QApplication keeps references to argc and argv, so both must outlive this object.
TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), Qt(MakeQtApplication(argc, argv)) {
  Application = this;
  Params = QApplication::arguments().mid(1);
  // Closing the last window does not end the loop; Terminate does.
  QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  // Must come first, while the member Qt still exists: widgets may not outlive the QApplication.
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // Debian's fonts-wine installs Tahoma and the Windows system faces outside fontconfig's path.
  // Its Tahoma Bold holds the regular outlines (only spaced wider), so bold text would draw
  // in the regular weight: without it, bold Tahoma is emboldened from the regular face.
  const QDir wineFonts("/usr/share/wine/fonts");
  // Without that folder the list is empty and nothing is registered. A font that fails to load is
  // passed over.
  for (const QString& file : wineFonts.entryList({"*.ttf", "*.TTF"}, QDir::Files))
    if (file.compare(u"tahomabd.ttf", Qt::CaseInsensitive) != 0)
      AddFont(wineFonts.filePath(file));
}

bool TApplication::AddFont(const QString& fileName) {
  // Qt answers an id from 0 up, or -1 when it could load no font.
  return QFontDatabase::addApplicationFont(fileName) >= 0;
}

bool TApplication::AddProgramFont(const QString& folder, const QString& name, QString& refusal) {
  QByteArray font;
  const ProgramFileStatus found = ReadProgramFile(folder, name, font);
  refusal = found.Refusal;
  return found && QFontDatabase::addApplicationFontFromData(font) >= 0;
}

void TApplication::Run() {
  // Clears an earlier request, so a Terminate made before Run has no effect.
  TerminateRequested = false;
  if (MainForm && !MainForm->Widget()->isVisible()) MainForm->Show();
  // Showing the main form can already call Terminate. QApplication::exit does nothing before exec
  // has started, so the flag is what keeps the loop from starting.
  if (!TerminateRequested) QApplication::exec();
}

void TApplication::Terminate() {
  TerminateRequested = true;
  QApplication::exit(0);
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::HelpContext(int context) {
  // Returns before the page is looked up, so a missing topic shows no box under the driver.
  if (TestDriver* driver = TestDriver::Active()) {
    driver->HelpContexts.push_back(context);
    return;
  }
  // Context 120 gives Help/120.html.
  const QString name = "Help/" + QString::number(context) + ".html";
  QString refusal;
  if (!OpenProgramDocument(ProgramFolderPath(), name, refusal))
    MessageBox("Unable to open the help topic " + ProgramFolderPath() + "/" + name + "." +
                   (refusal.isEmpty() ? QString() : " " + refusal),
               Title, MB_ICONSTOP);
}

bool OpenDocument(const QString& address) {
  if (TestDriver* driver = TestDriver::Active()) {
    driver->OpenedAddresses.push_back(address);
    return true;
  }
  // fromUserInput also takes an address without a scheme, and turns an absolute path into a file
  // URL.
  return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

bool OpenProgramDocument(const QString& folder, const QString& name, QString& refusal) {
  const ProgramFileStatus found = CheckProgramFile(folder, name);
  refusal = found.Refusal;
  // Nothing is opened unless the check passed; refusal is set either way.
  return found && OpenDocument(QDir(folder).filePath(name));
}

void TApplication::HandleException(const std::exception& e) {
  const auto* ours = dynamic_cast<const Exception*>(&e);
  // Exception carries its text as a QString; the what() of other exceptions is read as UTF-8.
  const QString text = ours ? ours->message() : QString::fromUtf8(e.what());
  MessageBox(text, Title, MB_ICONSTOP);
}


int TScreen::Width() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  // Qt has no primary screen when none is connected; the size is then 0.
  return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

void TScreen::SetCursor(TCursor cursor) {
  // Qt stacks override cursors. Leaving early here means crHourGlass set twice puts up one
  // override, which a single return to crDefault undoes.
  if (cursor == CurrentCursor) return;
  if (CurrentCursor != TCursor::crDefault) QApplication::restoreOverrideCursor();
  if (cursor == TCursor::crHourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
  CurrentCursor = cursor;
}

void TScreen::SetOnActiveControlChange(const void* owner, TActiveControlEvent handler) {
  HandlerOwner = owner;
  Handler = std::move(handler);
}

void TScreen::RemoveOnActiveControlChange(const void* owner) {
  // An owner whose handler has since been replaced must not remove its successor's.
  if (HandlerOwner != owner) return;
  HandlerOwner = nullptr;
  Handler = nullptr;
}

void TScreen::ActiveControlChanged(TWinControl* control) {
  if (Handler) Handler(control);
}

// Pauses may nest: an inner one takes an empty handler and puts that back, and the outer one
// restores the real handler.
TActiveControlChangePause::TActiveControlChangePause()
    : Owner(std::exchange(Screen.HandlerOwner, nullptr)), Handler(std::exchange(Screen.Handler, nullptr)) {}

TActiveControlChangePause::~TActiveControlChangePause() {
  // Overwrites a handler installed during the pause.
  Screen.HandlerOwner = Owner;
  Screen.Handler = std::move(Handler);
}

void BlockFor(int milliseconds) {
  if (TestDriver* driver = TestDriver::Active()) {
    driver->Delays.push_back(milliseconds);
    return;
  }
  // No events are handled meanwhile, so windows do not repaint. The time must not be negative: the
  // cast would make it a huge wait.
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void Beep() {
  if (TestDriver* driver = TestDriver::Active()) {
    ++driver->Beeps;
    return;
  }
  QApplication::beep();
}

// Keeps a handler's std::exception from unwinding through Qt's event loop. False means that one
// was caught and handed to HandleException; with no Application it is rethrown to the caller.
bool RunHandler(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    if (Application) Application->HandleException(e);
    else throw;
    return false;
  }
}

} // namespace qx

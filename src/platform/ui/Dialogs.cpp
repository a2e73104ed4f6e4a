/*
 * Shows message boxes and a folder chooser through Qt while callers keep to Windows flags and
 * answer codes. While a TestDriver is active, each dialog puts its question to the driver instead
 * of opening a Qt dialog. Otherwise MessageBox has StyleOfFlags decode the flags, adds buttons to
 * suit and maps the clicked one back to an ID code. Message texts pass through WithLineFeeds only
 * on their way into a Qt box, so the driver gets them unconverted.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace qx {
namespace {

// Windows breaks a message's lines at a carriage return alone too; Qt's plain text breaks
// only at a line feed.
QString WithLineFeeds(const QString& text) {
  QString shown = text;
  // The pair goes first: if lone carriage returns were replaced before it, "a\r\nb" would show two
  // line breaks instead of one.
  return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

MessageBoxStyle StyleOfFlags(unsigned flags) {
  MessageBoxStyle style;
  // Compared as a whole value, not bit by bit: MB_RETRYCANCEL (5) contains the bits of both
  // MB_OKCANCEL (1) and MB_YESNO (4).
  switch (flags & 0xF) {
  case MB_OKCANCEL:
    style.OkCancel = true;
    break;
  case MB_YESNO:
    style.YesNo = true;
    break;
  case MB_RETRYCANCEL:
    style.RetryCancel = true;
    break;
  default:
    break;
  }
  switch (flags & 0xF0) {
  case MB_ICONSTOP:
    style.IconKind = MessageBoxStyle::Stop;
    break;
  case MB_ICONQUESTION:
    style.IconKind = MessageBoxStyle::Question;
    break;
  case MB_ICONWARNING:
    style.IconKind = MessageBoxStyle::Warning;
    break;
  case MB_ICONINFORMATION:
    style.IconKind = MessageBoxStyle::Information;
    break;
  default:
    break;
  }
  // MB_YESNO with MB_ICONQUESTION and MB_DEFBUTTON2 is 4 + 32 + 256 = 292 and gives IDNO; a box
  // with OK alone keeps IDOK whatever this bit says.
  const bool second = (flags & MB_DEFBUTTON2) != 0;
  if (style.YesNo) style.DefaultAnswer = second ? IDNO : IDYES;
  else if (style.OkCancel) style.DefaultAnswer = second ? IDCANCEL : IDOK;
  else if (style.RetryCancel) style.DefaultAnswer = second ? IDCANCEL : IDRETRY;
  return style;
}

QString TildeToLineBreak(const QString& text) {
  QString converted = text;
  return converted.replace(u'~', u'\r');
}

int MessageBox(const QString& text, const QString& caption, unsigned flags) {
  const TActiveControlChangePause pause;
  if (TestDriver* driver = TestDriver::Active()) return driver->MessageBoxShown(text, caption, flags, false);

  const MessageBoxStyle style = StyleOfFlags(flags);
  QMessageBox box;
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  box.setText(WithLineFeeds(text));
  // Indexed by IconKind, so the order must follow MessageBoxStyle::Icon.
  static constexpr QMessageBox::Icon Icons[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                                QMessageBox::Warning, QMessageBox::Information};
  box.setIcon(Icons[style.IconKind]);
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  if (style.YesNo) {
    first = box.addButton(QMessageBox::Yes);
    second = box.addButton(QMessageBox::No);
  } else if (style.RetryCancel) {
    first = box.addButton(QMessageBox::Retry);
    second = box.addButton(QMessageBox::Cancel);
  } else {
    first = box.addButton(QMessageBox::Ok);
    if (style.OkCancel) second = box.addButton(QMessageBox::Cancel);
  }
  // Has to agree with DefaultAnswer in StyleOfFlags; a box with OK alone has no second button and
  // takes the first.
  box.setDefaultButton(second && (flags & MB_DEFBUTTON2) ? second : first);
  if (second && !style.YesNo) box.setEscapeButton(second);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return IDCANCEL;
  if (style.YesNo) return clicked == first ? IDYES : IDNO;
  if (style.RetryCancel) return clicked == first ? IDRETRY : IDCANCEL;
  return clicked == first ? IDOK : IDCANCEL;
}

void ShowMessage(const QString& text) {
  const TActiveControlChangePause pause;
  QString caption = Application && !Application->Title.isEmpty() ? Application->Title : QString();
  // Also covers a null Application. Only the last extension is dropped: "tool.v2.exe" gives
  // "tool.v2".
  if (caption.isEmpty()) caption = QFileInfo(QApplication::applicationFilePath()).completeBaseName();
  if (TestDriver* driver = TestDriver::Active()) {
    driver->MessageBoxShown(text, caption, MB_OK, true);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, QString(), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setText(WithLineFeeds(text));
  box.exec();
}

} // namespace qx

namespace qx {

bool BrowseForFolder(const QString& caption, QString& folder) {
  QString chosen;
  if (TestDriver* driver = TestDriver::Active()) {
    chosen = driver->FolderChosen(caption, folder);
  } else {
    chosen = QFileDialog::getExistingDirectory(nullptr, caption, folder, QFileDialog::ShowDirsOnly);
  }
  // Cancelling the Qt dialog gives an empty string; folder then keeps its old value.
  if (chosen.isEmpty()) return false;
  folder = chosen;
  return true;
}

} // namespace qx

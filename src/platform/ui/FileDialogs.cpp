#include "platform/ui/FileDialogs.h"

#include "platform/ui/TestDriver.h"

#include <QFileDialog>
#include <QFileInfo>

namespace qx {
namespace {

// "desc|mask|desc|mask" as Qt's "desc (mask);;desc (mask)".
QStringList QtFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(u';', u' ') + ")";
  return filters;
}

} // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TOpenDialog(owner, false) {}
TOpenDialog::TOpenDialog(TComponent* owner, bool saving) : TComponent(owner), Saving(saving) {}
TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner, true) {}

QString TOpenDialog::Ask() const {
  if (TestDriver* driver = TestDriver::Active()) return driver->FileChosen(Title);
  QFileDialog dialog(nullptr, Title, InitialDir);
  dialog.setAcceptMode(Saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  dialog.setNameFilters(QtFilters(Filter));
  dialog.setDefaultSuffix(DefaultExt);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

bool TOpenDialog::Execute() {
  QString path = Ask();
  if (path.isEmpty()) return false;
  if (!DefaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += u'.' + DefaultExt;
  FileName = path;
  return true;
}

} // namespace qx

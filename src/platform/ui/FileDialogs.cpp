#include "platform/ui/FileDialogs.h"

#include "platform/ui/TestDriver.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>
#include <utility>

namespace qx {

namespace detail {

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // Qt takes the masks from the parentheses at the end of the line and shows the whole
    // line: masks the description already shows there give way to the filter's own.
    const qsizetype open = description.lastIndexOf(u'(');
    if (open >= 0 && description.endsWith(u')')) {
      const QStringView shown = QStringView(description).sliced(open);
      if (shown.contains(u'*') || shown.contains(u'?')) description = description.left(open).trimmed();
    }
    filters << description + " (" + QString(parts[i + 1]).replace(u';', u' ').simplified() + ")";
  }
  return filters;
}

} // namespace detail

namespace {

// The first filter line (from 1) whose masks match the file's name; 0 when none does.
int FilterLineOf(const QString& filter, const QString& path) {
  const QStringList parts = filter.split(u'|');
  const QString name = QFileInfo(path).fileName();
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    for (const QString& mask : parts[i + 1].split(u';'))
      if (QDir::match(mask.trimmed(), name)) return int(i / 2) + 1;
  return 0;
}

// A dialog that takes a typed name of no existing file where isThere says it is there; any
// other name of nothing is refused as the dialog refuses it for a file that must exist.
class CheckedFileDialog : public QFileDialog {
public:
  CheckedFileDialog(const QString& title, const QString& folder, std::function<bool(const QString&)> isThere)
      : QFileDialog(nullptr, title, folder), IsThere(std::move(isThere)) {
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontUseNativeDialog); // a native dialog would take the name unchecked
  }
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo::exists(files.front()) && !IsThere(files.front())) {
      QMessageBox::warning(this, windowTitle(),
                           tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                               .arg(QFileInfo(files.front()).fileName()));
      return;
    }
    QFileDialog::accept();
  }

private:
  std::function<bool(const QString&)> IsThere;
};

} // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TOpenDialog(owner, false) {}
TOpenDialog::TOpenDialog(TComponent* owner, bool saving) : TComponent(owner), Saving(saving) {}
TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner, true) {}

QString TOpenDialog::Ask() const {
  if (TestDriver* driver = TestDriver::Active()) return driver->FileChosen(Title, InitialDir);
  const bool checked = !Saving && (Options & ofFileMustExist) && IsThere;
  std::unique_ptr<QFileDialog> shown = checked ? std::make_unique<CheckedFileDialog>(Title, InitialDir, IsThere)
                                               : std::make_unique<QFileDialog>(nullptr, Title, InitialDir);
  QFileDialog& dialog = *shown;
  dialog.setAcceptMode(Saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!checked) dialog.setFileMode(Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  const QStringList filters = detail::QtNameFilters(Filter);
  dialog.setNameFilters(filters);
  if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
  dialog.setDefaultSuffix(DefaultExt);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  AnsweredFilter = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().front();
}

bool TOpenDialog::Execute() {
  AnsweredFilter = 0;
  QString path = Ask();
  if (path.isEmpty()) return false;
  if (AnsweredFilter == 0) AnsweredFilter = FilterLineOf(Filter, path);
  if (AnsweredFilter > 0) FilterIndex = AnsweredFilter;
  if (!DefaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += u'.' + DefaultExt;
  FileName = path;
  return true;
}

} // namespace qx

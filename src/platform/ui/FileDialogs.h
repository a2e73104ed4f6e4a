#pragma once
// TOpenDialog and TSaveDialog: the common dialogs that ask for a file to open or a file
// name to save under. Execute shows the dialog (the test driver answers it instead) and,
// on OK, stores the chosen path in FileName, with DefaultExt added when the name has no
// extension. The folder of a chosen file always exists, and a file another program has
// open may be chosen. The folder dialog is BrowseForFolder (Dialogs.h).

#include "platform/ui/Component.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qx {

enum TOpenOption : unsigned {
  ofOverwritePrompt = 1, // saving over an existing file asks first
  ofFileMustExist = 2    // only an existing file can be chosen
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* owner);

  QString Title;
  QString InitialDir;
  // Without the leading point ("P21").
  QString DefaultExt;
  // File types the Windows way, description and mask in turns: "Quillex files|*.P21".
  QString Filter;
  QString FileName;
  TOpenOptions Options = 0;
  // Where set, what counts as an existing file for ofFileMustExist besides a file at the
  // name: a name typed in the dialog for which it answers true is taken.
  std::function<bool(const QString& path)> IsThere;
  // The filter line chosen, counted from 1: set before Execute to preselect it; after it
  // the line the user chose (for an answer of the test driver, the first line whose masks
  // match the file's name).
  int FilterIndex = 1;

  bool Execute();

protected:
  TOpenDialog(TComponent* owner, bool saving);

private:
  QString Ask() const;
  bool Saving;
  mutable int AnsweredFilter = 0;
};

class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* owner);
};

namespace detail {
// A filter of the Windows kind as the name filters handed to Qt, one a line: "Text|*.txt;*.csv"
// gives "Text (*.txt *.csv)"; a description that already ends with masks in parentheses,
// "Quillex Files (*.P21)|*.P21", shows them once: "Quillex Files (*.P21)".
QStringList QtNameFilters(const QString& filter);
} // namespace detail

} // namespace qx

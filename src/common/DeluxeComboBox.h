#pragma once
// TDeluxeComboBox: an editable combo box that completes what is typed from its list, puts
// what was entered at the top of its list when the field is left, and keeps the list in a
// text file: one item a line, Windows-1252, each line ended by CR LF (the client's
// department and position lists, ".Dep" and ".Pos"). Files with a UTF-8 or UTF-16 byte
// order mark, and lines ended by LF or CR alone, are read as well.

#include "platform/sys/ClientAccess.h"
#include "platform/ui/ComboBox.h"

#include <optional>

namespace qx {

class TDeluxeComboBox : public TComboBox {
public:
  explicit TDeluxeComboBox(TComponent* owner);

  bool AddText = true; // leaving the field adds its text to the list
  QString FileName;
  // The access of the client the list belongs with, as read through its open file: the list
  // file written takes it (ReplaceFileWith).
  std::optional<ClientAccess> Client;

  // Replaces the list with the lines of FileName; a missing file gives an empty list. A
  // file that cannot be read, or that is not a plain file of its own (a link, which is not
  // followed, a pipe, a folder, a second name), raises EInOutError naming it and its owner
  // (FileKind::Plain). Nothing happens without a file name.
  void LoadItems();
  // Writes the list to FileName, replacing the file as a whole; raises EInOutError when it
  // cannot be written. Nothing happens without a file name or with an empty list, so an
  // existing file is never emptied.
  void SaveItems() const;
  // Moves the item equal to text (in any letter case) to the top, or inserts text there;
  // a blank text changes nothing.
  void AddOrMoveItem(const QString& text);

protected:
  void DoExit() override;
  void KeyDown(int& key, TShiftState shift) override;
  void Change() override;

private:
  bool Deleting = false; // Backspace or Delete: the next change is not completed
};

} // namespace qx

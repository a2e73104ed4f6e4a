#include "common/DeluxeComboBox.h"

#include "common/ToolBox.h"
#include "platform/sys/Exception.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/Win1252.h"
#include "platform/ui/Keys.h"

#include <QStringDecoder>

#include <cstdint>

namespace qx {
namespace {

// The text of a list file: Windows-1252 unless a byte order mark names a Unicode encoding
// (the mark itself is dropped).
QString DecodeListFile(const QByteArray& bytes) {
  if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decode(*encoding);
    return decode(bytes);
  }
  return FromWin1252(bytes);
}

} // namespace

TDeluxeComboBox::TDeluxeComboBox(TComponent* owner) : TComboBox(owner) {}

void TDeluxeComboBox::LoadItems() {
  if (IsBlankText(FileName)) return;
  ClearItems();
  SharedFile file;
  const FileStatus opened =
      file.Open(FileName, FileAccess::Read, FileSharing::DenyNone, FileCreation::OpenExisting, FileKind::Plain);
  if (opened.Result == FileResult::Missing) return;
  if (!opened) throw EInOutError("Cannot open file \"" + FileName + "\". " + opened.Reason);
  std::int64_t size = 0;
  QByteArray bytes;
  FileStatus read = file.Size(size);
  if (read) {
    bytes.resize(qsizetype(size));
    read = file.ReadAt(0, bytes.data(), size);
  }
  if (!read) throw EInOutError("Cannot read file \"" + FileName + "\". " + read.Reason);
  QString text = DecodeListFile(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  if (lines.back().isEmpty()) lines.removeLast(); // the end of the last line
  for (const QString& line : lines) AddItem(line);
}

void TDeluxeComboBox::SaveItems() const {
  if (IsBlankText(FileName) || ItemCount() == 0) return;
  QByteArray bytes;
  for (const QString& item : Items()) bytes += ToWin1252(item) + "\r\n";
  if (const FileStatus status = ReplaceFileWith(FileName, bytes, Client); !status)
    throw EInOutError("Cannot create file \"" + FileName + "\". " + status.Reason);
}

void TDeluxeComboBox::AddOrMoveItem(const QString& text) {
  if (IsBlankText(text)) return;
  const int at = IndexOfItem(text);
  const QString item = at >= 0 ? Item(at) : text;
  if (at >= 0) DeleteItem(at);
  InsertItem(0, item);
}

void TDeluxeComboBox::DoExit() {
  TComboBox::DoExit();
  if (AddText) AddOrMoveItem(Text());
}

void TDeluxeComboBox::KeyDown(int& key, TShiftState shift) {
  TComboBox::KeyDown(key, shift);
  if (key == VK_BACK || key == VK_DELETE) Deleting = true;
}

// The text is completed to the first item that begins with it (in any letter case), with
// what was added selected after the caret, so further typing narrows the match.
void TDeluxeComboBox::Change() {
  TComboBox::Change();
  const bool deleting = Deleting;
  Deleting = false;
  if (deleting || !Editable()) return;
  const QString text = Text();
  const int caret = SelStart();
  for (const QString& item : Items()) {
    if (text.isEmpty() || item.size() < text.size() || QString::compare(item.left(text.size()), text, Qt::CaseInsensitive) != 0)
      continue;
    SetText(item);
    SetSelection(caret, int(item.size()) - caret);
    return;
  }
}

} // namespace qx

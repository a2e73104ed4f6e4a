#include "common/FilterEdit.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace qx {
namespace {

constexpr char16_t Backspace = 8;

// The characters of a "[...]" text (brackets included), walked as the form designer wrote
// them: "," and "]" close an item, a "." anywhere makes it a range, a quote takes the next
// character literally and skips the closing quote, and the last character seen before the
// range mark is the low end, the last after it the high end. Codes are taken modulo 256.
TCharSet ParseValidChars(const QString& text) {
  TCharSet set;
  unsigned low = 0, high = 0;
  bool range = false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u',' || c == u']') {
      if (range) {
        for (unsigned code = low; code <= high; ++code) set.set(code);
      } else {
        set.set(low);
      }
      low = high = 0;
      range = false;
      continue;
    }
    if (c == u'.') range = true;
    if (c == u'\'' && i + 1 < text.size()) {
      c = text[i + 1];
      i += 2;
    }
    (range ? high : low) = c.unicode() % 256;
  }
  return set;
}

QString Capitalized(const QString& text) {
  QString result = text;
  for (qsizetype i = 0; i < result.size(); ++i)
    if ((i == 0 || result[i - 1] == u' ') && result[i] >= u'a' && result[i] <= u'z')
      result[i] = QChar(result[i].unicode() - 'a' + 'A');
  return result;
}

// Only "A" to "Z" and "a" to "z" change case.
QString AsciiCase(const QString& text, bool upper) {
  QString result = text;
  for (QChar& c : result) {
    if (upper && c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    else if (!upper && c >= u'A' && c <= u'Z') c = QChar(c.unicode() - 'A' + 'a');
  }
  return result;
}

QString TrimmedBlanks(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= ' ') ++first;
  while (last > first && text[last - 1].unicode() <= ' ') --last;
  return text.mid(first, last - first);
}

} // namespace

TFilterEdit::TFilterEdit(TComponent* owner) : TEdit(owner) { SetBounds(0, 0, 121, 21); }

void TFilterEdit::SetValidChars(const QString& text) {
  if (text == ValidText) return;
  if (!text.startsWith(u'[') || !text.endsWith(u']')) {
    ValidText = "Invalid format " + text;
    return;
  }
  ValidText = text;
  // "[]" has no items; walked like the others it would hold character 0 and refuse every key.
  Allowed = text == u"[]" ? TCharSet() : ParseValidChars(text);
}

void TFilterEdit::CapitalizeFirst() { SetText(Capitalized(TrimmedBlanks(Text()))); }

void TFilterEdit::DoEnter() {
  TEdit::DoEnter();
  SelectAll();
}

void TFilterEdit::DoExit() {
  TEdit::DoExit();
  if (!RequiredField || !IsBlankText(Text())) return;
  const QString title = Application ? Application->Title : QString();
  ShowAppMessage("This field is required!", title, MB_ICONWARNING);
  if (CanFocus()) SetFocus();
  else ShowAppMessage("A non-fatal error has occured in the\r\nprogram. Click on Ok to continue.", title, MB_ICONSTOP);
}

// Read-only fields show identifiers; the chords leave them as they are.
void TFilterEdit::KeyDown(int& key, TShiftState shift) {
  TEdit::KeyDown(key, shift);
  if (shift != ssCtrl || ReadOnly() || (key != 'L' && key != 'U')) return;
  if (key == 'L') {
    SetText(AsciiCase(Text(), false));
    CapitalizeFirst();
  } else {
    SetText(AsciiCase(Text(), true));
  }
  key = 0;
}

void TFilterEdit::KeyPress(QChar& key) {
  if (key != Backspace) {
    if (CharCase() == TEditCharCase::ecUpperCase) key = AsciiCase(QString(key), true).front();
    else if (CharCase() == TEditCharCase::ecLowerCase) key = AsciiCase(QString(key), false).front();
    if (Allowed.any() && (key.unicode() >= Allowed.size() || !Allowed.test(key.unicode()))) {
      if (BeepOnInvalid) Beep();
      key = QChar();
      return;
    }
  }
  TEdit::KeyPress(key);
}

} // namespace qx

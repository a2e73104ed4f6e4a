#pragma once
// Message boxes. The flag values and results are the Windows ones the program passes and
// tests: buttons in the low bits, the icon in 0x10..0x40, 0x100 makes the second button
// the default. Closing a box without a button answers Cancel.

#include <QString>

namespace qx {

constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_RETRYCANCEL = 5;
constexpr unsigned MB_ICONSTOP = 16;
constexpr unsigned MB_ICONQUESTION = 32;
constexpr unsigned MB_ICONWARNING = 48;
constexpr unsigned MB_ICONINFORMATION = 64;
constexpr unsigned MB_DEFBUTTON2 = 256;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The program writes its own texts on one line with "~" for each line break ("~~" an empty
// line); this gives such a text as a box shows it, each "~" a carriage return. It is applied
// to the program's text before a path, a name or any other text is put into it, so that a
// "~" there is shown as it is.
QString TildeToLineBreak(const QString& text);

// Shows a modal message box, the text as it is, and returns the button pressed.
int MessageBox(const QString& text, const QString& caption, unsigned flags);

// A plain message with an OK button, centred on the screen; the caption is the
// application's title (the program file's name before the title is set).
void ShowMessage(const QString& text);

// The folder-browse dialog (with an edit box and a "new folder" button), titled with the
// caption and starting at folder; on OK stores the choice in folder and returns true.
bool BrowseForFolder(const QString& caption, QString& folder);

// The buttons, icon and default answer a flag value stands for.
struct MessageBoxStyle {
  bool OkCancel = false; // OK and Cancel
  bool YesNo = false;    // Yes and No
  bool RetryCancel = false; // Retry and Cancel
  enum Icon { None, Stop, Question, Warning, Information } IconKind = None;
  int DefaultAnswer = IDOK;
};
MessageBoxStyle StyleOfFlags(unsigned flags);

} // namespace qx

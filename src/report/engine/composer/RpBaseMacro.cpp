// The page composer's macros, status line and page selection.

#include "report/engine/composer/RpBase.h"

#include "report/engine/composer/RpPageSelection.h"
#include "report/engine/composer/RpRPTF.h"

#include "platform/ui/StdCtrls.h"


namespace qx {

// With destination 2, macros other than midRelativePage are not resolved here. The result is a
// token instead: the character 0xFD, then $RPCM and the macro's number in two digits, so number 5
// gives $RPCM05. Otherwise the text comes from the report's present state.
QString TBaseReport::Macro(TMacroID macroId) {
  if (GetDestination() == 2 && macroId != midRelativePage)
    return QString(QChar(0xFD)) + QStringLiteral("$RPCM%1").arg(int(macroId), 2, 10, QLatin1Char('0'));
  TMacroValues values;
  values.DateTime = ReportDateTime;
  values.FirstPage = FFirstPage;
  values.LastPage = FLastPage;
  values.TotalPages = JobPages;
  values.CurrentPage = FCurrentPage;
  values.RelativePage = QString::number(RelativePage());
  values.PrinterName = DeviceName();
  values.DriverName = DriverName();
  values.PortName = Port();
  values.UserData = FMacroData;
  return MacroText(macroId, values);
}

TLabel* TBaseReport::StatusLabel() const { return FStatusLabel.Get(); }

void TBaseReport::SetStatusLabel(TLabel* label) {
  // When the label is gone, the composer forgets it.
  FStatusLabel = label;
  // Without this, a new label would stay blank until the interval begun for the old one had run
  // out.
  FStatusShown.invalidate();
}

// Codes are replaced in place and may be in either case: with pages 3 and 9, "Page %p of %l" gives
// "Page 3 of 9".
QString TBaseReport::StatusLine() const {
  QString line = FStatusFormat;
  qsizetype i = line.indexOf(QLatin1Char('%'));
  while (i >= 0 && i < line.size()) {
    // A percent sign that ends the format has no code after it and stays as it is.
    if (line[i] != QLatin1Char('%') || i == line.size() - 1) {
      ++i;
      continue;
    }
    const QChar code = line[i + 1].toUpper();
    line.remove(i, 2);
    QString insert;
    if (code == QLatin1Char('%')) {
      // isDigit also accepts digits of other scripts, so the upper bound keeps n within 0 to 9.
      insert = QStringLiteral("%");
    } else if (code.isDigit() && code.unicode() <= '9') {
      const int n = code.unicode() - '0';
      // A number past the end of FStatusText inserts nothing.
      if (n < FStatusText.size()) insert = FStatusText[n];
    } else {
      switch (code.unicode()) {
      case 'C': insert = QString::number(CurrentPass); break;
      case 'D': insert = DeviceName(); break;
      case 'F': insert = QString::number(FFirstPage); break;
      case 'L': insert = QString::number(FLastPage); break;
      case 'N': insert = QStringLiteral("\r"); break;
      case 'P': insert = QString::number(FCurrentPage); break;
      case 'R': insert = DriverName(); break;
      case 'S': insert = QString::number(TotalPasses); break;
      case 'T': insert = Port(); break;
      default: insert = QStringLiteral("<ERROR-%") + code + QLatin1Char('>'); break;
      }
    }
    line.insert(i, insert);
    // Steps over the inserted text, so a percent sign in a device name or status text is not
    // expanded again.
    i += insert.size();
  }
  return line;
}

void TBaseReport::UpdateStatus() {
  TLabel* label = StatusLabel();
  if (!label) return;
  // A label whose text changed is repainted each time messages are processed: a fast run
  // shows its page number a few times a second rather than repainting for every page.
  constexpr qint64 StatusIntervalMs = 250;
  if (!FStatusShown.isValid() || FStatusShown.elapsed() >= StatusIntervalMs) {
    label->SetCaption(StatusLine());
    FStatusShown.start();
  }
  if (!Threaded) ProcessPendingMessages();
}

bool TBaseReport::PageSelected(int page) const {
  return PageChosen(FSelection, FFirstPage, FLastPage, page);
}

} // namespace qx

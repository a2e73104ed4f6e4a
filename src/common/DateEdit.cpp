/*
 * Implements a masked date field and its modal calendar, which exchange dates as text and turn
 * them into QDate for calendar arithmetic. A key press in the field computes a new date through
 * DateAfterKey, opens the calendar or goes on to the mask edit. The field hands its text to the
 * calendar before showing it and reads a date back only when the Paste flag is set. Entering the
 * field records its colour, which is later used to undo the yellow highlight.
 */
#include "common/DateEdit.h"

#include "common/ToolBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"

#include <QDate>

namespace qx {
namespace {

const QColor Yellow(255, 255, 0);

// Each name ends in a comma and a blank so that GetMonthYear can append the year directly: month 3
// takes index 2 and gives "March, 2021".
constexpr const char* MonthNames[] = {"January, ", "February, ", "March, ",     "April, ",   "May, ",      "June, ",
                                      "July, ",    "August, ",   "September, ", "October, ", "November, ", "December, "};

QString AppTitle() { return Application ? Application->Title : QString(); }

QString DateText(const QDate& date) { return JoinDateText(date.month(), date.day(), date.year()); }

QDate DateOf(const QString& text) {
  int month = 0, day = 0, year = 0;
  SplitDateText(text, month, day, year);
  return QDate(year, month, day);
}

QDate MonthEnd(const QDate& date) { return QDate(date.year(), date.month(), date.daysInMonth()); }

// Where a date key moves from date; an invalid date for keys that are not date keys.
// Weeks start on Sunday.
QDate DateAfterKey(QChar key, const QDate& date) {
  // Qt numbers the weekdays from Monday 1 to Sunday 7; the remainder turns Sunday into 0 and
  // leaves the others as they are.
  const int weekday = date.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
  switch (key.unicode()) {
  case u'+':
    return date.addDays(1);
  case u'-':
    return date.addDays(-1);
  case u'W':
    // On a Sunday the step is a full week, so repeated presses keep moving; on a Wednesday (3) it
    // is 3 days back.
    return date.addDays(-(weekday == 0 ? 7 : weekday));
  case u'K':
    return date.addDays(weekday == 6 ? 7 : 6 - weekday);
  case u'M':
    return date.day() == 1 ? date.addMonths(-1) : QDate(date.year(), date.month(), 1);
  case u'H':
    // The outer MonthEnd is needed because addMonths keeps the day number: February 28 moves to
    // March 28, which must still become March 31.
    return date == MonthEnd(date) ? MonthEnd(date.addMonths(1)) : MonthEnd(date);
  case u'Y':
    return date.dayOfYear() == 1 ? date.addYears(-1) : QDate(date.year(), 1, 1);
  case u'R':
    return date.month() == 12 && date.day() == 31 ? date.addYears(1) : QDate(date.year(), 12, 31);
  default:
    return {};
  }
}

} // namespace

// ---- Calendar ------------------------------------------------------------------------

TFrmCalendar::TFrmCalendar(TComponent* owner) : TForm(owner) {
  SetName("FrmCalendar");
  SetCaption("CALENDAR");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  SetClientSize(260, 250);

  BtnPrior = new TButton(this);
  BtnPrior->SetName("BtnPrior");
  BtnPrior->SetParent(this);
  BtnPrior->SetBounds(8, 8, 28, 24);
  BtnPrior->SetCaption("<");
  BtnPrior->OnClick = [this](TComponent*) { MoveMonths(-1); };

  Panel = new TPanel(this);
  Panel->SetName("Panel");
  Panel->SetParent(this);
  Panel->SetBounds(40, 8, 180, 24);
  Panel->SetColor(QColor(0, 84, 227));
  TFont header;
  header.Bold = true;
  header.Color = QColor(255, 255, 255);
  Panel->SetFont(header);

  BtnNext = new TButton(this);
  BtnNext->SetName("BtnNext");
  BtnNext->SetParent(this);
  BtnNext->SetBounds(224, 8, 28, 24);
  BtnNext->SetCaption(">");
  BtnNext->OnClick = [this](TComponent*) { MoveMonths(1); };

  Calendar = new TMonthCalendar(this);
  Calendar->SetName("Calendar");
  Calendar->SetParent(this);
  Calendar->SetBounds(8, 38, 244, 170);
  Calendar->SetDate(QDate::currentDate());
  Calendar->OnChange = [this](TComponent*) { ShowHeader(); };
  Calendar->OnDblClick = [this](TComponent*) { ChooseDate(); };

  BtnPasteDate = new TButton(this);
  BtnPasteDate->SetName("BtnPasteDate");
  BtnPasteDate->SetParent(this);
  BtnPasteDate->SetBounds(48, 216, 80, 25);
  BtnPasteDate->SetCaption("Paste &Date");
  BtnPasteDate->SetDefault(true);
  BtnPasteDate->OnClick = [this](TComponent*) { ChooseDate(); };

  BtnCancel = new TButton(this);
  BtnCancel->SetName("BtnCancel");
  BtnCancel->SetParent(this);
  BtnCancel->SetBounds(136, 216, 80, 25);
  BtnCancel->SetCaption("Cancel");
  BtnCancel->Cancel = true;
  BtnCancel->ModalResult = mrCancel;

  KeyPreview = true;
  OnKeyDown = [this](TComponent*, int& key, TShiftState shift) { FormKeyDown(key, shift); };
  // Paste is cleared at every showing, so a choice made in an earlier one cannot be taken for a
  // new one.
  OnShow = [this](TForm*) {
    ShowHeader();
    Paste = false;
  };
  ShowHeader();
}

// The whole date is set at once, so a day that the calendar's current month lacks (the
// 29th of February, say) is not cut short on the way.
void TFrmCalendar::PutDate(const QString& text) {
  if (!IsValidDateText(text)) return;
  Calendar->SetDate(DateOf(text));
  ShowHeader();
}

QString TFrmCalendar::GetDate() const { return DateText(Calendar->Date()); }

QString TFrmCalendar::GetMonthYear() const {
  return QString::fromLatin1(MonthNames[Calendar->Month() - 1]) + QString::number(Calendar->Year());
}

void TFrmCalendar::ShowHeader() { Panel->SetCaption(GetMonthYear()); }

// The day is cut to the new month's last day when it has fewer.
void TFrmCalendar::MoveMonths(int months) {
  Calendar->SetDate(DateOf(AddMonthsToDateText(GetDate(), months)));
  ShowHeader();
}

// PageUp and PageDown step a month; with Alt they go to January 1 of the year before or after.
void TFrmCalendar::FormKeyDown(int& key, TShiftState shift) {
  if (key != VK_PRIOR && key != VK_NEXT) return;
  const int step = key == VK_PRIOR ? -1 : 1;
  if (shift & ssAlt) {
    // The current month and day are dropped: from March 15, 2021, Alt+PageUp goes to January 1,
    // 2020.
    Calendar->SetDate(QDate(Calendar->Year() + step, 1, 1));
    ShowHeader();
  } else {
    MoveMonths(step);
  }
  key = 0;
}

void TFrmCalendar::ChooseDate() {
  // Paste, not the modal result, is what OpenCalendar tests; Cancel leaves it false and the field
  // keeps its text.
  Paste = true;
  SetModalResult(mrOk);
}

// ---- Date edit -----------------------------------------------------------------------

TDateEdit::TDateEdit(TComponent* owner) : TMaskEdit(owner) {
  SetBounds(0, 0, 75, 21);
  SetEditMask("!99/99/9999;1; ");
  SetText(EmptyDateText);
}

void TDateEdit::DoEnter() {
  TMaskEdit::DoEnter();
  DefaultColor = Color();
  SelectAll();
}

void TDateEdit::ReportInvalid() { ShowAppMessage(Text() + " is not a valid date.", AppTitle(), MB_ICONSTOP); }

void TDateEdit::DoExit() {
  TMaskEdit::DoExit();
  // An empty field may be left without a message, since a date is not compulsory here.
  if (Text() == EmptyDateText || IsValidDateText(Text())) return;
  ReportInvalid();
  if (CanFocus()) SetFocus();
  else
    ShowAppMessage(TildeToLineBreak("A non fatal error has occured in the program.~Click on OK to continue."),
                   AppTitle(), MB_ICONSTOP);
}

void TDateEdit::Change() {
  TMaskEdit::Change();
  // Ten characters after trimming mean that the first and last positions are both filled, so a
  // date still being typed from the left is not reported.
  if (Text().trimmed().size() == 10 && !IsValidDateText(Text())) ReportInvalid();
}

void TDateEdit::DblClick() {
  TMaskEdit::DblClick();
  // Going through KeyPress applies the same read-only test as typing "C".
  QChar key = u'C';
  KeyPress(key);
}

// A read-only field keeps its date: neither the date keys nor the calendar change it.
void TDateEdit::KeyPress(QChar& key) {
  const QChar upper = key.toUpper();
  if (!ReadOnly() && (upper == u'C' || upper == u'T' || QStringView(u"+-HKMRWY").contains(upper))) {
    const QDate today = QDate::currentDate();
    if (upper == u'C') {
      key = QChar();
      OpenCalendar();
      return;
    }
    // An empty field counts as today, so "+" there gives tomorrow.
    const QString text = Text() == EmptyDateText ? DateText(today) : Text();
    // "T" ignores the text. For the other keys an unfinished or impossible date yields an invalid
    // QDate, and the key then goes on to the mask edit unchanged.
    const QDate result = upper == u'T' ? today : IsValidDateText(text) ? DateAfterKey(upper, DateOf(text)) : QDate();
    if (result.isValid()) {
      key = QChar();
      SetText(DateText(result));
      return;
    }
  }
  TMaskEdit::KeyPress(key);
}

void TDateEdit::OpenCalendar() {
  TFrmCalendar calendar(Application);
  calendar.PutDate(Text());
  // DefaultColor is invalid until the field has been entered once; the present colour is used
  // then. It must be read before the field turns yellow.
  const QColor restore = DefaultColor.isValid() ? DefaultColor : Color();
  SetColor(Yellow);
  calendar.ShowModal();
  if (calendar.Paste) {
    SetText(calendar.GetDate());
    calendar.Paste = false;
  }
  SetColor(restore);
}

} // namespace qx

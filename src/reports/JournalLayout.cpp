#include "reports/JournalLayout.h"

#include "platform/sys/Formats.h"
#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpFitText.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

constexpr double NameX = 0.25;
constexpr double LegendX = 8.0;
constexpr double Heading1Y = 1.46;
constexpr double Heading2Y = 1.59;
constexpr double RowStep = 0.13;
constexpr int RowsPerPage = 48;

struct AmountHeading {
  const char* Line1;
  const char* Line2;
};
// The headings of the amount columns; the "Other" columns' second lines are numbered.
constexpr AmountHeading AmountHeadings[JournalAmountCount] = {
    {"Gross", "pay"},        {"F.I.C.A.", "tax"},     {"Federal", "tax"}, {"Medicare", "tax"},
    {"State", "tax"},        {"City", "tax"},         {"State un-", "emp. tax"},
    {"State disb.", "tax"},  {"Health", "ins."},      {"Pension", "plan"},
    {"Other", nullptr},      {"Other", nullptr},      {"Other", nullptr}, {"Other", nullptr},
    {"Other", nullptr},      {"Total", "deductions"}, {"Net", "pay"}};
constexpr int FirstOther = 10;

// Amounts as the journals print them. Most cells of a journal are 0, whose text is made once.
class MoneyText {
public:
  QString operator()(double value) const {
    return value == 0 && !std::signbit(value) ? Zero : FormatFloat(Format, value);
  }

private:
  const QString Format = QStringLiteral(",0.00");
  const QString Zero = FormatFloat(Format, 0.0);
};

QString AmountLine2(int i, bool parentheses) {
  if (AmountHeadings[i].Line2) return QString::fromLatin1(AmountHeadings[i].Line2);
  const QString n = QString::number(i - FirstOther + 1);
  return parentheses ? '(' + n + ')' : n;
}

double SpaceWidth(TBaseReport& r) { return r.TextWidth(QStringLiteral(" ")); }

} // namespace

const std::array<AmountItem EmployeeData::*, JournalAmountCount>& JournalAmountItems() {
  using E = EmployeeData;
  static const std::array<AmountItem E::*, JournalAmountCount> items = {
      &E::GrossWages,  &E::FICATax,     &E::FederalTax,  &E::MedicareTax, &E::StateTax,    &E::CityTax,
      &E::UnempTax,    &E::DisbTax,     &E::HealthIns,   &E::PensionPlans, &E::UserDeduct1, &E::UserDeduct2,
      &E::UserDeduct3, &E::UserDeduct4, &E::UserDeduct5, &E::TotalDeduct, &E::NetPay};
  return items;
}

void PrintJournalHeader(TBaseReport& r, const JournalPage& page) {
  const CompanyData& c = CompanyRec;
  r.SetFont(QStringLiteral("Arial"), 10);
  r.SetBold(true);
  // The header lines stand beside the legend's lines; a long company, report or period
  // name is printed smaller to end a space before the legend.
  const double headingRoom = LegendX - NameX - SpaceWidth(r);
  auto heading = [&](double y, const QString& text) {
    r.SetYPos(y);
    PrintFitted(r, text, NameX, pjLeft, headingRoom, TTextFit::Shrink);
  };
  heading(0.66, c.Name.Get() + ' ' + c.TradeName.Get());
  heading(0.82, page.ReportName);
  heading(0.98, page.PeriodLine);
  r.PrintXY(NameX, 1.14, "Page " + r.Macro(midCurrentPage) + " of " + r.Macro(midTotalPages));

  r.SetFontSize(8);
  r.SetBold(false);
  const ShortString<20>* legend[] = {&c.UserDeduct1, &c.UserDeduct2, &c.UserDeduct3, &c.UserDeduct4, &c.UserDeduct5};
  const double legendRoom = JournalAmountX(JournalAmountCount - 1) - LegendX;
  for (int i = 0; i < 5; ++i) {
    r.SetYPos(0.66 + 0.12 * i);
    PrintFitted(r, QString::asprintf("Other (%d) = ", i + 1) + legend[i]->Get(), LegendX, pjLeft, legendRoom,
                TTextFit::Cut);
  }

  r.SetFont(page.Font, 7);
  r.SetBold(true);
  r.PrintXY(NameX, Heading1Y, page.NameLine1);
  for (const JournalColumn& column : page.Middle) r.PrintRight(column.Line1, column.X);
  for (int i = 0; i < JournalAmountCount; ++i)
    r.PrintRight(QString::fromLatin1(AmountHeadings[i].Line1), JournalAmountX(i));
  if (page.NameLine2.isEmpty()) r.GotoXY(0.5, Heading2Y);
  else r.PrintXY(NameX, Heading2Y, page.NameLine2);
  for (const JournalColumn& column : page.Middle) r.PrintRight(column.Line2, column.X);
  for (int i = 0; i < JournalAmountCount; ++i)
    r.PrintRight(AmountLine2(i, page.OtherNumbersInParentheses), JournalAmountX(i));
  r.SetBold(false);
}

void PrintJournalAmounts(TBaseReport& r, const JournalAmounts& amounts) {
  const MoneyText money;
  std::array<QString, JournalAmountCount> texts;
  qsizetype longest = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = money(amounts[i]);
    longest = std::max(longest, texts[i].size());
  }
  // An amount may take its column's pitch less a space. The figures of the journals' faces
  // are all of one width and the separators and the sign narrower, so when a run of
  // figures one longer than the longest amount fits with a space, every amount of the row
  // does. One measure a row keeps a long journal as quick to compose as before; only a
  // row with a wider amount is measured amount by amount.
  const double pitch = JournalAmountX(1) - JournalAmountX(0);
  if (r.TextWidth(QString(longest + 1, QLatin1Char('0')) + ' ') <= pitch) {
    for (int i = 0; i < JournalAmountCount; ++i) r.PrintRight(texts[std::size_t(i)], JournalAmountX(i));
    return;
  }
  const double room = pitch - SpaceWidth(r);
  for (int i = 0; i < JournalAmountCount; ++i)
    PrintFitted(r, texts[std::size_t(i)], JournalAmountX(i), pjRight, room, TTextFit::Amount);
}

void PrintJournalName(TBaseReport& r, const QString& name, const QString& next, double nextEnd) {
  // Most names fit with a space and the next column's text; one measure tells.
  if (r.TextWidth(name + ' ' + next) <= nextEnd - NameX) {
    r.PrintLeft(name, NameX);
    return;
  }
  const double room = nextEnd - r.TextWidth(next) - SpaceWidth(r) - NameX;
  PrintFitted(r, name, NameX, pjLeft, room, TTextFit::Cut);
}

JournalWriter::JournalWriter(TBaseReport& report, JournalPage page) : Report(report), Page(std::move(page)) {
  Report.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  PrintJournalHeader(Report, Page);
}

void JournalWriter::Add(const JournalAmounts& amounts) {
  for (int i = 0; i < JournalAmountCount; ++i) Sums[i] += amounts[i];
}

void JournalWriter::Row(const QString& name, const std::vector<QString>& middle, const JournalAmounts& amounts) {
  ++RowsOnPage;
  Report.GotoXY(NameX, Report.YPos() + RowStep);
  PrintJournalName(Report, name, middle.empty() ? QString() : middle.front(), Page.Middle.front().X);
  for (std::size_t i = 0; i < middle.size() && i < Page.Middle.size(); ++i)
    Report.PrintRight(middle[i], Page.Middle[i].X);
  PrintJournalAmounts(Report, amounts);
  if (RowsOnPage == RowsPerPage) {
    RowsOnPage = 0;
    Report.NewPage();
    PrintJournalHeader(Report, Page);
  }
}

void JournalWriter::Totals(double drop) {
  const double y = Report.YPos();
  Report.MoveTo(NameX, y + 0.03);
  Report.LineTo(JournalAmountX(JournalAmountCount - 1), y + 0.03);
  Report.GotoXY(NameX, y + drop);
  Report.Print(QStringLiteral("Totals"));
  PrintJournalAmounts(Report, Sums);
}

} // namespace qx

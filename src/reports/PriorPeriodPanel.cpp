/*
 * Builds a four-column panel of pay figures for past periods and fills it with sums. One table of
 * rows drives it all: building creates a caption and a value label for each row and notes its item
 * number, PeriodTotals adds the same rows' items slot by slot, and ShowTotals writes each sum into
 * the label with that number. Gross pay, total deductions, net pay and total liabilities are
 * derived from the sums, not stored as items. The panel must be built before captions or totals
 * can be shown on it. The remaining functions give such windows a common frame, labels, buttons
 * and printing.
 */
#include "reports/PriorPeriodPanel.h"

#include "reports/History.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "platform/sys/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormPrint.h"
#include "platform/ui/StdCtrls.h"

#include <QLabel>

#include <algorithm>
#include <functional>

namespace qx {

namespace {

// Added to controls that stand directly on the form; those inside the scroll box count from the
// box's own corner.
constexpr int BorderWidth = 8;
// With labels 14 pixels high, this leaves two pixels between rows.
constexpr int RowPitch = 16;
// The usual upper limit of a value box, which FitRow exceeds when the amount's text is wider.
constexpr int ValueWidth = 100;
constexpr int LabelHeight = 14;
constexpr int TitleHeight = 16;
// The room kept between a caption and its value box.
constexpr int CaptionGap = 4;
// The "Other Wages" caption shows the employee's own description, which changes with the
// employee and may be blank: its box is fixed rather than fitted to the text.
constexpr int OtherWagesWidth = 100;

// The values index Columns, the row counters of the build and, for the first three, the lists in
// SumOf, so the order must match in each.
enum Column { Earnings, Deductions, Liabilities, Other };

struct ColumnGeometry {
  const char* Head;
  int Left;
  int Width;
  int CaptionLeft;  // from the column's left edge
  // Counted from the panel's left edge, unlike CaptionLeft. In the deductions column captions
  // start at 194 + 6 = 200 and values end at 386, two pixels short of the next column.
  int ValueRight;
};
constexpr ColumnGeometry Columns[] = {{"Earnings", 0, 194, 4, 192},
                                      {"Taxes and Deductions", 194, 194, 6, 386},
                                      {"Employer Liabilities", 388, 194, 6, 580},
                                      {"Other Payroll Data", 582, 190, 6, 768}};

// Where a row stands in its column: a detail row by its number, or one of the two rows
// below the details.
enum class Place { Detail, Total, Net };

using E = EmployeeData;
using C = CompanyData;

// One line of the table. A row's position among the details of its column follows from the table's
// order, so moving an entry moves it on the panel.
struct RowSpec {
  Column In;
  Place At;
  const char* Caption;  // null for a user row
  const char* Box;
  // Gives the item number for both the display and the sums, which keeps the two in step.
  AmountItem E::*Group;  // null for a derived total
  // The company field that holds a user row's wording; ShowUserCaptions reads it, as the build
  // leaves such a caption empty.
  ShortString<20> C::*User = nullptr;
  // Sets the caption in a narrower typeface, for the two longest texts of the last column.
  bool Narrow = false;
};

// The rows, top to bottom in each column.
const RowSpec Rows[] = {
    {Earnings, Place::Detail, "Regular Earnings", "PPPWages", &E::Wages},
    {Earnings, Place::Detail, "Over Time Pay", "PPPOverTimePay", &E::OverTimePay},
    {Earnings, Place::Detail, "Holiday Pay", "PPPHolidayPay", &E::HolidayPay},
    {Earnings, Place::Detail, "Vacation Pay", "PPPVacationPay", &E::VacationPay},
    {Earnings, Place::Detail, "Sick Pay", "PPPSickPay", &E::SickPay},
    {Earnings, Place::Detail, "Other Wages", "PPPOtherTimePay", &E::OtherTimePay},
    {Earnings, Place::Detail, "Bonus", "PPPBonus", &E::Bonus},
    {Earnings, Place::Detail, "Tips", "PPPTips", &E::Tips},
    {Earnings, Place::Detail, "Dep. Care Benefits", "PPPDepCareBen", &E::DepCareBen},
    {Earnings, Place::Detail, "Fringe Benefits", "PPPFringeBen", &E::FringeBen},
    {Earnings, Place::Detail, nullptr, "PPPUserPay1", &E::UserPay1, &C::UserEarnings1},
    {Earnings, Place::Detail, nullptr, "PPPUserPay2", &E::UserPay2, &C::UserEarnings2},
    {Earnings, Place::Detail, nullptr, "PPPUserPay3", &E::UserPay3, &C::UserEarnings3},
    {Earnings, Place::Detail, nullptr, "PPPUserPay4", &E::UserPay4, &C::UserEarnings4},
    {Earnings, Place::Detail, nullptr, "PPPUserPay5", &E::UserPay5, &C::UserEarnings5},
    {Earnings, Place::Total, "Gross Pay", "PPPGrossWages", nullptr},
    {Deductions, Place::Detail, "F.I.C.A. Tax", "PPPFICATax", &E::FICATax},
    {Deductions, Place::Detail, "Federal Income Tax", "PPPFederalTax", &E::FederalTax},
    {Deductions, Place::Detail, "Medicare Tax", "PPPMedicareTax", &E::MedicareTax},
    {Deductions, Place::Detail, "State Income Tax", "PPPStateTax", &E::StateTax},
    {Deductions, Place::Detail, "City Income Tax", "PPPCityTax", &E::CityTax},
    {Deductions, Place::Detail, "State Unemp. Tax", "PPPUnempTax", &E::UnempTax},
    {Deductions, Place::Detail, "State Disability Tax", "PPPDisbTax", &E::DisbTax},
    {Deductions, Place::Detail, "Health Ins. Premiums", "PPPHealthIns", &E::HealthIns},
    {Deductions, Place::Detail, "401(k) Plan", "PPPPLan401k", &E::Plan401k},
    {Deductions, Place::Detail, "403(b) Plan", "PPPPLan403b", &E::Plan403b},
    {Deductions, Place::Detail, "408(k)(6) Plan", "PPPPLan408k6", &E::Plan408k6},
    {Deductions, Place::Detail, "457(b) Plan", "PPPPlan457b", &E::Plan457b},
    {Deductions, Place::Detail, "I.R.A. Simple Plan", "PPPIRASimple", &E::IRASimple},
    {Deductions, Place::Detail, "Non Qualified Plan", "PPPNonQualPlan", &E::NonQualPlan},
    {Deductions, Place::Detail, nullptr, "PPPUserDeduct1", &E::UserDeduct1, &C::UserDeduct1},
    {Deductions, Place::Detail, nullptr, "PPPUserDeduct2", &E::UserDeduct2, &C::UserDeduct2},
    {Deductions, Place::Detail, nullptr, "PPPUserDeduct3", &E::UserDeduct3, &C::UserDeduct3},
    {Deductions, Place::Detail, nullptr, "PPPUserDeduct4", &E::UserDeduct4, &C::UserDeduct4},
    {Deductions, Place::Detail, nullptr, "PPPUserDeduct5", &E::UserDeduct5, &C::UserDeduct5},
    {Deductions, Place::Total, "Total Deductions", "PPPTotalDeduct", nullptr},
    {Deductions, Place::Net, "Net Pay", "PPPNetPay", nullptr},
    {Liabilities, Place::Detail, "F.I.C.A. Tax", "PPPFICALib", &E::FICALib},
    {Liabilities, Place::Detail, "Medicare Tax", "PPPMedicareLib", &E::MedicareLib},
    {Liabilities, Place::Detail, "F.U.T.A. Tax", "PPPFUTALib", &E::FUTALib},
    {Liabilities, Place::Detail, "State Unemp. Tax", "PPPUnempLib", &E::UnempLib},
    {Liabilities, Place::Detail, "State Disability Tax", "PPPDisbLib", &E::DisbLib},
    {Liabilities, Place::Detail, nullptr, "PPPUserLib1", &E::UserLib1, &C::UserLib1},
    {Liabilities, Place::Detail, nullptr, "PPPUserLib2", &E::UserLib2, &C::UserLib2},
    {Liabilities, Place::Detail, nullptr, "PPPUserLib3", &E::UserLib3, &C::UserLib3},
    {Liabilities, Place::Detail, nullptr, "PPPUserLib4", &E::UserLib4, &C::UserLib4},
    {Liabilities, Place::Detail, nullptr, "PPPUserLib5", &E::UserLib5, &C::UserLib5},
    {Liabilities, Place::Total, "Total Liabilities", "PPPTotalLib", nullptr},
    {Other, Place::Detail, "Allocated Tips", "PPPAllocatedTip", &E::AllocatedTip},
    {Other, Place::Detail, "Life Ins. Over 50K", "PPPGTLIAmount", &E::GTLIAmount},
    {Other, Place::Detail, "Regular Hours Paid", "PPPHoursPaid", &E::HoursPaid},
    {Other, Place::Detail, "Regular Days Paid", "PPPDaysPaid", &E::DaysPaid},
    {Other, Place::Detail, "Over Time Paid", "PPPOverTimePaid", &E::OverTimePaid},
    {Other, Place::Detail, "Holiday Time Paid", "PPPHolidayPaid", &E::HolidayPaid},
    {Other, Place::Detail, "Vacation Time Paid", "PPPVacationPaid", &E::VacationPaid},
    {Other, Place::Detail, "Sick Time Paid", "PPPSickTimePaid", &E::SickTimePaid},
    {Other, Place::Detail, "Other Time Paid", "PPPOtherTimePaid", &E::OtherTimePaid},
    {Other, Place::Detail, "Sec 125/127 Plan", "PPPCafePlan", &E::CafePlan},
    {Other, Place::Detail, "Federal Earnings", "PPPFedEarnings", &E::FedEarnings},
    {Other, Place::Detail, "Soc. Sec. Earnings", "PPPFICAEarnings", &E::FICAEarnings},
    {Other, Place::Detail, "Medicare Earnings", "PPPMedEarnings", &E::MedEarnings},
    {Other, Place::Detail, "Fed. Unemp. Earnings", "PPPFUTAEarnings", &E::FUTAEarnings},
    {Other, Place::Detail, "State Earnings", "PPPStateEarning", &E::StateEarning},
    {Other, Place::Detail, "City Earnings", "PPPCityEarnings", &E::CityEarnings},
    {Other, Place::Detail, "Gross Third-Party Sick Pay", "PPPTPSPGross", &E::TPSPGross, nullptr, true},
    {Other, Place::Detail, "Taxable Third-Party Sick Pay", "PPPTPSPTaxable", &E::TPSPTaxable, nullptr, true},
    {Other, Place::Detail, "State Unemp. Earnings", "PPPUnempEarning", &E::UnempEarning},
    {Other, Place::Detail, "State Disb. Earnings", "PPPDisbEarnings", &E::DisbEarnings},
};

// The items of a column's details, for its derived total.
std::vector<int> ColumnItems(Column column) {
  std::vector<int> items;
  // Total and net rows are left out: their Group is null, so they have no item number, and
  // counting them would add a sum to itself.
  for (const RowSpec& r : Rows)
    if (r.In == column && r.At == Place::Detail) items.push_back(HistoryItem(r.Group));
  return items;
}

double SumOf(const PeriodTotals& totals, Column column) {
  // Built on the first call and kept, since the table never changes. There are lists for three
  // columns only, so Other, with index 3, must not be passed in.
  static const std::array<std::vector<int>, 3> items{ColumnItems(Earnings), ColumnItems(Deductions),
                                                     ColumnItems(Liabilities)};
  double sum = 0;
  for (int item : items[std::size_t(column)]) sum += totals.Sum(item);
  return sum;
}

TFont PanelFont(bool bold, const QString& name = QStringLiteral("Arial")) {
  TFont font;
  font.Name = name;
  font.Size = 8;
  font.Bold = bold;
  return font;
}

// A label on parent in the windows' face, named when a name is given.
template <class Label>
Label* PanelLabel(TForm& form, TWinControl* parent, const QString& name, const QString& caption, int left, int top,
                  bool bold) {
  auto* label = new Label(&form);
  if (!name.isEmpty()) label->SetName(name);
  label->SetParent(parent);
  label->SetFont(PanelFont(bold));
  // Left and top are design positions, and the border is added only for a label directly on the
  // form. The width starts at 0; callers that want a fixed box switch off auto-sizing and set the
  // bounds afterwards.
  label->SetBounds(left + (parent == &form ? BorderWidth : 0), top + (parent == &form ? BorderWidth : 0), 0,
                   LabelHeight);
  label->SetCaption(caption);
  return label;
}

// A one-pixel black rule, or an empty framed box.
void AddRule(TForm& form, TScrollBox& box, int left, int top, int width, int height) {
  auto* rule = new TPanel(&form);
  rule->SetParent(&box);
  rule->SetBevelOuter(TBevelCut::bvNone);
  rule->SetBounds(left, top, width, height);
  rule->SetColor(Qt::black);
}

// A label of a panel row, its caption or its value: whenever its text or font changes, the
// row is laid out again.
class TRowLabel : public TLabel {
public:
  using TLabel::TLabel;
  // Empty while the row is being built, so setting the first caption and font triggers no layout
  // before both labels exist.
  std::function<void()> RowChanged;

protected:
  void CaptionChanged() override {
    // The base class goes first, so that the label has taken in the new text before the row is
    // measured.
    TLabel::CaptionChanged();
    if (RowChanged) RowChanged();
  }
  void FontChanged() override {
    TLabel::FontChanged();
    if (RowChanged) RowChanged();
  }
};

// Reaches the Qt label under the control, so that its text can be measured and shortened without
// changing Caption. The unchecked cast requires the label's widget to be a QLabel.
QLabel& Shown(const TLabel& label) { return *static_cast<QLabel*>(label.Widget()); }

QString FullText(const TLabel& label) {
  // Measures what the reader sees: accelerator marks in a caption must not count towards its
  // width.
  return label.ShowAccelChar ? StripAccelerators(label.Caption()) : label.Caption();
}

// The width a label's text takes in its font, as an auto-sized label measures it (an empty
// text as one blank).
int TextWidth(const TLabel& label, const QString& text) {
  QLabel& shown = Shown(label);
  // Leaves the text on the widget as a side effect. That suits a value, which is to show its full
  // text; for a caption, FitRow overwrites it at the end.
  shown.setText(text);
  return text.isEmpty() ? shown.fontMetrics().horizontalAdvance(u' ') : shown.sizeHint().width();
}

// The widest leading part of text that is at most room pixels wide in the label's font.
QString LeadingPart(const TLabel& label, const QString& text, int room) {
  const QFontMetrics metrics = Shown(label).fontMetrics();
  // Drops one character at a time from the end, so a room of 0 gives an empty text.
  qsizetype n = text.size();
  while (n > 0 && metrics.horizontalAdvance(text.left(n)) > room) --n;
  return text.left(n);
}

// Lays out a row whose value box ends at right: the value box starts after its caption, at
// most ValueWidth wide, but always holds its whole text, so that an amount never loses a
// digit; the caption yields, showing the widest leading part of its text that ends
// CaptionGap before the value box. captionBox is the caption's fixed width, 0 when it
// takes its text's.
void FitRow(TLabel& caption, TLabel& value, int captionBox, int right) {
  // Starts from the full caption each time, not from the shortened text on the widget, so a
  // caption cut for a long amount comes back when a shorter one follows.
  const QString text = FullText(caption);
  const int wanted = captionBox ? captionBox : TextWidth(caption, text);
  // Take a caption at 200 that is 120 wide, with the right edge at 386: 386 - 324 leaves 62 for
  // the value. An amount 50 wide gets a box of 62 and the caption stays whole. An amount 80 wide
  // gets 80, so the box starts at 306 and the caption is cut to 102.
  const int valueWidth = std::max(std::min(ValueWidth, right - (caption.Left() + wanted + CaptionGap)),
                                  TextWidth(value, FullText(value)));
  const int left = right - valueWidth;
  value.SetBounds(left, value.Top(), valueWidth, LabelHeight);
  // An amount so wide that it reaches the caption's left edge leaves a room of 0 rather than a
  // negative width.
  const int room = std::max(0, std::min(wanted, left - CaptionGap - caption.Left()));
  caption.SetBounds(caption.Left(), caption.Top(), room, caption.Height());
  // Written to the widget and not to Caption, which keeps the full text for the next layout and
  // would otherwise call RowChanged again from inside the layout.
  Shown(caption).setText(LeadingPart(caption, text, room));
}

void AddFrame(TForm& form, TScrollBox& box, int left, int top, int width, int height) {
  auto* frame = new TPanel(&form);
  frame->SetParent(&box);
  frame->SetBevelOuter(TBevelCut::bvLowered);
  frame->SetBounds(left, top, width, height);
}

} // namespace

PriorPeriodPanel BuildPriorPeriodPanel(TForm& form, TScrollBox& box, int headsTop, PanelKind kind) {
  // All rows hang from headsTop. The longest column with a total, the deductions, has 19 details;
  // the last ends at headsTop + 322, just above the cross rule at headsTop + 324, so a twentieth
  // would run into it.
  const int firstRow = headsTop + 20;
  const int totalRow = headsTop + 329;
  const int netRow = totalRow + 20;
  for (const ColumnGeometry& c : Columns) {
    TLabel* head = NewPanelLabel(form, &box, QString(), QString::fromLatin1(c.Head), c.Left, headsTop, true);
    // Auto-sizing goes off before the bounds are set, so that the head keeps the column's full
    // width and can be centred in it.
    head->SetAutoSize(false);
    head->SetBounds(c.Left, headsTop, c.Width, 17);
    head->SetAlignment(TAlignment::taCenter);
  }
  // The column rules run from below the heads to the foot of the frames, broken where the
  // two cross rules pass.
  const int rulesTop = firstRow - 3;
  // Equals the foot of the frames: both come to headsTop + 365.
  const int rulesBottom = rulesTop + 348;
  const int crossRules[] = {totalRow - 5, totalRow + 15};
  for (int x : {194, 388, 582}) {
    int top = rulesTop;
    for (int y : crossRules) {
      // Each piece stops at a cross rule and the next begins one pixel below it. With headsTop 0
      // the pieces run from 17 to 324, 325 to 344 and 345 to 365.
      AddRule(form, box, x, top, 1, y - top);
      top = y + 1;
    }
    AddRule(form, box, x, top, 1, rulesBottom - top);
  }
  // Ends at the last column, which has no total and whose 20 details run on past this height; the
  // second cross rule lies below them and spans the whole panel.
  AddRule(form, box, 0, crossRules[0], 583, 1);
  AddRule(form, box, 0, crossRules[1], 772, 1);
  // Fills the foot of each column that has no net row; under the deductions, Net Pay stands there
  // instead.
  AddFrame(form, box, 0, totalRow + 16, 194, 20);
  AddFrame(form, box, 389, totalRow + 16, 193, 20);
  AddFrame(form, box, 583, totalRow + 16, 190, 20);

  PriorPeriodPanel panel{};
  // Detail rows placed so far in each column. The third earnings row therefore stands 32 pixels
  // below the first.
  std::array<int, 4> detail{};
  for (const RowSpec& r : Rows) {
    const ColumnGeometry& c = Columns[r.In];
    const int top = r.At == Place::Detail ? firstRow + RowPitch * detail[r.In]++
                    : r.At == Place::Total ? totalRow
                                           : netRow;
    QString boxName = QString::fromLatin1(r.Box);
    // A panel of totals uses another name for this box; the item behind it is the same.
    if (kind == PanelKind::Totals && r.Group == &E::GTLIAmount) boxName = QStringLiteral("PPPLifeIns");
    auto* caption = PanelLabel<TRowLabel>(form, &box, QString(),
                                          r.Caption ? QString::fromLatin1(r.Caption) : QString(),
                                          c.Left + c.CaptionLeft, top, false);
    // Set before the caption's height is read below, because the height follows the font.
    if (r.Narrow) caption->SetFont(PanelFont(false, QStringLiteral("Helvetica Narrow")));
    // A caption keeps the height of its text and, but for Other Wages, the width.
    int captionBox = 0;
    int captionHeight = caption->Height();
    if (r.Group == &E::OtherTimePay) {
      // The only caption that gets a name; the others are reached through panel.Rows.
      caption->SetName(QStringLiteral("LblOtherWages"));
      captionBox = OtherWagesWidth;
      captionHeight = LabelHeight;
    }
    // Switched off only after the natural height has been read; from here on FitRow sets the
    // width.
    caption->SetAutoSize(false);
    caption->SetHeight(captionHeight);
    auto* value = PanelLabel<TRowLabel>(form, &box, boxName, QString(), 0, top, false);
    value->SetAutoSize(false);
    value->SetAlignment(TAlignment::taRightJustify);
    // Captures copies, since the function is called long after this pass of the loop has ended.
    const auto fit = [caption, value, captionBox, right = c.ValueRight] { FitRow(*caption, *value, captionBox, right); };
    // Attached only when both labels are complete. The direct call below then does the first
    // layout, and later changes of text or font repeat it.
    caption->RowChanged = fit;
    value->RowChanged = fit;
    fit();
    // An item of -1 marks a derived row, which ShowTotals does not look up.
    panel.Rows.push_back({caption, value, r.Group ? HistoryItem(r.Group) : -1, r.User});
    if (!r.Group) {
      // Earnings and liabilities have one derived row each, so the column identifies it; in the
      // deductions the place tells net pay from the total.
      TLabel*& derived = r.In == Earnings      ? panel.GrossPay
                         : r.In == Liabilities ? panel.TotalLiabilities
                         : r.At == Place::Net  ? panel.NetPay
                                               : panel.TotalDeductions;
      derived = value;
    }
  }
  box.FitContents();
  return panel;
}

void ShowUserCaptions(const PriorPeriodPanel& panel) {
  for (const PanelRow& row : panel.Rows) {
    // Rows with a built-in caption have no company field and keep their text.
    if (!row.UserCaption) continue;
    const QString caption = (CompanyRec.*row.UserCaption).Get();
    // Changing the caption also lays the row out again, through RowChanged.
    row.Caption->SetCaption(DoubleAmpersands(caption));
    // A user row without a description hides its value but keeps its place, and its amount still
    // counts in the column's total.
    row.Value->SetVisible(!IsBlankText(caption));
  }
}

void PeriodTotals::Add(const EmployeeData& e, int s) {
  // A slot not in use adds nothing, so a caller may pass it without testing first.
  if (!IsSlotInUse(s)) return;
  for (const RowSpec& r : Rows)
    if (r.Group) {
      const int item = HistoryItem(r.Group);
      // Adds to what is there: calls for slots 1 and 2 leave the sum of both. An item may stand in
      // only one row of the table, or it would be added twice here.
      Sums[std::size_t(item)] += SlotValue(e, item, s);
    }
}

// The three totals are summed anew from the details at each call, so they follow later additions.
// Wages of 800 and a bonus of 50 give a gross pay of 850.
double PeriodTotals::GrossPay() const { return SumOf(*this, Earnings); }
double PeriodTotals::TotalDeductions() const { return SumOf(*this, Deductions); }
double PeriodTotals::TotalLiabilities() const { return SumOf(*this, Liabilities); }

void ShowTotals(const PriorPeriodPanel& panel, const PeriodTotals& totals) {
  // An amount of 1234567.5 reads "1,234,567.50". Setting it makes the row fit itself again, so the
  // box widens for long amounts.
  auto show = [](TLabel* box, double value) { box->SetCaption(FormatFloat(QStringLiteral(",0.00"), value)); };
  for (const PanelRow& row : panel.Rows)
    if (row.Item >= 0) show(row.Value, totals.Sum(row.Item));
  // These four labels were skipped by the loop, because their rows have no item.
  show(panel.GrossPay, totals.GrossPay());
  show(panel.TotalDeductions, totals.TotalDeductions());
  show(panel.NetPay, totals.NetPay());
  show(panel.TotalLiabilities, totals.TotalLiabilities());
}

void SetUpPriorPeriodWindow(TForm& form, const QString& caption, int width, int height) {
  form.SetCaption(caption);
  form.SetBorderStyle(TBorderStyle::bsDialog);
  form.SetBorderIcons(false);
  form.Position = TPosition::poScreenCenter;
  form.KeyPreview = true;
  form.SetFont(PanelFont(false));
  // The sizes passed in leave out the border: a width of 772 makes a client area of 788.
  form.SetClientSize(width + 2 * BorderWidth, height + 2 * BorderWidth);
}

TScrollBox* NewPanelBox(TForm& form, int width, int height) {
  auto* box = new TScrollBox(&form);
  box->SetName(QStringLiteral("ScrollBox"));
  box->SetParent(&form);
  // The box itself takes the border offset, which is why labels and buttons placed inside it get
  // none.
  box->SetBounds(BorderWidth, BorderWidth, width, height);
  box->SetColor(Qt::white);
  return box;
}

TLabel* NewPanelLabel(TForm& form, TWinControl* parent, const QString& name, const QString& caption, int left,
                      int top, bool bold) {
  return PanelLabel<TLabel>(form, parent, name, caption, left, top, bold);
}

TLabel* NewTitleLabel(TForm& form, TScrollBox& box, const QString& name, int top) {
  TLabel* label = NewPanelLabel(form, &box, name, QString(), 0, top, true);
  TFont font = label->Font();
  font.Size = 10;
  // Must come before the font and bounds, or the label would shrink to its text and could not be
  // centred over the panel's 772 pixels, the right edge of the last column (582 + 190).
  label->SetAutoSize(false);
  label->SetFont(font);
  label->SetBounds(0, top, 772, TitleHeight);
  label->SetAlignment(TAlignment::taCenter);
  return label;
}

TSpeedButton* NewSpeedButton(TForm& form, TWinControl* parent, const QString& name, const QString& caption, int left,
                             int top, int width, int height) {
  auto* button = new TSpeedButton(&form);
  button->SetName(name);
  button->SetParent(parent);
  // Buttons may stand on the form or inside another control, and only the form has the border.
  const int border = parent == &form ? BorderWidth : 0;
  button->SetBounds(left + border, top + border, width, height);
  button->SetCaption(caption);
  return button;
}

TButton* NewCloseButton(TForm& form, int left, int top) {
  auto* button = new TButton(&form);
  button->SetName(QStringLiteral("BtnClose"));
  button->SetParent(&form);
  button->SetBounds(left + BorderWidth, top + BorderWidth, 75, 25);
  button->SetCaption(QStringLiteral("&Close"));
  // Escape presses the button, and its modal result closes a modal window, so no click handler is
  // needed.
  button->Cancel = true;
  button->ModalResult = mrCancel;
  button->TabStop = false;
  return button;
}

// Shows the hour glass for as long as the object lives. The destructor also runs when an exception
// leaves the block, so no catch is needed. It sets the default cursor, not the one shown before.
HourGlassCursor::HourGlassCursor() { Screen.SetCursor(TCursor::crHourGlass); }
HourGlassCursor::~HourGlassCursor() { Screen.SetCursor(TCursor::crDefault); }

void PrintWindowImage(TForm& form, int designHeight, int printHeight) {
  // Any answer other than 1 returns before the window has been resized.
  if (ShowAppMessage(QStringLiteral("Make sure your printer is on line and loaded with paper."), AppTitle, 1) != 1)
    return;
  const int height = form.Height();
  // Shortens the window by the difference of the two heights, so its title bar and frame are kept
  // in the count. With a design height of 420 and a print height of 380, the window loses 40
  // pixels while it is printed.
  form.SetHeight(height - (designHeight - printHeight));
  try {
    PrintFormImage(form);
  } catch (...) {
    // The height is restored on the failing path as well as after a normal print, since the window
    // stays in use.
    form.SetHeight(height);
    throw;
  }
  form.SetHeight(height);
}

} // namespace qx

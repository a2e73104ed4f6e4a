#pragma once
// What the three prior-period windows share: the figure panel (four columns of captions and
// right-aligned values, with their rules and boxes, on the window's white scroll box), the
// totals of the summary and other-periods windows, the window frame, and printing a
// window's picture.
// The value boxes carry the names the record-to-form routine of the view fills
// ("PPPWages" .. "PPPDisbEarnings", the plans spelt "PPPPLan401k").

#include "core/PayRecords.h"

#include <QString>

#include <array>
#include <vector>

namespace qx {

class TButton;
class TForm;
class TLabel;
class TSpeedButton;
class TScrollBox;
class TWinControl;

// The panel of the view names its life-insurance box "PPPGTLIAmount", the other windows
// "PPPLifeIns".
enum class PanelKind { View, Totals };

// One row of the panel: its caption, its value box and the history item it shows (-1 for
// the derived totals: gross pay, total deductions, net pay, total liabilities).
struct PanelRow {
  TLabel* Caption;
  TLabel* Value;
  int Item;
  ShortString<20> CompanyData::*UserCaption;  // the company's caption of a user row, else null
};

struct PriorPeriodPanel {
  std::vector<PanelRow> Rows;
  TLabel* GrossPay;
  TLabel* TotalDeductions;
  TLabel* NetPay;
  TLabel* TotalLiabilities;
};

// Builds the panel on box with the column heads at top headsTop. A row's value box always
// holds its whole amount, whatever is shown in it later; a caption too long for what that
// leaves shows the widest leading part of its text that fits.
PriorPeriodPanel BuildPriorPeriodPanel(TForm& form, TScrollBox& box, int headsTop, PanelKind kind);
// The user rows take their captions from the company with every "&" doubled, their value
// boxes starting after them; a row whose caption is blank hides its value.
void ShowUserCaptions(const PriorPeriodPanel& panel);

// The totals of a set of paychecks: every item of the panel summed, the derived totals
// from the sums (the stored gross, deductions, net and liabilities are not read).
class PeriodTotals {
public:
  // Adds the slot values of slot s of employee e; a slot not in use adds nothing.
  void Add(const EmployeeData& e, int s);
  double Sum(int item) const { return Sums[std::size_t(item)]; }
  double GrossPay() const;
  double TotalDeductions() const;
  double NetPay() const { return GrossPay() - TotalDeductions(); }
  double TotalLiabilities() const;

private:
  std::array<double, NumHistoryItems> Sums{};
};

// Every value box := its total, ",0.00".
void ShowTotals(const PriorPeriodPanel& panel, const PeriodTotals& totals);

// Frames form as the prior-period windows are framed: a dialog border without icons, a
// border of 8 round a client area of width x height, Arial 8, keys previewed, centred.
void SetUpPriorPeriodWindow(TForm& form, const QString& caption, int width, int height);
// The white scroll box at the top of the window, width x height.
TScrollBox* NewPanelBox(TForm& form, int width, int height);
// A label on parent in the windows' face (Arial 8), bold when asked; named when a name is given.
TLabel* NewPanelLabel(TForm& form, TWinControl* parent, const QString& name, const QString& caption, int left,
                      int top, bool bold = false);

// A centred bold title line across the scroll box (Arial 10), at top.
TLabel* NewTitleLabel(TForm& form, TScrollBox& box, const QString& name, int top);
// A speed button on parent (the form: inside its border) showing its caption.
TSpeedButton* NewSpeedButton(TForm& form, TWinControl* parent, const QString& name, const QString& caption, int left,
                             int top, int width, int height);
// The "&Close" button: Esc presses it, it closes the window with Cancel, and Tab passes it by.
TButton* NewCloseButton(TForm& form, int left, int top);

// The hourglass while a window adds up paychecks.
class HourGlassCursor {
public:
  HourGlassCursor();
  ~HourGlassCursor();
  HourGlassCursor(const HourGlassCursor&) = delete;
  HourGlassCursor& operator=(const HourGlassCursor&) = delete;
};

// Prints the window's picture after the user confirms the printer is ready. The window is
// laid out for designHeight and prints at printHeight, which leaves its bottom controls out:
// it shrinks by the difference, and afterwards takes its own height again, also when
// printing failed.
void PrintWindowImage(TForm& form, int designHeight, int printHeight);

} // namespace qx

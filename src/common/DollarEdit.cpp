/*
 * Implements a money field and the modal calculator that can fill it. The field keeps its amount
 * in Stored and alternates between two texts: Display writes the formatted one, and ReadBack turns
 * the text into plain digits for editing and updates Stored from it. Key presses are checked
 * against the text they would leave before the base edit sees them. The calculator receives the
 * field's text, works on its own display string, and hands that string back only when PutKey is
 * set. Entering a field sets CalculatorPlaces, which decides how the calculator rounds its
 * results.
 */
#include "common/DollarEdit.h"

#include "common/ToolBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qx {

// Shared by all money fields and the calculator: DoEnter sets it to the field's Cents, and
// Operator rounds each result to it.
int CalculatorPlaces = 2;

namespace {

constexpr char16_t Backspace = 8;
// Twelve digits before the point, the same number that SetDollarDigits allows at most.
constexpr double LargestValue = 999999999999.99;
// The smallest size, in points, an amount is written in to fit its box.
constexpr double MinimumAmountPoints = 6;
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);

QString AppTitle() { return Application ? Application->Title : QString(); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool HasDigit(const QString& text) { return std::any_of(text.begin(), text.end(), IsDigit); }

// A typed amount may hold no digit yet ("-", ".", "-."): that reads as zero rather than
// as a conversion error in the middle of typing.
double TypedAmount(const QString& text) { return HasDigit(text) ? TextToAmount(text) : 0; }

// The number as the platform prints it: rounded to 15 significant digits, then the fewest
// digits that give that back, never with an exponent (0.1 + 0.2 shows 0.3).
QString ShortestText(double value) {
  const double printed = QString::number(value, 'g', 15).toDouble();
  return QString::number(printed, 'f', QLocale::FloatingPointShortest);
}

// "0", "0.0", "0.00" ... for the places given.
QString ZeroText(int places) { return places > 0 ? "0." + QString(places, u'0') : QStringLiteral("0"); }

} // namespace

QString FormattedAmount(double value, int places, bool dollarSign) {
  // Rounding comes before the sign is chosen, so -0.004 at two places gives "0.00" and not
  // "-0.00".
  const double rounded = RoundToPlaces(value, places);
  QString digits = QString::number(std::fabs(rounded), 'f', places);
  const qsizetype point = places > 0 ? digits.indexOf(u'.') : digits.size();
  // Commas go in from right to left, so an insertion does not shift the positions still to come.
  // For "1234567.89" the point is at 7, and commas at 4 and 1 give "1,234,567.89"; the test at > 0
  // keeps "123" from starting with a comma.
  for (qsizetype at = point - 3; at > 0; at -= 3) digits.insert(at, u',');
  return (rounded < 0 ? QStringLiteral("-") : QString()) + (dollarSign ? QStringLiteral("$") : QString()) + digits;
}

// ---- Money edit ----------------------------------------------------------------------

TDollarEdit::TDollarEdit(TComponent* owner) : TEdit(owner) {
  SetBounds(0, 0, 121, 21);
  SetAlignment(TAlignment::taRightJustify);
  // Taken before the first Display, which paints the text in this colour whenever the amount is
  // not negative.
  FontColor = Widget()->palette().color(QPalette::Text);
  // The extra 1 leaves room for the decimal point: 7 and 2 digits allow 10 characters.
  SetMaxLength(Dollars + Cents + 1);
  Display();
}

void TDollarEdit::SetDollarDigits(int digits) {
  Dollars = std::clamp(digits, 1, 12);
  SetMaxLength(Dollars + Cents + 1);
  Display();
}

void TDollarEdit::SetCentDigits(int digits) {
  Cents = std::clamp(digits, 0, 6);
  SetMaxLength(Dollars + Cents + 1);
  Display();
}

void TDollarEdit::SetCurrency(bool currency) {
  ShowDollarSign = currency;
  Display();
}

// Reads the text rather than Stored, so it follows typing before ReadBack has run. After
// SetValue(1.239) with two places it gives the shown 1.24.
double TDollarEdit::Value() const { return TypedAmount(Text()); }

void TDollarEdit::SetValue(double value) {
  Stored = std::min(value, LargestValue);
  Display();
}

// Only the two most used patterns carry the "$".
void TDollarEdit::Display() {
  SetText(FormattedAmount(Stored, Cents, ShowDollarSign && (Cents == 0 || Cents == 2)));
  TFont font = Font();
  // The rounded amount decides the colour, so that a value shown as zero is not painted red.
  font.Color = RoundToPlaces(Stored, Cents) < 0 ? Red : FontColor;
  SetFont(font);
  // An amount is never cut: one too wide for its box is written smaller.
  ShrinkToFit(MinimumAmountPoints);
}

void TDollarEdit::ReadBack() {
  QString plain = FilterChars(Text(), AmountChars);
  // A text without digits, such as an empty field or a lone "-", becomes zero with the field's
  // places before it is converted.
  if (!HasDigit(plain)) plain = ZeroText(Cents);
  SetText(plain);
  Stored = RoundToPlaces(TextToAmount(plain), Cents);
}

void TDollarEdit::DoEnter() {
  // ReadBack replaces the text, so it has to run before SelectAll.
  ReadBack();
  CalculatorPlaces = Cents;
  DefaultColor = Color();
  // Makes the first amount character typed replace the whole old amount, even if the caret was
  // moved in between.
  FirstKey = true;
  SelectAll();
  TEdit::DoEnter();
}

void TDollarEdit::DoExit() {
  ReadBack();
  // A required field left at zero keeps its plain text and takes the focus back; only an accepted
  // amount is formatted again.
  if (RequiredField && Stored == 0) {
    ShowAppMessage("This field is required!", AppTitle(), MB_ICONWARNING);
    if (CanFocus()) SetFocus();
    else
      ShowAppMessage(TildeToLineBreak("A non fatal error has occured in the program.~Click on OK to continue."),
                     AppTitle(), MB_ICONSTOP);
  } else {
    Display();
  }
  TEdit::DoExit();
}

void TDollarEdit::DblClick() {
  TEdit::DblClick();
  QChar key = u'C';
  KeyPress(key);
}

void TDollarEdit::RefuseLimit(const QString& text, double limit) {
  ShowAppMessage((text + ShortestText(limit)).trimmed(), AppTitle(), MB_ICONSTOP);
  SetText(QString());
}

void TDollarEdit::KeyDown(int& key, TShiftState shift) {
  if (!ReadOnly()) TEdit::KeyDown(key, shift);
}

void TDollarEdit::KeyUp(int& key, TShiftState shift) {
  if (!ReadOnly()) TEdit::KeyUp(key, shift);
}

// A character typed in replaces the selection, or goes in at the caret; the digit limits and
// the value tests look at the text it would leave. The edit's length limit stops typing past
// the longest amount.
void TDollarEdit::KeyPress(QChar& key) {
  if (ReadOnly()) return;
  const QChar k = key;
  const bool digit = IsDigit(k);
  // A minus sign that the field does not accept is left out of this test, so refusing it below
  // does not wipe the amount.
  if (FirstKey && (digit || k == u'.' || (k == u'-' && MinusKey))) SetText(QString());
  // Dropping the sign without a word would leave the clerk wondering why -20 became 20.
  if (k == u'-' && !MinusKey) {
    key = QChar();
    ShowAppMessage(NegativeAmountRefused, AppTitle(), MB_ICONSTOP);
    return;
  }
  const QString text = Text();
  const int at = SelStart();
  // The text without its selection is what counts: with ".50" selected in "12.50", a new point is
  // allowed because only "12" remains.
  const QString kept = text.left(at) + text.mid(at + SelLength());
  // Besides Backspace, Enter and "C", only amount characters pass. A second point is refused, and
  // a minus sign is accepted only when nothing else remains in the field.
  const bool refused =
      !(k == Backspace || k == u'\r' || k == u'-' || k == u'.' || digit || k == u'C' || k == u'c') ||
      ((k == u'-' || k == u'.') && kept.contains(k)) || (k == u'-' && !kept.isEmpty());
  if (refused) {
    key = QChar();
    return;
  }
  if (k == u'C' || k == u'c') {
    key = QChar();
    OpenCalculator();
    return;
  }
  if (k == u'-' || k == u'.' || digit) {
    const QString typed = kept.left(at) + k + kept.mid(at);
    const qsizetype point = typed.indexOf(u'.');
    // With 3 dollar and 2 cent digits, "1234" fails because 4 > 3 and "12.345" fails because 6 - 2
    // - 1 = 3 > 2, while "123.45" passes.
    if ((point < 0 ? typed.size() : point) > Dollars || (point >= 0 && typed.size() - point - 1 > Cents)) {
      key = QChar();
      return;
    }
    // A MaxValue of zero or below means that there is no upper limit.
    if (MaxValue > 0 && TypedAmount(typed) > MaxValue) {
      key = QChar();
      RefuseLimit("This field does not accept amounts greater than ", MaxValue);
      return;
    }
    // Zero means that there is no lower limit. With -100, typing "-" reads as 0 and passes, as do
    // "-1" and "-15", but "-150" is refused and the field is emptied.
    if (MinValue != 0 && TypedAmount(typed) < MinValue) {
      key = QChar();
      RefuseLimit("This field does not accept amounts less than ", MinValue);
      return;
    }
  }
  // Enter does not count as typing, so the next digit after it still replaces the amount.
  if (k == Backspace || k == u'-' || k == u'.' || digit) FirstKey = false;
  TEdit::KeyPress(key);
}

void TDollarEdit::OpenCalculator() {
  TCalculator calculator(Application);
  calculator.FieldText = Text();
  const QColor restore = DefaultColor.isValid() ? DefaultColor : Color();
  SetColor(Yellow);
  calculator.ShowModal();
  if (calculator.PutKey) {
    const QString display = calculator.DisplayText();
    // The same length that typing is limited to; a longer result leaves the field's text as it
    // was.
    if (display.size() > Dollars + Cents + 1) {
      ShowAppMessage(TildeToLineBreak("The calculator display will not~fit into the data entry field!"), AppTitle(),
                     MB_ICONSTOP);
    } else {
      SetText(display.trimmed());
      // The text is set here without passing through KeyPress, so the rule against negative
      // amounts has to be applied again. Stored follows at the next ReadBack, while Value() sees
      // the new text at once.
      if (!MinusKey && Text().contains(u'-')) {
        SetText("0.00");
        ShowAppMessage(NegativeAmountRefused, AppTitle(), MB_ICONSTOP);
      }
    }
  }
  SetColor(restore);
}

// ---- Calculator ----------------------------------------------------------------------

namespace {

// One calculator button: its caption, the key that presses it, its hint and its place in the grid,
// where Span counts the columns it covers.
struct CalculatorButton {
  const char* Caption;
  char16_t Key; // letters in either case
  const char* Hint;
  int Column, Row, Span;
};

// The order matters: the constructor creates Buttons in this order, and FormKeyPress uses an index
// found here to pick the button. Captions also serve as command names for Press and Button, so
// changing one means changing the comparisons there too.
constexpr CalculatorButton CalculatorButtons[] = {
    {"Sto", u'S', "Adds the displayed number to memory", 0, 0, 1},
    {"suM", u'M', "Adds the displayed number to any number already in memory", 1, 0, 1},
    {"rcL", u'L', "Recalls the number stored in memory. The number remains in memory", 2, 0, 1},
    {"Get", u'G', "Get number from field", 3, 0, 1},
    {"Put", u'P', "Put number into field", 4, 0, 1},
    {"7", u'7', "Puts this number in the calculator display", 0, 1, 1},
    {"8", u'8', "Puts this number in the calculator display", 1, 1, 1},
    {"9", u'9', "Puts this number in the calculator display", 2, 1, 1},
    {"/", u'/', "Division", 3, 1, 1},
    {"AC", u'A', "Clears the current calculation", 4, 1, 1},
    {"4", u'4', "Puts this number in the calculator display", 0, 2, 1},
    {"5", u'5', "Puts this number in the calculator display", 1, 2, 1},
    {"6", u'6', "Puts this number in the calculator display", 2, 2, 1},
    {"*", u'*', "Multiplication", 3, 2, 1},
    {"C", u'C', "Clears the displayed number", 4, 2, 1},
    {"1", u'1', "Puts this number in the calculator display", 0, 3, 1},
    {"2", u'2', "Puts this number in the calculator display", 1, 3, 1},
    {"3", u'3', "Puts this number in the calculator display", 2, 3, 1},
    {"-", u'-', "Subtraction", 3, 3, 1},
    {"%", u'%', "Displays the result of multiplication as a percentage.", 4, 3, 1},
    {"0", u'0', "Puts this number in the calculator display", 0, 4, 1},
    {".", u'.', "Inserts a decimal point", 1, 4, 1},
    {"+/-", u'_', "Changes the sign of the displayed number", 2, 4, 1},
    {"+", u'+', "Addition", 3, 4, 1},
    {"=", u'=', "Performs any operation on the previous two numbers", 4, 4, 1},
    {"Rnd", u'R', "Rounds to whole number", 0, 5, 1},
    {"Backspace", Backspace, "Deletes the last digit of the displayed number", 1, 5, 4},
};

constexpr int ButtonWidth = 44, ButtonHeight = 28, Gap = 4, Margin = 8, DisplayHeight = 30;

} // namespace

TCalculator::TCalculator(TComponent* owner) : TForm(owner) {
  SetName("Calculator");
  SetCaption("CALCULATOR");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  const int width = 5 * ButtonWidth + 4 * Gap;
  // Six rows of buttons below the display: 8 + 30 + 4 + 6 * 32 + 8 - 4 = 238 high. The final Gap
  // is taken off because no row follows the last one.
  SetClientSize(width + 2 * Margin, Margin + DisplayHeight + Gap + 6 * (ButtonHeight + Gap) + Margin - Gap);

  Display = new TPanel(this);
  Display->SetName("Display");
  Display->SetParent(this);
  Display->SetBounds(Margin, Margin, width, DisplayHeight);
  Display->SetBevelOuter(TBevelCut::bvLowered);
  Display->SetAlignment(TAlignment::taRightJustify);
  Display->SetColor(QColor(0, 0, 0));
  TFont digits;
  digits.Name = "Courier New";
  digits.Size = 14;
  digits.Bold = true;
  digits.Color = QColor(0, 255, 0);
  Display->SetFont(digits);

  for (const CalculatorButton& spec : CalculatorButtons) {
    auto* button = new TButton(this);
    const QString caption = QString::fromLatin1(spec.Caption);
    button->SetName("Btn" + caption);
    button->SetParent(this);
    // A spanning button also covers the gaps between its columns: Backspace is 4 * 44 + 3 * 4 =
    // 188 wide.
    button->SetBounds(Margin + spec.Column * (ButtonWidth + Gap), Margin + DisplayHeight + Gap + spec.Row * (ButtonHeight + Gap),
                      spec.Span * ButtonWidth + (spec.Span - 1) * Gap, ButtonHeight);
    button->SetCaption(caption);
    button->SetHint(QString::fromLatin1(spec.Hint));
    button->OnClick = [this, caption](TComponent*) { Press(caption); };
    Buttons.push_back(button);
  }
  // The memory counts as empty while it is zero, and recall is then disabled.
  Button("rcL")->SetEnabled(false);
  SetDisplay("0");

  KeyPreview = true;
  OnKeyDown = [this](TComponent*, int& key, TShiftState) { FormKeyDown(key); };
  OnKeyPress = [this](TComponent*, QChar& key) { FormKeyPress(key); };
}

QString TCalculator::DisplayText() const { return Display->Caption(); }
void TCalculator::SetDisplay(const QString& text) { Display->SetCaption(text); }
double TCalculator::DisplayValue() const { return TypedAmount(DisplayText()); }

// Returns null for an unknown caption; the callers here use the result unchecked, so the captions
// they pass must exist in the table.
TButton* TCalculator::Button(const QString& caption) const {
  for (TButton* b : Buttons)
    if (b->Caption() == caption) return b;
  return nullptr;
}

// Enter is "="; Home moves the calculator to the top-left corner of the screen.
void TCalculator::FormKeyDown(int& key) {
  if (key == VK_RETURN) {
    Button("=")->Click();
    key = 0;
  } else if (key == VK_HOME) {
    SetBounds(0, 0, Width(), Height());
    key = 0;
  }
}

void TCalculator::FormKeyPress(QChar& key) {
  // Escape closes the calculator without setting PutKey, so the field keeps its text.
  if (key == QChar(27)) {
    key = QChar();
    Close();
    return;
  }
  const QChar wanted = key.toUpper();
  for (std::size_t i = 0; i < std::size(CalculatorButtons); ++i) {
    if (QChar(CalculatorButtons[i].Key) != wanted) continue;
    key = QChar();
    Buttons[i]->Click(); // a disabled button (rcL with an empty memory) does nothing
    return;
  }
}

void TCalculator::Press(const QString& caption) {
  const QChar first = caption.front();
  // The size tests keep "+/-" from being taken for the operator "+", which is also its first
  // character.
  if (caption.size() == 1 && IsDigit(first)) Digit(first);
  else if (caption == u".") DecimalPoint();
  else if (caption.size() == 1 && QStringView(u"+-*/=%").contains(first)) Operator(first);
  else if (caption == u"C") ClearEntry();
  else if (caption == u"AC") Reset();
  else if (caption == u"Backspace") DeleteLast();
  else if (caption == u"+/-") SetDisplay(DisplayText().contains(u'-') ? DisplayText().mid(1) : u'-' + DisplayText());
  else if (caption == u"Rnd") {
    SetDisplay(ShortestText(RoundToPlaces(DisplayValue(), 0)));
    // The rounded number has no point, so a new one may be typed after it.
    DecFlag = false;
  } else if (caption == u"Sto" || caption == u"suM") {
    // "Sto" replaces the memory, while "suM" adds to it; a sum that comes to zero disables recall
    // again.
    Stored = caption == u"Sto" ? DisplayValue() : Stored + DisplayValue();
    Button("rcL")->SetEnabled(Stored != 0);
  } else if (caption == u"rcL") {
    SetDisplay(ShortestText(Stored));
    // Marks the display as a complete number: Operator counts it as an operand, and the next digit
    // starts a new number instead of extending it.
    LastInput = iGetRcl;
  } else if (caption == u"Get") {
    SetDisplay(FieldText);
    LastInput = iGetRcl;
    // Matters after Backspace, which makes the fetched number editable: "12.34" becomes "12.3" and
    // must not take a second point.
    DecFlag = FieldText.contains(u'.');
  } else if (caption == u"Put") {
    PutKey = true;
    SetModalResult(mrOk);
  }
}

void TCalculator::Digit(QChar digit) {
  // After an operator, a clear or a fetched number, the first digit replaces the display; further
  // digits are appended until iMaxChars is reached and are then ignored.
  if (LastInput != iDigit) {
    SetDisplay(QString());
    DecFlag = false;
  }
  if (DisplayText().size() < iMaxChars) SetDisplay(DisplayText() + digit);
  LastInput = iDigit;
}

void TCalculator::DecimalPoint() {
  // A point typed first starts a new number as "0.", so that the display does not begin with a
  // bare point.
  if (LastInput != iDigit) SetDisplay("0.");
  else if (!DecFlag && DisplayText().size() < iMaxChars) SetDisplay(DisplayText() + u'.');
  DecFlag = true;
  LastInput = iDigit;
}

// Only the number being entered is dropped; the first operand and the pending operator stay, so 5
// + 3 C 4 = gives 9.
void TCalculator::ClearEntry() {
  SetDisplay("0");
  LastInput = iClear;
  DecFlag = false;
}

// All clear: the memory stays.
void TCalculator::Reset() {
  SetDisplay("0");
  Oper1 = Oper2 = 0;
  NumOper = LastInput = 0;
  // A blank matches no case in Operator, so no operation is pending.
  OperFlag = u' ';
  DecFlag = false;
}

void TCalculator::DeleteLast() {
  const QString text = DisplayText();
  if (text.size() <= 1) {
    ClearEntry();
    return;
  }
  SetDisplay(text.chopped(1));
  // Deleting from a result or a fetched number turns it into a typed one, so digits can be
  // appended to it.
  LastInput = iDigit;
  if (!DisplayText().contains(u'.')) DecFlag = false;
  // Deleting the digit of "-5" would leave a bare sign; zero is shown instead, and the next digit
  // replaces it.
  if (DisplayText() == u"-") {
    SetDisplay("0");
    LastInput = iClear;
  }
}

// "%" completes the pending operation with the second number as a percentage: of one
// with "*" and "/", of the first number with "+" and "-" (200 + 15 % is 230).
void TCalculator::Operator(QChar op) {
  // Only a newly entered number counts as an operand. In 5 + * 3 = the "*" finds no new number and
  // merely replaces the "+", giving 15.
  if (LastInput == iDigit || LastInput == iGetRcl) ++NumOper;
  if (NumOper == 1) Oper1 = DisplayValue();
  // With two operands the pending operator is carried out before the new one is stored, so work
  // goes strictly from left to right: 2 + 3 * 4 = gives 20.
  if (NumOper == 2) {
    Oper2 = DisplayValue();
    if (op == u'%') {
      if (OperFlag == u'*' || OperFlag == u'/') Oper2 = Oper2 / 100;
      else if (OperFlag == u'+' || OperFlag == u'-') Oper2 = Oper1 * Oper2 / 100;
      // The percentage finishes the calculation, so the key is then treated like "=".
      op = u'=';
    }
    switch (OperFlag.unicode()) {
    case u'*':
      Oper1 *= Oper2;
      break;
    case u'+':
      Oper1 += Oper2;
      break;
    case u'-':
      Oper1 -= Oper2;
      break;
    case u'/':
      // Division by zero keeps the first operand: 8 / 0 = shows the message and then 8.
      if (Oper2 != 0) Oper1 /= Oper2;
      else ShowAppMessage("You cannot divide by zero", AppTitle(), MB_ICONSTOP);
      break;
    // After "=", a newly typed number replaces the old result and starts the next calculation.
    case u'=':
      Oper1 = Oper2;
      break;
    default:
      break;
    }
    // Later steps use the rounded result: with two places, 10 / 3 gives 3.33, and times 3 gives
    // 9.99.
    Oper1 = RoundToPlaces(Oper1, CalculatorPlaces);
    SetDisplay(ShortestText(Oper1));
    // The result now stands as the first operand of whatever operator follows.
    NumOper = 1;
    if (DisplayText().size() > iMaxChars) {
      ShowAppMessage(TildeToLineBreak("The calculated result will not fit~into the calculator display!"), AppTitle(),
                     MB_ICONSTOP);
      // Reset writes "0" to the display, so the oversized result is saved first and shown again
      // afterwards. The memory is cleared here as well, unlike with "AC".
      const QString shown = DisplayText();
      Reset();
      Stored = 0;
      Button("rcL")->SetEnabled(false);
      SetDisplay(shown);
    }
  }
  LastInput = iOper;
  OperFlag = op;
}

} // namespace qx

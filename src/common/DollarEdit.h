#pragma once
// TDollarEdit: the edit through which the forms enter and show amounts, rates and hours.
// It holds a double, shown with thousands separators while the field is not being edited
// and as the plain number while it is; every key is filtered, the digits before and after
// the point are limited, optional limits bound the value, and "C" (or a double-click) opens
// the pop-up calculator TCalculator, whose result can be put into the field.

#include "platform/ui/StdCtrls.h"

#include <vector>

namespace qx {

// What a money edit that takes no negative amounts (MinusKey off) says when a "-" is typed
// into it or put into it from the calculator.
inline constexpr const char* NegativeAmountRefused = "This field does not accept negative amounts!";

// The places to which the calculator rounds its results: the CentDigits of the money edit
// that last received the focus.
extern int CalculatorPlaces;

// The value rounded to places and written US style with "," between thousands, the sign
// first and an optional "$" after it ("-$1,234.50").
QString FormattedAmount(double value, int places, bool dollarSign);

class TDollarEdit : public TEdit {
public:
  explicit TDollarEdit(TComponent* owner);

  bool RequiredField = false; // a zero value may not be left in the field
  bool MinusKey = true;       // "-" may be typed; off, a typed "-" is refused with a message
  double MaxValue = 0;        // upper limit of typed values; 0: none
  double MinValue = 0;        // lower limit of typed values; 0: none

  int DollarDigits() const { return Dollars; }
  // Digits before the point ("-" counts as one), 1 to 12.
  void SetDollarDigits(int digits);
  int CentDigits() const { return Cents; }
  // Digits after the point and the places of rounding, 0 to 6.
  void SetCentDigits(int digits);
  bool Currency() const { return ShowDollarSign; }
  void SetCurrency(bool currency);
  // The colour of values that are not negative (negative ones are red).
  QColor FontColor;

  // What the field shows or holds at this moment, as a number.
  double Value() const;
  // Values above 999,999,999,999.99 are held as that; the value shows rounded.
  void SetValue(double value);

protected:
  void DoEnter() override;
  void DoExit() override;
  // A read-only field ignores keys altogether and fires no key event.
  void KeyDown(int& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;
  void KeyUp(int& key, TShiftState shift) override;
  void DblClick() override;

private:
  void Display();
  void ReadBack();
  void OpenCalculator();
  void RefuseLimit(const QString& text, double limit);

  int Dollars = 9;
  int Cents = 2;
  bool ShowDollarSign = false;
  double Stored = 0;
  bool FirstKey = false;
  QColor DefaultColor;
};

// The calculator that a money edit opens: a modal form with a display and buttons, each
// button also worked by a key.
class TCalculator : public TForm {
public:
  explicit TCalculator(TComponent* owner);

  static constexpr int iDigit = 1, iDecimal = 2, iClear = 3, iOper = 4, iGetRcl = 5;
  static constexpr int iMaxChars = 17;

  double Oper1 = 0, Oper2 = 0, Stored = 0;
  int NumOper = 0;
  int LastInput = 0;
  QChar OperFlag = u' ';
  bool DecFlag = false;
  bool PutKey = false;
  QString FieldText;

  QString DisplayText() const;
  TButton* Button(const QString& caption) const;

private:
  void Press(const QString& caption);
  void Digit(QChar digit);
  void DecimalPoint();
  void Operator(QChar op);
  void ClearEntry();
  void Reset();
  void DeleteLast();
  void SetDisplay(const QString& text);
  double DisplayValue() const;
  void FormKeyDown(int& key);
  void FormKeyPress(QChar& key);

  TPanel* Display;
  std::vector<TButton*> Buttons;
};

} // namespace qx

/*
 * Computes the data-driven values of a report and prints them: data texts and memos, two-operand
 * calculations, aggregates, and sections that mirror another section chosen by a data value.
 * Operands are resolved by GetCalcValue, and arithmetic without a finite result becomes 0. An
 * aggregate listens to its controller and initializer; a printing TDuzoCalcController sends the
 * initial value first and the new-data call second, upon which its listeners reset and accumulate.
 * Data texts, memos and calc texts show a placeholder until the project is printing. A data mirror
 * section swaps its mirror in InitPrintState and must be put back by DonePrintState.
 */
#include "report/components/RvCsData.h"

#include "report/components/RvCsRpt.h"

#include "report/engine/composer/RpBase.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvUtil.h"

#include "platform/sys/Formats.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList BooleanNames = {"False", "True"};
const QStringList CalcTypeNames = {"ctCount", "ctSum", "ctMin", "ctMax", "ctAverage"};
const QStringList DisplayTypeNames = {"dtNumericFormat", "dtDateTimeFormat"};
const QStringList OperatorNames = {"coAdd",     "coSub",   "coMul",     "coDiv",    "coMod",
                                   "coExp",     "coGreater", "coLesser", "coAverage"};
const QStringList FunctionNames = {
    "cfNone",      "cfTrunc",      "cfFrac",       "cfRound",       "cfNeg",        "cfAbs",       "cfSin",
    "cfCos",       "cfArcTan",     "cfSqr",        "cfSqrt",        "cfInc",        "cfDec",       "cfRandom",
    "cfRound1",    "cfRound2",     "cfRound3",     "cfRound4",      "cfRound5",     "cfSecsToTime", "cfMinsToTime",
    "cfHoursToTime", "cfTimeToSecs", "cfTimeToMins", "cfTimeToHours", "cfPercent"};

const QString CalcNewData = QStringLiteral("CalcNewData");
const QString CalcInitData = QStringLiteral("CalcInitData");

// The integer part of x when it fits a 64-bit integer, as the integer conversions of the
// calculations require; nothing otherwise.
std::optional<double> IntegerPart(double x) {
  // The comparison is negated so that NaN fails it too, along with the infinities. -2^63 is also
  // turned away, although it would fit.
  if (!(std::fabs(x) < 9223372036854775808.0)) return std::nullopt;
  return std::trunc(x);
}

// x taken to the nearest integer, ties to the even one.
std::optional<double> RoundEven(double x) {
  // IntegerPart serves as the range check only. nearbyint follows the current rounding mode, which
  // by default takes 2.5 to 2 and 3.5 to 4.
  if (!IntegerPart(x)) return std::nullopt;
  return std::nearbyint(x);
}

// Scales, rounds and scales back: 1.234 to 2 places goes through 123.4 and 123 to 1.23. Binary
// fractions show through: 1.005 times 100 is slightly below 100.5, so the result is 1. The range
// check applies to the scaled value, so 5 places give no result from about 9.2e13 upwards.
std::optional<double> RoundPlaces(double x, int places) {
  const double scale = std::pow(10.0, places);
  const std::optional<double> rounded = RoundEven(x * scale);
  if (!rounded) return std::nullopt;
  return *rounded / scale;
}

// Returns no value where the function cannot be worked out; ApplyCalcFunction turns that into 0.
// Infinity and NaN may still come out of here and are caught there as well.
std::optional<double> CalcFunction(TDuzoCalcFunction function, double x) {
  switch (function) {
  case cfNone: return x;
  case cfTrunc: return IntegerPart(x);
  case cfFrac: {
    const std::optional<double> whole = IntegerPart(x);
    if (!whole) return std::nullopt;
    // The fraction keeps the sign of x: -2.75 gives -0.75.
    return x - *whole;
  }
  case cfRound: return RoundEven(x);
  case cfNeg: return -x;
  case cfAbs: return std::fabs(x);
  case cfSin: return std::sin(x);
  case cfCos: return std::cos(x);
  case cfArcTan: return std::atan(x);
  case cfSqr: return x * x;
  case cfSqrt:
    if (x < 0) return std::nullopt;
    return std::sqrt(x);
  case cfInc: return x + 1;
  case cfDec: return x - 1;
  // generateDouble lies from 0 up to but not including 1, so the result differs each time the
  // value is read.
  case cfRandom: return x * QRandomGenerator::global()->generateDouble();
  case cfRound1:
  case cfRound2:
  case cfRound3:
  case cfRound4:
  // Relies on cfRound1 to cfRound5 being consecutive: cfRound3 yields 3 places.
  case cfRound5: return RoundPlaces(x, function - cfRound1 + 1);
  // Times are fractions of a day: 21600 seconds become 0.25, and cfTimeToSecs turns 0.25 back into
  // 21600.
  case cfSecsToTime: return x / 86400;
  case cfMinsToTime: return x / 1440;
  case cfHoursToTime: return x / 24;
  case cfTimeToSecs: return x * 86400;
  case cfTimeToMins: return x * 1440;
  case cfTimeToHours: return x * 24;
  case cfPercent: return x * 100;
  }
  return x;
}

// Combines two operands that already went through their own functions. An empty result means the
// operation is undefined for these values.
std::optional<double> Operate(TDuzoCalcOperator op, double a, double b) {
  switch (op) {
  case coAdd: return a + b;
  case coSub: return a - b;
  case coMul: return a * b;
  case coDiv:
    // Division by zero is a real 0 here, not an empty result, so TDuzoCalcOp still applies its
    // result function to it: with cfInc the outcome is 1.
    if (b == 0) return 0.0;
    return a / b;
  case coMod: {
    // Both operands are cut to integers first: 7.9 and 3.2 give 7 % 3 = 1. A divisor such as 0.5
    // becomes 0 and yields no result. As IntegerPart excludes -2^63, the overflowing case of -2^63
    // % -1 cannot arise.
    const std::optional<double> whole = IntegerPart(a), divisor = IntegerPart(b);
    if (!whole || !divisor || *divisor == 0) return std::nullopt;
    // The remainder has the sign of the dividend, as integer division gives it.
    return double(std::int64_t(*whole) % std::int64_t(*divisor));
  }
  case coExp:
    // The power is computed through the logarithm, so the base must be positive; a negative base
    // gives no result even for a whole exponent.
    if (a <= 0) return std::nullopt;
    return std::exp(b * std::log(a));
  case coGreater: return a > b ? a : b;
  case coLesser: return a < b ? a : b;
  case coAverage: return (a + b) / 2;
  }
  return a;
}

// An event that may replace a value: the value goes in, the event runs, its value comes out.
template <class Event, class T> T ValueThroughEvent(Event* event, T value) {
  // The event object carries the value in both directions. If nothing writes Value during Execute,
  // the input comes back unchanged.
  if (!event) return value;
  event->Value = value;
  event->Execute();
  return event->Value;
}

// A run of the component's project is printing: data components then show their values.
bool ProjectPrinting(const TDuzoComponent* component) {
  const TDuzoProjectManager* project = ProjectManagerOf(component);
  return project && project->Printing;
}

// Pairs the procedure with the object it is called on. Removing a listener takes the same pair as
// adding it.
TDuzoMethod Listener(TDuzoComponent* component, TDuzoListenProc code) { return {code, component}; }

// 0 for "CalcNewData", 1 for "CalcInitData" (ignoring case), -1 for another conversation.
int CalcConversation(const QString& conversation) {
  if (conversation.compare(CalcNewData, Qt::CaseInsensitive) == 0) return 0;
  if (conversation.compare(CalcInitData, Qt::CaseInsensitive) == 0) return 1;
  return -1;
}

// Moves a listener of the conversation from the speaker in field to value.
void MoveListener(TDuzoComponent*& field, TDuzoComponent* value, const QString& conversation,
                  const TDuzoMethod& listener) {
  // Returning early for the same speaker avoids registering twice. A null on either side means
  // there is no speaker, so assigning null just unsubscribes.
  if (field == value) return;
  if (field) field->RemoveListener(conversation, listener);
  field = value;
  if (field) field->AddListener(conversation, listener);
}

// A member of an operand as a property (TDuzoCalcOp publishes each for both sources).
template <class T>
TPropInfo OperandProperty(const QString& name, K kind, int index, T TDuzoCalcOperand::*member,
                          std::optional<std::int64_t> def = std::nullopt, const QStringList* names = nullptr,
                          const TDuzoClassInfo& (*propClass)() = nullptr) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Default = def;
  p.Names = names;
  p.PropClassOf = propClass;
  // Index and member pointer are captured, so one template covers both sources. The cast requires
  // the property to belong to a TDuzoCalcOp, and the setter below writes the field directly.
  p.Get = [index, member](const TPublished& o) {
    return prop::ToValue(static_cast<const TDuzoCalcOp&>(o).Source(index).*member);
  };
  p.Set = [index, member](TPublished& o, const TPropValue& v) {
    static_cast<TDuzoCalcOp&>(o).Source(index).*member = prop::FromValue<T>(v);
  };
  return p;
}

// The five properties of one source, in the project file's order.
void AddOperandProperties(std::vector<TPropInfo>& props, int index) {
  // Property names count from 1 while the sources count from 0: index 0 publishes Src1CalcVar,
  // Src1DataField and so on.
  const QString prefix = QStringLiteral("Src%1").arg(index + 1);
  props.push_back(OperandProperty(prefix + "CalcVar", K::Class, index, &TDuzoCalcOperand::CalcVar, 0, nullptr,
                                  &TDuzoCalcVariable::StaticClass));
  props.push_back(OperandProperty(prefix + "DataField", K::UnicodeString, index, &TDuzoCalcOperand::DataField));
  props.push_back(OperandProperty(prefix + "DataView", K::Class, index, &TDuzoCalcOperand::DataView, 0, nullptr,
                                  &TDuzoBaseDataView::StaticClass));
  props.push_back(OperandProperty(prefix + "Value", K::Float, index, &TDuzoCalcOperand::Value));
  props.push_back(OperandProperty(prefix + "Function", K::Enumeration, index, &TDuzoCalcOperand::Function, cfNone,
                                  &FunctionNames));
}

// The properties that calc variables, calc texts and aggregates publish under the same names.
template <class C> TPropInfo SharedProperty(const QString& name) {
  // A class without these members drops the block at compile time, which lets one function serve
  // classes with different sets. Asking such a class for one of these names ends at the throw
  // below.
  if constexpr (requires { &C::DestParam; }) {
    if (name == "DestParam") return prop::Make("DestParam", K::UnicodeString, &C::DestParam, &C::SetDestParam);
    if (name == "DestPIVar") return prop::Make("DestPIVar", K::UnicodeString, &C::DestPIVar, &C::SetDestPIVar);
    if (name == "OnGetValue")
      return prop::Make("OnGetValue", K::Class, &C::OnGetValue, &C::SetOnGetValue, std::nullopt, nullptr,
                        &TDuzoFloatEvent::StaticClass);
  }
  if (name == "DisplayFormat")
    return prop::Make("DisplayFormat", K::UnicodeString, &C::DisplayFormat, &C::SetDisplayFormat);
  if (name == "DisplayType")
    return prop::Make("DisplayType", K::Enumeration, &C::DisplayType, &C::SetDisplayType, dtNumericFormat,
                      &DisplayTypeNames);
  if constexpr (requires { &C::CalcType; }) {
    if (name == "CalcType")
      return prop::Make("CalcType", K::Enumeration, &C::CalcType, &C::SetCalcType, ctSum, &CalcTypeNames);
    if (name == "Controller")
      return prop::Make("Controller", K::Class, &C::Controller, &C::SetController, 0, nullptr,
                        &TDuzoComponent::StaticClass);
    if (name == "Initializer")
      return prop::Make("Initializer", K::Class, &C::Initializer, &C::SetInitializer, 0, nullptr,
                        &TDuzoComponent::StaticClass);
    if (name == "CountBlanks")
      return prop::Make("CountBlanks", K::Enumeration, &C::CountBlanks, &C::SetCountBlanks, 1, &BooleanNames);
    if (name == "CountNulls")
      return prop::Make("CountNulls", K::Enumeration, &C::CountNulls, &C::SetCountNulls, 0, &BooleanNames);
    if (name == "CountValue") return prop::Make("CountValue", K::UnicodeString, &C::CountValue, &C::SetCountValue);
    if (name == "DataView")
      return prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr,
                        &TDuzoBaseDataView::StaticClass);
    if (name == "DataField") return prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField);
    if (name == "RunningTotal")
      return prop::Make("RunningTotal", K::Enumeration, &C::RunningTotal, &C::SetRunningTotal, 0, &BooleanNames);
    if (name == "OnCalcValue")
      return prop::Make("OnCalcValue", K::Class, &C::OnCalcValue, &C::SetOnCalcValue, std::nullopt, nullptr,
                        &TDuzoFloatEvent::StaticClass);
  }
  // A misspelt name shows up when the class table is first built, not at compile time.
  throw EDuzoException(QStringLiteral("No shared calculation property ") + name);
}

template <class C> std::vector<TPropInfo> SharedProperties(const QStringList& names) {
  std::vector<TPropInfo> props;
  for (const QString& name : names) props.push_back(SharedProperty<C>(name));
  return props;
}

} // namespace

// ---- Values ----

double ApplyCalcFunction(TDuzoCalcFunction function, double x) {
  // An empty result, infinity and NaN all become 0, so callers can count on a finite number:
  // cfSqrt of -4 gives 0.
  const std::optional<double> result = CalcFunction(function, x);
  return result && std::isfinite(*result) ? *result : 0.0;
}

QString FormatCalcValue(TDuzoDisplayType displayType, const QString& format, double value) {
  return displayType == dtDateTimeFormat ? FormatDateTime(format, value) : FormatFloat(format, value);
}

// Takes the first source that applies: a calc variable that is not null, then the data field, then
// the constant Value. A null calc variable therefore falls through to the field. The operand's
// function is applied last, whichever source supplied the value.
double GetCalcValue(const TDuzoComponent* owner, const TDuzoCalcOperand& operand, bool& notNull) {
  notNull = true;
  double value = operand.Value;
  if (operand.CalcVar && !operand.CalcVar->IsNull()) {
    value = operand.CalcVar->GetValue();
  } else if (!operand.DataField.isEmpty()) {
    // A name that the view knows is read as a number directly, and only this path can report null.
    // Anything else is evaluated as text and its numeric part converted, with 0 when there is
    // none.
    if (TDuzoDataField* field = operand.DataView ? operand.DataView->FieldByName(operand.DataField) : nullptr) {
      value = field->GetAsFloat();
      notNull = !field->IsNull();
    } else {
      value = StrToFloatDefault(
          ExtractNumericText(EvaluateDataText(owner, operand.DataView, operand.DataField)), 0);
    }
  }
  return ApplyCalcFunction(operand.Function, value);
}

// ---- TDuzoCalcVariable ----

const TDuzoClassInfo& TDuzoCalcVariable::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoCalcVariable", &TDuzoComponent::StaticClass(), {}, nullptr};
  return info;
}

double TDuzoCalcVariable::ValueAfterEvent(double value) const { return ValueThroughEvent(FOnGetValue.get(), value); }

// Printing a calc variable draws nothing here; it stores the formatted value in a project
// parameter, a report variable or both. Subclasses supply the number through GetValue.
void TDuzoCalcVariable::PrintSelf(TBaseReport* report) {
  // With no destination the value is not even computed, so an OnGetValue event does not run from
  // here.
  if (FDestParam.isEmpty() && FDestPIVar.isEmpty()) return;
  const QString text = FormatCalcValue(FDisplayType, FDisplayFormat, GetValue());
  if (!FDestParam.isEmpty())
    if (TDuzoProjectManager* project = ProjectManagerOf(this)) project->SetParam(FDestParam, text);
  // The parameter needs a project and the variable needs a report; whichever is lacking is skipped
  // on its own.
  if (!FDestPIVar.isEmpty() && report) report->SetPIVar(FDestPIVar, text);
}

// ---- TDuzoCalcOp ----

const TDuzoClassInfo& TDuzoCalcOp::StaticClass() {
  using C = TDuzoCalcOp;
  static const TDuzoClassInfo info = [] {
    std::vector<TPropInfo> props = SharedProperties<C>({"DestParam", "DestPIVar", "DisplayFormat", "DisplayType"});
    props.push_back(prop::Make("Operator", K::Enumeration, &C::Operator, &C::SetOperator, coAdd, &OperatorNames));
    props.push_back(prop::Make("ResultFunction", K::Enumeration, &C::ResultFunction, &C::SetResultFunction, cfNone,
                               &FunctionNames));
    AddOperandProperties(props, 0);
    AddOperandProperties(props, 1);
    props.push_back(SharedProperty<C>("OnGetValue"));
    return TDuzoClassInfo{"TDuzoCalcOp", &TDuzoCalcVariable::StaticClass(), std::move(props),
                          [](TComponent* owner) -> TPublished* { return new TDuzoCalcOp(owner); }};
  }();
  return info;
}

// Each source passes through its own function, then the operator, the result function and at last
// the OnGetValue event. Sources 6 and 4 with coSub and cfSqr give 2 and then 4.
double TDuzoCalcOp::GetValue() const {
  // An operation reached again through its own sources reads 0.
  if (FEvaluating) return 0;
  // Covers the whole evaluation, the event included. If A is B + 1 and B is A + 2, reading A asks
  // B, which reads A as 0 and returns 2, so A gives 3.
  const FlagScope evaluating(FEvaluating);
  bool notNull = true;
  const double a = GetCalcValue(this, FSrc[0], notNull);
  const double b = GetCalcValue(this, FSrc[1], notNull);
  const std::optional<double> combined = Operate(FOperator, a, b);
  double result = 0;
  // An undefined or infinite combination stays 0 and skips the result function, unlike a division
  // by zero, which Operate already reports as 0.
  if (combined && std::isfinite(*combined)) result = ApplyCalcFunction(FResultFunction, *combined);
  return ValueAfterEvent(result);
}

// Null if a calc variable among the sources is null; a null data field does not count. It shares
// its flag with GetValue, so a circular chain ends and an operation being evaluated answers false.
bool TDuzoCalcOp::IsNull() const {
  if (FEvaluating) return false;
  const FlagScope evaluating(FEvaluating);
  for (const TDuzoCalcOperand& source : FSrc)
    if (source.CalcVar && source.CalcVar->IsNull()) return true;
  return false;
}

// Both sources hold pointers to other components, and each of them has to follow a replacement.
void TDuzoCalcOp::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoCalcVariable::ChangeReference(oldComponent, newComponent);
  for (TDuzoCalcOperand& source : FSrc) {
    ReplaceReference(source.CalcVar, oldComponent, newComponent);
    ReplaceReference(source.DataView, oldComponent, newComponent);
  }
}

// ---- Aggregates ----

void TDuzoCalcAccumulator::Reset(TDuzoCalcType calcType, double v) {
  // The start value v applies to counts and sums only; minimum, maximum and average begin empty. A
  // count takes the integer part, so 5.9 starts at 5, and a value beyond 32 bits starts at 0.
  Count = 0;
  Total = 0;
  if (calcType == ctCount) {
    const std::optional<double> whole = IntegerPart(v);
    if (whole && std::fabs(*whole) <= std::numeric_limits<std::int32_t>::max()) Count = std::int32_t(*whole);
  } else if (calcType == ctSum) {
    Total = v;
  }
}

// Count and Total change meaning with the type: for ctMin and ctMax, Total is the extreme so far
// and Count merely marks that there is one. The type must therefore stay the same between Reset
// and Result.
void TDuzoCalcAccumulator::Accumulate(TDuzoCalcType calcType, double x, const QString& text, bool countBlanks,
                                      const QString& countValue) {
  switch (calcType) {
  case ctCount:
    // Text without a number reads as 0, so with blanks excluded a zero may still count if its text
    // equals countValue: "Yes" is counted when countValue is "Yes". Other values count when
    // countValue is empty or equals their text.
    if (!countBlanks && x == 0) {
      if (text == countValue) ++Count;
    } else if (countValue.isEmpty() || text == countValue) {
      ++Count;
    }
    break;
  case ctSum: Total += x; break;
  case ctMin:
  case ctMax:
    // The first value is taken unconditionally, since comparing with the initial 0 would give 0 as
    // the minimum of 5, 3 and 8 instead of 3.
    if (Count == 0 || (calcType == ctMin ? x < Total : x > Total)) {
      Total = x;
      Count = 1;
    }
    break;
  case ctAverage:
    Total += x;
    // With blanks excluded, zeros do not enlarge the divisor: 4, 0 and 8 average to 6, and to 4
    // when blanks count.
    if (countBlanks || x != 0) ++Count;
    break;
  }
}

// Minimum, maximum and average of nothing read 0, which also keeps the average from dividing by
// zero.
double TDuzoCalcAccumulator::Result(TDuzoCalcType calcType) const {
  switch (calcType) {
  case ctCount: return Count;
  case ctSum: return Total;
  case ctMin:
  case ctMax: return Count == 0 ? 0 : Total;
  case ctAverage: return Count == 0 ? 0 : Total / Count;
  }
  return 0;
}

template <class Base> TDuzoCalcAggregate<Base>::TDuzoCalcAggregate(TComponent* owner) : Base(owner) {}

// Storing the controller and subscribing to it are one step, so FController must not be assigned
// directly. The member pointer is cast to the general listener type and is paired with this
// object, which has that member.
template <class Base> void TDuzoCalcAggregate<Base>::SetController(TDuzoComponent* value) {
  MoveListener(FController, value, CalcNewData,
               Listener(this, static_cast<TDuzoListenProc>(&TDuzoCalcAggregate::CalcNewDataListen)));
}

template <class Base> void TDuzoCalcAggregate<Base>::SetInitializer(TDuzoComponent* value) {
  MoveListener(FInitializer, value, CalcInitData,
               Listener(this, static_cast<TDuzoListenProc>(&TDuzoCalcAggregate::CalcInitDataListen)));
}

// Takes in one value each time the controller announces new data. It reads the value, lets
// OnCalcValue change it, drops nulls where they matter and hands the rest to the accumulator.
template <class Base> void TDuzoCalcAggregate<Base>::CalcNewDataListen(TDuzoComponent* speaker, void*) {
  TDuzoCalcVariable* source = SourceVar();
  // A null source variable skips the row altogether, before GetCalcValue could fall back to the
  // data field.
  if (source && source->IsNull()) return;
  bool notNull = true;
  const double raw = GetCalcValue(this, {source, FDataField, FDataView, 0, cfNone}, notNull);
  const double x = ValueThroughEvent(FOnCalcValue.get(), raw);
  // A null field is left out of counts and averages; for sum, minimum and maximum the value read
  // still goes in. OnCalcValue has already run by then.
  if (!notNull && (FCalcType == ctCount || FCalcType == ctAverage)) return;
  // The text matters to ctCount alone, which compares it with CountValue.
  const QString text = EvaluateDataText(TextContext(speaker), FDataView, FDataField);
  Calc.Accumulate(FCalcType, x, text, FCountBlanks, FCountValue);
}

template <class Base> void TDuzoCalcAggregate<Base>::CalcInitDataListen(TDuzoComponent*, void* messageData) {
  // A speaker of this conversation has to send a pointer to a double, or null for a start at 0.
  // The value is copied during the call.
  ResetCalc(messageData ? *static_cast<const double*>(messageData) : 0.0);
}

template <class Base> void TDuzoCalcAggregate<Base>::BeforeReport() {
  // Clears what an earlier run left behind, so a second print of the same project does not
  // continue its totals.
  ResetCalc(0);
  Base::BeforeReport();
}

// Without RunningTotal each printed value covers what arrived since the last one: after 2 and 3
// print as 5, a following 4 prints as 4. With it, the second print shows 9.
template <class Base> void TDuzoCalcAggregate<Base>::AfterPrintReset() {
  if (!FRunningTotal) ResetCalc(0);
}

template <class Base>
void TDuzoCalcAggregate<Base>::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  Base::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FDataView, oldComponent, newComponent);
  // Goes through the setter so that the subscription moves along with the pointer. The old
  // component must still exist, as its RemoveListener is called. The test for null keeps an unset
  // controller from matching a null oldComponent.
  if (oldComponent && FController == oldComponent) SetController(newComponent);
  if (oldComponent && FInitializer == oldComponent) SetInitializer(newComponent);
}

// The template's member bodies are in this source file, so every base it is used with needs an
// instantiation here.
template class TDuzoCalcAggregate<TDuzoCalcVariable>;
template class TDuzoCalcAggregate<TDuzoText>;

// ---- TDuzoCalcTotal ----

const TDuzoClassInfo& TDuzoCalcTotal::StaticClass() {
  using C = TDuzoCalcTotal;
  static const TDuzoClassInfo info = [] {
    std::vector<TPropInfo> props = SharedProperties<C>({"CalcType"});
    // CalcVar belongs to this class and stands second in the table, so the shared properties are
    // fetched in two portions around it.
    props.push_back(prop::Make("CalcVar", K::Class, &C::CalcVar, &C::SetCalcVar, 0, nullptr,
                               &TDuzoCalcVariable::StaticClass));
    for (TPropInfo& p : SharedProperties<C>({"Controller", "Initializer", "CountBlanks", "CountNulls", "CountValue",
                                             "DataView", "DataField", "DestParam", "DestPIVar", "DisplayFormat",
                                             "DisplayType", "RunningTotal", "OnCalcValue", "OnGetValue"}))
      props.push_back(std::move(p));
    return TDuzoClassInfo{"TDuzoCalcTotal", &TDuzoCalcVariable::StaticClass(), std::move(props),
                          [](TComponent* owner) -> TPublished* { return new TDuzoCalcTotal(owner); }};
  }();
  return info;
}

// The event alters the value handed out, not the accumulated total, and runs at every read.
double TDuzoCalcTotal::GetValue() const { return ValueAfterEvent(GetCalcResult()); }

void TDuzoCalcTotal::PrintSelf(TBaseReport* report) {
  // The base publishes the total first; resetting before that would publish the cleared value.
  TDuzoCalcVariable::PrintSelf(report);
  AfterPrintReset();
}

void TDuzoCalcTotal::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoCalcAggregate::ChangeReference(oldComponent, newComponent);
  // FCalcVar is this class's own pointer; the aggregate takes care of the view, controller and
  // initializer.
  ReplaceReference(FCalcVar, oldComponent, newComponent);
}

// ---- TDuzoCalcController ----

TDuzoCalcController::TDuzoCalcController(TComponent* owner) : TDuzoComponent(owner) {}

TDuzoCalcController::~TDuzoCalcController() = default;

const TDuzoClassInfo& TDuzoCalcController::StaticClass() {
  using C = TDuzoCalcController;
  static const TDuzoClassInfo info{
      "TDuzoCalcController", &TDuzoComponent::StaticClass(),
      {prop::Make("InitCalcVar", K::Class, &C::InitCalcVar, &C::SetInitCalcVar, 0, nullptr,
                  &TDuzoCalcVariable::StaticClass),
       prop::Make("InitDataField", K::UnicodeString, &C::InitDataField, &C::SetInitDataField),
       prop::Make("InitValue", K::Float, &C::InitValue, &C::SetInitValue)},
      [](TComponent* owner) -> TPublished* { return new TDuzoCalcController(owner); }};
  return info;
}

// Returns the address of the owning pointer, not the list, so that AddListener can create the list
// on first use. Conversations other than the two calculation ones give nullptr.
std::unique_ptr<TDuzoMethodList>* TDuzoCalcController::ListOf(const QString& conversation) {
  switch (CalcConversation(conversation)) {
  case 0: return &CalcNewDataListenList;
  case 1: return &CalcInitDataListenList;
  default: return nullptr;
  }
}

// Registers with the base class and also in the controller's own list, which is the one PrintSelf
// calls.
void TDuzoCalcController::AddListener(const QString& conversation, const TDuzoMethod& method) {
  TDuzoComponent::AddListener(conversation, method);
  std::unique_ptr<TDuzoMethodList>* list = ListOf(conversation);
  if (!list) return;
  if (!*list) *list = std::make_unique<TDuzoMethodList>();
  (*list)->AddMethod(method);
}

void TDuzoCalcController::RemoveListener(const QString& conversation, const TDuzoMethod& method) {
  TDuzoComponent::RemoveListener(conversation, method);
  // Mirrors AddListener, but a list that was not created yet is left that way.
  if (std::unique_ptr<TDuzoMethodList>* list = ListOf(conversation); list && *list) (*list)->RemoveMethod(method);
}

bool TDuzoCalcController::Habla(const QString& conversation) const {
  // True for the two calculation conversations, in upper or lower case.
  return CalcConversation(conversation) >= 0;
}

// Draws nothing; printing the controller is the signal that drives its aggregates.
void TDuzoCalcController::PrintSelf(TBaseReport*) {
  bool notNull = true;
  // The start value comes from InitCalcVar, then InitDataField, then InitValue. No view is passed,
  // so the field entry is evaluated as data text.
  double initial = GetCalcValue(this, {FInitCalcVar, FInitDataField, nullptr, FInitValue, cfNone}, notNull);
  // Initialisation must come first, or it would wipe out the value just added. A sum that uses
  // this component as both initializer and controller, with a start of 100 and a new value of 5,
  // ends at 105. The address of the local is valid during the call only.
  CallListeners(CalcInitDataListenList.get(), &initial);
  CallListeners(CalcNewDataListenList.get(), nullptr);
}

void TDuzoCalcController::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoComponent::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FInitCalcVar, oldComponent, newComponent);
  if (!oldComponent) return;
  for (TDuzoMethodList* list : {CalcNewDataListenList.get(), CalcInitDataListenList.get()}) {
    if (!list) continue;
    // A replacement takes over the old listener's entries; without one they are removed, so the
    // next print does not call an object that is gone.
    if (newComponent) list->ReplaceObject(oldComponent, newComponent);
    else list->RemoveObject(oldComponent);
  }
}

// ---- TDuzoDataText ----

const TDuzoClassInfo& TDuzoDataText::StaticClass() {
  using C = TDuzoDataText;
  static const TDuzoClassInfo info{
      "TDuzoDataText", &TDuzoText::StaticClass(),
      {prop::Make("Truncate", K::Enumeration, &C::Truncate, &C::SetTruncate, 1, &BooleanNames),
       prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField),
       prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       prop::Make("LookupDataView", K::Class, &C::LookupDataView, &C::SetLookupDataView, 0, nullptr,
                  &TDuzoBaseDataView::StaticClass),
       prop::Make("LookupField", K::UnicodeString, &C::LookupField, &C::SetLookupField),
       prop::Make("LookupDisplay", K::UnicodeString, &C::LookupDisplay, &C::SetLookupDisplay),
       prop::Make("LookupInvalid", K::UnicodeString, &C::LookupInvalid, &C::SetLookupInvalid)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataText(owner); }};
  return info;
}

// Matches the default of 1 that the table gives Truncate; the two have to change together.
TDuzoDataText::TDuzoDataText(TComponent* owner) : TDuzoText(owner) { SetTruncate(true); }

QString TDuzoDataText::GetText() const {
  // Outside printing a placeholder is shown: the component's name without a field, the field
  // itself, or, with a lookup, field A and display field B of view V as A»V.B.
  if (!ProjectPrinting(this)) {
    if (FDataField.isEmpty()) return Name();
    if (!LookupSet()) return FDataField;
    return FDataField + QChar(0x00BB) + FLookupDataView->Name() + '.' + FLookupDisplay;
  }
  QString text = EvaluateDataText(this, FDataView, FDataField);
  if (!LookupSet()) return text;
  // When the lookup view is the data view itself, the display field is read from the same view and
  // no search is made. Otherwise the key goes to LookupFieldValue as text and, if there is a data
  // view, also as a field.
  if (FLookupDataView == FDataView) return EvaluateDataText(this, FDataView, FLookupDisplay);
  return LookupFieldValue(FLookupDataView, text, FDataView ? FDataView->FieldByName(FDataField) : nullptr,
                          FLookupField, FLookupDisplay, FLookupInvalid);
}

void TDuzoDataText::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoText::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FDataView, oldComponent, newComponent);
  ReplaceReference(FLookupDataView, oldComponent, newComponent);
}

// ---- TDuzoDataMemo ----

const TDuzoClassInfo& TDuzoDataMemo::StaticClass() {
  using C = TDuzoDataMemo;
  static const TDuzoClassInfo info{
      "TDuzoDataMemo", &TDuzoMemo::StaticClass(),
      {prop::Make("ContainsRTF", K::Enumeration, &C::ContainsRTF, &C::SetContainsRTF, 0, &BooleanNames),
       prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField),
       prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataMemo(owner); }};
  return info;
}

QString TDuzoDataMemo::GetText() const {
  // The brackets set the design placeholder apart from real text: field Notes shows as [Notes].
  if (!ProjectPrinting(this)) return '[' + (FDataField.isEmpty() ? Name() : FDataField) + ']';
  return EvaluateDataText(this, FDataView, FDataField);
}

// The buffer holds the prepared value: empty once every line printed, and empty from the
// start for an empty value.
bool TDuzoDataMemo::AllowPrint() const { return !MemoEmpty() && TDuzoMemo::AllowPrint(); }

void TDuzoDataMemo::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoMemo::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FDataView, oldComponent, newComponent);
}

// ---- TDuzoCalcText ----

const TDuzoClassInfo& TDuzoCalcText::StaticClass() {
  using C = TDuzoCalcText;
  static const TDuzoClassInfo info{
      "TDuzoCalcText", &TDuzoText::StaticClass(),
      SharedProperties<C>({"CalcType", "Controller", "CountBlanks", "CountNulls", "CountValue", "DataView",
                           "DataField", "DisplayFormat", "DisplayType", "Initializer", "RunningTotal",
                           "OnCalcValue"}),
      [](TComponent* owner) -> TPublished* { return new TDuzoCalcText(owner); }};
  return info;
}

QString TDuzoCalcText::GetText() const {
  if (!ProjectPrinting(this)) {
    // Indexed by the calculation type, so the order must follow the enumeration: ctSum with field
    // Price shows Sum(Price).
    static const char* const Prefixes[] = {"Count(", "Sum(", "Min(", "Max(", "Avg("};
    return QLatin1String(Prefixes[CalcType()]) + (DataField().isEmpty() ? Name() : DataField()) + ')';
  }
  // Result gives 0 for an average of nothing, so the empty case has to be caught here to tell it
  // from a true average of 0.
  if (CalcType() == ctAverage && Count() == 0) return Trans(QStringLiteral("undefined"));
  return FormatCalcValue(FDisplayType, FDisplayFormat, Value());
}

void TDuzoCalcText::PrintSelf(TBaseReport* report) {
  // Leaving early also skips the reset, so values keep collecting until the text does print.
  if (!AllowPrint()) return;
  TDuzoText::PrintSelf(report);
  AfterPrintReset();
}

void TDuzoCalcText::DefineOverrides(TDuzoFiler& filer) {
  TDuzoCalcAggregate::DefineOverrides(filer);
  // The extra name is for reading only: a value stored as ControllerBand is read into Controller.
  if (!filer.IsReader()) return;
  filer.OverrideProperty(
      QStringLiteral("ControllerBand"),
      [this](TDuzoFiler& reader) {
        // The cast relies on the IsReader test above. Reading through the property uses
        // SetController, which also subscribes.
        static_cast<TDuzoReader&>(reader).ReadProperty(this, ClassInfo().FindProperty(QStringLiteral("Controller")));
      },
      {});
}

// ---- Data mirrors ----

const TDuzoClassInfo& TDuzoDataMirror::StaticClass() {
  using C = TDuzoDataMirror;
  static const TDuzoClassInfo info{
      "TDuzoDataMirror", nullptr,
      {prop::Make("DataValue", K::UnicodeString, &C::DataValue, &C::SetDataValue),
       prop::Make("IsDefault", K::Enumeration, &C::IsDefault, &C::SetIsDefault, 0, &BooleanNames),
       prop::Make("SectionMirror", K::Class, &C::SectionMirror, &C::SetSectionMirror, 0, nullptr,
                  &TDuzoSection::StaticClass)},
      [](TComponent*) -> TPublished* { return new TDuzoDataMirror; }};
  return info;
}

// Copies the pointer to the section, not the section, so both mirrors refer to the same one. A
// source of another class is passed on to the base.
void TDuzoDataMirror::Assign(const TPublished& source) {
  const auto* mirror = dynamic_cast<const TDuzoDataMirror*>(&source);
  if (!mirror) return TPublished::Assign(source);
  FDataValue = mirror->FDataValue;
  FSectionMirror = mirror->FSectionMirror;
  FIsDefault = mirror->FIsDefault;
}

const TDuzoClassInfo& TDuzoDataMirrorList::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoDataMirrorList", &TDuzoPersistentList::StaticClass(), {},
                                   [](TComponent*) -> TPublished* { return new TDuzoDataMirrorList; }};
  return info;
}

// Ignores both arguments: whatever class is named, the new item is a TDuzoDataMirror.
TPublished* TDuzoDataMirrorList::CreateItem(const QString&, TComponent*) { return new TDuzoDataMirror; }

const TDuzoClassInfo& TDuzoDataMirrorSection::StaticClass() {
  using C = TDuzoDataMirrorSection;
  static const TDuzoClassInfo info{
      "TDuzoDataMirrorSection", &TDuzoSection::StaticClass(),
      {prop::Make("CompareCase", K::Enumeration, &C::CompareCase, &C::SetCompareCase, 0, &BooleanNames),
       prop::Make("DataField", K::UnicodeString, &C::DataField, &C::SetDataField),
       prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       [] {
         TPropInfo p = prop::Make("DataMirrors", K::Class, &C::DataMirrors, &C::SetDataMirrors, std::nullopt,
                                  nullptr, &TDuzoPersistentList::StaticClass);
         // Only a list with items is written.
         p.Stored = [](const TPublished& o) { return static_cast<const C&>(o).DataMirrors()->Count() > 0; };
         return p;
       }(),
       prop::Make("OnMirrorValue", K::Class, &C::OnMirrorValue, &C::SetOnMirrorValue, std::nullopt, nullptr,
                  &TDuzoStringEvent::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataMirrorSection(owner); }};
  return info;
}

TDuzoDataMirrorSection::TDuzoDataMirrorSection(TComponent* owner)
    : TDuzoSection(owner), FDataMirrors(std::make_unique<TDuzoDataMirrorList>()) {}

TDuzoDataMirrorSection::~TDuzoDataMirrorSection() = default;

void TDuzoDataMirrorSection::SetDataMirrors(TDuzoPersistentList* value) {
  // Null leaves the present list in place, and assigning the list to itself must not destroy it
  // halfway.
  if (!value || value == FDataMirrors.get()) return;
  // Copies item by item, so the caller keeps its own list; items of other classes are dropped. The
  // old list lives until the copy is complete, after which pointers into it are invalid.
  auto copy = std::make_unique<TDuzoDataMirrorList>();
  for (int i = 0; i < value->Count(); ++i)
    if (const auto* mirror = dynamic_cast<const TDuzoDataMirror*>(value->Item(i))) {
      auto* item = new TDuzoDataMirror;
      item->Assign(*mirror);
      copy->Add(item);
    }
  FDataMirrors = std::move(copy);
}

// The first item whose value matches wins, even if a default stands before it; the first default
// with a section serves when none matches. With neither, the result is null. A matching item
// without a section also gives null, not the default.
TDuzoSection* TDuzoDataMirrorSection::ChooseMirror() const {
  const QString value = ValueThroughEvent(FOnMirrorValue.get(), EvaluateDataText(this, FDataView, FDataField));
  TDuzoSection* fallback = nullptr;
  for (int i = 0; i < FDataMirrors->Count(); ++i) {
    const TDuzoDataMirror* item = FDataMirrors->Mirror(i);
    if (item->IsDefault() && !fallback) fallback = item->SectionMirror();
    if (item->DataValue().compare(value, FCompareCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
      return item->SectionMirror();
  }
  return fallback;
}

// Chooses the mirror for this print and remembers what DonePrintState has to put back. A second
// call before that does nothing.
void TDuzoDataMirrorSection::InitPrintState() {
  if (Initialized) return;
  // Has to be saved before SetMirror below replaces it.
  FSaveMirror = Mirror();
  // Initialized is set before the chain goes on, so a chain that comes back here stops.
  Initialized = true;
  TDuzoSection* choice = ChooseMirror();
  // Mirroring copies the chosen section's values onto this one; the values that choose stay
  // this section's own, or a chosen data mirror section would choose for it next time.
  FSaveMirrorOverride = MirrorOverride();
  SetMirrorOverride(FSaveMirrorOverride + QStringLiteral("`CompareCase`DataField`DataMirrors`DataView"));
  SetMirror(choice);
  // A chosen data mirror section chooses in its turn, unless the mirror was refused because
  // it would have closed a cycle.
  auto* chained = dynamic_cast<TDuzoDataMirrorSection*>(choice);
  if (chained && Mirror() == chained && !chained->Initialized) {
    chained->InitPrintState();
    // Remembers only a section initialised from here; one that was already initialised is left to
    // whoever did it.
    FChained = chained;
  }
  TDuzoSection::InitPrintState();
  // Applies to a section placed directly on its page. The first test keeps two null pointers from
  // passing as equal.
  if (Parent() && Parent() == Page()) SaveAdjusted();
}

// Undoes InitPrintState and does nothing if that has not run, so several paths may call it.
// Initialized is cleared last.
void TDuzoDataMirrorSection::DonePrintState() {
  if (!Initialized) return;
  TDuzoSection::DonePrintState();
  if (FChained) {
    FChained->DonePrintState();
    FChained = nullptr;
  }
  if (Mirror() != FSaveMirror) {
    // Only the designed bounds (its own and its children's), not a data mirror section's
    // other designed values.
    if (TDuzoControl* current = Mirror()) current->TDuzoControl::RestoreDesigned();
    // The widened override list is still in force here, so putting the old mirror back leaves the
    // choosing properties alone. The list itself is restored after this.
    SetMirror(FSaveMirror);
  }
  SetMirrorOverride(FSaveMirrorOverride);
  Initialized = false;
}

void TDuzoDataMirrorSection::Print(TBaseReport* report) {
  InitPrintState();
  try {
    TDuzoSection::Print(report);
  } catch (...) {
    // The mirror is put back when printing throws as well, and the exception goes on to the
    // caller.
    DonePrintState();
    throw;
  }
  DonePrintState();
}

void TDuzoDataMirrorSection::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoSection::ChangeReference(oldComponent, newComponent);
  ReplaceReference(FDataView, oldComponent, newComponent);
  for (int i = 0; i < FDataMirrors->Count(); ++i) {
    TDuzoDataMirror* item = FDataMirrors->Mirror(i);
    // The section is held by pointer inside the item, so it is read, replaced and written back.
    TDuzoSection* section = item->SectionMirror();
    ReplaceReference(section, oldComponent, newComponent);
    item->SetSectionMirror(section);
  }
}

// Keeps a copy of this class's designed values besides what the base saves. The store is created
// on the first call and overwritten by later ones.
void TDuzoDataMirrorSection::SaveDesigned() {
  TDuzoSection::SaveDesigned();
  if (!FDesigned) FDesigned = std::make_unique<TDesignedState>();
  FDesigned->Anchor = Anchor();
  FDesigned->CompareCase = FCompareCase;
  FDesigned->DataField = FDataField;
  FDesigned->DataMirrors.Assign(*FDataMirrors);
  FDesigned->DataView = FDataView;
  FDesigned->DisplayOn = DisplayOn();
  FDesigned->Tag = Tag();
}

// Without an earlier SaveDesigned this does nothing. The saved state is not used up:
// SetDataMirrors copies the list, so it can be put back again.
void TDuzoDataMirrorSection::PutBackDesigned() {
  if (!FDesigned) return;
  SetAnchor(FDesigned->Anchor);
  FCompareCase = FDesigned->CompareCase;
  FDataField = FDesigned->DataField;
  SetDataMirrors(&FDesigned->DataMirrors);
  FDataView = FDesigned->DataView;
  SetDisplayOn(FDesigned->DisplayOn);
  SetTag(FDesigned->Tag);
}

// The designed values return first, then the print state ends and the old mirror comes back, and
// the base restores its own values last.
void TDuzoDataMirrorSection::RestoreDesigned() {
  PutBackDesigned();
  DonePrintState();
  TDuzoSection::RestoreDesigned();
}

void TDuzoDataMirrorSection::SaveAdjusted() {
  TDuzoSection::SaveAdjusted();
  // Each listed section may be the one chosen, so all of them save their adjusted state; entries
  // without a section are skipped.
  for (int i = 0; i < FDataMirrors->Count(); ++i)
    if (TDuzoSection* section = FDataMirrors->Mirror(i)->SectionMirror()) section->SaveAdjusted();
}

void TDuzoDataMirrorSection::RestoreAdjusted() {
  // Puts the designed list back before walking it, so the sections restored are those of the
  // designed mirrors.
  PutBackDesigned();
  for (int i = 0; i < FDataMirrors->Count(); ++i)
    if (TDuzoSection* section = FDataMirrors->Mirror(i)->SectionMirror()) section->RestoreAdjusted();
  TDuzoSection::RestoreAdjusted();
}

// ---- Registration ----

void RegisterDataComponents() {
  // The palette lists the data components, the band classes, then the calculations.
  RegisterPaletteGroup(QStringLiteral("Report"), Trans(QStringLiteral("Report")));
  RegisterComponentClasses(QStringLiteral("Report"), {&TDuzoDataText::StaticClass(), &TDuzoDataMemo::StaticClass(),
                                                      &TDuzoCalcText::StaticClass(),
                                                      &TDuzoDataMirrorSection::StaticClass()});
  RegisterBandClasses();
  RegisterComponentClasses(QStringLiteral("Report"), {&TDuzoCalcOp::StaticClass(), &TDuzoCalcTotal::StaticClass(),
                                                      &TDuzoCalcController::StaticClass()});
  RegisterClassModules(QStringLiteral("RvCsData"),
                       {&TDuzoDataText::StaticClass(), &TDuzoDataMemo::StaticClass(), &TDuzoCalcText::StaticClass(),
                        &TDuzoDataMirrorSection::StaticClass(), &TDuzoCalcOp::StaticClass(),
                        &TDuzoCalcTotal::StaticClass(), &TDuzoCalcController::StaticClass()});
}

namespace {
// Queued at start-up; the project component runs the group once per process.
const bool DataComponentsQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterDataComponents), true);
} // namespace

} // namespace qx

#pragma once
// The report components that take their content from data: a text that prints a data text
// (TDuzoDataText), a memo whose text is a data text (TDuzoDataMemo), a printed aggregate (TDuzoCalcText), calculation variables that combine
// operands (TDuzoCalcOp) or aggregate the values of rows (TDuzoCalcTotal), the controller that
// tells aggregates when a new row or a restart comes (TDuzoCalcController), and a section that
// mirrors one of several sections chosen by a data value (TDuzoDataMirrorSection).
// Aggregates listen to a speaker (a controller or an iterate band) through the conversations
// "CalcNewData" and "CalcInitData".

#include "report/components/RvCsStd.h"
#include "report/project/RvClass.h"
#include "report/project/RvData.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace qx {

class TBaseReport;

enum TDuzoCalcType : std::uint8_t { ctCount, ctSum, ctMin, ctMax, ctAverage };
enum TDuzoDisplayType : std::uint8_t { dtNumericFormat, dtDateTimeFormat };
enum TDuzoCalcOperator : std::uint8_t {
  coAdd, coSub, coMul, coDiv, coMod, coExp, coGreater, coLesser, coAverage
};
enum TDuzoCalcFunction : std::uint8_t {
  cfNone, cfTrunc, cfFrac, cfRound, cfNeg, cfAbs, cfSin, cfCos, cfArcTan, cfSqr, cfSqrt, cfInc, cfDec, cfRandom,
  cfRound1, cfRound2, cfRound3, cfRound4, cfRound5, cfSecsToTime, cfMinsToTime, cfHoursToTime, cfTimeToSecs,
  cfTimeToMins, cfTimeToHours, cfPercent
};

class TDuzoCalcVariable;

// The function applied to x; an arithmetic error (a root of a negative number, an integer
// part out of range, an overflow) gives 0.
double ApplyCalcFunction(TDuzoCalcFunction function, double x);

// A value as a calculation prints it: a date-time or a number by the picture, the general
// number text for an empty number picture.
QString FormatCalcValue(TDuzoDisplayType displayType, const QString& format, double value);

// One operand of a calculation: a calc variable when set and not null, else a field (or
// data text reduced to its number) of the view, else the constant; then the function.
struct TDuzoCalcOperand {
  TDuzoCalcVariable* CalcVar = nullptr;
  QString DataField;
  TDuzoBaseDataView* DataView = nullptr;
  double Value = 0;
  TDuzoCalcFunction Function = cfNone;
};
// The operand's value seen from owner; notNull is cleared for a null field.
double GetCalcValue(const TDuzoComponent* owner, const TDuzoCalcOperand& operand, bool& notNull);

// A non-visual number that other calculations read; when it prints it hands its text on to a
// project parameter and a page variable.
class TDuzoCalcVariable : public TDuzoComponent {
public:
  using TDuzoComponent::TDuzoComponent;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  virtual double GetValue() const = 0;
  virtual bool IsNull() const { return false; }
  void PrintSelf(TBaseReport* report) override;

  const QString& DestParam() const { return FDestParam; }
  void SetDestParam(const QString& value) { FDestParam = value; }
  const QString& DestPIVar() const { return FDestPIVar; }
  void SetDestPIVar(const QString& value) { FDestPIVar = value; }
  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& value) { FDisplayFormat = value; }
  TDuzoDisplayType DisplayType() const { return FDisplayType; }
  void SetDisplayType(TDuzoDisplayType value) { FDisplayType = value; }
  TDuzoFloatEvent* OnGetValue() const { return FOnGetValue.get(); }
  // Takes the event over.
  void SetOnGetValue(TDuzoFloatEvent* event) { FOnGetValue.reset(event); }

protected:
  // The value after the OnGetValue event.
  double ValueAfterEvent(double value) const;

private:
  QString FDestParam;
  QString FDestPIVar;
  QString FDisplayFormat;
  TDuzoDisplayType FDisplayType = dtNumericFormat;
  std::unique_ptr<TDuzoFloatEvent> FOnGetValue;
};

// Two operands combined by an operator, then a result function.
class TDuzoCalcOp : public TDuzoCalcVariable {
public:
  explicit TDuzoCalcOp(TComponent* owner) : TDuzoCalcVariable(owner) {}
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // Any arithmetic error of the operator or the result function gives 0.
  double GetValue() const override;
  // Null while a source calc variable is null.
  bool IsNull() const override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  // Source 0 and source 1 (the project file's Src1 and Src2).
  const TDuzoCalcOperand& Source(int index) const { return FSrc[index]; }
  TDuzoCalcOperand& Source(int index) { return FSrc[index]; }
  TDuzoCalcOperator Operator() const { return FOperator; }
  void SetOperator(TDuzoCalcOperator value) { FOperator = value; }
  TDuzoCalcFunction ResultFunction() const { return FResultFunction; }
  void SetResultFunction(TDuzoCalcFunction value) { FResultFunction = value; }

private:
  TDuzoCalcOperand FSrc[2];
  // Set while the value or nullness is worked out, so that operations that name each other
  // as sources end instead of recursing without end.
  mutable bool FEvaluating = false;
  TDuzoCalcOperator FOperator = coAdd;
  TDuzoCalcFunction FResultFunction = cfNone;
};

// The count, sum, minimum, maximum or average of the values a component is given, with its
// restart rules; calc texts and calc totals each keep one.
struct TDuzoCalcAccumulator {
  std::int32_t Count = 0;
  double Total = 0;
  // ctCount starts counting at v (truncated), ctSum at v; the others start empty.
  void Reset(TDuzoCalcType calcType, double v);
  // x the value, text its data text: ctCount counts the values whose text equals countValue
  // (all when it is empty; with countBlanks off, a zero only when its text matches); an
  // average without countBlanks leaves zeros out of the count.
  void Accumulate(TDuzoCalcType calcType, double x, const QString& text, bool countBlanks, const QString& countValue);
  // 0 for a minimum, maximum or average over no values.
  double Result(TDuzoCalcType calcType) const;
};

// What calc texts and calc totals share: the values to aggregate (a field or data text of a
// view, or a calc variable), the rules, and the speakers they listen to. Controller announces
// each new value; Initializer restarts the aggregate with the value it hands over.
template <class Base> class TDuzoCalcAggregate : public Base {
public:
  explicit TDuzoCalcAggregate(TComponent* owner);
  // Its running total is state of the run.
  bool PrintKeepsStoredValues() const override { return false; }

  TDuzoCalcType CalcType() const { return FCalcType; }
  void SetCalcType(TDuzoCalcType value) { FCalcType = value; }
  TDuzoComponent* Controller() const { return FController; }
  // Moves the "CalcNewData" listener from the old speaker to the new one.
  void SetController(TDuzoComponent* value);
  TDuzoComponent* Initializer() const { return FInitializer; }
  // Moves the "CalcInitData" listener from the old speaker to the new one.
  void SetInitializer(TDuzoComponent* value);
  bool CountBlanks() const { return FCountBlanks; }
  void SetCountBlanks(bool value) { FCountBlanks = value; }
  // Stored only: a null value is left out of counts and averages either way.
  bool CountNulls() const { return FCountNulls; }
  void SetCountNulls(bool value) { FCountNulls = value; }
  const QString& CountValue() const { return FCountValue; }
  void SetCountValue(const QString& value) { FCountValue = value; }
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  // A running total keeps accumulating across its prints; the others restart after each.
  bool RunningTotal() const { return FRunningTotal; }
  void SetRunningTotal(bool value) { FRunningTotal = value; }
  TDuzoFloatEvent* OnCalcValue() const { return FOnCalcValue.get(); }
  // Takes the event over.
  void SetOnCalcValue(TDuzoFloatEvent* event) { FOnCalcValue.reset(event); }

  // The listeners the speakers call.
  void CalcNewDataListen(TDuzoComponent* speaker, void* messageData);
  // messageData points at the restart value (a double), or is null for 0.
  void CalcInitDataListen(TDuzoComponent* speaker, void* messageData);
  void ResetCalc(double value) { Calc.Reset(FCalcType, value); }
  double GetCalcResult() const { return Calc.Result(FCalcType); }
  std::int32_t Count() const { return Calc.Count; }

  void BeforeReport() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

protected:
  // The calc variable whose value is aggregated in place of the field, or null.
  virtual TDuzoCalcVariable* SourceVar() const { return nullptr; }
  // The component whose view the data text of a value is read in.
  virtual const TDuzoComponent* TextContext(TDuzoComponent* speaker) const = 0;
  // After a print: a running total goes on, the others start again.
  void AfterPrintReset();

private:
  TDuzoCalcAccumulator Calc;
  TDuzoComponent* FController = nullptr;
  TDuzoComponent* FInitializer = nullptr;
  TDuzoBaseDataView* FDataView = nullptr;
  QString FDataField;
  TDuzoCalcType FCalcType = ctSum;
  bool FCountBlanks = true;
  bool FCountNulls = false;
  QString FCountValue;
  bool FRunningTotal = false;
  std::unique_ptr<TDuzoFloatEvent> FOnCalcValue;
};

extern template class TDuzoCalcAggregate<TDuzoCalcVariable>;
extern template class TDuzoCalcAggregate<TDuzoText>;

// A text whose value is a data text: a field of DataView, a project parameter ("Param.Box1"),
// a literal, or any expression of them; optionally looked up in another view. Truncated to
// its width unless told otherwise.
class TDuzoDataText : public TDuzoText {
public:
  explicit TDuzoDataText(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // While the project prints: the data text (or the looked-up display text); otherwise the
  // data field and lookup as a designer shows them, or the name.
  QString GetText() const override;
  // The text comes from the data; an assigned one is ignored.
  void SetText(const QString&) override {}
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  TDuzoBaseDataView* LookupDataView() const { return FLookupDataView; }
  void SetLookupDataView(TDuzoBaseDataView* value) { FLookupDataView = value; }
  const QString& LookupField() const { return FLookupField; }
  void SetLookupField(const QString& value) { FLookupField = value; }
  const QString& LookupDisplay() const { return FLookupDisplay; }
  void SetLookupDisplay(const QString& value) { FLookupDisplay = value; }
  const QString& LookupInvalid() const { return FLookupInvalid; }
  void SetLookupInvalid(const QString& value) { FLookupInvalid = value; }

private:
  bool LookupSet() const { return FLookupDataView && !FLookupField.isEmpty() && !FLookupDisplay.isEmpty(); }

  QString FDataField;
  TDuzoBaseDataView* FDataView = nullptr;
  TDuzoBaseDataView* FLookupDataView = nullptr;
  QString FLookupField;
  QString FLookupDisplay;
  QString FLookupInvalid;
};

// A memo whose text is a data text: a field of DataView or any data-text expression. It
// prints as a memo (rich text when ContainsRTF is set or the text starts with the rich-text
// header) and continues on the next page while lines are left.
class TDuzoDataMemo : public TDuzoMemo {
public:
  using TDuzoMemo::TDuzoMemo;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // While the project prints: the data text; otherwise the data field (or the name) in
  // brackets, as a designer shows it.
  QString GetText() const override;
  // Nothing prints once the memo is done or when the value is empty.
  bool AllowPrint() const override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }

private:
  QString FDataField;
  TDuzoBaseDataView* FDataView = nullptr;
};

// An aggregate printed as a text; a footer shows the total of its group or page.
class TDuzoCalcText : public TDuzoCalcAggregate<TDuzoText> {
public:
  explicit TDuzoCalcText(TComponent* owner) : TDuzoCalcAggregate(owner) {}
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  double Value() const { return GetCalcResult(); }
  // While the project prints: the result by DisplayType and DisplayFormat, "undefined" for an
  // average over no values; otherwise the aggregate as a designer shows it ("Sum(Amount)").
  QString GetText() const override;
  // The text comes from the aggregate; an assigned one is ignored.
  void SetText(const QString&) override {}
  // Prints the text, then restarts unless it is a running total.
  void PrintSelf(TBaseReport* report) override;
  // Older project files name the controller "ControllerBand".
  void DefineOverrides(TDuzoFiler& filer) override;

  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& value) { FDisplayFormat = value; }
  TDuzoDisplayType DisplayType() const { return FDisplayType; }
  void SetDisplayType(TDuzoDisplayType value) { FDisplayType = value; }

protected:
  const TDuzoComponent* TextContext(TDuzoComponent*) const override { return this; }

private:
  QString FDisplayFormat;
  TDuzoDisplayType FDisplayType = dtNumericFormat;
};

// An aggregate whose result other calculations read and that hands its text on when it
// prints (to DestParam and DestPIVar).
class TDuzoCalcTotal : public TDuzoCalcAggregate<TDuzoCalcVariable> {
public:
  explicit TDuzoCalcTotal(TComponent* owner) : TDuzoCalcAggregate(owner) {}
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // The aggregate's result after the OnGetValue event.
  double GetValue() const override;
  void PrintSelf(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  TDuzoCalcVariable* CalcVar() const { return FCalcVar; }
  void SetCalcVar(TDuzoCalcVariable* value) { FCalcVar = value; }

protected:
  TDuzoCalcVariable* SourceVar() const override { return FCalcVar; }
  const TDuzoComponent* TextContext(TDuzoComponent* speaker) const override { return speaker; }

private:
  TDuzoCalcVariable* FCalcVar = nullptr;
};

// Placed where its notifications belong (a group header, a detail band): each time it prints
// it restarts its "CalcInitData" listeners with its initial value, then hands its
// "CalcNewData" listeners a new value, each list in the order it was joined.
class TDuzoCalcController : public TDuzoComponent {
public:
  explicit TDuzoCalcController(TComponent* owner);
  ~TDuzoCalcController() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void PrintSelf(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void AddListener(const QString& conversation, const TDuzoMethod& method) override;
  void RemoveListener(const QString& conversation, const TDuzoMethod& method) override;
  bool Habla(const QString& conversation) const override;

  TDuzoCalcVariable* InitCalcVar() const { return FInitCalcVar; }
  void SetInitCalcVar(TDuzoCalcVariable* value) { FInitCalcVar = value; }
  const QString& InitDataField() const { return FInitDataField; }
  void SetInitDataField(const QString& value) { FInitDataField = value; }
  double InitValue() const { return FInitValue; }
  void SetInitValue(double value) { FInitValue = value; }

private:
  // The list slot of the conversation (ignoring case); null for another conversation.
  std::unique_ptr<TDuzoMethodList>* ListOf(const QString& conversation);

  std::unique_ptr<TDuzoMethodList> CalcNewDataListenList;
  std::unique_ptr<TDuzoMethodList> CalcInitDataListenList;
  TDuzoCalcVariable* FInitCalcVar = nullptr;
  QString FInitDataField;
  double FInitValue = 0;
};

// One choice of a data mirror section: the section mirrored when the data value equals
// DataValue; a default item supplies the section when no value matches.
class TDuzoDataMirror : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void Assign(const TPublished& source) override;

  QString DataValue() const { return FDataValue; }
  void SetDataValue(const QString& value) { FDataValue = value; }
  TDuzoSection* SectionMirror() const { return FSectionMirror; }
  void SetSectionMirror(TDuzoSection* value) { FSectionMirror = value; }
  bool IsDefault() const { return FIsDefault; }
  void SetIsDefault(bool value) { FIsDefault = value; }

private:
  QString FDataValue;
  TDuzoSection* FSectionMirror = nullptr;
  bool FIsDefault = false;
};

class TDuzoDataMirrorList : public TDuzoPersistentList {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // Always a TDuzoDataMirror.
  TPublished* CreateItem(const QString& itemClass, TComponent* rootOwner) override;
  TDuzoDataMirror* Mirror(int index) const { return static_cast<TDuzoDataMirror*>(Item(index)); }
};

// A section that, for each print, mirrors the section its data value chooses: its children
// print at this section's place (the section's own children after them). A chosen section
// that is itself a data mirror section chooses in its turn; a choice that would close a
// cycle of mirrors is refused, so the chain always ends.
class TDuzoDataMirrorSection : public TDuzoSection {
public:
  explicit TDuzoDataMirrorSection(TComponent* owner);
  ~TDuzoDataMirrorSection() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void Print(TBaseReport* report) override;
  // Chooses the mirror once per print.
  void InitPrintState() override;
  // Puts the mirror of before the print back.
  void DonePrintState() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void SaveDesigned() override;
  void RestoreDesigned() override;
  void SaveAdjusted() override;
  void RestoreAdjusted() override;

  bool CompareCase() const { return FCompareCase; }
  void SetCompareCase(bool value) { FCompareCase = value; }
  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  TDuzoDataMirrorList* DataMirrors() const { return FDataMirrors.get(); }
  // Copies the given items (those that are data mirrors).
  void SetDataMirrors(TDuzoPersistentList* value);
  TDuzoStringEvent* OnMirrorValue() const { return FOnMirrorValue.get(); }
  // Takes the event over.
  void SetOnMirrorValue(TDuzoStringEvent* event) { FOnMirrorValue.reset(event); }

private:
  // The section the data value chooses: the first item whose value matches, else the first
  // default item, else none.
  TDuzoSection* ChooseMirror() const;
  // What a script may change during a run, as designed.
  struct TDesignedState {
    std::uint8_t Anchor = 0;
    bool CompareCase = false;
    QString DataField;
    TDuzoDataMirrorList DataMirrors;
    TDuzoBaseDataView* DataView = nullptr;
    TDisplayOn DisplayOn = doParent;
    int Tag = 0;
  };
  void PutBackDesigned();

  bool Initialized = false;
  QString FDataField;
  TDuzoBaseDataView* FDataView = nullptr;
  std::unique_ptr<TDuzoDataMirrorList> FDataMirrors;
  bool FCompareCase = false;
  TDuzoControl* FSaveMirror = nullptr;
  QString FSaveMirrorOverride;
  // The data mirror section this one chose and initialised for the print, if any.
  TDuzoDataMirrorSection* FChained = nullptr;
  std::unique_ptr<TDesignedState> FDesigned;
  std::unique_ptr<TDuzoStringEvent> FOnMirrorValue;
};

// Registers the data-aware, calculation and band components on the palette "Report"
// (modules "RvCsData" and "RvCsRpt"); queued in the group "RVCL".
void RegisterDataComponents();

} // namespace qx

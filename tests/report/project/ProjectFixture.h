/*
 * Gives tests a minimal model whose state is public, so that they can set it up and check it
 * directly. Each class overrides ClassInfo to return its own static record, which lets code
 * holding a base pointer reach the record of the real class. The project and report classes answer
 * the model's questions about their role, the text control carries values of different kinds, and
 * the module notes calls in place of doing work.
 */
#pragma once
// Small report-project classes for the model's tests: a project manager, a text control,
// a box that holds controls, and a module that records what it runs.

#include "report/project/RvClass.h"

#include <vector>

namespace qx::test {

class TestProject : public TDuzoProjectItem {
public:
  using TDuzoProjectItem::TDuzoProjectItem;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsProjectManager() const override { return true; }
  double ProjectUnitsFactor() const override { return Factor; }
  // Tests set this directly; ProjectUnitsFactor reads it at each call, so a change counts from the
  // next call on.
  double Factor = 1.0;
};

// Adds no properties; what sets it apart from its base is the true answer to IsReport.
class TestReport : public TDuzoProjectItem {
public:
  using TDuzoProjectItem::TDuzoProjectItem;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsReport() const override { return true; }
};

// An item of an object list.
class TestItem : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void Assign(const TPublished& source) override;
  QString GetCaption() const { return Caption; }
  void SetCaption(const QString& v) { Caption = v; }
  std::int64_t GetSize() const { return Size; }
  void SetSize(std::int64_t v) { Size = v; }
  QString Caption;
  std::int64_t Size = 0;
};

// A control with one property of each kind the filer handles.
class TestText : public TDuzoControl {
public:
  using TDuzoControl::TDuzoControl;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  QString GetText() const override { return Text; }
  void SetText(const QString& v) override { Text = v; }
  std::int64_t GetCount() const { return Count; }
  void SetCount(std::int64_t v) { Count = v; }
  std::int64_t GetStyles() const { return Styles; }
  void SetStyles(std::int64_t v) { Styles = v; }
  double GetScale() const { return Scale; }
  void SetScale(double v) { Scale = v; }
  TDuzoControl* GetLink() const { return Link; }
  // The link is borrowed: TestText stores the pointer and does not delete the control.
  void SetLink(TDuzoControl* v) { Link = v; }
  TDuzoStringEvent* GetOnGetText() const { return OnGetText.get(); }
  // Takes ownership of the event and deletes the one held before; null leaves the control without
  // an event.
  void SetOnGetText(TDuzoStringEvent* e) { OnGetText.reset(e); }
  TDuzoPersistentList* GetItems() const { return &Items; }
  // Assigns from the given list instead of keeping the pointer, so the caller still owns v. Null
  // empties the list.
  void SetItems(TDuzoPersistentList* v) {
    if (v) Items.Assign(*v);
    else Items.Clear();
  }

  QString Text;
  std::int64_t Count = 0;
  std::int64_t Styles = 0;
  double Scale = 1.0;
  TDuzoControl* Link = nullptr;
  std::unique_ptr<TDuzoStringEvent> OnGetText;
  // Mutable because GetItems is const but hands out a pointer through which the list can be
  // changed.
  mutable TDuzoPersistentList Items;
  int Printed = 0;
  // Leaves the report untouched, so it needs no composer, and Printed tells how many times the
  // control was asked to print.
  void PrintSelf(TBaseReport*) override { ++Printed; }
};

class TestBox : public TDuzoContainerControl {
public:
  using TDuzoContainerControl::TDuzoContainerControl;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

// A box that will not sit inside another box.
class TestTopBox : public TestBox {
public:
  using TestBox::TestBox;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // Decided from the class record alone, without asking the base class. A TestTopBox is refused as
  // a parent too, since its record descends from TestBox.
  bool AcceptParent(const TDuzoClassInfo& parentClass) const override {
    return !parentClass.InheritsFrom(TestBox::StaticClass());
  }
};

// The empty overrides satisfy the module interface without any script behind it; the others leave
// a trace that a test can compare.
class RecordingModule : public TDuzoModule {
public:
  void ResolveForwardRefs() override {}
  void SaveToStream(QIODevice& stream) override;
  // Keeps the positions in call order, repeats included, and leaves the shared pointer as it came.
  void Execute(int position, std::shared_ptr<void>&) override { Runs.push_back(position); }
  void PushParam(void*) override { ++Params; }
  void Changing(TDuzoModule*, TDuzoModule*) override {}
  // Appends instead of replacing, so setting one name twice leaves two entries in the order of the
  // calls.
  void SetIntVar(const QString& name, std::int32_t value) override { IntVars.emplace_back(name, value); }
  void BuildSource() override {}
  void Compile(bool) override {}
  void EventConnect() override {}
  std::vector<int> Runs;
  std::vector<std::pair<QString, std::int32_t>> IntVars;
  int Params = 0;
};

// Registers the test classes once.
void RegisterTestClasses();

} // namespace qx::test

#pragma once
// Small classes for the tests of report execution and data text: a control that prints a
// data text onto the composer (and may ask for its page again), a data view over rows
// held in memory, and the row blocks a data source delivers.

#include "report/project/RvData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qx::test {

// Prints its data text at (1, 1); reports done only after PassesLeft further prints
// (-1: never done). The text "!fail" makes printing raise.
class PageText : public TDuzoControl {
public:
  using TDuzoControl::TDuzoControl;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  QString GetText() const override { return Text; }
  void SetText(const QString& v) override { Text = v; }
  std::int64_t GetPassesLeft() const { return PassesLeft; }
  void SetPassesLeft(std::int64_t v) { PassesLeft = v; }
  void PrintSelf(TBaseReport* report) override;
  bool GetDonePrinting() const override { return PassesLeft == 0; }

  QString Text;
  std::int64_t PassesLeft = 0;
};

// One value per field; nullopt is a null value.
using TestRow = std::vector<std::optional<QString>>;
// A row block: the field directory, then each value as an encoded string.
QByteArray StringRowBlock(const TestRow& row);

// A view over row blocks in memory; its fields are string fields named as given, or the
// fields the test adds (AddField).
class TestDataView : public TDuzoBaseDataView {
public:
  TestDataView(TComponent* owner, const QStringList& fieldNames, const std::vector<TestRow>& rows);
  TestDataView(TComponent* owner, std::vector<QByteArray> blocks);
  // Adds a field of the class for the next column.
  template <class F>
  F* AddField(const QString& fieldName) {
    auto* field = new F(this);
    field->SetParent(this);
    field->SetFieldName(fieldName);
    field->DataIndex = FieldCount++;
    AddFieldName(fieldName, field);
    return field;
  }
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void FetchRow(int eventType) override;
  void CreateFields() override;
  void SetFilter(const std::vector<TDuzoFilterItem>& filter) override { Filter = filter; }
  void SetRemoteSort(const QStringList&) override {}
  void Open() override;

  QStringList FieldNames;
  std::vector<QByteArray> Rows;
  std::vector<TDuzoFilterItem> Filter;
  int Fetches = 0;

private:
  bool Matches(const QByteArray& row) const;
  int Index = -1;
  int FieldCount = 0;
};

// Registers the test classes of the model and these.
void RegisterReportTestClasses();

} // namespace qx::test

/*
 * Tests how data views turn raw rows into field values and how expressions over fields and
 * parameters become printed text. The fixture supplies a project with two parameters and a view
 * with one row; tests that need other data add views of their own. Some of these rows are built
 * byte by byte, so that offsets and lengths can be made wrong on purpose. The last test checks
 * user names and passwords against a list and against a view.
 */
#include "report/project/RvData.h"

#include "report/project/RvDefine.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvSecurity.h"

#include "ReportFixture.h"

#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace qx {
namespace {

class DataText : public ::testing::Test {
protected:
  void SetUp() override {
    test::RegisterReportTestClasses();
    Project = new TDuzoProjectManager(&Owner);
    Project->SetName("DuzoProject");
    Project->SetParam("CompName", "Acme Co");
    Project->SetParam("EIN1", "1");
    // The last value is null rather than an empty string, which gives the expressions a field
    // without a value.
    Emp = new test::TestDataView(Project, {"Name", "City", "Full Name", "Empty"},
                                 {{QString("Bob"), QString("Boston"), QString("Bob Smith"), std::nullopt}});
    Emp->SetParent(Project);
    Emp->SetName("Emp");
  }

  QString Eval(const QString& text) { return EvaluateDataText(Emp, Emp, text); }

  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = nullptr;
  test::TestDataView* Emp = nullptr;
};

TEST_F(DataText, TermsAndOperators) {
  struct Case {
    const char* Text;
    const char* Printed;
  };
  // An & puts a space after a field's value but adds nothing for an empty field, so Empty & City
  // prints just Boston, while + joins directly. An alternative in parentheses is used when the
  // parameter is missing and may itself be a field. Unknown fields, views and report values print
  // (invalid).
  const Case cases[] = {
      {"'EIN: '+Param.EIN1", "EIN: 1"},
      {"param.compname", "Acme Co"},
      {"Param.Missing('N/A')", "N/A"},
      {"Param.EIN1('N/A')", "1"},
      {"Param.Missing(Name)", "Bob"},
      {"Param.Missing('alt')&Name", "altBob"},
      {"Report.Bogus", "(invalid)"},
      {";", ""},
      {"  Name;  ", "Bob"},
      {"Name & City", "Bob Boston"},
      {"Empty & City", "Boston"},
      {"'x' + Param.EIN1 + ' ' + Name", "x1 Bob"},
      {"'a' + 'b'", "ab"}, // a literal after "+ " is a literal
      {"'a'+'b'", "ab"},
      {"'it''s'", "it's"},
      {"Name & 'x'", "Bob x "},
      {"Emp.<Full Name>", "Bob Smith"},
      {"emp.City", "Boston"},
      {"Nope.Name", "(invalid)"},
      {"Missing", "(invalid)"},
      {"Param.<CompName>", "Acme Co"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.Text), c.Printed) << c.Text;
}

TEST_F(DataText, AnEmptiedParameterTakesItsAlternative) {
  Project->SetParam("EIN1", "");
  EXPECT_EQ(Eval("Param.EIN1('none')"), "none");
  // Without an alternative the emptied parameter prints as nothing, not as (invalid).
  EXPECT_EQ(Eval("Param.EIN1"), "");
}

TEST_F(DataText, LookAheadReturnsToTheRowItLeft) {
  auto* view = new test::TestDataView(Project, {"N"}, {{QString("1")}, {QString("2")}, {QString("3")}, {QString("4")}});
  view->SetParent(Project);
  view->SetName("Numbers");
  view->First();
  view->Next();
  const auto current = [&] { return view->FieldByName("N")->GetAsString(); };
  ASSERT_EQ(current(), "2");
  // Three steps from row 2 lead past row 4, so the look-ahead hits the end. Unpeek must restore
  // the end flag along with the row.
  view->Peek(3);
  EXPECT_TRUE(view->Eof());
  view->Unpeek();
  EXPECT_EQ(current(), "2");
  EXPECT_FALSE(view->Eof());
  // Behind row 2 lie rows 3 and 4: two rows are left, three are not. The checks look ahead
  // themselves and must not move the current row.
  EXPECT_TRUE(view->CheckRowsLeft(2));
  EXPECT_FALSE(view->CheckRowsLeft(3));
  EXPECT_TRUE(view->CheckBeforeEOF());
  EXPECT_EQ(current(), "2");
  QStringList rest;
  // Rows already read by looking ahead have to come again in normal reading, once each and in
  // order.
  for (; !view->Eof(); view->Next()) rest << current();
  EXPECT_EQ(rest, QStringList({"2", "3", "4"}));
  try {
    view->RestoreState();
    ADD_FAILURE();
  } catch (const EDuzoException& e) {
    EXPECT_STREQ(e.what(), "DataView.RestoreState called when not saving.");
  }
}

// A row with one native value per field (null: no value), values as raw bytes.
QByteArray RawRow(const std::vector<std::optional<QByteArray>>& values) {
  // The row starts with 8 bytes per field, and the values follow. With two fields the first value
  // therefore starts at offset 16.
  QByteArray bytes(qsizetype(values.size()) * 8, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Offsets count from the start of the row, and -1 marks a null. The value is appended after
    // its offset is taken, so the current size is exactly where it will start.
    const std::int32_t offset = values[i] ? std::int32_t(bytes.size()) : -1;
    qToLittleEndian(offset, bytes.data() + i * 8);
    if (values[i]) bytes += *values[i];
  }
  return bytes;
}

template <class T>
QByteArray Bytes(T value) {
  QByteArray bytes(sizeof(T), '\0');
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

TEST_F(DataText, FieldsConvertTheirValues) {
  QByteArray row = RawRow({std::nullopt, Bytes<std::int64_t>(12345678), Bytes<char>(1), Bytes<std::int32_t>(0),
                           Bytes<std::int32_t>(7)});
  // Points the fifth field at the last 2 bytes, so a 4-byte integer would run 2 bytes past the
  // end.
  qToLittleEndian<std::int32_t>(std::int32_t(row.size()) - 2, row.data() + 4 * 8); // runs past the row's end
  auto* view = new test::TestDataView(Project, {row});
  view->SetParent(Project);
  // Fields take the row's values in the order they are added, so these calls must match the order
  // in RawRow.
  auto* integer = view->AddField<TDuzoIntegerField>("Count");
  auto* currency = view->AddField<TDuzoCurrencyField>("Wages");
  auto* boolean = view->AddField<TDuzoBooleanField>("Exempt");
  auto* graphic = view->AddField<TDuzoGraphicField>("Logo");
  auto* damaged = view->AddField<TDuzoIntegerField>("Damaged");
  view->DataOpened = true;
  view->First();
  // The text for null also supplies the number: the field has no value, yet reads as 5.
  integer->SetNullText("5");
  EXPECT_EQ(integer->GetAsInteger(), 5);
  EXPECT_EQ(integer->GetAsString(), "5");
  // Currency is stored as a whole number of ten-thousandths, so 12345678 is 1234.5678. Reading it
  // as an integer cuts off the fraction; rounding would give 1235.
  EXPECT_EQ(currency->GetAsInteger(), 1234);
  EXPECT_DOUBLE_EQ(currency->GetAsFloat(), 1234.5678);
  EXPECT_EQ(boolean->GetAsString(), "True");
  boolean->SetTextTrue("Yes");
  EXPECT_EQ(boolean->GetAsString(), "Yes");
  EXPECT_EQ(graphic->GetAsString(), "(Graphic)");
  // A value that does not lie inside the row reads as null, not beyond the row.
  EXPECT_TRUE(damaged->IsNull());
  EXPECT_EQ(damaged->GetAsInteger(), 0);
}

// A field reads the row of the view it belongs to at the time; outside any view it raises.
TEST_F(DataText, AFieldReadsTheViewItNowBelongsTo) {
  auto* other = new test::TestDataView(Project, {"Name"}, {{QString("Ann")}});
  other->SetParent(Project);
  other->First();
  TDuzoDataField* name = Emp->FieldByName("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetAsString(), "Bob");
  // Moving the field to another view changes its row at once, so it must not hold on to the row of
  // the old view.
  name->SetParent(other);
  EXPECT_EQ(name->GetAsString(), "Ann");
  name->SetParent(nullptr);
  EXPECT_THROW(name->GetAsString(), EDuzoClass);
  name->SetParent(Emp);
  EXPECT_EQ(name->GetAsString(), "Bob");
}

TEST_F(DataText, FieldsPrintWithTheirDisplayFormat) {
  // Dates count days from December 30, 1899, with the time as a fraction: 44561 is December 31,
  // 2021, and .75 of a day is 18:00. The same number thus serves the date, time and combined
  // fields.
  auto* view = new test::TestDataView(
      Project, {RawRow({Bytes<double>(1234.5), Bytes<std::int64_t>(12345678), Bytes<double>(44561.75),
                        Bytes<double>(44561.75), Bytes<double>(44561.75)})});
  view->SetParent(Project);
  auto* amount = view->AddField<TDuzoFloatField>("Amount");
  auto* wages = view->AddField<TDuzoCurrencyField>("Wages");
  auto* paid = view->AddField<TDuzoDateField>("Paid");
  auto* stamp = view->AddField<TDuzoDateTimeField>("Stamp");
  auto* clock = view->AddField<TDuzoTimeField>("Clock");
  view->DataOpened = true;
  view->First();
  EXPECT_EQ(amount->GetAsString(), "1234.5");
  EXPECT_EQ(wages->GetAsString(), "1234.5678");
  EXPECT_EQ(stamp->GetAsString(), "12/31/2021 6:00:00 PM");
  EXPECT_EQ(paid->GetAsString(), "12/31/2021");
  amount->SetDisplayFormat(",0.00");
  wages->SetDisplayFormat(",0.00");
  paid->SetDisplayFormat("dddddd");
  clock->SetDisplayFormat("hh:nn");
  EXPECT_EQ(amount->GetAsString(), "1,234.50");
  EXPECT_EQ(wages->GetAsString(), "1,234.57");
  EXPECT_EQ(paid->GetAsString(), "Friday, December 31, 2021");
  EXPECT_EQ(clock->GetAsString(), "18:00");
  // The display format affects the text alone: the wages printed as 1,234.57 keep all four
  // decimals. The float 1234.5 is scaled to the same unit, 12345000.
  EXPECT_EQ(wages->GetAsCurrency(), 12345678);
  EXPECT_EQ(amount->GetAsCurrency(), 12345000);
}

TEST_F(DataText, FieldNamesAreQuotedWhenTheyAreNoIdentifier) {
  TDuzoStringField field(nullptr);
  // The space makes the name unfit as an identifier, so it gets the angle brackets that
  // expressions use, as in Emp.<Full Name>.
  field.SetFieldName("First Name");
  EXPECT_EQ(field.FieldName(), "<First Name>");
  field.SetFieldName("Wages");
  EXPECT_EQ(field.FieldName(), "Wages");
}

TEST_F(DataText, StringsPreferTheirUnicodeForm) {
  QByteArray ansiFirst;
  // A block is a kind, a length in bytes and the characters: kind 1 holds one ANSI byte here, kind
  // 2 one two-byte character. A kind of 0 ends the string. The ANSI block comes first, so taking
  // simply the first block would give x.
  for (std::int32_t v : {1, 1}) ansiFirst += Bytes(v);
  ansiFirst += 'x';
  for (std::int32_t v : {2, 2}) ansiFirst += Bytes(v);
  ansiFirst += Bytes<char16_t>(u'\u00e9');
  ansiFirst += Bytes<std::int32_t>(0);
  const auto* data = reinterpret_cast<const std::uint8_t*>(ansiFirst.constData());
  EXPECT_EQ(DecodeRowString(data, std::size_t(ansiFirst.size())), QString(QChar(0x00E9)));
  // A count that runs beyond the bytes ends the string.
  EXPECT_EQ(DecodeRowString(data, 9), "x");
  EXPECT_EQ(DecodeRowString(data, 8), "");
}

TEST_F(DataText, SecurityControllers) {
  TDuzoSimpleSecurity simple(Project);
  // Each line is a user and a password. Ann has an empty password, and the cases below show that
  // an empty one does not let her in.
  simple.UserList()->Lines = {"Bob=Secret", "Ann="};
  struct Case {
    const char* User;
    const char* Password;
    bool CaseMatters;
    bool Valid;
  };
  const Case cases[] = {
      {"Bob", "Secret", false, true}, {"bob", "Secret", false, true}, {"Bob", "SECRET", false, true},
      {"Bob", "SECRET", true, false}, {"Bob", "Secret", true, true},  {"Bob", "", false, false},
      {"Ann", "", false, false},      {"Eve", "Secret", false, false},
  };
  for (const Case& c : cases) {
    // One controller serves all cases, so the flag is set anew each time. It decides whether
    // SECRET matches Secret.
    simple.SetCaseMatters(c.CaseMatters);
    EXPECT_EQ(simple.IsValidUser(c.User, c.Password), c.Valid) << c.User << " " << c.Password << c.CaseMatters;
  }

  auto* users = new test::TestDataView(Project, {"User", "Password"},
                                       {{QString("Ann"), QString("Pw1")}, {QString("Bob"), QString("Secret")}});
  users->SetParent(Project);
  TDuzoLookupSecurity lookup(Project);
  lookup.SetDataView(users);
  lookup.SetUserField("User");
  lookup.SetPasswordField("Password");
  // Bob is in the second row, so the lookup has to search the view rather than test its current
  // row. The password must match in case here, as the next line shows.
  EXPECT_TRUE(lookup.IsValidUser("Bob", "Secret"));
  EXPECT_FALSE(lookup.IsValidUser("Bob", "secret"));
  EXPECT_FALSE(lookup.IsValidUser("Eve", "Secret"));
  EXPECT_FALSE(lookup.IsValidUser("Bob", ""));
  EXPECT_TRUE(users->Filter.empty()); // the filter is removed again
}

} // namespace
} // namespace qx

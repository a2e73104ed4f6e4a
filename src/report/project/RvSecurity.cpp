/*
 * Checks a user name and password against stored ones, and registers the two classes that do so.
 * Both override IsValidUser: each refuses unusable input first, then fetches the password stored
 * for the name and hands it to SameLocaleText. One reads it from its own lines, the other from a
 * data view that ChangeReference keeps up to date. The StaticClass tables describe the properties
 * and supply the factory for each concrete class.
 */
#include "report/project/RvSecurity.h"

#include "report/project/RvData.h"

namespace qx {

namespace {

using K = TTypeKindInfo;

// Equality by the locale's collation, with or without regard to case.
bool SameLocaleText(const QString& a, const QString& b, bool caseMatters) {
  if (caseMatters) return QString::localeAwareCompare(a, b) == 0;
  return SameTextLocale(a, b);
}

} // namespace

const TDuzoClassInfo& TDuzoBaseSecurity::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoBaseSecurity", &TDuzoDataObject::StaticClass(), {}, nullptr};
  return info;
}

const TDuzoClassInfo& TDuzoSimpleSecurity::StaticClass() {
  using C = TDuzoSimpleSecurity;
  // Listed in value order, so "False" stays first: the property's default of 0 then agrees with
  // FCaseMatters starting as false.
  static const QStringList BooleanNames = {"False", "True"};
  static const TDuzoClassInfo info{
      "TDuzoSimpleSecurity",
      &TDuzoBaseSecurity::StaticClass(),
      {prop::Make("CaseMatters", K::Enumeration, &C::CaseMatters, &C::SetCaseMatters, 0, &BooleanNames),
       prop::Make("UserList", K::Class, &C::UserList, &C::SetUserList, std::nullopt, nullptr,
                  &TDuzoStrings::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new TDuzoSimpleSecurity(owner); }};
  return info;
}

bool TDuzoSimpleSecurity::IsValidUser(const QString& userName, const QString& password) {
  // An unknown user leaves stored empty, so without this test an empty password would match it.
  if (password.isEmpty()) return false;
  QString stored;
  // The '=' belongs to the prefix so that "ann" does not match a line for "anna".
  const QString prefix = userName + QLatin1Char('=');
  // The first matching line wins and later duplicates are ignored. For "ann" the prefix has 4
  // characters, so "Ann=x=1" matches and yields "x=1"; only the first '=' separates.
  for (const QString& line : FUserList->Lines)
    if (line.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
      stored = line.mid(prefix.size());
      break;
    }
  return SameLocaleText(stored, password, FCaseMatters);
}

const TDuzoClassInfo& TDuzoLookupSecurity::StaticClass() {
  using C = TDuzoLookupSecurity;
  static const TDuzoClassInfo info{
      "TDuzoLookupSecurity",
      &TDuzoBaseSecurity::StaticClass(),
      {prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       prop::Make("PasswordField", K::UnicodeString, &C::PasswordField, &C::SetPasswordField),
       prop::Make("UserField", K::UnicodeString, &C::UserField, &C::SetUserField)},
      [](TComponent* owner) -> TPublished* { return new TDuzoLookupSecurity(owner); }};
  return info;
}

bool TDuzoLookupSecurity::IsValidUser(const QString& userName, const QString& password) {
  if (userName.isEmpty() || password.isEmpty() || FUserField.isEmpty() || FPasswordField.isEmpty() || !FDataView)
    return false;
  const QString stored = LookupFieldValue(FDataView, userName, FDataView->FieldByName(FUserField), FUserField,
                                          FPasswordField, QString());
  // Case is fixed as significant, since this class has no CaseMatters property.
  return SameLocaleText(stored, password, true);
}

void TDuzoLookupSecurity::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoBaseSecurity::ChangeReference(oldComponent, newComponent);
  // The null test matters: with no view set, a null oldComponent would equal FDataView and pull in
  // newComponent. A replacement that is not a data view leaves FDataView null, and IsValidUser
  // then returns false.
  if (oldComponent && oldComponent == FDataView) FDataView = dynamic_cast<TDuzoBaseDataView*>(newComponent);
}

void RegisterSecurityClasses() {
  RegisterDuzoComponents(QStringLiteral("Simple Security Controller"), QStringLiteral("Simple Security Controller"),
                         QStringLiteral("RvData"), {&TDuzoSimpleSecurity::StaticClass()});
  RegisterDuzoComponents(QStringLiteral("Data Lookup Security Controller"),
                         QStringLiteral("Data Lookup Security Controller"), QStringLiteral("RvData"),
                         {&TDuzoLookupSecurity::StaticClass()});
}

namespace {
// The comma operator runs AddGroupProc during static initialisation and discards its result; the
// constant exists only to trigger that call.
const bool SecurityQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterSecurityClasses), true);
} // namespace

} // namespace qx

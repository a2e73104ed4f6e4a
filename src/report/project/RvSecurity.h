#pragma once
// Security controllers: data objects that answer whether a user name and password are
// valid, from their own list of users or from a data view.

#include "report/project/RvClass.h"

#include <QString>
#include <QStringList>

namespace qx {

class TDuzoBaseDataView;

class TDuzoBaseSecurity : public TDuzoDataObject {
public:
  using TDuzoDataObject::TDuzoDataObject;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  virtual bool IsValidUser(const QString& userName, const QString& password) = 0;
};

// Users and passwords as "name=password" lines; names compare ignoring case, passwords
// by the locale, with or without regard to case.
class TDuzoSimpleSecurity : public TDuzoBaseSecurity {
public:
  using TDuzoBaseSecurity::TDuzoBaseSecurity;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsValidUser(const QString& userName, const QString& password) override;

  TDuzoStrings* UserList() const { return FUserList.get(); }
  void SetUserList(TDuzoStrings* value) { FUserList->Lines = value ? value->Lines : QStringList(); }
  bool CaseMatters() const { return FCaseMatters; }
  void SetCaseMatters(bool value) { FCaseMatters = value; }

private:
  std::unique_ptr<TDuzoStrings> FUserList = std::make_unique<TDuzoStrings>();
  bool FCaseMatters = false;
};

// Looks the user up in a data view: the password field of the first row whose user field
// equals the name.
class TDuzoLookupSecurity : public TDuzoBaseSecurity {
public:
  using TDuzoBaseSecurity::TDuzoBaseSecurity;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsValidUser(const QString& userName, const QString& password) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  QString UserField() const { return FUserField; }
  void SetUserField(const QString& value) { FUserField = value; }
  QString PasswordField() const { return FPasswordField; }
  void SetPasswordField(const QString& value) { FPasswordField = value; }

private:
  TDuzoBaseDataView* FDataView = nullptr;
  QString FUserField;
  QString FPasswordField;
};

void RegisterSecurityClasses();

} // namespace qx

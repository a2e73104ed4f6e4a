#pragma once
// Provisional: the report project road of the tax forms (replaced by the project interface).

#include <QString>

namespace qx {

class TRpComponent;

class TTaxFormProject {
public:
  virtual ~TTaxFormProject() = default;
  virtual void SetEngine(TRpComponent* engine) = 0;
  virtual void Open() = 0;
  virtual bool SelectReport(const QString& name) = 0;
  virtual void SetParam(const QString& name, const QString& value) = 0;
  virtual void ClearParams() = 0;
  virtual void Execute() = 0;
  virtual void Close() = 0;
};

TTaxFormProject& TaxFormProject();

} // namespace qx

namespace qx {
// Tests put a fake in place; null restores the data module's project.
void SetTaxFormProject(TTaxFormProject* project);
} // namespace qx

#pragma once
// The road by which the tax forms, the New Jersey reports and the check test pages print a
// report of the report project "TAXFORMS.ZUV": open it, select a report by name, set its
// parameters, execute it onto the running page, clear the parameters, close it. Each run
// starts from an empty parameter set and leaves none behind, so that no value of one form
// prints on the next. The program drives the data module's project; tests install a
// recording stand-in.
//
// A project file that cannot be read whole (missing, empty, damaged) makes Open raise one
// error that names the file, says it is damaged or missing and then gives the reader's own
// text; the run then stops, and nothing of it is shown.
//
// A report the project lacks is not drawn silently: SelectReport shows "The report "Name" is
// missing from TAXFORMS.ZUV." (stop icon, once for each report while the project is open)
// and gives false, and Execute draws nothing until another report is selected. A caller
// that gets false starts no page and draws nothing of its own for that report.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qx {

class TRpComponent;
class TRvProject;

class TTaxFormProject {
public:
  virtual ~TTaxFormProject() = default;
  // The report-run component, or page composer, the reports are executed through.
  virtual void SetEngine(TRpComponent* engine) = 0;
  // Loads the project with no parameters set, its reports held still for the run.
  virtual void Open() = 0;
  // Selects the report by its short name.
  virtual bool SelectReport(const QString& name) = 0;
  // An empty value removes the parameter.
  virtual void SetParam(const QString& name, const QString& value) = 0;
  virtual void ClearParams() = 0;
  virtual void Execute() = 0;
  // Empties the parameters, lets the reports go and unloads the project.
  virtual void Close() = 0;
};

// The road over a report project component.
class TRvTaxFormProject : public TTaxFormProject {
public:
  // project gives the component each time it is needed (the data module's is made after
  // start-up).
  explicit TRvTaxFormProject(std::function<TRvProject&()> project);
  void SetEngine(TRpComponent* engine) override;
  void Open() override;
  bool SelectReport(const QString& name) override;
  void SetParam(const QString& name, const QString& value) override;
  void ClearParams() override;
  void Execute() override;
  void Close() override;

private:
  std::function<TRvProject&()> Project;
  bool Selected = false;
  bool Holding = false;
  QStringList Reported;
};

// The road the forms use.
TTaxFormProject& TaxFormProject();
// Replaces it (tests install their stand-in; null restores none).
void SetTaxFormProject(std::unique_ptr<TTaxFormProject> project);

} // namespace qx

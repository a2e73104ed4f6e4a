#include "forms/TaxFormProject.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Dialogs.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"
#include "report/project/RvUtil.h"

#include <QFileInfo>

#include <stdexcept>

namespace qx {

TRvTaxFormProject::TRvTaxFormProject(std::function<TRvProject&()> project) : Project(std::move(project)) {}

void TRvTaxFormProject::SetEngine(TRpComponent* engine) { Project().SetEngine(engine); }

// A run sees only the parameters it sets itself, whatever an earlier run left or how it
// ended. Nothing changes the reports while a run executes them, so the project is told to
// hold them (once, should an earlier run have ended without Close).
void TRvTaxFormProject::Open() {
  TRvProject& project = Project();
  if (!project.Active()) {
    // Every form needs the file whole: an empty file, or one the reader stops in, is not taken
    // for a project without reports, and the reader's complaints come in the one message below,
    // with whatever it quotes of the damaged file shown as printable text.
    project.GetProjMan()->StrictLoad = true;
    try {
      project.Open();
    } catch (const Exception& e) {
      throw EInOutError(
          QStringLiteral("The tax-form file \"%1\" is damaged or missing.\r\r%2")
              .arg(QFileInfo(project.ProjectFile()).absoluteFilePath(), PrintableText(e.message(), true)));
    }
  }
  project.ClearParams();
  if (!Holding) project.HoldReports();
  Holding = true;
}

bool TRvTaxFormProject::SelectReport(const QString& name) {
  Selected = Project().SelectReport(name, false);
  if (!Selected && !Reported.contains(name)) {
    Reported << name;
    ShowAppMessage("The report \"" + name + "\" is missing from TAXFORMS.ZUV.", AppTitle, MB_ICONSTOP);
  }
  return Selected;
}

void TRvTaxFormProject::SetParam(const QString& name, const QString& value) { Project().SetParam(name, value); }

void TRvTaxFormProject::ClearParams() { Project().ClearParams(); }

void TRvTaxFormProject::Execute() {
  if (Selected) Project().Execute();
}

void TRvTaxFormProject::Close() {
  Project().ClearParams();
  if (Holding) Project().ReleaseReports();
  Holding = false;
  Project().Close();
  Selected = false;
  Reported.clear();
}

namespace {
std::unique_ptr<TTaxFormProject> Current;
} // namespace

TTaxFormProject& TaxFormProject() {
  if (!Current) throw std::logic_error("no tax-form project is installed");
  return *Current;
}

void SetTaxFormProject(std::unique_ptr<TTaxFormProject> project) { Current = std::move(project); }

} // namespace qx

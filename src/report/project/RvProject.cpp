/*
 * Opens, runs and saves one report project by handing the work to a project manager it owns.
 * SelectReport, Execute and ExecuteReport start with Open, which does nothing once FActive is set
 * and otherwise loads the disk file or the bytes kept in DuzoBlob. GetProjMan then decides whether
 * a call reaches that loaded project or the private copy a running report works on. FActive is set
 * after a load has succeeded, so an Open that raises leaves the component closed.
 */
#include "report/project/RvProject.h"

#include "report/project/RvDataComm.h"
#include "report/project/RvDefine.h"

#include "platform/sys/Formats.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx {

// Has to be filled before the first component is built; a function assigned later is not run by
// this constructor.
std::function<void()> InitDataLinks;

namespace {

// Shared by the components of the process. It is set after the registration steps, so a step that
// raises leaves it false and the next component tries them again.
bool DuzoUnitsRegistered = false;


} // namespace

TRvProject::TRvProject(TComponent* owner)
    : TRpComponent(owner), ProjOwner(std::make_unique<TDuzoContainerControl>(nullptr)) {
  // ProjOwner owns the manager, so FProjMan is a borrowed pointer that lives until the destructor
  // resets ProjOwner.
  FProjMan = new TDuzoProjectManager(ProjOwner.get());
  FProjMan->SetName(QStringLiteral("DuzoProject"));
  if (!DuzoUnitsRegistered) {
    CreateGlobalDataSystem();
    RunGroupProcs(QStringLiteral("*"));
    if (InitDataLinks) InitDataLinks();
    DuzoUnitsRegistered = true;
  }
}

TRvProject::~TRvProject() {
  // Closing first lets the close handlers run while the project manager still exists; OnDestroy
  // follows, before anything is freed.
  Close();
  Fire(OnDestroy);
  ClearDuzoBlob();
  ProjOwner.reset();
}

void TRvProject::SetProjectFile(const QString& name) {
  FProjectFile = name.isEmpty() || name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".zuv");
}

void TRvProject::SetActive(bool value) {
  if (value == FActive) return;
  if (value) Open();
  else Close();
}

TDuzoProjectManager* TRvProject::GetProjMan() const {
  // During a run, parameters and report lookups go to the copy that is printing. Parameters set
  // there last for that run, since the next execution copies them afresh from the loaded project.
  if (TDuzoReport* report = FProjMan->ActiveReport(); report && report->ExecProject()) return report->ExecProject();
  return FProjMan;
}

QString TRvProject::ReportDesc() const {
  TDuzoReport* report = FProjMan->ActiveReport();
  return report ? report->Description() : QString();
}

QString TRvProject::ReportName() const {
  TDuzoReport* report = FProjMan->ActiveReport();
  return report ? report->Name() : QString();
}

QString TRvProject::ReportFullName() const {
  TDuzoReport* report = FProjMan->ActiveReport();
  return report ? report->FullName() : QString();
}

// ---- Project ----

void TRvProject::Open() {
  if (FActive) return;
  Fire(OnBeforeOpen);
  const QString path = FProjectFile.isEmpty() ? QString() : QFileInfo(FProjectFile).absoluteFilePath();
  const QFileInfo file(path);
  bool useDisk = !DuzoBlob;
  // The question comes up only when both sources exist and the file is newer: with a blob date of
  // 45000.5 and a file changed at 45001.25 the user chooses, and any answer but Yes loads the
  // blob. Without a blob the disk file is used unasked.
  if (DuzoBlob && file.exists() && DateTimeFromQt(file.lastModified()) > FDuzoBlobDateTime)
    useDisk = MessageBox(Trans(QStringLiteral("The report project stored in the executable is older than the disk "
                                              "file")) +
                             QStringLiteral("\r\"") + path + QStringLiteral("\"\r") +
                             Trans(QStringLiteral("Do you want to use the file on disk?")),
                         Trans(QStringLiteral("Warning")), MB_YESNO | MB_ICONWARNING) == IDYES;
  try {
    if (useDisk) {
      if (path.isEmpty() || !file.isFile())
        RaiseProjectError(Trans(QStringLiteral("The following reporting project does not exist:")) +
                          QStringLiteral("\r\"") + path + QLatin1Char('"'));
      FProjMan->SetFileName(path);
      FProjMan->Load();
    } else {
      // The buffer reads DuzoBlob in place, so the bytes must not change until the load ends.
      QBuffer blob(&*DuzoBlob);
      blob.open(QIODevice::ReadOnly);
      FProjMan->LoadFromStream(blob);
    }
  } catch (...) {
    // A project that failed to load is never left half usable.
    FProjMan->Unload();
    throw;
  }
  FActive = true;
  Fire(OnAfterOpen);
}

void TRvProject::Close() {
  if (!FActive) return;
  Fire(OnBeforeClose);
  FProjMan->Unload();
  FActive = false;
  Fire(OnAfterClose);
}

void TRvProject::New() {
  const bool wasActive = FActive;
  if (wasActive) FProjMan->Unload();
  else Fire(OnBeforeOpen);
  FProjMan->New();
  // Replacing a project that is already open fires no events; they mark the change from closed to
  // open.
  if (!wasActive) {
    FActive = true;
    Fire(OnAfterOpen);
  }
}

void TRvProject::Save() {
  if (!FActive) return;
  FProjMan->SetFileName(FProjectFile);
  FProjMan->Save();
}

void TRvProject::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(Trans(QStringLiteral("Cannot open file \"%1\". %2")).arg(fileName, file.errorString()));
  // The file is read whole before the loaded project is unloaded, so a file that cannot be read
  // leaves that project as it was.
  QBuffer stream;
  stream.setData(file.readAll());
  if (file.error() != QFileDevice::NoError)
    throw EInOutError(Trans(QStringLiteral("Cannot read file \"%1\". %2")).arg(fileName, file.errorString()));
  stream.open(QIODevice::ReadOnly);
  LoadFromStream(stream);
}

void TRvProject::LoadFromStream(QIODevice& stream) {
  FProjMan->Unload();
  try {
    FProjMan->LoadFromStream(stream);
  } catch (...) {
    FProjMan->Unload();
    throw;
  }
}

void TRvProject::SaveToFile(const QString& fileName) {
  // Streaming to memory first means an error while streaming cannot truncate the existing file.
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  SaveToStream(stream);
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(stream.data()) != stream.data().size() ||
      !file.flush())
    throw EInOutError(Trans(QStringLiteral("Cannot write file \"%1\". %2")).arg(fileName, file.errorString()));
}

void TRvProject::SaveToStream(QIODevice& stream) { FProjMan->SaveToStream(stream); }

void TRvProject::LoadDuzoBlob(QIODevice& stream) {
  stream.seek(0);
  DuzoBlob = stream.readAll();
  // This is the time of storing, which Open compares with the file's time; SetDuzoBlobDateTime can
  // replace it afterwards.
  FDuzoBlobDateTime = Now();
}

void TRvProject::SaveDuzoBlob(QIODevice& stream) const {
  if (DuzoBlob && stream.write(*DuzoBlob) != DuzoBlob->size())
    throw EInOutError(Trans(QStringLiteral("Stream write error")));
}

void TRvProject::ClearDuzoBlob() {
  DuzoBlob.reset();
  FDuzoBlobDateTime = 0;
}

// ---- Reports ----

bool TRvProject::SelectReport(const QString& reportName, bool fullName) {
  Open();
  TDuzoProjectManager* project = GetProjMan();
  TDuzoReport* report = project->FindReport(reportName, fullName);
  // An unknown name leaves the previously active report active.
  if (report) project->ActivateReport(report);
  return report != nullptr;
}

void TRvProject::Execute() {
  Open();
  TDuzoReport* report = GetProjMan()->ActiveReport();
  if (!report) return;
  // The report is visible for the length of the run; both ways out hide it again.
  report->SetVisible(true);
  try {
    report->Execute(FEngine);
  } catch (...) {
    report->SetVisible(false);
    throw;
  }
  report->SetVisible(false);
}

void TRvProject::ExecuteReport(const QString& reportName) {
  Open();
  if (SelectReport(reportName, false)) Execute();
}

std::vector<std::pair<QString, TDuzoReport*>> TRvProject::GetReportList(bool fullNames) const {
  std::vector<std::pair<QString, TDuzoReport*>> list;
  for (TDuzoReport* report : GetProjMan()->ReportList())
    list.emplace_back(fullNames ? report->FullName() : report->Name(), report);
  return list;
}

std::vector<std::pair<QString, TDuzoReport*>> TRvProject::GetReportCategoryList(const QString& categories,
                                                                                bool fullNames) const {
  // The separators on both sides make whole names match: "Pay;Tax" becomes ";PAY;TAX;", which
  // contains ";TAX;" but not ";TA;". A report without a category gives ";;" and matches when the
  // wanted text is empty.
  const QString wanted = UpperCaseText(QLatin1Char(';') + categories + QLatin1Char(';'));
  std::vector<std::pair<QString, TDuzoReport*>> list;
  for (TDuzoReport* report : GetProjMan()->ReportList())
    if (FindTextPos(QLatin1Char(';') + UpperCaseText(report->Category()) + QLatin1Char(';'), wanted) > 0)
      list.emplace_back(fullNames ? report->FullName() : report->Name(), report);
  return list;
}

// ---- Holds and parameters ----

void TRvProject::HoldReports() { FProjMan->HoldReports(); }
// Holds go to the loaded project even during a run, because TDuzoReport::Execute asks the report's
// own project for them, not the copy.
void TRvProject::ReleaseReports() { FProjMan->ReleaseReports(); }

void TRvProject::SetParam(const QString& param, const QString& value) { GetProjMan()->SetParam(param, value); }
QString TRvProject::GetParam(const QString& param) const { return GetProjMan()->GetParam(param); }
void TRvProject::ClearParams() { GetProjMan()->ClearParams(); }

// ---- Designer ----

bool TRvProject::Design() {
  RaiseReportError(Trans(QStringLiteral("Error loading")) + QLatin1Char(' ') +
                   (DLLFile.isEmpty() ? QStringLiteral("DUZO.DLL") : DLLFile));
}

bool TRvProject::DesignReport(const QString& reportName) {
  SelectReport(reportName, false);
  return Design();
}

} // namespace qx

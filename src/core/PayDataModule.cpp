#include "core/PayDataModule.h"

#include "common/ToolBox.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "common/PWDlg.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Dialogs.h"
#include "report/project/RvProject.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <utility>

namespace qx {

TFrmDataModule* FrmDataModule = nullptr;

QString ClientFileName;
QString CompanyFileName;
bool FileIsOpen = false;
bool QuietReopen = false;
bool RecIndexDirty = false;
int NumEmployees = 0;
int NumEmployeeRecords = 0;
QString CompanyCityLine;

namespace {

// Moves a whole record between a record set's buffer and its global buffer, unless the set
// is bound to the global itself.
template <class Record> bool IsBoundTo(const TRecordSet& set, const Record& record) {
  return set.RecordBuffer() == reinterpret_cast<const std::uint8_t*>(&record);
}
template <class Record> void BufferToRecord(const TRecordSet& set, Record& record) {
  if (!IsBoundTo(set, record)) std::memcpy(&record, set.RecordBuffer(), sizeof record);
}
template <class Record> void RecordToBuffer(const Record& record, TRecordSet& set) {
  if (!IsBoundTo(set, record)) std::memcpy(set.RecordBuffer(), &record, sizeof record);
}

struct RecordSetTexts {
  const char* NewErr;
  const char* DelErr;
  const char* DelMsg;
};

const RecordSetTexts CompanyTexts = {
    "Unable to create new record.~You have reached the maximum number of records that~can be created with this "
    "version of the program.",
    "Unable to delete current record~you cannot delete the first record when~its the only record in the database.",
    "Confirm request~Delete current record from database?"};
const RecordSetTexts EmployeeTexts = {
    "Unable to create new employee.~You have reached the maximum number of records that~can be created with this "
    "version of the program.",
    "Unable to delete current employee.~You cannot delete the first employee when~its the only record in the "
    "database.",
    "Confirm request.~Delete current employee from database?"};
const RecordSetTexts CityTexts = {
    "Unable to create new City record.~You have reached the maximum number of cities that can be created.",
    "Unable to delete current city~you cannot delete the first city when~its the only record in the database.",
    "Confirm request.~Delete current city from database?"};

void SetUp(TRecordSet& set, const char* name, int recSize, int maxRec, const RecordSetTexts& texts,
           bool showOpenMode) {
  set.SetName(name);
  set.SetRecSize(recSize);
  set.MaxRec = maxRec;
  set.FileOpenMode = omOpenReadWrite;
  set.FileShareMode = smShareDenyWrite;
  set.AutoCreate = true;
  set.ShowOpenMode = showOpenMode;
  set.OpenErrText = "Unable to open database file";
  set.NewErrText = texts.NewErr;
  set.DelErrText = texts.DelErr;
  set.DelMsgText = texts.DelMsg;
}

// Gives the new-employee defaults to EmployeeRec: no city tax, no annual user-field limits.
void SetNewEmployeeDefaults() {
  EmployeeRec.CityName = "NONE";
  EmployeeRec.CityRecNum = 1;
  for (double& max : EmployeeRec.UserMaxAmt) max = 999999.99;
}

// Reads record 1 of a shared table, lets fix adjust it and posts it back; a table opened
// browse-only (another copy holds it) is only read.
void RefreshFirstRecord(TRecordSet& set, const std::function<void()>& fix) {
  set.SetCurrentRecord(1);
  set.GetRec();
  fix();
  if (!set.BrowseOnly()) set.PostRec();
}

// An existing client opens only with both its files: a missing one is never made afresh
// (a blank company record, or one blank employee in place of the real ones). With neither
// there, the client is a new one, which the open makes whole, unless what a command left
// beside its files lies there still: then it is a client whose files are gone. Whatever
// lies at a name, a link not followed, is there; what is no plain file the open refuses,
// naming it.
bool BothClientFilesOrNone(const QString& clientFile) {
  const QString companyFile = SiblingFileName(clientFile, ".C21");
  const bool hasEmployees = !IsAbsent(clientFile), hasCompany = !IsAbsent(companyFile);
  if (hasEmployees != hasCompany && IsPlainFile(hasEmployees ? clientFile : companyFile)) {
    ShowAppMessage((hasCompany ? "The employee file " + clientFile : "The company file " + companyFile) +
                       TildeToLineBreak(" of this client is missing.~The client cannot be opened without it.~~") +
                       CopyClientBackText(clientFile) + " to open it.",
                   AppTitle, MB_ICONSTOP);
    return false;
  }
  if (hasEmployees || hasCompany || LeftBesideClient(clientFile).isEmpty()) return true;
  ShowClientFilesGone(clientFile);
  return false;
}

// Why this user may not reach the client file path: the folder on the way to it that they may
// not enter, named with its owner and group; empty where they may enter every one.
QString ClosedFolderText(const QString& path) {
  int error = 0;
  const QString folder = FolderClosedOnTheWay(path, error);
  FilePermissions permissions;
  if (folder.isEmpty() || !PermissionsOf(folder, permissions)) return {};
  const QFileInfo info(folder);
  const QString named = info.isSymLink() ? folder + " (a link to " + info.symLinkTarget() + ")" : folder;
  const QString owner = UserName(permissions.Owner);
  return "The client " + path + " lies in the folder " + named + " of " + owner + " and " +
         GroupName(permissions.Group) + ", which this user may not open (" + SystemErrorText(error) +
         TildeToLineBreak("): nothing of the client has been read.~~Ask ") +
         (permissions.Owner == 0 ? QStringLiteral("an administrator") : owner + " or an administrator") +
         " for permission to open that folder, then try again.";
}

// The notice of a client that must open browse-only because this copy cannot hold it
// (held), naming the employee file path; none when it holds the client.
std::optional<QString> BrowseOnlyNoticeOf(const QString& path, const HoldStatus& held) {
  switch (held.Result) {
  case HoldResult::InUse:
    return TRecordSet::BrowseOnlyNotice(path, true);
  case HoldResult::NoLock:
    return QFileInfo(path).absoluteFilePath() +
           TildeToLineBreak(" cannot be kept from other copies of the program!~~The file has been opened in browse "
                            "only mode. You will not be able to record any changes.~~") +
           held.Reason;
  case HoldResult::Held:
  case HoldResult::Refused:
    break;
  }
  return std::nullopt;
}

} // namespace

QString SiblingFileName(const QString& fileName, const QString& extension) {
  const QFileInfo info(fileName);
  const QString name = info.completeBaseName() + extension;
  const QString wanted = info.path() + "/" + name;
  if (QFileInfo::exists(wanted)) return wanted;
  // The folder is listed without a name filter: a file name may hold "*", "?" or "[",
  // which a filter would take for wildcards.
  const QStringList files = info.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& file : files)
    if (file.compare(name, Qt::CaseInsensitive) == 0) return info.path() + "/" + file;
  return wanted;
}

std::optional<ClientAccess> OpenClientAccess() {
  ClientAccess access;
  const TRecordSet* client = FrmDataModule ? FrmDataModule->RSEmployee : nullptr;
  if (client && client->Active() && ReadClientAccess(client->Descriptor(), access)) return access;
  return std::nullopt;
}

bool ClientIsThere(const QString& path) {
  // Where its folder is closed to this user, the open tells them so.
  int error = 0;
  return !IsAbsent(path) || !FolderClosedOnTheWay(path, error).isEmpty() || ClientLeftBeside(path);
}

void ShowClientFilesGone(const QString& clientFile) {
  ShowAppMessage("The files " + clientFile + " and " + SiblingFileName(clientFile, ".C21") +
                     " of this client are missing, and what a command that did not finish left beside them lies "
                     "there still: " + LeftBesideClient(clientFile).join(", ") +
                     TildeToLineBreak(".~The client is not made anew in their place.~~") +
                     CopyClientBackText(clientFile) +
                     " to open it, or move the files left beside them to another folder to make a new client of "
                     "this name.",
                 AppTitle, MB_ICONSTOP);
}

TFrmDataModule::TFrmDataModule(TComponent* owner)
    : TComponent(owner), DuzoProject(new TRvProject(this)), PasswordDialog(new TPasswordDialog(this)),
      RSCompany(new TRecordSet(this)),
      RSEmployee(new TRecordSet(this)), RSState(new TRecordSet(this)), RSCity(new TRecordSet(this)) {
  SetName("FrmDataModule");
  DuzoProject->SetName("DuzoProject");
  PasswordDialog->SetName("PasswordDialog");
  PasswordDialog->Prompt = "Enter File Password";
  SetUpRecordSets();
  WireHandlers();
}

void TFrmDataModule::SetUpRecordSets() {
  SetUp(*RSCompany, "RSCompany", int(sizeof(CompanyData)), 1000, CompanyTexts, false);
  SetUp(*RSEmployee, "RSEmployee", int(sizeof(EmployeeData)), 10000, EmployeeTexts, true);
  // The employee set reads and posts EmployeeRec itself: a walk over the employees would
  // otherwise copy each 45 KB record twice more than it reads and writes it.
  RSEmployee->BindBuffer(reinterpret_cast<std::uint8_t*>(&EmployeeRec));
  SetUp(*RSState, "RSState", int(sizeof(StateTaxData)), StateCount, CompanyTexts, false);
  SetUp(*RSCity, "RSCity", int(sizeof(CityTaxData)), 32, CityTexts, false);
  // The pay calculation selects each employee's state and city records.
  RSState->KeepRecordsInMemory = RSCity->KeepRecordsInMemory = true;
  // The state and city tables are made once for every clerk of the program's folder, where
  // every clerk may make files.
  RSState->ShareLikeItsFolder = RSCity->ShareLikeItsFolder = true;
  RSState->SharedTable = RSCity->SharedTable = true;
  RSState->MinRec = StateCount; // one record for every state, always
  // The client's files lie where other clerks of an office may put anything at their names.
  RSCompany->PlainFileOnly = RSEmployee->PlainFileOnly = true;
}

void TFrmDataModule::WireHandlers() {
  const auto on = [](void (TFrmDataModule::*handler)(), TFrmDataModule* self) {
    return [self, handler](TComponent*) { (self->*handler)(); };
  };
  TRecordSet& e = *RSEmployee;
  e.OnBeforeOpen = on(&TFrmDataModule::RSEmployeeBeforeOpen, this);
  e.OnAfterOpen = on(&TFrmDataModule::RSEmployeeAfterOpen, this);
  e.OnCreateFile = on(&TFrmDataModule::RSEmployeeCreateFile, this);
  e.OnAfterNewRec = on(&TFrmDataModule::RSEmployeeAfterNewRec, this);
  e.OnAfterDelete = on(&TFrmDataModule::RSEmployeeAfterDelete, this);
  e.OnBeforeDelete = on(&TFrmDataModule::RSEmployeeBeforeDelete, this);
  e.OnAfterRead = on(&TFrmDataModule::RSEmployeeAfterRead, this);
  e.OnBeforePost = on(&TFrmDataModule::RSEmployeeBeforePost, this);
  e.OnBeforeClose = on(&TFrmDataModule::RSEmployeeBeforeClose, this);
  e.OnAfterClose = on(&TFrmDataModule::RSEmployeeAfterClose, this);
  TRecordSet& c = *RSCompany;
  c.OnCreateFile = on(&TFrmDataModule::RSCompanyCreateFile, this);
  c.OnAfterRead = on(&TFrmDataModule::RSCompanyAfterRead, this);
  c.OnBeforePost = on(&TFrmDataModule::RSCompanyBeforePost, this);
  c.OnBeforeClose = on(&TFrmDataModule::RSCompanyBeforeClose, this);
  TRecordSet& s = *RSState;
  s.OnCreateFile = on(&TFrmDataModule::RSStateCreateFile, this);
  s.OnAfterOpen = on(&TFrmDataModule::RSStateAfterOpen, this);
  s.OnAfterRead = on(&TFrmDataModule::RSStateAfterRead, this);
  s.OnBeforePost = on(&TFrmDataModule::RSStateBeforePost, this);
  s.OnBeforeClose = on(&TFrmDataModule::RSStateBeforeClose, this);
  TRecordSet& t = *RSCity;
  t.OnCreateFile = on(&TFrmDataModule::RSCityCreateFile, this);
  t.OnAfterOpen = on(&TFrmDataModule::RSCityAfterOpen, this);
  t.OnBeforeDelete = on(&TFrmDataModule::RSCityBeforeDelete, this);
  t.OnAfterRead = on(&TFrmDataModule::RSCityAfterRead, this);
  t.OnBeforePost = on(&TFrmDataModule::RSCityBeforePost, this);
  t.OnBeforeClose = on(&TFrmDataModule::RSCityBeforeClose, this);
}

void TFrmDataModule::OpenClientFile(const QString& path, std::optional<PinnedFile> judged) {
  if (RSEmployee->Active()) RSEmployee->CloseRecSet();
  // Every look at the client and what lies beside it goes through its folder: where this user
  // may not enter it, that alone is the cause, and nothing found or missing there is told.
  if (const QString closed = ClosedFolderText(path); !closed.isEmpty()) {
    ShowAppMessage(closed, AppTitle, MB_ICONSTOP);
    FileIsOpen = false;
    return;
  }
  FileHold hold;
  const HoldStatus held = hold.Take(path);
  ClientHold = std::move(hold);
  // What a command that did not finish left beside the client is finished first, which may put
  // new files in place of the one judged: the open then takes the file it left.
  if (judged && !LeftBesideClient(path).isEmpty()) judged.reset();
  // A posting, quarter closing, pay run or copy onto the files (a restore) that died
  // part-way is undone or completed before anyone sees the files. A client this copy cannot
  // hold is only looked at, and not at all while another copy is changing it.
  bool settled = false;
  switch (held.Result) {
  case HoldResult::Held:
    settled = RestoreInterruptedClient(path);
    break;
  case HoldResult::InUse:
  case HoldResult::NoLock:
    settled = !ChangedByAnotherCopy(path, held.Result == HoldResult::InUse);
    break;
  case HoldResult::Refused:
    ShowAppMessage(held.Reason, AppTitle, MB_ICONSTOP);
    break;
  }
  if (!settled || !BothClientFilesOrNone(path)) {
    FileIsOpen = false;
    ClientHold.Release();
    return;
  }
  ClientFileName = path;
  RSEmployee->FileName = path;
  RSEmployee->JudgedFile = judged;
  RSEmployee->OpenBrowseOnly = BrowseOnlyNoticeOf(path, held);
  RSCompany->OpenBrowseOnly = RSEmployee->OpenBrowseOnly ? std::optional<QString>(QString()) : std::nullopt;
  CreatedCompanyFile = CreatedEmployeeFile = false;
  try {
    RSEmployee->OpenRecSet();
  } catch (...) {
    // A file of the client or a shared table failed on the way: the error goes to the
    // caller, and no client counts as open.
    CloseHalfOpenClient();
    throw;
  }
  if (!RSEmployee->Active()) CloseHalfOpenClient();
}

// Leaves no half-open client behind after the employee file was vetoed (refused password),
// failed to open, or failed while its tables opened. What did open is closed; a failure
// while closing is not reported on top of the one that got us here.
void TFrmDataModule::ReopenClientQuietly() {
  QuietReopen = true;
  const auto done = qScopeGuard([] { QuietReopen = false; });
  OpenClientFile(ClientFileName);
}

void TFrmDataModule::CloseHalfOpenClient() {
  FileIsOpen = false;
  for (TRecordSet* set : {RSEmployee, RSCompany}) {
    try {
      if (set->Active()) set->CloseRecSet();
    } catch (const ERecordSetException&) {
    }
  }
  RemoveFilesThisOpenCreated();
  ClientHold.Release();
}

// A file made for a client that then failed to open is no client file: left behind (an
// all-zero company file beside a file that is not a client) it would be taken for one.
// Files that were there before the open stay as they are.
void TFrmDataModule::RemoveFilesThisOpenCreated() {
  if (CreatedEmployeeFile) DeleteFileIfExists(RSEmployee->FileName);
  if (CreatedCompanyFile) DeleteFileIfExists(RSCompany->FileName);
  CreatedCompanyFile = CreatedEmployeeFile = false;
}

// The state and city tables serve every clerk of the program's folder, and the first client
// open makes them there. Where one is missing and this clerk may not make files in that
// folder, no client can open: one message names the folder, the tables and who can mend it,
// before any file of the client is opened or made.
void TFrmDataModule::RefuseWhereTablesCannotBeMade() const {
  QStringList kinds, names;
  QString folder;
  for (const auto& [table, kind] : {std::pair{RSState, "state"}, std::pair{RSCity, "city"}}) {
    const QFileInfo file(table->FileName);
    if (!IsAbsent(file.filePath())) continue; // a link there is refused as it opens, whatever it leads to
    kinds << kind;
    names << file.fileName();
    folder = file.absolutePath();
  }
  if (names.isEmpty()) return;
  const int error = FolderWriteError(folder);
  if (error == 0) return;
  const bool both = names.size() > 1;
  throw ERecordSetException(
      "The " + kinds.join(" and ") + (both ? " tax tables " : " tax table ") + names.join(" and ") +
      ", which every clerk shares, cannot be made in the program's folder " + folder + " (" + SystemErrorText(error) +
      TildeToLineBreak(").~~Ask whoever installed the program to give the clerks permission to write in that folder, "
                       "then try again."));
}

void TFrmDataModule::RSEmployeeBeforeOpen() {
  RefuseWhereTablesCannotBeMade();
  FileIsOpen = true;
  CompanyFileName = SiblingFileName(ClientFileName, ".C21");
  RSCompany->FileName = CompanyFileName;
  RSCompany->OpenRecSet();
  if (!RSCompany->Active()) {
    // Without the company record there is nothing to check a password against.
    FileIsOpen = false;
    RSEmployee->Cancel();
    return;
  }
  RSCompany->SetCurrentRecord(1);
  RSCompany->GetRec();
  if (!IsBlankText(CompanyRec.FilePassword) && !QuietReopen) PromptFilePassword();
  if (!RSCompany->Active()) RSEmployee->Cancel();
}

// A client's two files open alike, both for writing or both browse-only, so that no command
// changes the one and then finds it cannot change the other. When one fell back to
// browse-only of its own accord (another program holds it, or it is read-only), the other
// follows it; the notice names the company file when that is the one.
void TFrmDataModule::OpenClientFilesAlike() {
  if (RSCompany->BrowseOnly() == RSEmployee->BrowseOnly()) return;
  if (RSEmployee->BrowseOnly()) {
    RSCompany->ContinueBrowseOnly();
  } else {
    RSEmployee->ContinueBrowseOnly();
    ShowAppMessage(RSCompany->BrowseOnlyNotice(), AppTitle, MB_ICONINFORMATION);
  }
}

void TFrmDataModule::RSEmployeeAfterOpen() {
  OpenClientFilesAlike();
  RefreshRecentFilesMenu();
  RecIndexDirty = true;
  RSEmployee->SetCurrentRecord(1);
  RSEmployee->GetRec();
  RSState->OpenRecSet();
  RSCity->OpenRecSet();
  NumEmployeeRecords = RSEmployee->RecordCount();
  if (OnClientChange) OnClientChange(this);
}

void TFrmDataModule::RSEmployeeCreateFile() {
  CreatedEmployeeFile = true;
  std::memset(&EmployeeRec, 0, sizeof EmployeeRec);
  SetNewEmployeeDefaults();
  RSEmployee->PostRec();
}

void TFrmDataModule::RSEmployeeAfterNewRec() {
  RecIndexDirty = true;
  SetNewEmployeeDefaults();
}

void TFrmDataModule::RSEmployeeAfterDelete() { RecIndexDirty = true; }

void TFrmDataModule::RSEmployeeBeforeDelete() {
  if (EmployeeRec.NetPay[3] != 0)
    throw ERecordSetException(TildeToLineBreak("Unable  to  delete  the  current  employee  record!~~You cannot "
                                               "delete an employee with accumulated~year-to-date totals."));
}

void TFrmDataModule::RSEmployeeAfterRead() { BufferToRecord(*RSEmployee, EmployeeRec); }
void TFrmDataModule::RSEmployeeBeforePost() { RecordToBuffer(EmployeeRec, *RSEmployee); }
void TFrmDataModule::RSEmployeeBeforeClose() { RSEmployee->PostRec(); }

void TFrmDataModule::RSEmployeeAfterClose() {
  // The client stays held until its last file is closed, whatever happens on the way: a
  // copy that opened it sooner would find the company file still open here. Closed, the
  // client is no longer open, however the close came about.
  const auto letGo = qScopeGuard([this] {
    ClientHold.Release();
    FileIsOpen = false;
    if (OnClientChange) OnClientChange(this);
  });
  AddRecentFile(ClientFileName);
  RefreshRecentFilesMenu();
  RSCompany->CloseRecSet();
  RSState->CloseRecSet();
  RSCity->CloseRecSet();
}

void TFrmDataModule::RSCompanyCreateFile() {
  CreatedCompanyFile = true;
  std::memset(&CompanyRec, 0, sizeof CompanyRec);
  CompanyRec.PayrollPosted = true;
  CompanyRec.CurrentState = 1;
  RSCompany->PostRec();
}

void TFrmDataModule::RSCompanyAfterRead() {
  BufferToRecord(*RSCompany, CompanyRec);
  const CompanyData& c = CompanyRec;
  CompanyCityLine = c.ForeignAdr ? c.City.Get() + " " + c.ForeignCountry.Get() + " " + c.ForeignProvCo.Get() + " " +
                                       c.ForeignZipCode.Get()
                                 : c.City.Get() + " " + c.State.Get() + " " + c.ZipCode.Get();
}

void TFrmDataModule::RSCompanyBeforePost() { RecordToBuffer(CompanyRec, *RSCompany); }
void TFrmDataModule::RSCompanyBeforeClose() { RSCompany->PostRec(); }

void TFrmDataModule::RSStateCreateFile() {
  std::memset(&StateRec, 0, sizeof StateRec);
  StateRec.StateCode = StateCodes[0];
  StateRec.StateNum = 1;
  RSState->PostRec();
  for (int n = 2; n <= StateCount; ++n) {
    RSState->NewRec();
    StateRec.StateCode = StateCodes[n - 1];
    StateRec.StateNum = n;
    RSState->PostRec();
  }
}

void TFrmDataModule::RSStateAfterOpen() {
  RefreshFirstRecord(*RSState, [] {
    StateRec.StateCode = StateCodes[0];
    StateRec.UnempMaxWage = 34100.0;
    StateRec.DisbMaxWage = 31300.0;
  });
}

void TFrmDataModule::RSStateAfterRead() { BufferToRecord(*RSState, StateRec); }
void TFrmDataModule::RSStateBeforePost() { RecordToBuffer(StateRec, *RSState); }
void TFrmDataModule::RSStateBeforeClose() { RSState->PostRec(); }

void TFrmDataModule::RSCityCreateFile() {
  std::memset(&CityRec, 0, sizeof CityRec);
  CityRec.CityName = "NONE";
  RSCity->PostRec();
}

void TFrmDataModule::RSCityAfterOpen() {
  RefreshFirstRecord(*RSCity, [] { CityRec.CityName = "NONE"; });
}

void TFrmDataModule::RSCityBeforeDelete() {
  if (RSCity->CurrentRecord() == 1) throw ERecordSetException("This City record cannot be deleted.");
}

void TFrmDataModule::RSCityAfterRead() { BufferToRecord(*RSCity, CityRec); }
void TFrmDataModule::RSCityBeforePost() { RecordToBuffer(CityRec, *RSCity); }
void TFrmDataModule::RSCityBeforeClose() { RSCity->PostRec(); }

} // namespace qx

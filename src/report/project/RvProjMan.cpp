// The project manager: items, names, parameters and the project file.

#include "report/project/RvProjMan.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvSecurity.h"

#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace qx {

namespace {

using K = TTypeKindInfo;

QString ChangeFileExt(const QString& path, const QString& ext) {
  const QFileInfo info(path);
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // A dot counts only after the last slash, so a dotted folder is not cut: "/a.b/file" with ".~ra"
  // becomes "/a.b/file.~ra", not "/a.~ra".
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return (dot > slash ? path.left(dot) : path) + ext;
}

// Only takes the pointer out of the list; the item itself is not deleted, and a list without it
// stays as it is.
template <class T>
void EraseFrom(std::vector<T*>& list, const TDuzoProjectItem* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The result says whether the list holds the item, not whether it moved: an item already at the
// end it is sent to still gives true, which tells ChangeChildOrder to stop looking.
template <class T>
bool MoveInList(std::vector<T*>& list, const TDuzoComponent* item, int kind) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  const int from = int(it - list.begin());
  const int count = int(list.size());
  // Kind 1 is first, 2 one back, 3 one forward, anything else last. The target is an index in the
  // list after the erase: in A B C D, sending B last gives from 1 and to 3, the erase leaves A C
  // D, and inserting at 3 gives A C D B.
  const int to = kind == 1 ? 0 : kind == 2 ? from - 1 : kind == 3 ? from + 1 : count - 1;
  if (to < 0 || to >= count || to == from) return true;
  T* moved = list[std::size_t(from)];
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, moved);
  return true;
}

// Items a run copy needs: the report, and everything its published references reach.
class IncludeWalker {
public:
  explicit IncludeWalker(const TDuzoProjectManager& project) : Project(project) {}

  // The owner is tried as well because a reference often names a component inside an item, while
  // only whole items can be written to the copy.
  void Include(TDuzoComponent* component) {
    if (!component) return;
    Item(dynamic_cast<TDuzoProjectItem*>(component->Owner()));
    Item(dynamic_cast<TDuzoProjectItem*>(component));
  }
  void Walk(TPublished& object) {
    // Published references can form cycles; an object seen before ends the recursion here.
    if (!Seen.insert(&object).second) return;
    for (const TPropInfo* p : object.ClassInfo().AllProperties()) {
      if (p->Kind != TTypeKindInfo::Class || !p->Get) continue;
      TPublished* value = std::get<TPublished*>(p->Get(object));
      if (!value) continue;
      // Components go through Include so that their item is recorded. Lists are followed entry by
      // entry, and any other object is treated as part of its holder and walked in place.
      if (auto* component = dynamic_cast<TDuzoComponent*>(value)) Include(component);
      else if (auto* list = dynamic_cast<TDuzoComponentList*>(value))
        for (TDuzoComponent* entry : list->Items) Include(entry);
      else if (auto* objects = dynamic_cast<TDuzoPersistentList*>(value))
        for (int i = 0; i < objects->Count(); ++i) Walk(*objects->Item(i));
      else Walk(*value);
    }
  }
  void WalkOwned(TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
      if (auto* component = dynamic_cast<TDuzoComponent*>(owner.Component(i))) {
        Walk(*component);
        WalkOwned(*component);
      }
  }
  std::set<const TDuzoProjectItem*> Included;

private:
  void Item(TDuzoProjectItem* item) {
    // The project itself and items shared from a master project are left out. The insert comes
    // last in the test, so it both records the item and stops a second visit.
    if (!item || item == &Project || item->IsMasterShared() || !Included.insert(item).second) return;
    Walk(*item);
    WalkOwned(*item);
  }
  const TDuzoProjectManager& Project;
  std::set<const TPublished*> Seen;
};

} // namespace

// The project manager counts as its own project, so it is tested before Project() is asked. Gives
// null for a null component or one whose project is not a project manager.
TDuzoProjectManager* ProjectManagerOf(const TDuzoComponent* component) {
  if (!component) return nullptr;
  if (auto* self = dynamic_cast<const TDuzoProjectManager*>(component))
    return const_cast<TDuzoProjectManager*>(self);
  return dynamic_cast<TDuzoProjectManager*>(component->Project());
}

// Does nothing unless the project is printing and has a base report. Otherwise it does not return:
// the report is told to abort first, then the exception unwinds the caller.
void AbortProjectReport(const TDuzoComponent* component) {
  TDuzoProjectManager* project = ProjectManagerOf(component);
  if (!project || !project->Printing || !project->BaseReport) return;
  project->BaseReport->Abort();
  throw EReportAbort();
}

const TDuzoClassInfo& TDuzoProjectManager::StaticClass() {
  using C = TDuzoProjectManager;
  static const QStringList UnitsNames = {"unInch", "unMM", "unCM", "unPoint", "unUser"};
  static const TDuzoClassInfo info = [] {
    TDuzoClassInfo i{"TDuzoProjectManager",
                     &TDuzoProjectItem::StaticClass(),
                     {prop::Make("AdminPassword", K::UnicodeString, &C::AdminPassword, &C::SetAdminPassword),
                      prop::Make("Parameters", K::Class, &C::Parameters, &C::SetParameters, std::nullopt, nullptr,
                                 &TDuzoStrings::StaticClass),
                      prop::Make("PIVars", K::Class, &C::PIVars, &C::SetPIVars, std::nullopt, nullptr,
                                 &TDuzoStrings::StaticClass),
                      prop::Make("SecurityControl", K::Class, &C::SecurityControl, &C::SetSecurityControl, 0,
                                 nullptr, &TDuzoBaseSecurity::StaticClass),
                      prop::Make("Units", K::Enumeration, &C::Units, &C::SetUnits, std::nullopt, &UnitsNames),
                      prop::Make("UnitsFactor", K::Float, &C::UnitsFactor, &C::SetUnitsFactor)},
                     [](TComponent* owner) -> TPublished* { return new TDuzoProjectManager(owner); }};
    // Index 4 is Units in the list above, so reordering the properties means changing this index.
    // Units need not be written because SetUnitsFactor derives it: a stored factor of 25.4 brings
    // back unMM.
    i.Properties[4].Stored = [](const TPublished&) { return false; };
    return i;
  }();
  return info;
}

TDuzoProjectManager::TDuzoProjectManager(TComponent* owner) : TDuzoProjectItem(owner) {}

// Frees the items while the lists and the other members they may reach still exist.
TDuzoProjectManager::~TDuzoProjectManager() { Clear(); }

void TDuzoProjectManager::DefineProperties(TDuzoFiler& filer) {
  TDuzoProjectItem::DefineProperties(filer);
  // The values are written only when StreamParamValues is set and there is at least one of them.
  filer.DefineProperty(
      QStringLiteral("Params"), [this](const QByteArray& data) { Params.SetLines(ReadFormStringList(data)); },
      [this] { return FormStringList(Params.Lines()); }, StreamParamValues && !Params.IsEmpty());
}

// ---- Items ----

void TDuzoProjectManager::Clear() {
  FActiveReport = nullptr;
  // References still waiting may point into the items about to go.
  ClearForwardRefs();
  const auto free = [](auto& list) {
    // The list is emptied before its items are deleted, so code that looks at it during a deletion
    // finds no dangling pointer.
    const auto items = std::move(list);
    list.clear();
    for (auto* item : items) delete item;
  };
  free(FReportList);
  free(FGlobalPageList);
  free(FDataObjectList);
}

void TDuzoProjectManager::Unload() {
  // Clear only drops the active pointer, so the report has to be closed before it.
  DeactivateReport();
  Clear();
}

// With isFullName the short name still matches, so the first report in list order that fits either
// way is returned.
TDuzoReport* TDuzoProjectManager::FindReport(const QString& name, bool isFullName) const {
  for (TDuzoReport* report : FReportList)
    if ((isFullName && CompareTextIgnoreCase(report->FullName(), name) == 0) ||
        CompareTextIgnoreCase(report->Name(), name) == 0)
      return report;
  return nullptr;
}

// Null just closes the current report. LastActiveReport then keeps the old name, which is how
// ActivateRememberedReport can find the report again after an import.
void TDuzoProjectManager::ActivateReport(TDuzoReport* report) {
  DeactivateReport();
  FActiveReport = report;
  if (!report) return;
  report->Open();
  LastActiveReport = report->Name();
}

void TDuzoProjectManager::DeactivateReport() {
  if (!FActiveReport) return;
  FActiveReport->Close();
  FActiveReport = nullptr;
}

// Each item goes into the one list of its kind; an item of another kind is listed nowhere.
void TDuzoProjectManager::AddItem(TDuzoProjectItem* item) {
  if (auto* report = dynamic_cast<TDuzoReport*>(item)) FReportList.push_back(report);
  else if (auto* page = dynamic_cast<TDuzoPage*>(item)) FGlobalPageList.push_back(page);
  else if (auto* object = dynamic_cast<TDuzoDataObject*>(item)) FDataObjectList.push_back(object);
}

// Clears the active pointer as well but does not call Close or delete the item; that is left to
// the caller.
void TDuzoProjectManager::RemoveFromLists(TDuzoProjectItem* item) {
  EraseFrom(FReportList, item);
  EraseFrom(FGlobalPageList, item);
  EraseFrom(FDataObjectList, item);
  if (FActiveReport == item) FActiveReport = nullptr;
}

TDuzoReport* TDuzoProjectManager::NewReport() {
  auto* report = new TDuzoReport(this);
  report->SetParent(this);
  // The name has to be set before ActivateReport, which records it as LastActiveReport.
  report->SetName(GetUniqueName(QStringLiteral("Report"), *this, false));
  NotifyComponentAdded(report);
  FReportList.push_back(report);
  ActivateReport(report);
  report->SetFirstPage(report->NewPage());
  SetDataChanged(true);
  return report;
}

TDuzoPage* TDuzoProjectManager::NewGlobalPage() {
  auto* page = new TDuzoPage(this);
  page->SetParent(this);
  page->SetName(GetUniqueName(QStringLiteral("GlobalPage"), *this, false));
  FGlobalPageList.push_back(page);
  NotifyComponentAdded(page);
  // A global page made while a report is open is loaded into that report at once.
  if (FActiveReport) FActiveReport->LoadPage(page);
  SetDataChanged(true);
  return page;
}

TDuzoDataObject* TDuzoProjectManager::NewDataObject(const TDuzoClassInfo& dataObjectClass) {
  // The unique_ptr keeps hold of the new object until its type is known, so an object of the wrong
  // class is freed and null returned.
  std::unique_ptr<TPublished> made(dataObjectClass.Create ? dataObjectClass.Create(this) : nullptr);
  auto* object = dynamic_cast<TDuzoDataObject*>(made.get());
  if (!object) return nullptr;
  made.release();
  object->SetParent(this);
  QString base = dataObjectClass.Name;
  // The unique name starts from the class name without its prefixes: "TDuzoDataView" loses "T",
  // then "Duzo", and leaves "DataView".
  if (base.startsWith(QLatin1Char('T'))) base.remove(0, 1);
  if (base.startsWith(QLatin1String("DUZO"), Qt::CaseInsensitive)) base.remove(0, 4);
  object->SetName(GetUniqueName(base, *this, false));
  FDataObjectList.push_back(object);
  NotifyComponentAdded(object);
  SetDataChanged(true);
  return object;
}

// Other parts of the project are moved off the item before it is deleted: another report becomes
// active, or the page is unloaded from the active report. The item then leaves the lists, and last
// of all its memory is freed.
void TDuzoProjectManager::DeleteItem(TDuzoProjectItem* item) {
  if (!item) return;
  TDuzoReport* pageReport = nullptr;
  if (auto* report = dynamic_cast<TDuzoReport*>(item)) {
    // A project keeps at least one report, so the replacement is made, listed and activated before
    // the last one goes; activating it also closes the old one.
    if (FReportList.size() == 1 && FReportList.front() == report) {
      NewReport();
    } else if (report == FActiveReport) {
      const auto at = std::find(FReportList.begin(), FReportList.end(), report) - FReportList.begin();
      // The neighbour before takes over, or the one after when the first is deleted. Index 1
      // exists because the single-report case was handled above.
      ActivateReport(FReportList[at == 0 ? 1 : std::size_t(at - 1)]);
    }
  } else if (auto* page = dynamic_cast<TDuzoPage*>(item)) {
    if (FActiveReport) FActiveReport->UnloadPage(page);
    if (!page->Global()) pageReport = FActiveReport;
  }
  RemoveFromLists(item);
  // Run copies may have been made with the deleted item in them, so every remaining report drops
  // its copy.
  for (TDuzoReport* report : FReportList) report->ForgetRunCopy();
  delete item;
  // Checked only after the delete, when the child count no longer includes the page; a report that
  // lost its last page gets a new one.
  if (pageReport && pageReport->GetChildCount() == 0) pageReport->NewPage();
}

void TDuzoProjectManager::ChangeChildOrder(TDuzoComponent* item, int kind) {
  if (MoveInList(FReportList, item, kind) || MoveInList(FGlobalPageList, item, kind)) return;
  MoveInList(FDataObjectList, item, kind);
}

void TDuzoProjectManager::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoProjectItem::ChangeReference(oldComponent, newComponent);
  // A new component that is null or not a security object clears the reference, so no pointer to
  // the old one remains.
  if (oldComponent && oldComponent == FSecurityControl)
    FSecurityControl = dynamic_cast<TDuzoBaseSecurity*>(newComponent);
}

// ---- Names ----

TDuzoComponent* TDuzoProjectManager::FindDuzoComponent(const QString& name, TDuzoComponent* defRoot) const {
  // A leading dot is dropped. For "Page1.Text1" the part before the first dot selects the root and
  // the rest is looked up in it; without a dot the search starts at defRoot, or at the project
  // when that is null.
  QString rest = name.startsWith(QLatin1Char('.')) ? name.mid(1) : name;
  const TDuzoComponent* root = defRoot ? defRoot : this;
  const qsizetype dot = rest.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    const QString ownerName = rest.left(dot);
    root = nullptr;
    // Loaded pages of the active report win over project items of the same name, and the project's
    // own name is tried last. An owner that none of them matches ends the search with null.
    if (FActiveReport)
      for (int i = 0; i < FActiveReport->GetLoadedPageCount() && !root; ++i)
        if (TDuzoPage* page = FActiveReport->GetLoaded(i); page && CompareTextIgnoreCase(page->Name(), ownerName) == 0)
          root = page;
    if (!root) root = FindOwned(ownerName);
    if (!root && CompareTextIgnoreCase(Name(), ownerName) == 0) root = this;
    if (!root) return nullptr;
    rest = rest.mid(dot + 1);
  }
  if (TDuzoComponent* found = root->FindOwned(rest)) return found;
  // A name not found under the chosen root is tried among the project's own components, then as
  // the project's name, even when an owner name was given.
  if (TDuzoComponent* found = FindOwned(rest)) return found;
  if (CompareTextIgnoreCase(Name(), rest) == 0) return const_cast<TDuzoProjectManager*>(this);
  return nullptr;
}

// ---- Compilation ----

namespace {

// The item, then every project item it owns when it is the project or a report, each before
// its own items.
void CollectCompiledItems(TDuzoProjectItem& item, std::vector<TDuzoProjectItem*>& items) {
  items.push_back(&item);
  // Other items are compiled themselves but not searched for further items.
  if (!item.IsProjectManager() && !dynamic_cast<TDuzoReport*>(&item)) return;
  for (int i = 0; i < item.ComponentCount(); ++i)
    if (auto* owned = dynamic_cast<TDuzoProjectItem*>(item.Component(i))) CollectCompiledItems(*owned, items);
}

} // namespace

// Gives every item a fresh module with built source, compiles them all in two passes, and connects
// events only once all of it succeeded. Compiler and general errors do not escape: they become a
// status for ReportCompileStatus and a false result, while success reports null.
bool TDuzoProjectManager::Compile() {
  std::vector<TDuzoProjectItem*> items;
  CollectCompiledItems(*this, items);
  TDuzoCompileStatus status;
  try {
    for (TDuzoProjectItem* item : items) {
      item->SetModule(nullptr);
      item->SetModule(CreateItemModule(nullptr, this, item));
      if (!item->Module()) RaiseCompilerNotFound();
      item->Module()->BuildSource();
    }
    // The definition pass over every item first, so that each sees the others' definitions.
    for (const bool definition : {true, false})
      for (TDuzoProjectItem* item : items) {
        // Names the module at work for the length of its compile; it is reset on both the success
        // and the error path so that it does not outlast the run.
        CompilingModule = item->Module();
        item->Module()->Compile(definition);
      }
    CompilingModule = nullptr;
    for (TDuzoProjectItem* item : items) item->Module()->EventConnect();
    SetCompileNeeded(false);
    ReportCompileStatus(nullptr);
    return true;
  } catch (const EDuzoCompiler& e) {
    // Line, column and event come from the error fields of the project, the text from the
    // exception. The general handler below has no position and reports 0, 0.
    status = {CompileErrorLine, CompileErrorCol, CompileErrorEvent, e.message()};
  } catch (const Exception& e) {
    status = {0, 0, nullptr, QStringLiteral("General Compiler Error - ") + e.message()};
  }
  CompilingModule = nullptr;
  ReportCompileStatus(&status);
  return false;
}

// ---- Holds ----

void TDuzoProjectManager::HoldReports() {
  // Holds nest. The serial changes only when the count goes from 0 to 1, so all holds inside an
  // outer one share its serial.
  if (FHolds++ == 0) ++FHoldSerial;
}

void TDuzoProjectManager::ReleaseReports() {
  // An extra release is ignored, so the count does not go below zero.
  if (FHolds > 0) --FHolds;
}

// ---- Units ----

void TDuzoProjectManager::SetUnits(TPrintUnits value) {
  FUnits = value;
  // Units per inch, indexed by the enumeration, so the order must follow it. unUser has no entry:
  // it is kept away from the table and leaves the current factor as it is.
  static constexpr double Factors[] = {1.0, 25.4, 2.54, 72.0};
  if (value != unUser) FUnitsFactor = Factors[value];
}

void TDuzoProjectManager::SetUnitsFactor(double value) {
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(value > 0)) return;
  FUnitsFactor = value;
  // The unit follows from the factor: 2.54 gives unCM, while 10 matches none of the four and gives
  // unUser.
  FUnits = FloatEqual(value, 1.0)    ? unInch
           : FloatEqual(value, 25.4) ? unMM
           : FloatEqual(value, 2.54) ? unCM
           : FloatEqual(value, 72.0) ? unPoint
                                     : unUser;
}

void TDuzoProjectManager::SetDataChanged(bool value) {
  // False is ignored here; the flag is reset through ClearChanged. The read-only warning belongs
  // to the first change only, since FDataChanged is set from then on.
  if (!value) return;
  if (!FDataChanged && !IsLoading && FSaved && QFileInfo::exists(FFileName) && !QFileInfo(FFileName).isWritable())
    ShowMessage(Trans(QStringLiteral("The report project file you are modifying is marked read only.  You will be "
                                     "prompted for another file name when saving.")));
  FDataChanged = true;
}

// ---- Files and streams ----

void TDuzoProjectManager::New() {
  // NewReport marks the project as changed; the loading flag keeps that from prompting the user,
  // and ClearChanged afterwards takes the mark away.
  IsLoading = true;
  try {
    FFileName = QStringLiteral("Project1.zuv");
    NewReport();
  } catch (...) {
    IsLoading = false;
    throw;
  }
  IsLoading = false;
  ClearChanged();
  FSaved = false;
}

namespace {

// The whole file; empty when it does not exist or is empty.
QByteArray ReadProjectFile(const QString& fileName) {
  // A missing file is not an error here and gives empty data, but a file that exists and cannot be
  // opened or read raises, so it is not mistaken for a new project.
  QFile file(fileName);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(Trans(QStringLiteral("Cannot open file \"%1\". %2")).arg(fileName, file.errorString()));
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EInOutError(Trans(QStringLiteral("Cannot read file \"%1\". %2")).arg(fileName, file.errorString()));
  return data;
}

} // namespace

void TDuzoProjectManager::Load() {
  QBuffer stream;
  stream.setData(ReadProjectFile(FFileName));
  if (stream.data().isEmpty()) {
    // A missing or empty file starts a new project, unless StrictLoad asks for an error that tells
    // the two cases apart.
    if (StrictLoad)
      RaiseProjectError(Trans(QFileInfo::exists(FFileName) ? QStringLiteral("The project file is empty.")
                                                           : QStringLiteral("The project file does not exist.")));
    New();
    return;
  }
  stream.open(QIODevice::ReadOnly);
  IsLoading = true;
  try {
    LoadFromStream(stream);
  } catch (...) {
    // The flag must not survive a failure, because SetDataChanged would then stay silent about
    // read-only files.
    IsLoading = false;
    throw;
  }
  IsLoading = false;
}

// Writes the project to memory, then to a temporary file, and only then moves the old file to the
// backup name and the new one into its place. A failure up to that point leaves the old project
// file as it was.
void TDuzoProjectManager::Save() {
  // Both lie beside the project: "Project1.zuv" gives "Project1.$$$" and "Project1.~ra".
  const QString temporary = ChangeFileExt(FFileName, QStringLiteral(".$$$"));
  const QString backup = ChangeFileExt(FFileName, QStringLiteral(".~ra"));
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  SaveToStream(stream);
  QFile out(temporary);
  const auto fail = [&](const QString& what) {
    // The error text is fetched before close, which can reset it.
    const QString reason = out.errorString();
    out.close();
    QFile::remove(temporary);
    throw EInOutError(Trans(what).arg(FFileName, reason));
  };
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("Cannot create file \"%1\". %2"));
  if (out.write(stream.data()) != stream.data().size() || !out.flush())
    fail(QStringLiteral("Cannot write file \"%1\". %2"));
  out.close();
  if (out.error() != QFileDevice::NoError) fail(QStringLiteral("Cannot write file \"%1\". %2"));
  // QFile::rename does not overwrite an existing file, so the previous backup has to go first.
  if (QFile::exists(backup) && !QFile::remove(backup)) {
    QFile::remove(temporary);
    throw EInOutError(Trans(QStringLiteral("Cannot delete file \"%1\".")).arg(backup));
  }
  if (QFile::exists(FFileName) && !QFile::rename(FFileName, backup)) {
    QFile::remove(temporary);
    throw EInOutError(Trans(QStringLiteral("Cannot rename file \"%1\".")).arg(FFileName));
  }
  if (!QFile::rename(temporary, FFileName)) {
    // The old project is already under the backup name here, so it is moved back to its own name.
    // The temporary file stays.
    QFile::rename(backup, FFileName);
    throw EInOutError(Trans(QStringLiteral("Cannot rename file \"%1\".")).arg(temporary));
  }
}

void TDuzoProjectManager::LoadFromStream(QIODevice& stream) {
  TStreamHelper helper(stream);
  helper.RejectUnknown = StrictLoad;
  LoadFromStreamHelper(helper);
}

void TDuzoProjectManager::SaveToStream(QIODevice& stream) {
  TStreamHelper helper(stream);
  SaveToStreamHelper(helper);
}

void TDuzoProjectManager::ReportToStream(TDuzoReport* report, QIODevice& stream) {
  // Only the report and the pages and data objects its references reach are written, in the order
  // of the project's lists. The report is put in by hand because the walk starts from it rather
  // than recording it.
  IncludeWalker walker(*this);
  walker.Walk(*report);
  std::vector<TDuzoProjectItem*> items{report};
  for (TDuzoPage* page : FGlobalPageList)
    if (walker.Included.count(page)) items.push_back(page);
  for (TDuzoDataObject* object : FDataObjectList)
    if (walker.Included.count(object)) items.push_back(object);
  // Points at a local vector, so it has to be null again on every way out; while it is set,
  // SaveToStreamHelper writes only the listed items.
  ExportList = &items;
  try {
    TStreamHelper helper(stream);
    helper.CompressMethod = 0;
    SaveToStreamHelper(helper);
  } catch (...) {
    ExportList = nullptr;
    throw;
  }
  ExportList = nullptr;
}

void TDuzoProjectManager::ExportProject(const QString& fileName, const std::vector<TDuzoProjectItem*>& items) {
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  ExportList = &items;
  try {
    SaveToStream(stream);
  } catch (...) {
    ExportList = nullptr;
    throw;
  }
  ExportList = nullptr;
  // QSaveFile replaces the target only on commit, so a failed write leaves an existing file alone.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EInOutError(Trans(QStringLiteral("Cannot create file \"%1\". %2")).arg(fileName, file.errorString()));
  if (file.write(stream.data()) != stream.data().size() || !file.commit())
    throw EInOutError(Trans(QStringLiteral("Cannot write file \"%1\". %2")).arg(fileName, file.errorString()));
}

// Adds the items of another project file to this one; an empty or missing file changes nothing and
// gives false. FImporting makes ReadProject drop the file's own settings and ReadItem settle name
// conflicts.
bool TDuzoProjectManager::ImportProject(const QString& fileName, bool autoReplace) {
  QBuffer stream;
  stream.setData(ReadProjectFile(fileName));
  if (stream.data().isEmpty()) return false;
  stream.open(QIODevice::ReadOnly);
  // The incoming reports are made active while their blocks are read; the reload at the
  // end opens the remembered report again.
  DeactivateReport();
  FImporting = true;
  FImportReplace = autoReplace;
  try {
    LoadFromStream(stream);
  } catch (...) {
    FImporting = false;
    if (!FActiveReport) ActivateRememberedReport();
    throw;
  }
  FImporting = false;
  // Reading ends by marking the project as unchanged, so the change has to be recorded after it.
  SetDataChanged(true);
  return true;
}

// Layout: signature, 32-bit version, a zero byte, the modules, the active report's name, the
// project's own properties, then the items. ReadProject reads in exactly this order, so both must
// change together.
void TDuzoProjectManager::SaveToStreamHelper(TStreamHelper& helper) {
  helper.WriteBytes(ProjectSignature, 4);
  FVersion = ProjectFileVersion;
  helper.Write<std::int32_t>(FVersion);
  helper.WriteByte(0);
  FModuleManager.SaveModules(helper);
  helper.WriteString(LastActiveReport);
  TDuzoWriter writer(helper);
  writer.WriteComponent(*this, false);
  const auto writeItems = [&](const auto& list, TDuzoItemKind kind) {
    for (TDuzoProjectItem* item : list) {
      if (ExportList && std::find(ExportList->begin(), ExportList->end(), item) == ExportList->end()) continue;
      helper.WriteByte(kind);
      helper.WriteString(item->Name());
      // Only data objects carry a class name, since pages and reports each have one fixed class;
      // ReadItem expects it between name and block.
      if (kind == ikDataObject) helper.WriteString(item->ClassInfo().Name);
      helper.StartWriteBlock();
      item->SaveToStreamHelper(helper);
      helper.FinishWriteBlock();
    }
  };
  writeItems(FDataObjectList, ikDataObject);
  writeItems(FGlobalPageList, ikGlobalPage);
  writeItems(FReportList, ikReport);
  // A partial export or a run copy is not a save, so it leaves the changed state alone.
  if (!ExportList) {
    ClearChanged();
    FSaved = true;
  }
}

TDuzoProjectItem* TDuzoProjectManager::ReadItem(TStreamHelper& helper) {
  const std::uint8_t kind = helper.ReadByte();
  QString name = helper.ReadString();
  // Settled before the new item exists, so the item cannot conflict with itself.
  if (FImporting && !name.isEmpty()) name = ImportedItemName(name);
  std::unique_ptr<TDuzoProjectItem> item;
  if (kind == ikDataView || kind == ikDataObject) {
    // The ikDataView kind has no class name in the stream and stands for TDuzoDataView.
    const QString className = kind == ikDataObject ? helper.ReadString() : QStringLiteral("TDuzoDataView");
    const TDuzoClassInfo* info = DuzoClassRegistry().Find(className);
    if (!info || !info->Create) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    std::unique_ptr<TPublished> made(info->Create(this));
    if (!dynamic_cast<TDuzoDataObject*>(made.get()))
      RaiseProjectError(Trans(QStringLiteral("Invalid Project Format")));
    item.reset(static_cast<TDuzoDataObject*>(made.release()));
  } else if (kind == ikGlobalPage) {
    item = std::make_unique<TDuzoPage>(this);
  } else {
    item = std::make_unique<TDuzoReport>(this);
  }
  TDuzoProjectItem* read = item.get();
  read->SetParent(this);
  if (!name.isEmpty()) read->SetName(name);
  // The item is listed before its block is read, so if reading fails the project still holds it
  // and Clear can free it.
  AddItem(item.release());
  if (!name.isEmpty()) NotifyComponentAdded(read);
  // Set directly, without Open, while the block is read: FindDuzoComponent searches the loaded
  // pages of the active report.
  if (auto* report = dynamic_cast<TDuzoReport*>(read)) FActiveReport = report;
  helper.StartReadBlock();
  read->LoadFromStreamHelper(helper);
  helper.FinishReadBlock();
  FActiveReport = nullptr;
  // A nameless item is read in full, which brings the stream to the next entry, and is then
  // dropped.
  if (name.isEmpty()) {
    // References read inside the nameless item must not outlive it.
    FreeForwardRefs();
    RemoveFromLists(read);
    delete read;
    return nullptr;
  }
  return read;
}

void TDuzoProjectManager::ActivateRememberedReport() {
  // The name must match exactly; if several reports share it the last one wins, and if none has it
  // the first report is opened. An empty list activates null.
  TDuzoReport* active = nullptr;
  for (TDuzoReport* report : FReportList)
    if (report->Name() == LastActiveReport) active = report;
  if (!active && !FReportList.empty()) active = FReportList.front();
  ActivateReport(active);
}

QString TDuzoProjectManager::ImportedItemName(const QString& name) {
  TDuzoComponent* found = FindDuzoComponent(name, this);
  if (!found) return name;
  auto* existing = dynamic_cast<TDuzoProjectItem*>(found);
  // The project itself, or anything that is not one of its items, is never replaced.
  const bool isItem = existing && existing != this && existing->Owner() == this;
  if (isItem && OnImportConflict) {
    QString importName = name;
    OnImportConflict(existing, importName);
    return importName;
  }
  if (isItem && FImportReplace) {
    DeleteItem(existing);
    return name;
  }
  return GetUniqueName(name, *this, false);
}

void TDuzoProjectManager::LoadFromStreamHelper(TStreamHelper& helper) {
  // References left from an earlier load must not be resolved against this stream.
  ClearForwardRefs();
  try {
    ReadProject(helper);
  } catch (...) {
    // A damaged stream leaves no reference waiting on what the caller will free.
    ClearForwardRefs();
    FActiveReport = nullptr;
    throw;
  }
}

void TDuzoProjectManager::ReadProject(TStreamHelper& helper) {
  const QByteArray signature = helper.ReadBytes(4);
  if (signature != QByteArray(ProjectSignature, 4)) RaiseProjectError(Trans(QStringLiteral("Invalid Project Format")));
  FVersion = helper.Read<std::int32_t>();
  if (helper.ReadByte() != 0) RaiseProjectError(Trans(QStringLiteral("Invalid Project Header Code")));
  // Files up to and including version 40004 have no module section, and the report name follows
  // the header byte directly.
  if (FVersion > 40004) FModuleManager.LoadModules(helper);
  TDuzoReader reader(helper);
  reader.MasterProject = FMasterProject;
  if (FImporting) {
    // The imported file's own project settings are read and dropped.
    helper.ReadString();
    // These settings must still be read to reach the items, so they go into a temporary project.
    // LastActiveReport keeps its own value, and the report open before the import is activated
    // again.
    TDuzoProjectManager discarded(nullptr);
    reader.ReadIntoComponent(discarded);
  } else {
    LastActiveReport = helper.ReadString();
    reader.ReadIntoComponent(*this);
  }
  // The item section has no count: entries follow until the stream is empty, and at least one is
  // expected.
  do {
    ReadItem(helper);
  } while (!helper.Empty());
  FreeForwardRefs();
  for (TDuzoReport* report : FReportList) report->ProcessLoaded();
  ActivateRememberedReport();
  FreeForwardRefs();
  AfterLoad();
  ClearChanged();
  FSaved = true;
}

void RegisterProjectManagerClasses() {
  RegisterComponentClasses(QStringLiteral("RVCL"), {&TDuzoReport::StaticClass(), &TDuzoProjectManager::StaticClass()});
  RegisterClassModules(QStringLiteral("RvProj"), {&TDuzoReport::StaticClass(), &TDuzoProjectManager::StaticClass()});
}

namespace {
// Runs when static objects are initialised and hands the registration procedure to the "RVCL"
// group; the comma expression only supplies a value for the constant.
const bool ProjectManagerQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterProjectManagerClasses), true);
} // namespace

} // namespace qx

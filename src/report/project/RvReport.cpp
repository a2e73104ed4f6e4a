// A report of a project: its pages, its part of the project file, and its execution onto
// a page composer through a private copy.

#include "report/project/RvProjMan.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/windows/RpSystem.h"
#include "report/project/RvDataComm.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"
#include "report/project/RvSecurity.h"
#include "report/project/RvToolEvents.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QBuffer>

#include <algorithm>

namespace qx {

namespace {

using K = TTypeKindInfo;

// In these lists a name stands at the index of its enum value, so "pcDefault" at index 2 is
// pcDefault = 2. A change to an enum in RvProjMan.h needs the same change here.
const QStringList BooleanNames = {"False", "True"};
const QStringList CollateNames = {"pcFalse", "pcTrue", "pcDefault"};
const QStringList DuplexNames = {"pdSimplex", "pdHorizontal", "pdVertical", "pdDefault"};
const QStringList ResolutionNames = {"prDraft", "prLow", "prMedium", "prHigh", "prDefault"};

// Puts a value back when the scope ends.
template <class T>
class Restore {
public:
  explicit Restore(T& target) : Target(target), Saved(target) {}
  ~Restore() { Target = std::move(Saved); }
  // A copied guard would put the value back a second time, possibly over a newer one.
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

private:
  T& Target;
  T Saved;
};

} // namespace

const TDuzoClassInfo& TDuzoReport::StaticClass() {
  using C = TDuzoReport;
  // Built once, at the first call. Where a default is given it equals the initial value of the
  // field, such as 0 for Copies and pcDefault for Collate; change the two together. The last entry
  // creates a report for a given owner.
  static const TDuzoClassInfo info{
      "TDuzoReport",
      &TDuzoProjectItem::StaticClass(),
      {prop::Make("AlwaysGenerate", K::Enumeration, &C::AlwaysGenerate, &C::SetAlwaysGenerate, 0, &BooleanNames),
       prop::Make("Category", K::UnicodeString, &C::Category, &C::SetCategory),
       prop::Make("Collate", K::Enumeration, &C::Collate, &C::SetCollate, pcDefault, &CollateNames),
       prop::Make("Copies", K::Integer, &C::Copies, &C::SetCopies, 0),
       prop::Make("Duplex", K::Enumeration, &C::Duplex, &C::SetDuplex, pdDefault, &DuplexNames),
       prop::Make("FirstPage", K::Class, &C::FirstPage, &C::SetFirstPage, 0, nullptr, &TDuzoPage::StaticClass),
       prop::Make("MaxPages", K::Integer, &C::MaxPages, &C::SetMaxPages, 0),
       prop::Make("PageList", K::Class, &C::PageList, &C::SetPageList, std::nullopt, nullptr,
                  &TDuzoComponentList::StaticClass),
       prop::Make("Parameters", K::Class, &C::Parameters, &C::SetParameters, std::nullopt, nullptr,
                  &TDuzoStrings::StaticClass),
       prop::Make("PIVars", K::Class, &C::PIVars, &C::SetPIVars, std::nullopt, nullptr, &TDuzoStrings::StaticClass),
       prop::Make("Printer", K::UnicodeString, &C::Printer, &C::SetPrinter),
       prop::Make("Resolution", K::Enumeration, &C::Resolution, &C::SetResolution, prDefault, &ResolutionNames),
       prop::Make("SecurityControl", K::Class, &C::SecurityControl, &C::SetSecurityControl, 0, nullptr,
                  &TDuzoBaseSecurity::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new TDuzoReport(owner); }};
  return info;
}

TDuzoReport::TDuzoReport(TComponent* owner) : TDuzoProjectItem(owner) {}

TDuzoReport::~TDuzoReport() {
  ForgetRunCopy();
  // The pages go while the loaded list still knows them.
  FreeChildren();
  // Frees what the report still owns while its own members exist; in the base destructor they
  // would already be gone.
  DestroyComponents();
}

TDuzoProjectManager* TDuzoReport::ProjectManager() const { return ProjectManagerOf(this); }

// ---- Pages ----

void TDuzoReport::Open() {
  if (!Active()) {
    TDuzoProjectItem::Open();
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* page = dynamic_cast<TDuzoPage*>(GetChild(i))) page->Open();
    // The report's own pages were opened above as its children. Global pages are not its children,
    // so they are reached through the loaded list.
    for (TDuzoPage* page : LoadedList)
      if (page->Global()) page->Open();
  }
  if (TDuzoProjectManager* project = ProjectManager()) project->FreeForwardRefs();
}

void TDuzoReport::Close() {
  if (!Active()) return;
  TDuzoProjectItem::Close();
  for (TDuzoPage* page : LoadedList) page->Close();
}

void TDuzoReport::LoadPage(TDuzoPage* page) {
  // No check for duplicates, unlike ProcessLoaded: a page loaded twice is listed twice until
  // UnloadPage removes both entries.
  LoadedList.push_back(page);
  page->Open();
}

void TDuzoReport::UnloadPage(TDuzoPage* page) {
  if (ProjectEvents) ProjectEvents->PrepareViewChange(false);
  page->Close();
  // The page leaves the list but is not freed; it still belongs to its owner.
  LoadedList.erase(std::remove(LoadedList.begin(), LoadedList.end(), page), LoadedList.end());
  if (ProjectEvents) ProjectEvents->AfterViewChange(false);
}

TDuzoPage* TDuzoReport::NewPage() {
  auto* page = new TDuzoPage(this);
  page->SetParent(this);
  TDuzoProjectManager* project = ProjectManager();
  // The name is sought after the parent is set and is unique within the project. A report outside
  // a project has nothing to compare with and takes "Page1".
  page->SetName(project ? project->GetUniqueName(QStringLiteral("Page"), *this, false) : QStringLiteral("Page1"));
  LoadPage(page);
  if (project) project->SetDataChanged(true);
  return page;
}

TDuzoPage* TDuzoReport::GetLoaded(int index) const {
  return index >= 0 && index < int(LoadedList.size()) ? LoadedList[std::size_t(index)] : nullptr;
}

void TDuzoReport::ProcessLoaded() {
  // LoadFromStreamHelper keeps the loaded pages as names, because a global page need not exist yet
  // while the report is read. They are looked up here once: a name that finds no page is passed
  // over, a page already listed is not added again, and dropping the list makes a second call do
  // nothing.
  if (!FixUpList) return;
  TDuzoProjectManager* project = ProjectManager();
  for (const QString& name : *FixUpList)
    if (auto* page = dynamic_cast<TDuzoPage*>(project ? project->FindDuzoComponent(name, this) : nullptr))
      if (std::find(LoadedList.begin(), LoadedList.end(), page) == LoadedList.end()) LoadedList.push_back(page);
  FixUpList.reset();
}

void TDuzoReport::SetPageList(TDuzoComponentList* value) {
  // Without a list, printing starts at FirstPage instead. Otherwise the items are copied, so the
  // list passed in stays the caller's.
  if (!value || value->Items.empty()) {
    FPageList.reset();
    return;
  }
  if (!FPageList) FPageList = std::make_unique<TDuzoComponentList>();
  FPageList->Items = value->Items;
}

void TDuzoReport::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoProjectItem::ChangeReference(oldComponent, newComponent);
  if (!oldComponent) return;
  // The cast gives null when the new component is null or not a page, so the old pointer does not
  // stay behind.
  if (FFirstPage == oldComponent) FFirstPage = dynamic_cast<TDuzoPage*>(newComponent);
  if (FSecurityControl == oldComponent) FSecurityControl = dynamic_cast<TDuzoBaseSecurity*>(newComponent);
  if (!FPageList) return;
  auto& items = FPageList->Items;
  if (newComponent) std::replace(items.begin(), items.end(), oldComponent, newComponent);
  else items.erase(std::remove(items.begin(), items.end(), oldComponent), items.end());
}

// ---- The report block of the project file ----

void TDuzoReport::SaveToStreamHelper(TStreamHelper& helper) {
  // The order is fixed by LoadFromStreamHelper: last active page, own pages as a zero byte and a
  // name, names of the loaded pages, the report's properties, then one block per own page in the
  // same order as the names.
  helper.WriteString(FLastActivePage);
  std::vector<TDuzoPage*> pages;
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* page = dynamic_cast<TDuzoPage*>(GetChild(i))) pages.push_back(page);
  helper.WriteIndex(int(pages.size()));
  for (TDuzoPage* page : pages) {
    helper.WriteByte(0);
    helper.WriteString(page->Name());
  }
  helper.WriteIndex(int(LoadedList.size()));
  for (TDuzoPage* page : LoadedList) helper.WriteString(page->Name());
  TDuzoWriter writer(helper);
  writer.WriteComponent(*this, false);
  for (TDuzoPage* page : pages) {
    helper.StartWriteBlock();
    page->SaveToStreamHelper(helper);
    helper.FinishWriteBlock();
  }
}

void TDuzoReport::LoadFromStreamHelper(TStreamHelper& helper) {
  TDuzoProjectManager* project = ProjectManager();
  // Files up to version 30003 lack this string; reading it there would swallow the page count that
  // follows. The present version, 120000, has it.
  if (!project || project->Version() > 30003) FLastActivePage = helper.ReadString();
  const int pageCount = helper.ReadIndex();
  std::vector<TDuzoPage*> pages;
  for (int i = 0; i < pageCount; ++i) {
    // Zero is the one kind the writer stamps; another value means a page class this reader cannot
    // create.
    if (helper.ReadByte() != 0) throw EClassNotFound(Trans(QStringLiteral("TDuzoProjectItem class not found")));
    const QString name = helper.ReadString();
    // The pointer guards the page until it has its parent and name; after the release the report,
    // as its owner, frees it.
    auto page = std::make_unique<TDuzoPage>(this);
    page->SetParent(this);
    page->SetName(name);
    pages.push_back(page.release());
  }
  FixUpList = std::make_unique<QStringList>();
  const int loadedCount = helper.ReadIndex();
  for (int i = 0; i < loadedCount; ++i) FixUpList->append(helper.ReadString());
  TDuzoReader reader(helper);
  reader.MasterProject = project ? project->MasterProject() : nullptr;
  // The pages already exist under their names, still empty, so that properties such as FirstPage
  // and PageList have something to refer to. Their contents follow in the blocks below.
  reader.ReadIntoComponent(*this);
  for (TDuzoPage* page : pages) {
    helper.StartReadBlock();
    page->LoadFromStreamHelper(helper);
    helper.FinishReadBlock();
    // Own pages count as loaded even when the file does not say so: with pages Page1 and Page2 and
    // only Page1 listed, Page2 is added here.
    if (!FixUpList->contains(page->Name(), Qt::CaseInsensitive)) FixUpList->append(page->Name());
  }
}

// ---- Execution ----

namespace {

// The stream of a report of the project, as a run copy is made from.
QByteArray ReportStream(TDuzoProjectManager& project, TDuzoReport& report) {
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  project.ReportToStream(&report, stream);
  return stream.data();
}

} // namespace

// A run copy: the project read from the report's stream, with the bytes it was read from
// and the bytes it streams to before any run.
struct TDuzoReport::TRunCopy {
  QByteArray Source;
  QByteArray Loaded;
  // Owns Project and, through it, Report; the two pointers below are borrowed. Report stays null
  // when the copy holds no report of that full name.
  TDuzoContainerControl Owner{nullptr};
  TDuzoProjectManager* Project = nullptr;
  TDuzoReport* Report = nullptr;

  // Whether every component of the copy prints without changing its stored values.
  bool KeepsStoredValues = false;
  // Whether a run has left the copy as it was read.
  bool Settled = false;

  // Puts back the display choices the run settled, then answers whether the copy is as it
  // was read: no event code ran and every stored value is the same.
  bool ResetAfterRun() {
    // Has to come before the comparison, which would otherwise see the display choices of the run
    // as changes.
    UnsettleDisplayOn(Owner);
    // Event code may have changed things the stream does not show, so equal bytes would prove
    // nothing.
    if (Project->EventsRan) return false;
    // The first run is compared by streaming the copy again. Once that has matched and the
    // components keep their stored values, later runs skip the streaming; if one component does
    // not keep them, the comparison is made after every run.
    if (!(Settled && KeepsStoredValues)) Settled = !Report || ReportStream(*Project, *Report) == Loaded;
    return Settled;
  }

  static bool AllKeepStoredValues(const TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      const TComponent& owned = *owner.Component(i);
      // A component of another kind does not decide the answer itself, but what it owns is still
      // searched.
      const auto* component = dynamic_cast<const TDuzoComponent*>(&owned);
      if ((component && !component->PrintKeepsStoredValues()) || !AllKeepStoredValues(owned)) return false;
    }
    return true;
  }

private:
  static void UnsettleDisplayOn(TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
      TComponent& owned = *owner.Component(i);
      if (auto* control = dynamic_cast<TDuzoControl*>(&owned)) control->UnsettleDisplayOn();
      UnsettleDisplayOn(owned);
    }
  }
};

void TDuzoReport::ForgetRunCopy() { FRunCopy.reset(); }

void TDuzoReport::Execute(TRpComponent* engine) {
  TDuzoProjectManager* project = ProjectManager();
  if (!project) return;
  // A failed compile ends the execution without raising, as Compile has already reported it.
  if (project->CompileNeeded() && !project->Compile()) return;
  FlagScope executing(ReportExecuting);
  QByteArray source;
  // Under a hold with serial 3 the first execution streams the report and stores the bytes with
  // that 3; the following ones reuse them. The next hold has another serial, so the report is
  // streamed again.
  if (project->ReportsHeld() && FHeldSerial == project->HoldSerial()) {
    source = FHeldStream;
  } else {
    source = ReportStream(*project, *this);
    if (project->ReportsHeld()) {
      FHeldStream = source;
      FHeldSerial = project->HoldSerial();
    }
  }
  // The run owns the copy meanwhile, so that an execution inside it makes its own.
  std::unique_ptr<TRunCopy> run = std::move(FRunCopy);
  try {
    // A copy made from this very stream (in this hold) needs no comparing.
    if (!run || (run->Source.constData() != source.constData() && run->Source != source)) {
      run = std::make_unique<TRunCopy>();
      run->Source = source;
      run->Project = new TDuzoProjectManager(&run->Owner);
      // Set before loading, so that code running while the copy is read already finds it through
      // ExecProject.
      FExecProject = run->Project;
      run->Project->SetMasterProject(project);
      run->Project->NoDesigner = true;
      QBuffer stream;
      stream.setData(source);
      stream.open(QIODevice::ReadOnly);
      run->Project->LoadFromStream(stream);
      // The master project serves the reading alone; the finished copy stands on its own.
      run->Project->SetMasterProject(nullptr);
      run->Report = run->Project->FindReport(FullName(), true);
      // The baseline is taken from the copy itself rather than from Source, since a project just
      // read need not stream to the same bytes it came from.
      if (run->Report) run->Loaded = ReportStream(*run->Project, *run->Report);
      run->KeepsStoredValues = TRunCopy::AllKeepStoredValues(run->Owner);
    }
    FExecProject = run->Project;
    // A kept copy still has the parameters of its last run, so they are replaced at each
    // execution.
    run->Project->Params = project->Params;
    if (run->Report) run->Report->InternalExecute(engine);
  } catch (...) {
    // The copy is freed as the exception leaves, so a run that failed halfway is not used again.
    FExecProject = nullptr;
    throw;
  }
  FExecProject = nullptr;
  if (run->ResetAfterRun()) FRunCopy = std::move(run);
}

template <class Engine>
void TDuzoReport::RunEngine(Engine& engine) {
  // The caller's handlers come back when the scope ends, also after an exception. This matters
  // because the handlers set below hold a pointer to this report, which may be freed before the
  // engine is.
  Restore<TNotifyEvent> onPrint(engine.OnPrint), onBefore(engine.OnBeforePrint), onAfter(engine.OnAfterPrint);
  SaveOnPrint = engine.OnPrint;
  SaveBeforePrint = engine.OnBeforePrint;
  SaveAfterPrint = engine.OnAfterPrint;
  engine.OnPrint = [this](TComponent* sender) { PrintPages(sender); };
  engine.OnBeforePrint = [this](TComponent* sender) { BeforePrintHandler(sender); };
  engine.OnAfterPrint = [this](TComponent* sender) { AfterPrintHandler(sender); };
  // The engine calls back from here: BeforePrintHandler sets up the printer, PrintPages prints,
  // AfterPrintHandler ends the run.
  engine.Execute();
}

void TDuzoReport::InternalExecute(TRpComponent* engine) {
  TDuzoProjectManager* project = ProjectManager();
  project->PrepareModule();
  // Every run starts with the library module's "nil" variable at 0.
  if (TDuzoModule* library = project->ModuleManager()->FindModule(QStringLiteral("SYSFUNC")))
    library->SetIntVar(QStringLiteral("nil"), 0);
  SaveDesigned();
  for (TDuzoPage* page : project->GlobalPageList()) page->SaveDesigned();
  if (GlobalDataSystem) GlobalDataSystem->SetAutoUpdate(true);
  project->BeforeReport();
  project->Printing = true;
  // When the data system refuses control, the run ends before a page is printed.
  if (GlobalDataSystem && !GlobalDataSystem->GainControl()) {
    project->Printing = false;
    return;
  }
  // Shared by the normal end and the exception path, so data control is released and Printing
  // cleared either way.
  const auto finish = [&] {
    if (GlobalDataSystem) GlobalDataSystem->ReleaseControl();
    project->AfterReport();
    project->Printing = false;
  };
  try {
    if (auto* system = dynamic_cast<TRvSystem*>(engine)) {
      const double units = system->SystemPrinter.UnitsFactor();
      // The run works at factor 1 whatever the caller has set: a factor of 25.4 becomes 1 while
      // the pages print and is 25.4 again afterwards, also when printing raises.
      system->SystemPrinter.SetUnitsFactor(1);
      try {
        // A composer that already exists gets the pages directly, within its current job.
        // BeforePrintHandler does not run then, so BaseReport is set here and the report's
        // printer, copies and duplex settings are not applied.
        if (TBaseReport* composer = system->BaseReport()) {
          project->BaseReport = composer;
          PrintPages(composer);
        } else {
          if (FAlwaysGenerate) system->SystemOptions.Include(soUseFiler);
          RunEngine(*system);
        }
      } catch (...) {
        system->SystemPrinter.SetUnitsFactor(units);
        throw;
      }
      system->SystemPrinter.SetUnitsFactor(units);
    } else if (auto* composer = dynamic_cast<TBaseReport*>(engine)) {
      const double units = composer->UnitsFactor();
      composer->SetUnitsFactor(1);
      try {
        // The same choice as for a system: a composer in the middle of a job takes the pages as
        // they come, an idle one is started with the report's handlers.
        if (composer->Printing()) {
          project->BaseReport = composer;
          PrintPages(composer);
        } else {
          RunEngine(*composer);
        }
      } catch (...) {
        composer->SetUnitsFactor(units);
        throw;
      }
      composer->SetUnitsFactor(units);
    } else {
      // Reached with no engine, and also with one that is neither a system nor a composer. This
      // system lives for the one run and shows a preview by default.
      TRvSystem system(Application ? Application->MainForm : nullptr);
      system.DefaultDest = rdPreview;
      system.TitleSetup = Trans(QStringLiteral("Output Options"));
      system.TitleStatus = Trans(QStringLiteral("Report Status"));
      system.TitlePreview = Trans(QStringLiteral("Report Preview"));
      system.SystemSetups.Include(ssAllowSetup);
      system.SystemPreview.GridHoriz = 0;
      system.SystemPreview.GridVert = 0;
      system.SystemPreview.GridPen.SetColor(0x00FFFF00);
      system.SystemPreview.RulerType = rtNone;
      system.SystemPreview.MarginPercent = 2.5;
      system.SystemPreview.SetShadowDepth(5);
      system.SystemPreview.ZoomInc = 10;
      system.SystemPreview.SetZoomFactor(100);
      system.SystemPreview.FormState = TWindowState::wsNormal;
      system.SystemPrinter.Orientation = poDefault;
      system.SystemFiler.AccuracyMethod = amAppearance;
      system.SystemFiler.StreamMode = smTempFile;
      if (FAlwaysGenerate) system.SystemOptions.Include(soUseFiler);
      RunEngine(system);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TDuzoReport::BeforePrintHandler(TComponent* sender) {
  auto* report = dynamic_cast<TBaseReport*>(sender);
  if (TDuzoProjectManager* project = ProjectManager()) project->BaseReport = report;
  if (report) {
    // The printer is chosen first, so that the settings below are made on it. Empty, default and
    // zero values leave what the engine has.
    if (!FPrinter.isEmpty()) report->SelectPrinter(FPrinter);
    if (FCollate != pcDefault) report->SetCollate(FCollate == pcTrue);
    if (FDuplex != pdDefault) {
      // Indexed by the report's own enum, pdSimplex = 0 to pdVertical = 2. pdDefault = 3 has no
      // entry and is kept out by the test above.
      static constexpr TDuplex Duplexes[] = {dupSimplex, dupHorizontal, dupVertical};
      report->SetDuplex(Duplexes[FDuplex]);
    }
    if (FResolution != prDefault)
      if (TDevMode* devMode = report->DevMode()) {
        // Windows numbers its device-independent qualities from -1 for draft to -4 for high:
        // prDraft = 0 gives -1 and prHigh = 3 gives -4. The driver heeds the value only with the
        // field bit set.
        devMode->PrintQuality = std::int16_t(-1 - int(FResolution));
        devMode->Fields |= DM_PRINTQUALITY;
      }
    if (FCopies > 0) report->SetCopies(FCopies);
    TDuzoPage* first = FPageList ? dynamic_cast<TDuzoPage*>(FPageList->Items.front()) : FFirstPage;
    if (first) {
      // The value 256 takes the page's own width and height, -1 keeps the current paper, and other
      // numbers are passed on as the paper size.
      if (first->PaperSize() == 256) report->SetPaperSize(0, first->PageWidth(), first->PageHeight());
      else if (first->PaperSize() != -1) report->SetPaperSize(first->PaperSize(), 0, 0);
      if (first->Orientation() != poDefault) report->SetOrientation(first->Orientation());
      SelectPageBin(*report, *first);
    }
  }
  // The caller's handler comes last, so it can override what the report has set; it runs even when
  // the sender is not a composer.
  if (SaveBeforePrint) SaveBeforePrint(sender);
}

void TDuzoReport::AfterPrintHandler(TComponent* sender) {
  if (TDuzoProjectManager* project = ProjectManager()) project->BaseReport = nullptr;
  if (SaveAfterPrint) SaveAfterPrint(sender);
}

void TDuzoReport::SelectPageBin(TBaseReport& report, const TDuzoPage& page) const {
  // A bin given by name wins over a number. A number is looked up among the printer's bins; -1, an
  // unknown number or a missing list leaves the bin as it is.
  if (!page.BinCustom().isEmpty()) {
    report.SelectBin(page.BinCustom());
    return;
  }
  if (page.Bin() == -1) return;
  if (const QList<TNumberedName>* bins = report.Bins())
    for (const TNumberedName& bin : *bins)
      if (bin.Number == page.Bin()) report.SelectBin(bin.Name);
}

void TDuzoReport::PrintPages(TComponent* sender) {
  auto* report = dynamic_cast<TBaseReport*>(sender);
  if (!report) return;
  report->NoBufferLine = true;
  int remaining = FMaxPages;
  std::size_t next = 0;
  // With a page list the start is null, so the loop fetches the first entry itself; without one it
  // follows FirstPage and its goto pages.
  TDuzoPage* page = FPageList ? nullptr : FFirstPage;
  std::vector<TDuzoPage*> returnTo;
  bool first = true;
  for (;;) {
    if (!page) {
      // A null page means the current chain has ended. Pages waiting after a gmCallEach come
      // first, the latest one first, then the next list entry; with neither left, printing ends.
      if (!returnTo.empty()) {
        page = returnTo.back();
        returnTo.pop_back();
      } else {
        if (!FPageList || next >= FPageList->Items.size()) break;
        page = dynamic_cast<TDuzoPage*>(FPageList->Items[next++]);
        if (!page) continue;
      }
    }
    // The first page prints on the sheet the job has already begun. For later ones, orientation
    // and bin are set before NewPage because they are meant for the sheet it starts.
    if (!first) {
      if (page->Orientation() != poDefault) report->SetOrientation(page->Orientation());
      SelectPageBin(*report, *page);
      report->NewPage();
    }
    first = false;
    page->PrepareSize(report->PageWidth(), report->PageHeight());
    page->Print(report);
    // Asked after printing: a page whose data fills three sheets answers false twice and then
    // true.
    const bool done = page->GetDonePrinting();
    switch (page->GotoMode()) {
    case gmGotoDone:
      // Until it is done the page repeats itself; then its goto page follows, or null to end the
      // chain.
      if (done) page = page->GotoPage();
      break;
    // The reverse case: the goto page takes over while data is left, and a finished page ends the
    // chain.
    case gmGotoNotDone: page = done ? nullptr : page->GotoPage(); break;
    case gmCallEach:
      // The target is printed after each sheet of the page: if A needs two sheets and calls B,
      // which fits on one, the order is A, B, A, B. A waits in returnTo after its first sheet but
      // not after its last. Without a target the page repeats until done.
      if (TDuzoPage* target = page->GotoPage()) {
        if (!done) returnTo.push_back(page);
        page = target;
      } else if (done) {
        page = nullptr;
      }
      break;
    }
    // With a limit of 3 the count goes 2, 1, 0 and stops after the third sheet; a limit of 0 never
    // enters the countdown and prints everything.
    if (remaining > 0 && --remaining == 0) break;
  }
}

} // namespace qx

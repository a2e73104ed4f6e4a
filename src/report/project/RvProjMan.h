#pragma once
// The root of a loaded report project (TDuzoProjectManager) with its project file, and the
// report (TDuzoReport) that prints its pages onto a page composer through a private copy
// of itself.

#include "report/project/ParamList.h"
#include "report/project/RvClass.h"
#include "report/project/RvProj.h"

#include "platform/ui/Control.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace qx {

class TBaseReport;
class TDuzoBaseSecurity;
class TDuzoReport;
class TRpComponent;

enum TDuzoPrinterCollate : std::uint8_t { pcFalse, pcTrue, pcDefault };
enum TDuzoPrinterDuplex : std::uint8_t { pdSimplex, pdHorizontal, pdVertical, pdDefault };
enum TDuzoPrinterResolution : std::uint8_t { prDraft, prLow, prMedium, prHigh, prDefault };

// The item kinds of the project file.
enum TDuzoItemKind : std::uint8_t { ikDataView = 2, ikGlobalPage = 3, ikReport = 4, ikDataObject = 6 };

// The four signature bytes and the version the writer stamps.
inline constexpr char ProjectSignature[] = "ZUV\x1A";
inline constexpr std::int32_t ProjectFileVersion = 120000;

class TDuzoProjectManager : public TDuzoProjectItem {
public:
  explicit TDuzoProjectManager(TComponent* owner);
  ~TDuzoProjectManager() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // A run's parameters are handed to it afresh at each execution.
  bool PrintKeepsStoredValues() const override { return true; }

  bool IsProjectManager() const override { return true; }
  bool Importing() const override { return FImporting; }
  double ProjectUnitsFactor() const override { return FUnitsFactor; }
  TDuzoProjectItem* MasterProject() const override { return FMasterProject; }
  void SetMasterProject(TDuzoProjectManager* master) { FMasterProject = master; }
  bool NoDesigner = false;

  // Frees every item; Unload deactivates the active report first. Neither touches the
  // parameters or the loaded modules.
  void Clear();
  void Unload();
  // Reads FileName(): a missing or empty file gives a new project, unless StrictLoad.
  void Load();
  // A project that must load whole: Load raises for a missing or empty file, and reading
  // raises at a component of an unregistered class instead of skipping it after a message,
  // and at a property or a value its class does not know instead of passing over it.
  bool StrictLoad = false;
  // Writes the project beside the file (".$$$"), keeps the previous file as ".~ra" and
  // puts the new one in its place; a failure leaves the previous file as it was.
  void Save();
  // A project with one report "Report1" and its page, named "Project1.zuv".
  void New();
  // Reads a whole project; a damaged stream raises EDuzoException or EInOutError.
  void LoadFromStream(QIODevice& stream);
  void SaveToStream(QIODevice& stream);
  // Writes the report and everything it refers to (a run copy's stream).
  void ReportToStream(TDuzoReport* report, QIODevice& stream);
  // Writes only the items to a new project file; a failure leaves no partial file.
  void ExportProject(const QString& fileName, const std::vector<TDuzoProjectItem*>& items);
  // Adds the items of another project file, dropping its project settings. False when the
  // file does not exist or is empty. A clashing name goes to OnImportConflict, else the
  // existing item is replaced (autoReplace) or the incoming one renamed.
  bool ImportProject(const QString& fileName, bool autoReplace);
  std::function<void(TDuzoProjectItem* current, QString& importName)> OnImportConflict;
  void SaveToStreamHelper(TStreamHelper& helper) override;
  void LoadFromStreamHelper(TStreamHelper& helper) override;
  void DefineProperties(TDuzoFiler& filer) override;

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& name) { FFileName = name; }
  int Version() const { return FVersion; }

  // Items.
  const std::vector<TDuzoReport*>& ReportList() const { return FReportList; }
  const std::vector<TDuzoPage*>& GlobalPageList() const { return FGlobalPageList; }
  const std::vector<TDuzoDataObject*>& DataObjectList() const { return FDataObjectList; }
  TDuzoReport* ActiveReport() const { return FActiveReport; }
  // The first report whose Name (or, with isFullName, FullName) matches, ignoring case.
  TDuzoReport* FindReport(const QString& name, bool isFullName) const;
  void ActivateReport(TDuzoReport* report);
  void DeactivateReport();
  TDuzoReport* NewReport();
  TDuzoPage* NewGlobalPage();
  // An object of the class, named after it ("TDuzoSimpleSecurity" gives "SimpleSecurity1").
  TDuzoDataObject* NewDataObject(const TDuzoClassInfo& dataObjectClass);
  // Removes the item from its list and frees it; the last report is replaced by a new one.
  void DeleteItem(TDuzoProjectItem* item);
  void ChangeChildOrder(TDuzoComponent* item, int kind) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  TDuzoComponent* FindDuzoComponent(const QString& name, TDuzoComponent* defRoot) const override;

  // Rebuilds the module of the project and of every item it or its reports own from their
  // events and compiles them. A failure goes to ReportCompileStatus and gives false.
  bool Compile();

  // While held (holds nest), nothing changes the project's reports between executions, as
  // in a print run that executes one report per employee: each report is streamed once,
  // at its first execution of the hold, instead of at every execution to see whether its
  // kept run copy still matches it.
  void HoldReports();
  void ReleaseReports();
  bool ReportsHeld() const { return FHolds > 0; }
  // Tells one hold from the next.
  unsigned HoldSerial() const { return FHoldSerial; }

  // Parameters: "name=value" lines, names compared ignoring case.
  void SetParam(const QString& name, const QString& value) { Params.Set(name, value); }
  QString GetParam(const QString& name) const { return Params.Get(name); }
  void ClearParams() { Params.Clear(); }
  TParamList Params;
  // Written into the stream only while set (the designer hand-off).
  bool StreamParamValues = false;

  TPrintUnits Units() const { return FUnits; }
  void SetUnits(TPrintUnits value);
  double UnitsFactor() const { return FUnitsFactor; }
  void SetUnitsFactor(double value);

  QString LastActiveReport;
  QStringList Categories() const { return FCategories; }
  void SetCategories(const QStringList& value) { FCategories = value; }
  QString AdminPassword() const { return FAdminPassword; }
  void SetAdminPassword(const QString& value) { FAdminPassword = value; }
  TDuzoBaseSecurity* SecurityControl() const { return FSecurityControl; }
  void SetSecurityControl(TDuzoBaseSecurity* value) { FSecurityControl = value; }

  bool DataChanged() const { return FDataChanged; }
  void SetDataChanged(bool value);
  void ClearChanged() { FDataChanged = false; }
  bool Saved() const { return FSaved; }

  // A run of this project is printing onto BaseReport.
  bool Printing = false;
  TBaseReport* BaseReport = nullptr;

  TDuzoModuleManager* ModuleManager() const override { return &FModuleManager; }

private:
  void AddItem(TDuzoProjectItem* item);
  void RemoveFromLists(TDuzoProjectItem* item);
  void ReadProject(TStreamHelper& helper);
  TDuzoProjectItem* ReadItem(TStreamHelper& helper);
  QString ImportedItemName(const QString& name);
  // The last report named LastActiveReport (matching case), else the first one.
  void ActivateRememberedReport();

  std::vector<TDuzoReport*> FReportList;
  std::vector<TDuzoPage*> FGlobalPageList;
  std::vector<TDuzoDataObject*> FDataObjectList;
  TDuzoReport* FActiveReport = nullptr;
  bool FSaved = false;
  QString FFileName;
  bool FDataChanged = false;
  const std::vector<TDuzoProjectItem*>* ExportList = nullptr;
  bool FImporting = false;
  bool FImportReplace = false;
  int FVersion = 0;
  QStringList FCategories;
  TPrintUnits FUnits = unInch;
  double FUnitsFactor = 1.0;
  bool IsLoading = false;
  TDuzoProjectManager* FMasterProject = nullptr;
  TDuzoBaseSecurity* FSecurityControl = nullptr;
  QString FAdminPassword;
  int FHolds = 0;
  unsigned FHoldSerial = 0;
  mutable TDuzoModuleManager FModuleManager{this}; // handed out by the const ModuleManager()
};

class TDuzoReport : public TDuzoProjectItem {
public:
  explicit TDuzoReport(TComponent* owner);
  ~TDuzoReport() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool IsReport() const override { return true; }
  bool PrintKeepsStoredValues() const override { return true; }

  // Prints the report onto the engine (a TRvSystem, a TBaseReport, or null for a run of
  // its own) through a private copy of the report and everything it refers to. The copy
  // is kept for the next execution while the report streams to the same bytes and the
  // run left the copy as it was read; otherwise the next execution reads a new one.
  void Execute(TRpComponent* engine);
  // Frees the kept copy (an item it may refer to is going).
  void ForgetRunCopy();
  // The run on the copy.
  void InternalExecute(TRpComponent* engine);
  // The page loop; sender is the composer.
  void PrintPages(TComponent* sender);
  void BeforePrintHandler(TComponent* sender);
  void AfterPrintHandler(TComponent* sender);
  TDuzoProjectManager* ExecProject() const { return FExecProject; }

  void Open() override;
  void Close() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void SaveToStreamHelper(TStreamHelper& helper) override;
  void LoadFromStreamHelper(TStreamHelper& helper) override;

  void LoadPage(TDuzoPage* page);
  void UnloadPage(TDuzoPage* page);
  TDuzoPage* NewPage();
  TDuzoPage* GetLoaded(int index) const;
  int GetLoadedPageCount() const { return int(LoadedList.size()); }
  // Adds the pages named while reading to the loaded pages.
  void ProcessLoaded();

  // Published properties.
  bool AlwaysGenerate() const { return FAlwaysGenerate; }
  void SetAlwaysGenerate(bool v) { FAlwaysGenerate = v; }
  QString Category() const { return FCategory; }
  void SetCategory(const QString& v) { FCategory = v; }
  int Copies() const { return FCopies; }
  void SetCopies(int v) { FCopies = v; }
  TDuzoPage* FirstPage() const { return FFirstPage; }
  void SetFirstPage(TDuzoPage* v) { FFirstPage = v; }
  // Null when the list is empty.
  TDuzoComponentList* PageList() const { return FPageList.get(); }
  void SetPageList(TDuzoComponentList* value);
  TDuzoPrinterCollate Collate() const { return FCollate; }
  void SetCollate(TDuzoPrinterCollate v) { FCollate = v; }
  TDuzoPrinterDuplex Duplex() const { return FDuplex; }
  void SetDuplex(TDuzoPrinterDuplex v) { FDuplex = v; }
  int MaxPages() const { return FMaxPages; }
  void SetMaxPages(int v) { FMaxPages = v; }
  QString Printer() const { return FPrinter; }
  void SetPrinter(const QString& v) { FPrinter = v; }
  TDuzoPrinterResolution Resolution() const { return FResolution; }
  void SetResolution(TDuzoPrinterResolution v) { FResolution = v; }
  TDuzoBaseSecurity* SecurityControl() const { return FSecurityControl; }
  void SetSecurityControl(TDuzoBaseSecurity* v) { FSecurityControl = v; }
  QString LastActivePage() const { return FLastActivePage; }

private:
  TDuzoProjectManager* ProjectManager() const;
  void SelectPageBin(TBaseReport& report, const TDuzoPage& page) const;
  template <class Engine>
  void RunEngine(Engine& engine);

  QString FCategory;
  QString FLastActivePage;
  TNotifyEvent SaveOnPrint, SaveBeforePrint, SaveAfterPrint;
  std::vector<TDuzoPage*> LoadedList;
  std::unique_ptr<QStringList> FixUpList;
  TDuzoPage* FFirstPage = nullptr;
  int FCopies = 0;
  std::unique_ptr<TDuzoComponentList> FPageList;
  bool FAlwaysGenerate = false;
  TDuzoPrinterCollate FCollate = pcDefault;
  TDuzoPrinterDuplex FDuplex = pdDefault;
  QString FPrinter;
  TDuzoPrinterResolution FResolution = prDefault;
  int FMaxPages = 0;
  TDuzoBaseSecurity* FSecurityControl = nullptr;
  TDuzoProjectManager* FExecProject = nullptr;
  struct TRunCopy;
  std::unique_ptr<TRunCopy> FRunCopy;
  // The report's stream as taken in the hold of that serial (0: none).
  QByteArray FHeldStream;
  unsigned FHeldSerial = 0;
};

// The project manager a component belongs to (the component itself when it is one).
TDuzoProjectManager* ProjectManagerOf(const TDuzoComponent* component);

// When a run of the component's project is printing, aborts it and raises the silent abort;
// otherwise returns.
void AbortProjectReport(const TDuzoComponent* component);

// Registers the report and the project manager (group "RVCL").
void RegisterProjectManagerClasses();

} // namespace qx

#pragma once
// The band engine of report pages. A region is a rectangle of a page in which bands print one
// below the other, in one or more columns; an iterating band (the data band) repeats once per
// row of a data view and prints the bands it controls before, around and after each row:
// body, group and row headers and footers, and detail bands. A band that does not fit makes
// the region continue in its next column or on a new page, where headers can print again.
// A data cycle instead makes a whole page print once per row of its view.

#include "report/project/RvClass.h"
#include "report/project/RvData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class TBaseReport;

enum TBandPrintLoc : std::uint8_t {
  plBodyHeader, plGroupHeader, plRowHeader, plMaster, plDetail, plRowFooter, plGroupFooter, plBodyFooter
};
// A set of locations: bit n is location n.
using TBandPrintLocSet = std::uint8_t;
enum TBandPrintOcc : std::uint8_t { poFirst, poNewPage, poNewColumn };
// A set of occurrences: bit n is occurrence n.
using TBandPrintOccSet = std::uint8_t;
enum TBandPositionMode : std::uint8_t { pmOffset, pmOverlay, pmAbsolute };

constexpr bool InBandSet(std::uint8_t set, int member) { return (set >> member) & 1; }

// Where and when a band prints: the locations of its controller's body it prints at, and the
// occurrences (first time, new page, new column) it prints on.
class TDuzoBandStyle : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // Takes both sets of another style; other sources raise the assignment error.
  void Assign(const TPublished& source) override;

  TBandPrintLocSet PrintLoc() const { return FPrintLoc; }
  void SetPrintLoc(TBandPrintLocSet value) { FPrintLoc = value; }
  TBandPrintOccSet PrintOcc() const { return FPrintOcc; }
  void SetPrintOcc(TBandPrintOccSet value) { FPrintOcc = value; }

private:
  TBandPrintLocSet FPrintLoc = 0;
  TBandPrintOccSet FPrintOcc = 1 << poFirst;
};

class TDuzoBand;
class TDuzoIterateBand;

// Where a search for the bands of one location stands among the region's children.
struct TBandSearchRec {
  int Index = -1;
  TDuzoIterateBand* ControllerBand = nullptr;
  TBandPrintLoc PrintLoc = plBodyHeader;
};

class TDuzoRegion : public TDuzoContainerControl {
public:
  explicit TDuzoRegion(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  bool AcceptChild(const TDuzoClassInfo& childClass) const override;
  // Not done while a band waits to continue on the next column or page.
  bool GetDonePrinting() const override;
  void BeforeReport() override;
  void Print(TBaseReport* report) override;
  // The bands keep their print state across the region's passes.
  void InitPrintState() override {}
  void DonePrintState() override {}

  int Columns() const { return FColumns; }
  // Values below 1 are ignored.
  void SetColumns(int value);
  double ColumnSpacing() const { return FColumnSpacing; }
  void SetColumnSpacing(double value);
  bool Restarting() const { return FRestarting; }
  int CurrentColumn() const { return FCurrentColumn; }
  // The width of one of the region's columns when the region is `width` wide.
  double CalcColumnWidth(double width) const;
  double ColumnWidth() const { return CalcColumnWidth(GetWidth()); }
  double ColumnStart() const { return (ColumnWidth() + FColumnSpacing) * (FCurrentColumn - 1); }
  bool TopOfRegion() const { return FTopOfRegion; }
  double HeightLeft() const { return GetHeight() - PrintTop; }

  // A dry run gives back where the next band starts and where the region stands in its
  // restarts (one level), so that a dry run that succeeds leaves nothing behind.
  void SaveState();
  void RestoreState();
  // The band did not fit: the region continues at it in the next column or on a new page.
  void Restart(TDuzoBand* band);
  void UndoRestart();
  // The next band that reaches its fit test restarts the region.
  void PostponeRestart();

  // Prints the bands of the controller (null: the bands without controller) at the location.
  void PrintBands(TBaseReport* report, TDuzoIterateBand* controller, TBandPrintLoc location);

private:
  friend class TDuzoBand;
  friend class TDuzoIterateBand;

  TDuzoBand* FirstSubBand(TBandSearchRec& search, TDuzoIterateBand* controller, TBandPrintLoc location);
  TDuzoBand* NextSubBand(TBandSearchRec& search);
  bool BandMatches(const TDuzoBand& band, const TBandSearchRec& search) const;

  // Where the next band starts (from the region's top) and the restart state.
  struct PrintPosition {
    double PrintTop = 0;
    TDuzoBand* RestartBand = nullptr;
    TBandPrintLoc RestartLoc = plBodyHeader;
    bool Restarting = false;
    bool ForceRestart = false;
    bool TopOfRegion = false;
    TBandPrintLoc PrintLoc = plDetail;
    TBandPrintOcc PrintOcc = poFirst;
  };
  PrintPosition Saved;

  double PrintTop = 0;
  // The current search and the searches of the iterating bands printing around it.
  std::vector<TBandSearchRec> BandSearches{TBandSearchRec{}};
  TDuzoBand* RestartBand = nullptr;
  TBandPrintLoc RestartLoc = plBodyHeader;
  bool FRestarting = false;
  bool ForceRestart = false;
  bool FTopOfRegion = false;
  TBandPrintLoc PrintLoc = plDetail;
  TBandPrintOcc PrintOcc = poFirst;
  int FCurrentColumn = 1;
  int FColumns = 1;
  double FColumnSpacing = 0;
};

class TDuzoBand : public TDuzoContainerControl {
public:
  explicit TDuzoBand(TComponent* owner);
  ~TDuzoBand() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  bool AcceptParent(const TDuzoClassInfo& parentClass) const override;
  void BeforeReport() override;
  void Print(TBaseReport* report) override;
  // A band continuing a split keeps the state of its controls.
  void InitPrintState() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  // Only a change of width reaches the controls, as a change of the column width.
  void AnchorAdjust(bool hChanged, double oldWidth, double newWidth, bool vChanged, double oldHeight,
                    double newHeight) override;
  // The band spans its region's current column; its own left and width are not stored.
  double GetLeft() const override;
  double GetWidth() const override;
  void SetLeft(double) override {}
  void SetWidth(double) override {}

  // A dry run: the band and what it printed stay as they were once RestoreState runs.
  virtual void SaveState();
  virtual void RestoreState();
  virtual bool GetSaving() const;
  bool Saving() const { return GetSaving(); }
  virtual void NotifyNewData() {}
  virtual void ResetGroup() { LastGroupValue.clear(); }
  virtual void PositionBand();

  TDuzoRegion* Region() const;
  double MinHeight() const { return GetHeight(); }
  // The group value of the current row ("|value|value|"), empty without a group key.
  QString GetGroupValue();
  // The group value of the row after the current one.
  QString GetNextGroupValue();

  bool AllowSplit() const { return FAllowSplit; }
  void SetAllowSplit(bool value) { FAllowSplit = value; }
  TDuzoBandStyle* BandStyle() const { return FBandStyle.get(); }
  void SetBandStyle(TDuzoBandStyle* value);
  TDuzoIterateBand* ControllerBand() const { return FControllerBand; }
  // A controller of another region is refused.
  void SetControllerBand(TDuzoIterateBand* value);
  bool DesignerHide() const { return FDesignerHide; }
  void SetDesignerHide(bool value) { FDesignerHide = value; }
  bool FinishNewPage() const { return FFinishNewPage; }
  void SetFinishNewPage(bool value) { FFinishNewPage = value; }
  TDuzoBaseDataView* GroupDataView() const { return FGroupDataView; }
  void SetGroupDataView(TDuzoBaseDataView* value) { FGroupDataView = value; }
  QString GroupKey() const { return FGroupKey; }
  void SetGroupKey(const QString& value) { FGroupKey = value; }
  double MinHeightLeft() const { return FMinHeightLeft; }
  void SetMinHeightLeft(double value) { FMinHeightLeft = value; }
  TBandPositionMode PositionMode() const { return FPositionMode; }
  void SetPositionMode(TBandPositionMode value) { FPositionMode = value; }
  double PositionValue() const { return FPositionValue; }
  void SetPositionValue(double value) { FPositionValue = value; }
  TBandPrintLocSet ReprintLocs() const { return FReprintLocs; }
  void SetReprintLocs(TBandPrintLocSet value) { FReprintLocs = value; }
  bool StartNewPage() const { return FStartNewPage; }
  void SetStartNewPage(bool value) { FStartNewPage = value; }
  TDuzoStringEvent* OnGetGroup() const { return FOnGetGroup.get(); }
  // The band takes the event object over.
  void SetOnGetGroup(TDuzoStringEvent* value) { FOnGetGroup.reset(value); }

protected:
  // What a dry run changes on a band and must give back.
  struct PrintMarks {
    TDuzoBand* Band;
    QString LastGroupValue;
    bool OnCurrPage;
    bool DoSplit;
  };
  PrintMarks Marks() { return {this, LastGroupValue, OnCurrPage, FDoSplit}; }
  static void RestoreMarks(const PrintMarks& marks);

  QString LastGroupValue;
  bool OnCurrPage = false; // printed on the current page
  bool FDoSplit = false;   // split, and continues on the next column or page

private:
  friend class TDuzoRegion;
  friend class TDuzoIterateBand;

  // The steps of a print between BeforePrint and AfterPrint.
  void PrintBand(TBaseReport* report, TDuzoRegion& region);
  QString DoGetGroup(const QString& value);
  // Restarts the region at this band; a band that cannot fit even at the top of an empty
  // column would restart on every page without end, so that raises instead.
  void RestartAt(TDuzoRegion& region);

  TDuzoIterateBand* FControllerBand = nullptr;
  TBandPositionMode FPositionMode = pmOffset;
  double FPositionValue = 0;
  std::unique_ptr<TDuzoBandStyle> FBandStyle;
  TDuzoBaseDataView* FGroupDataView = nullptr;
  QString FGroupKey;
  TBandPrintLocSet FReprintLocs = 255;
  bool FSaving = false;
  bool FStartNewPage = false;
  bool FFinishNewPage = false;
  bool FDesignerHide = false;
  bool FAllowSplit = false;
  double FMinHeightLeft = 0;
  std::unique_ptr<TDuzoStringEvent> FOnGetGroup;
};

// A band that repeats once per row and prints the bands it controls around each row.
class TDuzoIterateBand : public TDuzoBand {
public:
  explicit TDuzoIterateBand(TComponent* owner);
  ~TDuzoIterateBand() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void Print(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  // The one conversation is "CalcNewData": each row is announced to its listeners once.
  void AddListener(const QString& conversation, const TDuzoMethod& method) override;
  void RemoveListener(const QString& conversation, const TDuzoMethod& method) override;
  bool Habla(const QString& conversation) const override;
  double GetLeft() const override;
  double GetWidth() const override;
  void SaveState() override;
  void RestoreState() override;
  void NotifyNewData() override;
  void PositionBand() override;

  virtual void FirstRow() = 0;
  virtual void NextRow() = 0;
  virtual void CurrentRow() = 0;
  virtual bool RowsDone() = 0;
  virtual bool RowsLeft(int count) = 0;

  TBandPrintLoc LocOnRestart() const { return FLocOnRestart; }
  int CurrentColumn() const { return FCurrentColumn; }
  double ColumnWidth() const;
  double ColumnStart() const;

  int Columns() const { return FColumns; }
  void SetColumns(int value);
  double ColumnSpacing() const { return FColumnSpacing; }
  void SetColumnSpacing(double value);
  QString DetailKey() const { return FDetailKey; }
  void SetDetailKey(const QString& value) { FDetailKey = value; }
  bool KeepBodyTogether() const { return FKeepBodyTogether; }
  void SetKeepBodyTogether(bool value) { FKeepBodyTogether = value; }
  bool KeepRowTogether() const { return FKeepRowTogether; }
  void SetKeepRowTogether(bool value) { FKeepRowTogether = value; }
  int MaxRows() const { return FMaxRows; }
  void SetMaxRows(int value) { FMaxRows = value; }
  bool InitToFirst() const { return FInitToFirst; }
  void SetInitToFirst(bool value) { FInitToFirst = value; }
  int OrphanRows() const { return FOrphanRows; }
  void SetOrphanRows(int value) { FOrphanRows = value; }
  // Stored only; the engine does not consult it.
  int WidowRows() const { return FWidowRows; }
  void SetWidowRows(int value) { FWidowRows = value; }

private:
  friend class TDuzoBand;
  friend class TDuzoRegion;

  void PrintAll(TBaseReport* report);
  // A dry run (dryRun) leaves the region, the band and its rows as they were. Rows stop
  // after rowLimit rows (0: no limit), which counts as success.
  bool PrintBody(TBaseReport* report, int rowLimit, bool dryRun);
  bool PrintBodyRows(TBaseReport* report, int rowLimit);
  bool PrintLocation(TBaseReport* report, TBandPrintLoc location);
  bool PrintRowBody(TBaseReport* report);
  bool PrintRow(TBaseReport* report);
  // Runs the print as a dry run between SaveState and RestoreState of region and band.
  template <class F> bool DryRun(F print);

  bool NewData = false; // a new row awaits its CalcNewData announcement
  std::vector<TDuzoBand*> FControlledList;
  bool FKeepBodyTogether = false;
  bool FKeepRowTogether = false;
  int FOrphanRows = 0;
  int FWidowRows = 0;
  TBandPrintLoc FLocOnRestart = plBodyHeader;
  int FMaxRows = 0;
  bool FInitToFirst = true;
  bool Active = false; // iterating, possibly across pages
  std::unique_ptr<TDuzoMethodList> CalcNewDataListenList;
  int FColumns = 1;
  double FColumnSpacing = 0;
  int FCurrentColumn = 0;
  double SaveLastTop = 0;
  double SavePriorTop = 0;
  double SaveLastBottom = 0;
  int SaveRegionColumn = 0;
  QString FDetailKey;
  // What a dry run gives back: the band's own column places and new-data flag, and the
  // marks of every band it controls.
  struct SavedRun {
    bool NewData;
    int CurrentColumn;
    double LastTop, PriorTop, LastBottom;
    int RegionColumn;
    std::vector<PrintMarks> Marks;
  };
  void CollectMarks(std::vector<PrintMarks>& marks);
  SavedRun Saved{};
};

class TDuzoDataBand : public TDuzoIterateBand {
public:
  using TDuzoIterateBand::TDuzoIterateBand;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  // A dry run also keeps the view's row position.
  void SaveState() override;
  void RestoreState() override;
  bool GetSaving() const override;
  void FirstRow() override;
  void NextRow() override;
  void CurrentRow() override;
  bool RowsDone() override;
  bool RowsLeft(int count) override;

  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  TDuzoBaseDataView* MasterDataView() const { return FMasterDataView; }
  void SetMasterDataView(TDuzoBaseDataView* value) { FMasterDataView = value; }
  QString MasterKey() const { return FMasterKey; }
  void SetMasterKey(const QString& value) { FMasterKey = value; }
  QString SortKey() const { return FSortKey; }
  void SetSortKey(const QString& value) { FSortKey = value; }

private:
  TDuzoBaseDataView* FDataView = nullptr;
  TDuzoBaseDataView* FMasterDataView = nullptr;
  QString FMasterKey;
  QString FSortKey;
};

// A non-visual component that makes its page print once per row of its view.
class TDuzoDataCycle : public TDuzoComponent {
public:
  using TDuzoComponent::TDuzoComponent;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  bool GetDonePrinting() const override;
  void BeforeReport() override;
  // Moves to the next row (the first the first time) and starts the page's components afresh.
  void PrintSelf(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  QString DetailKey() const { return FDetailKey; }
  void SetDetailKey(const QString& value) { FDetailKey = value; }
  bool InitToFirst() const { return FInitToFirst; }
  void SetInitToFirst(bool value) { FInitToFirst = value; }
  TDuzoBaseDataView* MasterDataView() const { return FMasterDataView; }
  void SetMasterDataView(TDuzoBaseDataView* value) { FMasterDataView = value; }
  QString MasterKey() const { return FMasterKey; }
  void SetMasterKey(const QString& value) { FMasterKey = value; }
  int MaxRows() const { return FMaxRows; }
  void SetMaxRows(int value) { FMaxRows = value; }
  QString SortKey() const { return FSortKey; }
  void SetSortKey(const QString& value) { FSortKey = value; }
  int RowCount() const { return FRowCount; }

private:
  TDuzoBaseDataView* FDataView = nullptr;
  QString FDetailKey;
  bool FInitToFirst = true;
  TDuzoBaseDataView* FMasterDataView = nullptr;
  QString FMasterKey;
  int FMaxRows = 0;
  QString FSortKey;
  int FRowCount = 0;
  bool Active = false;
};

// Registers the region and band classes on the palette "Report" (module "RvCsRpt"); the
// data-aware components' registration calls it.
void RegisterBandClasses();

} // namespace qx

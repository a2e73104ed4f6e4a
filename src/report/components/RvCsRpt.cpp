/*
 * Flows the bands of a region down its columns and over as many pages as the data needs.
 * TDuzoRegion::Print walks the bands without a controller; an iterating band steps through its
 * rows and has the region print the bands it controls around them. A band that does not fit
 * registers itself with the region as the place to resume, the loops unwind, and the next column
 * or page walks the bands again, skipping finished ones until that band is reached. Dry runs take
 * the same path to decide whether a body or row moves on first.
 */
#include "report/components/RvCsRpt.h"

#include "report/engine/composer/RpBase.h"
#include "report/project/RvDefine.h"
#include "report/project/RvProjMan.h"
#include "report/project/RvUtil.h"

#include "platform/sys/Exception.h"

#include <algorithm>

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList BooleanNames = {"False", "True"};
const QStringList LocNames = {"plBodyHeader", "plGroupHeader", "plRowHeader",   "plMaster",
                              "plDetail",     "plRowFooter",   "plGroupFooter", "plBodyFooter"};
const QStringList OccNames = {"poFirst", "poNewPage", "poNewColumn"};
const QStringList PositionModeNames = {"pmOffset", "pmOverlay", "pmAbsolute"};
const QString CalcNewData = QStringLiteral("CalcNewData");

// A view reference follows the view that replaces it; only a view may replace it.
void FollowView(TDuzoBaseDataView*& reference, TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  // A null newComponent clears the reference. The type check comes before the assignment, so a
  // wrong type raises with the reference unchanged.
  if (!oldComponent || oldComponent != reference) return;
  auto* view = dynamic_cast<TDuzoBaseDataView*>(newComponent);
  if (newComponent && !view) throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
  reference = view;
}

bool IsGroupLocation(TBandPrintLoc location) { return location == plGroupHeader || location == plGroupFooter; }

// Undoes what the guarded call began, also when it raises.
template <class Undo> class Finally {
public:
  // The guard must be a named local: an unnamed temporary would run the undo at the end of its own
  // statement instead of at the end of the scope.
  explicit Finally(Undo undo) : Action(std::move(undo)) {}
  // Destructors are noexcept by default, so an Undo that lets an exception out ends the program.
  ~Finally() { Action(); }
  // A copy would run the undo a second time.
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

private:
  Undo Action;
};

} // namespace

// ---- Band style ----

const TDuzoClassInfo& TDuzoBandStyle::StaticClass() {
  using C = TDuzoBandStyle;
  // The defaults are sets of bits: PrintLoc starts empty, and PrintOcc holds the one bit for
  // poFirst, so a band with the default style is not repeated on a new page or column.
  static const TDuzoClassInfo info{"TDuzoBandStyle",
                                   nullptr,
                                   {prop::Make("PrintLoc", K::Set, &C::PrintLoc, &C::SetPrintLoc, 0, &LocNames),
                                    prop::Make("PrintOcc", K::Set, &C::PrintOcc, &C::SetPrintOcc, 1 << poFirst,
                                               &OccNames)},
                                   [](TComponent*) -> TPublished* { return new TDuzoBandStyle; }};
  return info;
}

void TDuzoBandStyle::Assign(const TPublished& source) {
  const auto* style = dynamic_cast<const TDuzoBandStyle*>(&source);
  if (!style) {
    TPublished::Assign(source);
    return;
  }
  FPrintLoc = style->FPrintLoc;
  FPrintOcc = style->FPrintOcc;
}

// ---- Region ----

const TDuzoClassInfo& TDuzoRegion::StaticClass() {
  using C = TDuzoRegion;
  static const TDuzoClassInfo info{"TDuzoRegion",
                                   &TDuzoContainerControl::StaticClass(),
                                   {prop::Make("Columns", K::Integer, &C::Columns, &C::SetColumns, 1),
                                    prop::Make("ColumnSpacing", K::Float, &C::ColumnSpacing, &C::SetColumnSpacing)},
                                   [](TComponent* owner) -> TPublished* { return new TDuzoRegion(owner); }};
  return info;
}

TDuzoRegion::TDuzoRegion(TComponent* owner) : TDuzoContainerControl(owner) {
  SetStyleFlag(rcsContainer, true);
  StoreBounds(0, 0, 3, 3);
}

// Bands depend on this: they take their left edge, width and print position from the region that
// holds them.
bool TDuzoRegion::AcceptChild(const TDuzoClassInfo& childClass) const {
  return childClass.InheritsFrom(TDuzoBand::StaticClass());
}

void TDuzoRegion::SetColumns(int value) {
  // A count below 1 is ignored, which keeps the division in CalcColumnWidth valid.
  if (value < 1 || value == FColumns) return;
  FColumns = value;
  ResizeAll();
}

void TDuzoRegion::SetColumnSpacing(double value) {
  if (value == FColumnSpacing) return;
  FColumnSpacing = value;
  ResizeAll();
}

double TDuzoRegion::CalcColumnWidth(double width) const {
  // The gaps lie between the columns, one fewer than there are columns: a width of 7 with 3
  // columns and a spacing of 0.5 gives (7 - 1) / 3 = 2.
  return (width - (FColumns - 1) * FColumnSpacing) / FColumns;
}

// A band waiting to continue keeps the region unfinished, even if the container itself reports
// that it is done.
bool TDuzoRegion::GetDonePrinting() const { return !RestartBand && TDuzoContainerControl::GetDonePrinting(); }

// Clears what an earlier report may have left behind; a stale RestartBand would make the first
// page skip bands while looking for the place to resume.
void TDuzoRegion::BeforeReport() {
  TDuzoContainerControl::BeforeReport();
  PrintOcc = poFirst;
  RestartBand = nullptr;
  ForceRestart = false;
  FRestarting = false;
}

void TDuzoRegion::SaveState() {
  // There is one slot, so saves cannot nest; the bands keep to this by starting no dry run while
  // Saving(). The current column is not included, because it changes in Print and not during a dry
  // run.
  Saved = {PrintTop, RestartBand, RestartLoc, FRestarting, ForceRestart, FTopOfRegion, PrintLoc, PrintOcc};
}

void TDuzoRegion::RestoreState() {
  PrintTop = Saved.PrintTop;
  RestartBand = Saved.RestartBand;
  RestartLoc = Saved.RestartLoc;
  FRestarting = Saved.Restarting;
  ForceRestart = Saved.ForceRestart;
  FTopOfRegion = Saved.TopOfRegion;
  PrintLoc = Saved.PrintLoc;
  PrintOcc = Saved.PrintOcc;
}

// Asks for a new column or page now: FRestarting makes the loops unwind, and RestartBand stays set
// afterwards to mark where to resume. A postponed request is met by this, so ForceRestart is
// cleared.
void TDuzoRegion::Restart(TDuzoBand* band) {
  RestartBand = band;
  FRestarting = true;
  ForceRestart = false;
}

void TDuzoRegion::UndoRestart() {
  RestartBand = nullptr;
  FRestarting = false;
}

// Asks for the break later: nothing unwinds now, and the next band that is about to print sees
// ForceRestart and calls Restart for itself. If no further band prints, no empty page follows.
void TDuzoRegion::PostponeRestart() {
  UndoRestart();
  ForceRestart = true;
}

void TDuzoRegion::Print(TBaseReport* report) {
  BeforePrint(report);
  // The column goes back to 1 and AfterPrint runs on the early return below and on an exception
  // too.
  const Finally after([this] {
    FCurrentColumn = 1;
    AfterPrint();
  });
  if (!AllowPrint()) return;
  FTopOfRegion = true;
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* band = dynamic_cast<TDuzoBand*>(GetChild(i));
    if (!band) continue;
    // Cleared once for a page and not for each column, so StartNewPage can tell a new page from a
    // new column.
    band->OnCurrPage = false;
    // The bottom of a row of side-by-side columns on the last page must not push down the first
    // row of this one.
    if (auto* iterate = dynamic_cast<TDuzoIterateBand*>(band)) iterate->SaveLastBottom = 0;
  }
  for (int column = 1; column <= FColumns; ++column) {
    FCurrentColumn = column;
    // Ends the unwinding but leaves RestartBand set, so the new pass still knows where to resume.
    FRestarting = false;
    PrintTop = 0;
    PrintBands(report, nullptr, plDetail);
    if (!FRestarting) {
      // A band waiting to continue that no band of this pass reached would keep the region
      // from ever finishing: the region is finished for this page and the wait ends.
      if (RestartBand) {
        UndoRestart();
        PrintOcc = poFirst;
      }
      break;
    }
    // Example with two columns: a band that does not fit in column 1 starts a second pass with
    // poNewColumn; if the content overflows again, the region leaves with poNewPage and
    // RestartBand set, and the next Print call resumes from there.
    if (column == FColumns) {
      PrintOcc = poNewPage;
      break;
    }
    PrintOcc = poNewColumn;
  }
}

bool TDuzoRegion::BandMatches(const TDuzoBand& band, const TBandSearchRec& search) const {
  // A search without a controller finds the top-level bands and ignores the location; a search
  // with one also needs the location in the band's PrintLoc set.
  if (band.ControllerBand() != search.ControllerBand) return false;
  return !search.ControllerBand || InBandSet(band.BandStyle()->PrintLoc(), search.PrintLoc);
}

TDuzoBand* TDuzoRegion::FirstSubBand(TBandSearchRec& search, TDuzoIterateBand* controller, TBandPrintLoc location) {
  search.ControllerBand = controller;
  search.PrintLoc = location;
  // NextSubBand starts one after Index, so -1 makes it begin with child 0.
  search.Index = -1;
  return NextSubBand(search);
}

TDuzoBand* TDuzoRegion::NextSubBand(TBandSearchRec& search) {
  for (int i = search.Index + 1; i < GetChildCount(); ++i) {
    auto* band = dynamic_cast<TDuzoBand*>(GetChild(i));
    if (band && BandMatches(*band, search)) {
      search.Index = i;
      return band;
    }
  }
  // Parks the search behind the last child, so that a further call returns null again.
  search.Index = GetChildCount();
  return nullptr;
}

void TDuzoRegion::PrintBands(TBaseReport* report, TDuzoIterateBand* controller, TBandPrintLoc location) {
  // The search record is looked up again after every band: an iterating band's own searches
  // push records of their own.
  const std::size_t level = BandSearches.size() - 1;
  for (TDuzoBand* band = FirstSubBand(BandSearches[level], controller, location); band;
       band = NextSubBand(BandSearches[level])) {
    // Set for every band: an iterating band printed before has moved it to its own locations.
    PrintLoc = band->ControllerBand() ? location : plDetail;
    if (dynamic_cast<TDuzoIterateBand*>(band)) {
      // The record must be pushed before the band prints, because the band's own PrintBands call
      // works on the last one. This loop goes by index, as the push may move the vector's storage
      // and would invalidate a reference.
      BandSearches.emplace_back();
      const Finally pop([this] { BandSearches.pop_back(); });
      band->Print(report);
    } else {
      band->Print(report);
    }
    // Bands skipped while the region resumes leave it at its top: orphan and keep-together
    // dry runs that moved the body here are not repeated on every new page.
    FTopOfRegion = FTopOfRegion && FloatEqual(PrintTop, 0);
    // The bands after this one wait for the next pass; going on would print them ahead of the band
    // that did not fit.
    if (FRestarting) break;
  }
}

// ---- Band ----

const TDuzoClassInfo& TDuzoBand::StaticClass() {
  using C = TDuzoBand;
  // The ReprintLocs default of 255 sets eight bits, as many as there are names in LocNames, so a
  // controlled band is not held back by location when its controller resumes. Its PrintOcc set
  // must still allow the new page or column.
  static const TDuzoClassInfo info{
      "TDuzoBand",
      &TDuzoContainerControl::StaticClass(),
      {prop::Make("AllowSplit", K::Enumeration, &C::AllowSplit, &C::SetAllowSplit, 0, &BooleanNames),
       prop::Make("BandStyle", K::Class, &C::BandStyle, &C::SetBandStyle, std::nullopt, nullptr,
                  &TDuzoBandStyle::StaticClass),
       prop::Make("ControllerBand", K::Class, &C::ControllerBand, &C::SetControllerBand, 0, nullptr,
                  &TDuzoIterateBand::StaticClass),
       prop::Make("DesignerHide", K::Enumeration, &C::DesignerHide, &C::SetDesignerHide, 0, &BooleanNames),
       prop::Make("FinishNewPage", K::Enumeration, &C::FinishNewPage, &C::SetFinishNewPage, 0, &BooleanNames),
       prop::Make("GroupDataView", K::Class, &C::GroupDataView, &C::SetGroupDataView, 0, nullptr,
                  &TDuzoBaseDataView::StaticClass),
       prop::Make("GroupKey", K::UnicodeString, &C::GroupKey, &C::SetGroupKey),
       prop::Make("MinHeightLeft", K::Float, &C::MinHeightLeft, &C::SetMinHeightLeft),
       prop::Make("PositionMode", K::Enumeration, &C::PositionMode, &C::SetPositionMode, pmOffset,
                  &PositionModeNames),
       prop::Make("PositionValue", K::Float, &C::PositionValue, &C::SetPositionValue),
       prop::Make("ReprintLocs", K::Set, &C::ReprintLocs, &C::SetReprintLocs, 255, &LocNames),
       prop::Make("StartNewPage", K::Enumeration, &C::StartNewPage, &C::SetStartNewPage, 0, &BooleanNames),
       prop::Make("OnGetGroup", K::Class, &C::OnGetGroup, &C::SetOnGetGroup, std::nullopt, nullptr,
                  &TDuzoStringEvent::StaticClass)},
      [](TComponent* owner) -> TPublished* { return new TDuzoBand(owner); }};
  return info;
}

TDuzoBand::TDuzoBand(TComponent* owner)
    : TDuzoContainerControl(owner), FBandStyle(std::make_unique<TDuzoBandStyle>()) {
  SetStyleFlag(rcsContainer, true);
  // The anchor packs two codes into one number, the horizontal one plus 16 times the vertical one.
  // The width stored below is 0 because GetWidth takes it from the region.
  SetAnchor(anhStretch + 16 * anvTop);
  StoreBounds(0, 0, 0, 0.2);
}

// Takes the band out of its controller's list, which would otherwise keep a pointer to a destroyed
// band.
TDuzoBand::~TDuzoBand() { SetControllerBand(nullptr); }

bool TDuzoBand::AcceptParent(const TDuzoClassInfo& parentClass) const {
  return parentClass.InheritsFrom(TDuzoRegion::StaticClass());
}

TDuzoRegion* TDuzoBand::Region() const { return dynamic_cast<TDuzoRegion*>(Parent()); }

double TDuzoBand::GetLeft() const { return Region() ? Region()->ColumnStart() : 0.0; }

double TDuzoBand::GetWidth() const { return Region() ? Region()->ColumnWidth() : 0.0; }

// The old and new widths are those of the region, but the children live in one column, so both are
// converted first. With 2 columns and no spacing, a change from 6 to 8 reaches the children as 3
// to 4. The height is passed as unchanged.
void TDuzoBand::AnchorAdjust(bool hChanged, double oldWidth, double newWidth, bool, double, double) {
  if (!hChanged || !Region()) return;
  AnchorAdjustChildren(true, Region()->CalcColumnWidth(oldWidth), Region()->CalcColumnWidth(newWidth), false,
                       GetHeight(), GetHeight());
}

// The band owns its style object for life and copies the values in; null is ignored, so FBandStyle
// stays set.
void TDuzoBand::SetBandStyle(TDuzoBandStyle* value) {
  if (value) FBandStyle->Assign(*value);
}

void TDuzoBand::SetControllerBand(TDuzoIterateBand* value) {
  if (value == FControllerBand) return;
  // A controller must share the band's parent, since the region finds controlled bands among its
  // own children. Another parent leaves the old link in place.
  if (value && value->Parent() != Parent()) return;
  if (FControllerBand) {
    // The link is kept on both sides: the old controller's list loses the band before the new one
    // gains it, so the band stands in one list at most.
    auto& list = FControllerBand->FControlledList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FControllerBand = value;
  if (FControllerBand) FControllerBand->FControlledList.push_back(this);
}

void TDuzoBand::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoContainerControl::ChangeReference(oldComponent, newComponent);
  if (oldComponent && oldComponent == FControllerBand) {
    auto* controller = dynamic_cast<TDuzoIterateBand*>(newComponent);
    if (newComponent && !controller) throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
    SetControllerBand(controller);
  }
  FollowView(FGroupDataView, oldComponent, newComponent);
}

void TDuzoBand::BeforeReport() {
  TDuzoContainerControl::BeforeReport();
  // Without this, the first group of a new report could equal the last one of the report before,
  // and its header would be skipped.
  LastGroupValue.clear();
}

void TDuzoBand::InitPrintState() {
  // While this band prints the rest of a split, a request to start afresh is ignored, so that the
  // state reached by the first part is kept.
  if (PrintingBand == this) return;
  TDuzoContainerControl::InitPrintState();
}

// A band also counts as saving while its controller does, and so on up the chain. PrintBand relies
// on this to draw nothing for controlled bands during a controller's dry run.
bool TDuzoBand::GetSaving() const { return FSaving || (FControllerBand && FControllerBand->Saving()); }

void TDuzoBand::SaveState() {
  // The saved values have one slot; a second save would overwrite the state that the outer dry run
  // has to return to.
  if (Saving()) RaiseProjectError(Trans(QStringLiteral("SaveState called while already saving.")));
  FSaving = true;
}

void TDuzoBand::RestoreState() {
  if (!Saving()) RaiseProjectError(Trans(QStringLiteral("RestoreState called while not saving.")));
  FSaving = false;
}

void TDuzoBand::RestoreMarks(const PrintMarks& marks) {
  marks.Band->LastGroupValue = marks.LastGroupValue;
  marks.Band->OnCurrPage = marks.OnCurrPage;
  marks.Band->FDoSplit = marks.DoSplit;
}

void TDuzoBand::PositionBand() {
  TDuzoRegion* region = Region();
  // PrintTop plays no part in absolute mode. Otherwise the value is an offset: a PrintTop of 2 and
  // a value of 0.5 put the top at 2.5.
  if (FPositionMode == pmAbsolute) SetTop(FPositionValue);
  else SetTop((region ? region->PrintTop : 0.0) + FPositionValue);
}

// Builds one string from the fields in GroupKey, so that a change in one of them changes the
// whole. The key "Area+Orders.City" reads Area from GroupDataView and City from the view named
// Orders; the values East and Rome give "|East|Rome|". The bars keep "ab" and "c" apart from "a"
// and "bc". An empty key gives an empty value and does not reach the OnGetGroup event.
QString TDuzoBand::GetGroupValue() {
  if (FGroupKey.isEmpty()) return {};
  TDuzoProjectManager* project = ProjectManagerOf(this);
  QString keys = FGroupKey;
  QString value;
  while (!keys.isEmpty()) {
    QChar delimiter;
    const QString term = SplitNextToken(keys, QStringLiteral("+"), delimiter).trimmed();
    if (term.isEmpty()) continue;
    TDuzoBaseDataView* view = FGroupDataView;
    QString fieldName = term;
    const qsizetype dot = term.indexOf(QLatin1Char('.'));
    const qsizetype angle = term.indexOf(QLatin1Char('<'));
    // A dot counts as the separator between view and field only ahead of the first '<';
    // "Name<a.b>" stays one field name.
    if (dot >= 0 && (angle < 0 || dot < angle)) {
      view = project ? dynamic_cast<TDuzoBaseDataView*>(project->FindDuzoComponent(term.left(dot), nullptr)) : nullptr;
      fieldName = term.mid(dot + 1);
    }
    // A term without a view adds nothing to the value, whereas a field that is not found adds
    // "(invalid)".
    if (!view) continue;
    if (view->Eof()) {
      // The end of the data gets a marker of its own, so the value differs from that of the last
      // row and the last group's footer prints.
      value += QStringLiteral("|\x1A" "EOF\x1A");
      continue;
    }
    TDuzoDataField* field = view->FieldByName(fieldName);
    value += QLatin1Char('|') + (field ? field->GetAsString() : QStringLiteral("(invalid)"));
  }
  value += QLatin1Char('|');
  return DoGetGroup(value);
}

QString TDuzoBand::DoGetGroup(const QString& value) {
  if (!FOnGetGroup) return value;
  FOnGetGroup->Owner = this;
  // The event sees the value without its outer bars, "East|Rome" for "|East|Rome|", and may change
  // it; the bars are put back below. A lone character 0xFF as the answer means no group value.
  FOnGetGroup->Value = value.mid(1, value.size() - 2);
  FOnGetGroup->Execute();
  if (FOnGetGroup->Value == QString(QChar(0xFF))) return {};
  return QLatin1Char('|') + FOnGetGroup->Value + QLatin1Char('|');
}

QString TDuzoBand::GetNextGroupValue() {
  // The look ahead moves GroupDataView alone; without that view the value of the current row is
  // returned. The guard puts the view back even if reading a field raises.
  if (!FGroupDataView) return GetGroupValue();
  FGroupDataView->Peek(1);
  const Finally unpeek([this] { FGroupDataView->Unpeek(); });
  return GetGroupValue();
}

void TDuzoBand::RestartAt(TDuzoRegion& region) {
  // At the top of the region a new column or page offers no more room, so restarting there would
  // repeat forever; an error is raised instead.
  if (FloatEqual(region.PrintTop, 0))
    RaiseProjectError(
        Trans(QStringLiteral("Band %1 does not fit into region %2, not even at its top.")).arg(Name(), region.Name()));
  region.Restart(this);
}

void TDuzoBand::Print(TBaseReport* report) {
  BeforePrint(report);
  // PrintBand has many early returns; the guard clears PrintingBand and pairs BeforePrint with
  // AfterPrint for each of them.
  const Finally after([this] {
    PrintingBand = nullptr;
    AfterPrint();
  });
  TDuzoRegion* region = Region();
  if (!AllowPrint() || !region) return;
  PrintBand(report, *region);
}

void TDuzoBand::PrintBand(TBaseReport* report, TDuzoRegion& region) {
  auto* iterate = dynamic_cast<TDuzoIterateBand*>(this);
  // Where the region resumes after a band that did not fit.
  if (!region.RestartBand) region.RestartLoc = region.PrintLoc;
  // The location is compared as well as the band, because one band may print at several locations,
  // for example as group header and group footer. From here on printing goes on as if for the
  // first time.
  if (region.RestartBand == this && region.RestartLoc == region.PrintLoc) {
    region.PrintOcc = poFirst;
    region.UndoRestart();
  }

  // Groups print on a change of the group value only.
  QString groupValue;
  // On a new page or column PrintOcc is not poFirst, so this test is passed over and a group
  // header can repeat without a change of group.
  if (IsGroupLocation(region.PrintLoc) && region.PrintOcc == poFirst) {
    if (region.PrintLoc == plGroupHeader) {
      groupValue = GetGroupValue();
    } else {
      // The footer compares this row's group with the next row's. For rows A, A, B: after the
      // first A both are "|A|" and nothing prints; after the second the next is "|B|" and the
      // footer prints; after B the end marker differs and it prints again.
      if (LastGroupValue.isEmpty()) LastGroupValue = GetGroupValue();
      groupValue = GetNextGroupValue();
    }
    if (groupValue == LastGroupValue) return;
    // Both values come from one key, so an empty one means there was no group to close; the next
    // value is remembered and the footer waits.
    if (LastGroupValue.isEmpty() && region.PrintLoc == plGroupFooter) {
      LastGroupValue = groupValue;
      return;
    }
  }

  // A break sets PrintOcc to poNewPage or poNewColumn until the resuming band is reached, so bands
  // lacking that occasion stay out of the new page.
  if (!InBandSet(FBandStyle->PrintOcc(), region.PrintOcc)) return;
  // The region is still looking for the place to resume. A band without a controller has had its
  // turn and is skipped; others print again only if ReprintLocs names the location at which the
  // iterating band was interrupted.
  if (region.RestartBand) {
    const TDuzoIterateBand* resumed = iterate ? iterate : FControllerBand;
    if (!resumed || !InBandSet(FReprintLocs, resumed->FLocOnRestart)) return;
  }
  // OnCurrPage survives a change of column, so StartNewPage keeps restarting through the remaining
  // columns until a new page clears it. ForceRestart is cleared by the first Restart and is met by
  // the next column.
  if (region.ForceRestart || (FStartNewPage && OnCurrPage)) {
    region.Restart(this);
    return;
  }

  RestoreAdjusted();
  // A band continuing a split keeps its print state and goes on where the last part ended.
  if (!FDoSplit) InitPrintState();
  double height = HeightToPrint();
  // Must come before the height checks: a band with several columns may move PrintTop back up to
  // the top of the current row here.
  PositionBand();
  // Example: a height of 1 with an offset of 0.25 needs 1.25, which does not fit if 1.2 is left.
  // In absolute mode the band counts as fitting wherever it is placed.
  const bool fits = FPositionMode == pmAbsolute || FloatLessOrEqual(height + FPositionValue, region.HeightLeft());
  if (FloatGreater(FMinHeightLeft, region.HeightLeft())) {
    RestartAt(region);
    return;
  }
  // Set before FDoSplit is cleared, since that flag still tells whether this is the rest of a
  // split band.
  PrintingBand = FDoSplit ? this : nullptr;
  FDoSplit = false;
  if (!fits) {
    // AllowSplit holds a band back only if it has already printed on this page; the first time on
    // a page it goes on to the split below.
    if (!FAllowSplit && OnCurrPage) {
      region.Restart(this);
      return;
    }
    // Splitting needs at least AdjHeight; with less room than that the band moves on whole.
    if (FloatGreater(AdjHeight(), region.HeightLeft())) {
      RestartAt(region);
      return;
    }
    FDoSplit = true;
    height = region.HeightLeft();
  }
  SetHeight(height);
  OnCurrPage = true;
  // A dry run skips the drawing and the listeners but still advances PrintTop and the marks below,
  // which is how it finds out whether the bands fit.
  if (!Saving()) {
    NotifyNewData();
    TDuzoContainerControl::Print(report);
    if (GetHeight() > 0 && report) report->NewLine();
    PrintingBand = nullptr;
  }
  // Overlay and absolute bands leave PrintTop alone, so the next band may print over them. For an
  // offset band with its top at 2.5 and a height of 1, PrintTop becomes 3.5.
  if (FPositionMode == pmOffset) region.PrintTop = GetTop() + height;
  // Remembered once the band has printed, not when the change is found: a band sent to the next
  // page returns earlier and must still see the change there.
  if (IsGroupLocation(region.PrintLoc) && !groupValue.isEmpty()) LastGroupValue = groupValue;
  // FDoSplit stays set across the break and marks the next print as a continuation.
  if (FDoSplit && !GetDonePrinting()) {
    region.Restart(this);
    return;
  }
  FDoSplit = false;
  DonePrintState();
  // The break is postponed, so a band that turns out to be the last one causes no extra page.
  if (FFinishNewPage) region.PostponeRestart();
}

// ---- Iterating band ----

const TDuzoClassInfo& TDuzoIterateBand::StaticClass() {
  using C = TDuzoIterateBand;
  static const TDuzoClassInfo info{
      "TDuzoIterateBand",
      &TDuzoBand::StaticClass(),
      {prop::Make("Columns", K::Integer, &C::Columns, &C::SetColumns, 1),
       prop::Make("ColumnSpacing", K::Float, &C::ColumnSpacing, &C::SetColumnSpacing),
       prop::Make("DetailKey", K::UnicodeString, &C::DetailKey, &C::SetDetailKey),
       prop::Make("KeepBodyTogether", K::Enumeration, &C::KeepBodyTogether, &C::SetKeepBodyTogether, 0,
                  &BooleanNames),
       prop::Make("KeepRowTogether", K::Enumeration, &C::KeepRowTogether, &C::SetKeepRowTogether, 0, &BooleanNames),
       prop::Make("MaxRows", K::Integer, &C::MaxRows, &C::SetMaxRows, 0),
       prop::Make("InitToFirst", K::Enumeration, &C::InitToFirst, &C::SetInitToFirst, 1, &BooleanNames),
       prop::Make("OrphanRows", K::Integer, &C::OrphanRows, &C::SetOrphanRows, 0),
       prop::Make("WidowRows", K::Integer, &C::WidowRows, &C::SetWidowRows, 0)},
      nullptr};
  return info;
}

TDuzoIterateBand::TDuzoIterateBand(TComponent* owner) : TDuzoBand(owner) {}

TDuzoIterateBand::~TDuzoIterateBand() {
  // Writes the field directly, since SetControllerBand would erase from the list this loop walks.
  for (TDuzoBand* band : FControlledList) band->FControllerBand = nullptr;
}

void TDuzoIterateBand::SetColumns(int value) {
  if (value < 1 || value == FColumns) return;
  FColumns = value;
  ResizeAll();
}

void TDuzoIterateBand::SetColumnSpacing(double value) {
  if (value == FColumnSpacing) return;
  FColumnSpacing = value;
  ResizeAll();
}

// Divides one column of the region, not the whole region: a region column of 6.5 with 3 columns
// and a spacing of 0.25 gives (6.5 - 0.5) / 3 = 2.
double TDuzoIterateBand::ColumnWidth() const {
  const double regionWidth = Region() ? Region()->ColumnWidth() : 0.0;
  return (regionWidth - (FColumns - 1) * FColumnSpacing) / FColumns;
}

double TDuzoIterateBand::ColumnStart() const {
  const TDuzoProjectManager* project = ProjectManagerOf(this);
  if (!project || !project->Printing || FColumns < 2) return 0;
  // With a column width of 2 and a spacing of 0.25, column 3 starts at 2.25 * 2 = 4.5. Outside
  // printing the offset is 0 and the band shows in its first column.
  return (ColumnWidth() + FColumnSpacing) * (FCurrentColumn - 1);
}

double TDuzoIterateBand::GetLeft() const { return (Region() ? Region()->ColumnStart() : 0.0) + ColumnStart(); }

double TDuzoIterateBand::GetWidth() const { return ColumnWidth(); }

void TDuzoIterateBand::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoBand::ChangeReference(oldComponent, newComponent);
  if (!oldComponent) return;
  // Only a removal drops the entry here; for a replacement the list is left alone, and it is the
  // listeners below that follow the new component.
  if (!newComponent)
    FControlledList.erase(std::remove(FControlledList.begin(), FControlledList.end(), oldComponent),
                          FControlledList.end());
  if (!CalcNewDataListenList) return;
  if (newComponent) CalcNewDataListenList->ReplaceObject(oldComponent, newComponent);
  else CalcNewDataListenList->RemoveObject(oldComponent);
}

bool TDuzoIterateBand::Habla(const QString& conversation) const {
  return conversation.compare(CalcNewData, Qt::CaseInsensitive) == 0;
}

void TDuzoIterateBand::AddListener(const QString& conversation, const TDuzoMethod& method) {
  if (!Habla(conversation)) return;
  if (!CalcNewDataListenList) CalcNewDataListenList = std::make_unique<TDuzoMethodList>();
  CalcNewDataListenList->AddMethod(method);
}

void TDuzoIterateBand::RemoveListener(const QString& conversation, const TDuzoMethod& method) {
  if (Habla(conversation) && CalcNewDataListenList) CalcNewDataListenList->RemoveMethod(method);
}

void TDuzoIterateBand::NotifyNewData() {
  if (!NewData) return;
  // Cleared before the call, so the listeners hear of a row once, even if the band prints that row
  // in several parts.
  NewData = false;
  CallListeners(CalcNewDataListenList.get(), nullptr);
}

// Goes down through iterating bands to the bands they control in turn, because a dry run of this
// band prints those as well and changes their marks.
void TDuzoIterateBand::CollectMarks(std::vector<PrintMarks>& marks) {
  for (TDuzoBand* band : FControlledList) {
    marks.push_back(band->Marks());
    if (auto* iterate = dynamic_cast<TDuzoIterateBand*>(band)) iterate->CollectMarks(marks);
  }
}

void TDuzoIterateBand::SaveState() {
  TDuzoBand::SaveState();
  // The band's own marks come first, followed by those of the bands below it.
  Saved = {NewData, FCurrentColumn, SaveLastTop, SavePriorTop, SaveLastBottom, SaveRegionColumn, {Marks()}};
  CollectMarks(Saved.Marks);
}

void TDuzoIterateBand::RestoreState() {
  TDuzoBand::RestoreState();
  NewData = Saved.NewData;
  FCurrentColumn = Saved.CurrentColumn;
  SaveLastTop = Saved.LastTop;
  SavePriorTop = Saved.PriorTop;
  SaveLastBottom = Saved.LastBottom;
  SaveRegionColumn = Saved.RegionColumn;
  for (const PrintMarks& marks : Saved.Marks) RestoreMarks(marks);
  Saved.Marks.clear();
}

// Places rows side by side. Two columns, rows 1 high, no offset, PrintTop at 2: the first row
// prints at 2 and PrintTop becomes 3; the second is put back to 2 in column 2 and ends at 3; the
// third returns to column 1 and starts at 3.
void TDuzoIterateBand::PositionBand() {
  TDuzoBand::PositionBand();
  TDuzoRegion* region = Region();
  if (FColumns < 2 || !region) return;
  FCurrentColumn = FCurrentColumn % FColumns + 1;
  // Staying beside the last row needs the same region column and a PrintTop no lower than where
  // that row's own band ended; if details have printed under it, a new line starts instead.
  if (FCurrentColumn != 1 && region->FCurrentColumn == SaveRegionColumn &&
      FloatLessOrEqual(region->PrintTop, SavePriorTop)) {
    SaveLastBottom = std::max(SaveLastBottom, region->PrintTop);
    region->PrintTop = SaveLastTop;
    SetTop(SaveLastTop);
    return;
  }
  FCurrentColumn = 1;
  SaveLastTop = region->PrintTop;
  SaveRegionColumn = region->FCurrentColumn;
  SaveLastBottom = 0;
}

void TDuzoIterateBand::Print(TBaseReport* report) {
  TDuzoRegion* region = Region();
  if (!AllowPrint() || !region) return;
  // While the region resumes, an iterating band that was not interrupted is passed over whole, so
  // its rows do not run again.
  if (region->RestartBand && !Active) return;
  Active = true;
  try {
    PrintAll(report);
  } catch (...) {
    Active = false;
    throw;
  }
  // Active stays set over a restart, and the next pass uses it to recognise the band as
  // interrupted.
  if (!region->FRestarting) Active = false;
}

// Runs print with the states saved and returns whether it got through without a restart. The guard
// restores both on the way out, so a caller that wants a break must ask for it afterwards, or the
// request would be lost.
template <class F> bool TDuzoIterateBand::DryRun(F print) {
  TDuzoRegion& region = *Region();
  region.SaveState();
  SaveState();
  const Finally restore([&] {
    RestoreState();
    region.RestoreState();
  });
  return print();
}

void TDuzoIterateBand::PrintAll(TBaseReport* report) {
  TDuzoRegion& region = *Region();
  const bool mayMove = !Saving() && !region.FTopOfRegion;
  // A body already at the top of the region would gain nothing by moving, and within another dry
  // run the state cannot be saved again. With OrphanRows at 2 the trial covers the body header and
  // two rows; KeepBodyTogether passes 0, which means no limit.
  if (mayMove && (FKeepBodyTogether || FOrphanRows > 0)) {
    if (!PrintBody(report, FKeepBodyTogether ? 0 : FOrphanRows, true)) region.PostponeRestart();
  }
  PrintBody(report, 0, false);
}

bool TDuzoIterateBand::PrintLocation(TBaseReport* report, TBandPrintLoc location) {
  TDuzoRegion& region = *Region();
  // The master location is this band itself; at the other locations the region looks for the bands
  // it controls.
  if (location == plMaster) {
    region.PrintLoc = plMaster;
    TDuzoBand::Print(report);
    SavePriorTop = region.PrintTop;
    // Details go below the tallest of the rows printed side by side. SavePriorTop keeps this row's
    // own end, which PositionBand compares with.
    region.PrintTop = std::max(region.PrintTop, SaveLastBottom);
  } else {
    region.PrintBands(report, this, location);
  }
  // Kept for PrintBand, which checks it against ReprintLocs after the break. With nested bands
  // each level notes its own location as the loops unwind.
  if (region.FRestarting) FLocOnRestart = location;
  return !region.FRestarting;
}

bool TDuzoIterateBand::PrintRowBody(TBaseReport* report) {
  for (TBandPrintLoc location : {plRowHeader, plMaster, plDetail, plRowFooter})
    if (!PrintLocation(report, location)) return false;
  return true;
}

bool TDuzoIterateBand::PrintRow(TBaseReport* report) {
  // A row that fails its trial is not cut: the break is postponed, and the first band of the row
  // that prints for real triggers it.
  if (FKeepRowTogether && !Saving() && !Region()->FTopOfRegion) {
    if (!DryRun([&] { return PrintRowBody(report); })) Region()->PostponeRestart();
  }
  return PrintRowBody(report);
}

bool TDuzoIterateBand::PrintBody(TBaseReport* report, int rowLimit, bool dryRun) {
  TDuzoRegion& region = *Region();
  // The counter is 0 before a row is placed; PositionBand then moves it to 1, so a new page begins
  // in the first column.
  if (region.PrintOcc == poNewPage) FCurrentColumn = 0;
  // This set-up happens when the body begins, not when it resumes on a new page, where the view
  // must stay on its row. It stands before the dry run saves anything, so a trial returns to the
  // first row.
  if (region.PrintOcc == poFirst) {
    FCurrentColumn = 0;
    for (TDuzoBand* band : FControlledList) band->ResetGroup();
    if (FInitToFirst) FirstRow();
    else CurrentRow();
    if (!RowsDone()) NewData = true;
  }
  if (dryRun) return DryRun([&] { return PrintBodyRows(report, rowLimit); });
  return PrintBodyRows(report, rowLimit);
}

bool TDuzoIterateBand::PrintBodyRows(TBaseReport* report, int rowLimit) {
  // An empty body prints neither header nor footer, unless it resumes after a restart.
  if (RowsDone() && !Region()->RestartBand) return true;
  // A resumed body also starts here, still on the interrupted row; PrintBand lets through just the
  // bands to be repeated until the waiting one is reached.
  if (!PrintLocation(report, plBodyHeader)) return false;
  int rows = rowLimit;
  int maxLeft = FMaxRows;
  while (!RowsDone()) {
    if (!PrintLocation(report, plGroupHeader) || !PrintRow(report)) return false;
    // A trial ends successfully once the wanted number of rows has fitted; the group footer and
    // the rest are not tried. A limit of 0 never counts down.
    if (rowLimit > 0 && --rows == 0) return true;
    if (!PrintLocation(report, plGroupFooter)) return false;
    // Tested before NextRow, so the view stays on the last printed row while the body footer
    // prints.
    if (FMaxRows > 0 && --maxLeft == 0) break;
    NextRow();
    if (!RowsDone()) NewData = true;
  }
  return PrintLocation(report, plBodyFooter);
}

// ---- Data band ----

const TDuzoClassInfo& TDuzoDataBand::StaticClass() {
  using C = TDuzoDataBand;
  static const TDuzoClassInfo info{
      "TDuzoDataBand",
      &TDuzoIterateBand::StaticClass(),
      {prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       prop::Make("MasterDataView", K::Class, &C::MasterDataView, &C::SetMasterDataView, 0, nullptr,
                  &TDuzoBaseDataView::StaticClass),
       prop::Make("MasterKey", K::UnicodeString, &C::MasterKey, &C::SetMasterKey),
       prop::Make("SortKey", K::UnicodeString, &C::SortKey, &C::SetSortKey)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataBand(owner); }};
  return info;
}

void TDuzoDataBand::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoIterateBand::ChangeReference(oldComponent, newComponent);
  FollowView(FDataView, oldComponent, newComponent);
  FollowView(FMasterDataView, oldComponent, newComponent);
}

bool TDuzoDataBand::GetSaving() const { return TDuzoIterateBand::GetSaving() || (FDataView && FDataView->Saving()); }

void TDuzoDataBand::SaveState() {
  // The view is saved after the band: GetSaving counts a saving view as the band's own, so the
  // other order would make the band's SaveState raise.
  TDuzoIterateBand::SaveState();
  if (FDataView) FDataView->SaveState();
}

void TDuzoDataBand::RestoreState() {
  TDuzoIterateBand::RestoreState();
  if (FDataView) FDataView->RestoreState();
}

void TDuzoDataBand::FirstRow() {
  if (FDataView) FDataView->SetDetailFilter(DetailKey(), FMasterDataView, FMasterKey, FSortKey);
}

void TDuzoDataBand::NextRow() {
  if (FDataView) FDataView->Next();
}

void TDuzoDataBand::CurrentRow() {
  if (FDataView) FDataView->GetCurrentRow();
}

// A band without a view has no rows, so PrintBodyRows leaves before printing header or footer,
// unless the region is resuming.
bool TDuzoDataBand::RowsDone() { return !FDataView || FDataView->Eof(); }

bool TDuzoDataBand::RowsLeft(int count) { return !FDataView || FDataView->CheckRowsLeft(count); }

// ---- Data cycle ----

const TDuzoClassInfo& TDuzoDataCycle::StaticClass() {
  using C = TDuzoDataCycle;
  static const TDuzoClassInfo info{
      "TDuzoDataCycle",
      &TDuzoComponent::StaticClass(),
      {prop::Make("DataView", K::Class, &C::DataView, &C::SetDataView, 0, nullptr, &TDuzoBaseDataView::StaticClass),
       prop::Make("DetailKey", K::UnicodeString, &C::DetailKey, &C::SetDetailKey),
       prop::Make("InitToFirst", K::Enumeration, &C::InitToFirst, &C::SetInitToFirst, 1, &BooleanNames),
       prop::Make("MasterDataView", K::Class, &C::MasterDataView, &C::SetMasterDataView, 0, nullptr,
                  &TDuzoBaseDataView::StaticClass),
       prop::Make("MasterKey", K::UnicodeString, &C::MasterKey, &C::SetMasterKey),
       prop::Make("MaxRows", K::Integer, &C::MaxRows, &C::SetMaxRows, 0),
       prop::Make("SortKey", K::UnicodeString, &C::SortKey, &C::SetSortKey)},
      [](TComponent* owner) -> TPublished* { return new TDuzoDataCycle(owner); }};
  return info;
}

void TDuzoDataCycle::BeforeReport() {
  TDuzoComponent::BeforeReport();
  FRowCount = 0;
  Active = FDataView != nullptr;
}

bool TDuzoDataCycle::GetDonePrinting() const { return !(Active && (!FDataView || !FDataView->Eof())); }

// Draws nothing: each call moves the view by one row and gives the page a fresh print state, so
// that the page can print again for that row. The first call, with FRowCount at 0, positions the
// view instead of advancing it.
void TDuzoDataCycle::PrintSelf(TBaseReport*) {
  if (!Active || !FDataView) return;
  if (FRowCount == 0) {
    if (FInitToFirst) FDataView->SetDetailFilter(FDetailKey, FMasterDataView, FMasterKey, FSortKey);
    else FDataView->GetCurrentRow();
  } else {
    FDataView->Next();
  }
  if (Page()) Page()->InitPrintState();
  ++FRowCount;
  // With MaxRows at 2, the second call brings FRowCount to 2 and ends the cycle even if rows
  // remain; a MaxRows of 0 sets no limit.
  Active = FDataView->CheckBeforeEOF() && !(FMaxRows > 0 && FRowCount >= FMaxRows);
}

void TDuzoDataCycle::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoComponent::ChangeReference(oldComponent, newComponent);
  FollowView(FDataView, oldComponent, newComponent);
  FollowView(FMasterDataView, oldComponent, newComponent);
}

// ---- Registration ----

void RegisterBandClasses() {
  // TDuzoIterateBand has no creator and is not listed; TDuzoBandStyle is made by each band for
  // itself.
  RegisterDuzoComponents(QStringLiteral("Report"), Trans(QStringLiteral("Report")), QStringLiteral("RvCsRpt"),
                         {&TDuzoRegion::StaticClass(), &TDuzoBand::StaticClass(), &TDuzoDataBand::StaticClass(),
                          &TDuzoDataCycle::StaticClass()});
}

} // namespace qx

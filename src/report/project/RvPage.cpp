// Project items, pages, and the registration of report classes in named groups.

#include "report/project/RvClass.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDefine.h"
#include "report/project/RvFiler.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace qx {

namespace {

using K = TTypeKindInfo;

// The class descriptions below take these lists by address, so they need to live as long as the
// descriptions do.
const QStringList BooleanNames = {"False", "True"};
const QStringList GotoModeNames = {"gmGotoDone", "gmGotoNotDone", "gmCallEach"};
const QStringList OrientationNames = {"poPortrait", "poLandScape", "poDefault"};

// Visits direct children only; controls nested inside another control are not reached, and
// children that are not controls are skipped.
void ForEachChildControl(const TDuzoComponent& parent, const std::function<void(TDuzoControl&)>& f) {
  for (int i = 0; i < parent.GetChildCount(); ++i)
    if (auto* control = dynamic_cast<TDuzoControl*>(parent.GetChild(i))) f(*control);
}

// "<" and ">" in parameter lines (tested on the low byte) become "_".
QStringList WithoutAngleBrackets(QStringList lines) {
  // The list came in by value, so the caller's lines stay as they were. "a<b>" becomes "a_b_", and
  // since only the low byte counts, a character such as U+013C is replaced as well.
  for (QString& line : lines)
    for (QChar& c : line)
      if ((c.unicode() & 0xFF) == '<' || (c.unicode() & 0xFF) == '>') c = QLatin1Char('_');
  return lines;
}

} // namespace

// ---- Project items ----

const TDuzoClassInfo& TDuzoProjectItem::StaticClass() {
  using C = TDuzoProjectItem;
  // Built on the first call and kept, so its address stays valid as the Parent of derived
  // descriptions. The last member is null where TDuzoPage has a creating function: a bare item
  // cannot be created from this description.
  static const TDuzoClassInfo info{
      "TDuzoProjectItem", &TDuzoContainerComponent::StaticClass(),
      {prop::Make("CompileNeeded", K::Enumeration, &C::CompileNeeded, &C::SetCompileNeeded, std::nullopt,
                  &BooleanNames),
       prop::Make("Description", K::UnicodeString, &C::Description, &C::SetDescription),
       prop::Make("FullName", K::UnicodeString, &C::FullName, &C::SetFullName)},
      nullptr};
  return info;
}

// Both string lists exist from here on, which lets the setters write to their Lines without a null
// check.
TDuzoProjectItem::TDuzoProjectItem(TComponent* owner)
    : TDuzoContainerComponent(owner), FParams(std::make_unique<TDuzoStrings>()),
      FPIVars(std::make_unique<TDuzoStrings>()) {}

TDuzoProjectItem::~TDuzoProjectItem() {
  // Objects that outlive their unresolved references must not call back into this item.
  ClearForwardRefs();
  // The components designed on the item go before the item's own parts.
  FreeChildren();
  // Called here because the base destructor runs only after FModule, FParams and the other members
  // of this class are gone.
  DestroyComponents();
}

// FullName follows the name only while the two are equal. With both "Page1", renaming to "Cover"
// changes both; a FullName of "Sales" stays. The name is read back after the base call, so what
// counts is the name really in force.
void TDuzoProjectItem::SetName(const QString& name) {
  const QString old = Name();
  TDuzoComponent::SetName(name);
  if (FFullName == old && Name() != old) FFullName = Name();
}

// The value is a 4-byte little-endian length followed by that many bytes of module data. The write
// procedure dereferences FModule unchecked and relies on the last argument, which announces data
// only when there is a module.
void TDuzoProjectItem::DefineProperties(TDuzoFiler& filer) {
  filer.DefineProperty(
      QStringLiteral("Module"),
      [this](const QByteArray& data) {
        FModule.reset();
        // A module that cannot be read leaves the item to be compiled again.
        try {
          if (data.size() < 4) throw EInOutError(QStringLiteral("short"));
          const qint64 count = qFromLittleEndian<std::int32_t>(data.constData());
          // The length comes from the stream, so it is checked against what follows it: 10 bytes
          // of data allow a length of 0 to 6.
          if (count < 0 || count > data.size() - 4) throw EInOutError(QStringLiteral("short"));
          QBuffer stream;
          stream.setData(data.mid(4, count));
          stream.open(QIODevice::ReadOnly);
          // Without a ModuleFactory hook this gives null and raises nothing, so FCompileNeeded
          // keeps its value.
          FModule = CreateItemModule(&stream, this, this);
        } catch (const Exception&) {
          FModule.reset();
          // Sets the field itself, so unlike SetCompileNeeded it does not mark the project as
          // well.
          FCompileNeeded = true;
        }
      },
      [this] {
        QBuffer stream;
        stream.open(QIODevice::WriteOnly);
        FModule->SaveToStream(stream);
        char count[4];
        qToLittleEndian<std::int32_t>(std::int32_t(stream.data().size()), count);
        return QByteArray(count, 4) + stream.data();
      },
      FModule != nullptr);
}

void TDuzoProjectItem::AfterLoad() {
  if (FModule) FModule->ResolveForwardRefs();
  TDuzoContainerComponent::AfterLoad();
}

void TDuzoProjectItem::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoContainerComponent::ChangeReference(oldComponent, newComponent);
  auto* oldItem = dynamic_cast<TDuzoProjectItem*>(oldComponent);
  auto* newItem = dynamic_cast<TDuzoProjectItem*>(newComponent);
  // The module hears of the change only when both sides are project items; replacing an item by
  // null does not reach it.
  if (FModule && oldItem && newItem) FModule->Changing(oldItem->Module(), newItem->Module());
}

void TDuzoProjectItem::SaveToStreamHelper(TStreamHelper& helper) {
  TDuzoWriter writer(helper);
  writer.WriteComponent(*this, true);
}

void TDuzoProjectItem::LoadFromStreamHelper(TStreamHelper& helper) {
  TDuzoReader reader(helper);
  reader.MasterProject = Project() ? Project()->MasterProject() : nullptr;
  reader.AddComponents = true;
  reader.ReadIntoComponent(*this);
}

void TDuzoProjectItem::Open() {
  if (FActive) return;
  // The flag changes before the hook runs, so a hook that calls Open again returns at once. Close
  // works the same way.
  FActive = true;
  if (DuzoHooks().ItemActivation) DuzoHooks().ItemActivation(this, true);
}

void TDuzoProjectItem::Close() {
  if (!FActive) return;
  FActive = false;
  if (DuzoHooks().ItemActivation) DuzoHooks().ItemActivation(this, false);
}

void TDuzoProjectItem::SetActive(bool value) {
  if (value == FActive) return;
  if (value) Open();
  else Close();
}

// The hook sees an item before its child items, and the recursion goes through child project items
// only.
void TDuzoProjectItem::PrepareModule() {
  if (DuzoHooks().ModulePrepare) DuzoHooks().ModulePrepare(this);
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* item = dynamic_cast<TDuzoProjectItem*>(GetChild(i))) item->PrepareModule();
}

void TDuzoProjectItem::SetCompileNeeded(bool value) {
  FCompileNeeded = value;
  // Only a true value travels up to the project; clearing the flag on one item leaves the
  // project's flag alone, since other items may still need compiling. A project manager does not
  // pass the mark on.
  if (value && !IsProjectManager() && Project()) Project()->SetCompileNeeded(true);
}

// Copies the filtered lines into the existing list, so the caller keeps its object; null empties
// the list.
void TDuzoProjectItem::SetParameters(TDuzoStrings* value) {
  FParams->Lines = WithoutAngleBrackets(value ? value->Lines : QStringList());
}

void TDuzoProjectItem::SetPIVars(TDuzoStrings* value) { FPIVars->Lines = value ? value->Lines : QStringList(); }

// An item "Calc" owned by a plain item "Lib" gives "Lib_Calc"; owned by a project manager it gives
// just "Calc".
QString TDuzoProjectItem::GetModuleName() const {
  const auto* owner = dynamic_cast<const TDuzoProjectItem*>(Owner());
  if (owner && !owner->IsProjectManager()) return owner->Name() + QLatin1Char('_') + Name();
  return Name();
}

// With useCurrent, baseName may hold a wanted name and a fallback base, as in "Total|Text":
// "Total" is returned if free, otherwise "Text1", "Text2" and so on. Without a bar, a taken
// "Total" leads to "Total1".
QString TDuzoProjectItem::GetUniqueName(const QString& baseName, const TDuzoComponent& nameOwner,
                                        bool useCurrent) const {
  QString base = baseName;
  if (useCurrent) {
    const qsizetype bar = baseName.indexOf(QLatin1Char('|'));
    // With no bar the index is -1, and left(-1) returns the whole string.
    const QString wanted = baseName.left(bar).trimmed();
    if (!wanted.isEmpty() && !nameOwner.FindOwned(wanted)) return wanted;
    base = bar < 0 ? wanted : baseName.mid(bar + 1);
  }
  constexpr int MaxSuffix = 9999;
  // Looks up suffixes 1 to 9998 in turn; 9999 is the fallback that ends the search.
  for (int i = 1; i < MaxSuffix; ++i)
    if (!nameOwner.FindOwned(base + QString::number(i))) return base + QString::number(i);
  return base + QString::number(MaxSuffix);
}

// The back pointer PendingRefs ties the instance to this item as long as entries for it are
// listed. An entry without an instance has nothing to fill in and is dropped.
void TDuzoProjectItem::AddForwardRef(TDuzoForwardRef ref) {
  if (!ref.Instance) return;
  ref.Instance->PendingRefs = this;
  ForwardRefs.push_back(std::move(ref));
}

namespace {

// A reference fills either a property, through its setter, or one slot of a component list. The
// index is checked again here because the list may have changed size since the reference was
// noted.
void ApplyForwardRef(const TDuzoForwardRef& ref, TDuzoComponent* target) {
  if (ref.Prop) {
    ref.Prop->Set(*ref.Instance, target);
  } else if (auto* list = dynamic_cast<TDuzoComponentList*>(ref.Instance);
             list && ref.Index >= 0 && ref.Index < int(list->Items.size())) {
    list->Items[std::size_t(ref.Index)] = target;
  }
}

} // namespace

void TDuzoProjectItem::RemoveForwardRefs(TDuzoComponent* component) {
  // A reference names its target as "Owner.Name" (a bare name is its reader's owner's), so
  // a component of a page not yet reachable by lookup is still found by its name.
  const QString key = (component->Owner() ? component->Owner()->Name() : QString()) + QLatin1Char('.') +
                      component->Name();
  // For component "Total" owned by "Page1" the key is "Page1.Total". A reference "Total" whose
  // RootOwner is "Page1" is expanded to the same text and matches.
  ResolveForwardRefs([&](const TDuzoForwardRef& ref) -> TDuzoComponent* {
    const QString name = ref.Name.contains(QLatin1Char('.')) || !ref.RootOwner
                             ? ref.Name
                             : ref.RootOwner->Name() + QLatin1Char('.') + ref.Name;
    if (name.compare(key, Qt::CaseInsensitive) == 0) return component;
    // Catches bare names that mean a component owned by this item rather than by RootOwner, which
    // the expanded name cannot match.
    return FindDuzoComponent(ref.Name, ref.RootOwner) == component ? component : nullptr;
  });
}

void TDuzoProjectItem::ResolveForwardRefs(const std::function<TDuzoComponent*(const TDuzoForwardRef&)>& targetOf) {
  // By index over copies, erasing only at the end: a setter may free objects whose entries
  // are listed, and those entries then lose their instance here.
  ++Resolving;
  // The size is read again on each pass, so references added by a setter are visited in the same
  // run.
  for (std::size_t i = 0; i < ForwardRefs.size(); ++i) {
    const TDuzoForwardRef ref = ForwardRefs[i];
    if (!ref.Instance) continue;
    TDuzoComponent* target = targetOf(ref);
    if (!target) continue;
    // The entry is emptied before the setter runs, so a nested call cannot apply it a second time.
    ForwardRefs[i].Instance = nullptr;
    // Has to come after the entry is emptied, or it would still count as waiting, and before the
    // setter, which may free the instance. The copy in ref still holds the pointer.
    ReleaseWhenDone(ref.Instance);
    ApplyForwardRef(ref, target);
  }
  // Only the outermost call erases; a nested one would shift the entries under the loops still
  // running above it.
  if (--Resolving == 0)
    std::erase_if(ForwardRefs, [](const TDuzoForwardRef& ref) { return !ref.Instance; });
}

void TDuzoProjectItem::ClearForwardRefs() {
  // An instance whose PendingRefs points to another item is left alone, as that link is not this
  // item's to cut.
  for (TDuzoForwardRef& ref : ForwardRefs)
    if (ref.Instance && ref.Instance->PendingRefs == this) ref.Instance->PendingRefs = nullptr;
  ForwardRefs.clear();
}

int TDuzoProjectItem::ForwardRefCount() const {
  // Entries already emptied but not yet erased are not counted.
  return int(std::count_if(ForwardRefs.begin(), ForwardRefs.end(), [](const TDuzoForwardRef& r) { return r.Instance; }));
}

// Empties the entries instead of erasing them, because this may run while ResolveForwardRefs is
// walking the list by index.
void TDuzoProjectItem::ForgetForwardRefs(const TPublished* instance) {
  for (TDuzoForwardRef& ref : ForwardRefs)
    if (ref.Instance == instance) ref.Instance = nullptr;
}

// An instance may wait for several targets: a list with three open slots keeps its back pointer
// until the third is settled.
void TDuzoProjectItem::ReleaseWhenDone(TPublished* instance) {
  for (const TDuzoForwardRef& ref : ForwardRefs)
    if (ref.Instance == instance) return;
  if (instance->PendingRefs == this) instance->PendingRefs = nullptr;
}

// The last attempt: whatever still has no target is dropped, whereas RemoveForwardRefs leaves
// unmatched references waiting.
void TDuzoProjectItem::FreeForwardRefs() {
  ResolveForwardRefs([this](const TDuzoForwardRef& ref) { return FindDuzoComponent(ref.Name, ref.RootOwner); });
  ClearForwardRefs();
}

// "Page1.Total" is looked up as "Total" within this item's "Page1", without regard to rootOwner
// and with no second try. A bare name is sought in rootOwner first, so a component there hides one
// of the same name owned by this item.
TDuzoComponent* TDuzoProjectItem::FindDuzoComponent(const QString& name, TDuzoComponent* rootOwner) const {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    const TDuzoComponent* owner = FindOwned(name.left(dot));
    return owner ? owner->FindOwned(name.mid(dot + 1)) : nullptr;
  }
  if (rootOwner)
    if (TDuzoComponent* found = rootOwner->FindOwned(name)) return found;
  return FindOwned(name);
}

const TDuzoClassInfo& TDuzoDataObject::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoDataObject", &TDuzoProjectItem::StaticClass(), {}, nullptr};
  return info;
}

// ---- Pages ----

std::optional<TPageSize> PagePaperSize(int paperSize) {
  // Two rows of the page's table differ from the composer's paper list, and stored
  // projects were laid out with them.
  if (paperSize == 38) return TPageSize{3.626, 6.5};
  if (paperSize == 39) return TPageSize{14.875, 12};
  const TPaperSizeName* row = FindPaperSize(paperSize);
  // No size is known for this number; SetPaperSize then keeps the current dimensions.
  if (!row) return std::nullopt;
  return TPageSize{row->Width, row->Height};
}

const TDuzoClassInfo& TDuzoPage::StaticClass() {
  using C = TDuzoPage;
  // Page width and height count as stored only for these two paper numbers; for others
  // SetPaperSize takes the size from the paper table.
  const auto sizeStored = [](const TPublished& o) {
    const int paper = static_cast<const C&>(o).PaperSize();
    return paper == 256 || paper == -1;
  };
  static const TDuzoClassInfo info = [&] {
    TDuzoClassInfo i{
        "TDuzoPage", &TDuzoProjectItem::StaticClass(),
        {prop::Make("Bin", K::Integer, &C::Bin, &C::SetBin),
         prop::Make("BinCustom", K::UnicodeString, &C::BinCustom, &C::SetBinCustom),
         prop::Make("GotoMode", K::Enumeration, &C::GotoMode, &C::SetGotoMode, gmGotoDone, &GotoModeNames),
         prop::Make("GotoPage", K::Class, &C::GotoPage, &C::SetGotoPage, 0, nullptr, &TDuzoPage::StaticClass),
         prop::Make("GridLines", K::Integer, &C::GridLines, &C::SetGridLines),
         prop::Make("GridSpacing", K::Float, &C::GridSpacing, &C::SetGridSpacing),
         prop::Make("Orientation", K::Enumeration, &C::Orientation, &C::SetOrientation, std::nullopt,
                    &OrientationNames),
         prop::Make("PageHeight", K::Float, &C::PageHeight, &C::SetPageHeight),
         prop::Make("PageWidth", K::Float, &C::PageWidth, &C::SetPageWidth),
         prop::Make("PaperSize", K::Integer, &C::PaperSize, &C::SetPaperSize),
         prop::Make("Parameters", K::Class, &C::Parameters, &C::SetParameters, std::nullopt, nullptr,
                    &TDuzoStrings::StaticClass),
         prop::Make("PIVars", K::Class, &C::PIVars, &C::SetPIVars, std::nullopt, nullptr, &TDuzoStrings::StaticClass),
         prop::Make("WasteFit", K::Enumeration, &C::WasteFit, &C::SetWasteFit, 0, &BooleanNames)},
        [](TComponent* owner) -> TPublished* { return new TDuzoPage(owner); }};
    // Indexes 7 and 8 are PageHeight and PageWidth in the list above. Inserting or moving a
    // property before them means changing these numbers too.
    i.Properties[7].Stored = sizeStored;
    i.Properties[8].Stored = sizeStored;
    return i;
  }();
  return info;
}

TDuzoPage::TDuzoPage(TComponent* owner) : TDuzoProjectItem(owner) {
  // A page is global when its owner is a project manager; a null owner fails the cast and gives
  // false.
  FGlobal = dynamic_cast<TDuzoProjectItem*>(owner) && static_cast<TDuzoProjectItem*>(owner)->IsProjectManager();
  FGridSpacing = XI2U(0.1);
  SetPageSelf(this);
}

// Compares the old size passed in with the current fields, so callers must store the new size
// first.
void TDuzoPage::AnchorChildren(double oldWidth, double oldHeight) {
  const bool hChanged = FloatNotEqual(oldWidth, FPageWidth);
  const bool vChanged = FloatNotEqual(oldHeight, FPageHeight);
  if (!hChanged && !vChanged) return;
  ForEachChildControl(*this, [&](TDuzoControl& c) {
    c.AnchorAdjust(hChanged, oldWidth, FPageWidth, vChanged, oldHeight, FPageHeight);
  });
}

void TDuzoPage::SetPageWidth(double value) {
  if (!FloatGreater(value, 0)) return;
  const double old = FPageWidth;
  FPageWidth = value;
  // A size set directly no longer belongs to a listed paper, and 256 marks that. Zero and negative
  // widths were turned away above, leaving page and paper untouched.
  FPaperSize = 256;
  AnchorChildren(old, FPageHeight);
}

void TDuzoPage::SetPageHeight(double value) {
  if (!FloatGreater(value, 0)) return;
  const double old = FPageHeight;
  FPageHeight = value;
  FPaperSize = 256;
  AnchorChildren(FPageWidth, old);
}

// Writes the size fields directly, since the size setters would put the paper number back to 256
// and move the children twice. An unlisted number is still stored.
void TDuzoPage::SetPaperSize(int value) {
  if (value == FPaperSize) return;
  const double oldWidth = FPageWidth;
  const double oldHeight = FPageHeight;
  if (const std::optional<TPageSize> size = PagePaperSize(value)) {
    // Table sizes are upright, so landscape crosses them: paper 38, 3.626 by 6.5, gives a page 6.5
    // wide and 3.626 high. A zero in the table leaves that side as it is.
    const bool landscape = FOrientation == poLandScape;
    if (size->Width != 0) (landscape ? FPageHeight : FPageWidth) = size->Width;
    if (size->Height != 0) (landscape ? FPageWidth : FPageHeight) = size->Height;
  }
  FPaperSize = value;
  AnchorChildren(oldWidth, oldHeight);
}

void TDuzoPage::SetOrientation(TOrientation value) {
  if (value == FOrientation) return;
  // The values differ here, so this is true exactly when landscape is entered or left: 8.5 by 11
  // becomes 11 by 8.5. Between portrait and default only the value changes.
  if (value == poLandScape || FOrientation == poLandScape) {
    const double oldWidth = FPageWidth;
    const double oldHeight = FPageHeight;
    std::swap(FPageWidth, FPageHeight);
    AnchorChildren(oldWidth, oldHeight);
  }
  FOrientation = value;
}

void TDuzoPage::PrepareSize(double width, double height) {
  if (FloatEqual(width, FPageWidth) && FloatEqual(height, FPageHeight)) return;
  // The children are moved between RestoreDesigned and SaveDesigned, so the move starts from the
  // restored state and its result is what gets saved.
  RestoreDesigned();
  const double oldWidth = FPageWidth;
  const double oldHeight = FPageHeight;
  FPageWidth = width;
  FPageHeight = height;
  FPaperSize = 256;
  AnchorChildren(oldWidth, oldHeight);
  SaveDesigned();
}

void TDuzoPage::Print(TBaseReport* report) {
  BeforePrint(report);
  // A page that does not print still closes its print pass, so that its print events
  // fire again on the next page.
  if (!AllowPrint()) {
    AfterPrint();
    return;
  }
  try {
    RestoreDesigned();
    if (FWasteFit && report) {
      // Keeps 0.01 clear of the unprintable edge. With a waste of 0.25 on each side of a page 8.5
      // wide, the limits are 0.26 and 8.24, and a control from 0.1 to 9 is cut to them.
      const TDuzoRect limits{report->LeftWaste() + 0.01, report->TopWaste() + 0.01,
                             FPageWidth - report->RightWaste() - 0.01, FPageHeight - report->BottomWaste() - 0.01};
      ForEachChildControl(*this, [&](TDuzoControl& c) {
        const TDuzoRect r = c.BoundsRect();
        if (r.Left < limits.Left || r.Top < limits.Top || r.Right > limits.Right || r.Bottom > limits.Bottom)
          c.SetBoundsRect({std::max(r.Left, limits.Left), std::max(r.Top, limits.Top), std::min(r.Right, limits.Right),
                           std::min(r.Bottom, limits.Bottom)});
      });
    }
    // Comes after the fitting, so the fitted bounds are in place when the state is saved, and
    // before any child prints.
    SaveAdjusted();
    // A null report skips the fitting and AllowAll, but the children are still printed.
    for (int i = 0; i < GetChildCount(); ++i) {
      if (report) report->AllowAll();
      GetChild(i)->Print(report);
    }
  } catch (...) {
    AfterPrint();
    throw;
  }
  AfterPrint();
}

void TDuzoPage::LoadFromStreamHelper(TStreamHelper& helper) {
  TDuzoReader reader(helper);
  reader.MasterProject = Project() ? Project()->MasterProject() : nullptr;
  // Differs from the base class, where this is always on: here only a global page sets it.
  reader.AddComponents = FGlobal;
  reader.ReadIntoComponent(*this);
}

// Unlike the base class, a page does not go on to its children.
void TDuzoPage::PrepareModule() {
  if (DuzoHooks().ModulePrepare) DuzoHooks().ModulePrepare(this);
}

void TDuzoPage::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoProjectItem::ChangeReference(oldComponent, newComponent);
  // A replacement that is null or not a page clears the link, so no pointer to the old page
  // remains. The first test keeps a null oldComponent from matching an unset link.
  if (oldComponent && oldComponent == FGotoPage) FGotoPage = dynamic_cast<TDuzoPage*>(newComponent);
}

// Hands over name, tag and size, not the children. This page gives up its name first, so the two
// never hold it at once, and is left nameless. The size setters leave dest with paper size 256.
void TDuzoPage::AssignTo(TDuzoPage& dest) {
  const QString name = Name();
  SetName(QString());
  dest.SetName(name);
  dest.SetTag(Tag());
  dest.SetPageWidth(FPageWidth);
  dest.SetPageHeight(FPageHeight);
}

// ---- Registration ----

namespace {

struct GroupProc {
  QString Group;
  std::function<void()> Proc;
};

// A static inside a function is built on first use. Procedures are queued while other statics are
// still being initialised, when a plain global list might not exist yet.
std::vector<GroupProc>& GroupProcList() {
  static std::vector<GroupProc> list;
  return list;
}

std::map<QString, QString>& ClassModuleList() { // upper-case class name to module name
  static std::map<QString, QString> list;
  return list;
}

} // namespace

void AddGroupProc(const QString& group, std::function<void()> proc) {
  GroupProcList().push_back({group, std::move(proc)});
}

void RunGroupProcs(const QString& group) {
  // Works on a copy, so a procedure may queue further ones without upsetting the loop; those wait
  // for a later call. Entries stay queued, so running a group twice runs its procedures twice.
  const std::vector<GroupProc> procs = GroupProcList();
  for (const GroupProc& p : procs)
    if (group == QLatin1String("*") || p.Group.compare(group, Qt::CaseInsensitive) == 0) p.Proc();
}

void RegisterComponentClasses(const QString& group, const std::vector<const TDuzoClassInfo*>& classes) {
  if (classes.empty()) return;
  // An installed hook takes over completely: the class registry is not touched unless the hook
  // does it.
  if (DuzoHooks().ClassRegistration) {
    DuzoHooks().ClassRegistration(group, classes);
    return;
  }
  for (const TDuzoClassInfo* c : classes) DuzoClassRegistry().Register(*c);
}

void RegisterClassModules(const QString& moduleName, const std::vector<const TDuzoClassInfo*>& classes) {
  // The first module registered for a class wins; later calls for the same name change nothing.
  for (const TDuzoClassInfo* c : classes) ClassModuleList().try_emplace(c->Name.toUpper(), moduleName);
}

void RegisterDuzoComponents(const QString& group, const QString& caption, const QString& moduleName,
                            const std::vector<const TDuzoClassInfo*>& classes) {
  RegisterPaletteGroup(group, caption);
  RegisterComponentClasses(group, classes);
  RegisterClassModules(moduleName, classes);
}

// Case does not matter, and an empty result means that no module is known for the class.
QString FindClassModule(const QString& className) {
  const auto it = ClassModuleList().find(className.toUpper());
  return it == ClassModuleList().end() ? QString() : it->second;
}

// Climbs to the nearest class with a module. An unregistered class derived directly from TDuzoPage
// gives "TDuzoPage" once the project classes are registered; with no match on the way up, its own
// name is returned.
QString FindRegisteredClassName(const TDuzoClassInfo& info) {
  for (const TDuzoClassInfo* c = &info; c; c = c->Parent)
    if (!FindClassModule(c->Name).isEmpty()) return c->Name;
  return info.Name;
}

void RegisterProjectClasses() {
  // Only the page is registered as a component class; the base classes below merely get a module
  // name, which FindRegisteredClassName can then find.
  RegisterComponentClasses(QString(), {&TDuzoPage::StaticClass()});
  RegisterClassModules(QStringLiteral("RvClass"),
                       {&TDuzoComponent::StaticClass(), &TDuzoControl::StaticClass(),
                        &TDuzoContainerControl::StaticClass(), &TDuzoContainerComponent::StaticClass(),
                        &TDuzoProjectItem::StaticClass(), &TDuzoPage::StaticClass()});
}

std::unique_ptr<TDuzoModule> CreateItemModule(QIODevice* stream, TDuzoProjectItem* item, TDuzoProjectItem* owner) {
  return DuzoHooks().ModuleFactory ? DuzoHooks().ModuleFactory(stream, item, owner) : nullptr;
}

namespace {
// Queued at start-up like every report-library module; run by the project component.
const bool ProjectClassesQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterProjectClasses), true);
} // namespace

} // namespace qx

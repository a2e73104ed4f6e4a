/*
 * Implements the behaviour that report components share, from naming and parenting to events,
 * printing and object lists, and the hook calls that let a designer or script runtime listen in.
 * Two trees run side by side: the owner frees a component and indexes its name, while the parent
 * holds it in an ordered child list that the print, save and restore calls walk down. A printing
 * component fires its events, and these run code in the module of their project item. CreateChild
 * ties the parts together: it constructs, parents, names, places and finally announces a
 * component.
 */
#include "report/project/RvClass.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDefine.h"
#include "report/project/RvDefine.h"
#include "report/project/RvFiler.h"

#include <QBuffer>

#include <algorithm>

namespace qx {

bool ReportExecuting = false;
TDuzoComponent* PrintingBand = nullptr;
TDuzoProjectItem* ProjectManager = nullptr;

TDuzoHooks& DuzoHooks() {
  // A function-local static is built at the first call, so registrations that run during static
  // initialization can already reach the hooks, whatever the order of the source files.
  static TDuzoHooks hooks;
  return hooks;
}

void RegisterPaletteGroup(const QString& group, const QString& caption) {
  if (DuzoHooks().PaletteGroup) DuzoHooks().PaletteGroup(group, caption);
}

void RegisterExternalProc(TDuzoNativeFunction nativeFunction, const QString& scriptName, const QString& moduleName) {
  if (DuzoHooks().ExternalProc) DuzoHooks().ExternalProc(nativeFunction, scriptName, moduleName);
}

void RegisterDataObjectClass(const QString& description, const TDuzoClassInfo& info) {
  if (DuzoHooks().DataObjectClass) DuzoHooks().DataObjectClass(description, info);
}

void ReportCompileStatus(TDuzoCompileStatus* status) {
  if (DuzoHooks().CompileStatus) DuzoHooks().CompileStatus(status);
  else if (status) RaiseProjectError(status->ErrorMsg);
}

TDuzoModule* CompilingModule = nullptr;
int CompileErrorLine = 0;
int CompileErrorCol = 0;
TDuzoEvent* CompileErrorEvent = nullptr;

void RaiseCompilerNotFound() {
  RaiseProjectError(Trans(QStringLiteral("Compiler not found.  Include RvLDCompiler in the uses.")));
}

void ProjectChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  if (ProjectManager) ProjectManager->ChangeReference(oldComponent, newComponent);
}

QString TranslatePropertyName(const TDuzoClassInfo& info, const QString& name) {
  // Without the hook the property keeps its own name, so callers can use the result
  // unconditionally.
  return DuzoHooks().PropertyName ? DuzoHooks().PropertyName(info, name) : name;
}

void NotifyComponentAdded(TDuzoComponent* component) {
  if (!ReportExecuting && DuzoHooks().ComponentAdded) DuzoHooks().ComponentAdded(component);
}

namespace {

void NotifyComponentDeleted(TDuzoComponent* component) {
  if (!ReportExecuting && DuzoHooks().ComponentDeleted) DuzoHooks().ComponentDeleted(component);
}

// Names of the script language that a component may not take.
const QString ReservedNames = QStringLiteral("`IMPORT`CONST`TYPE`VAR`FUNCTION`IMPLEMENTATION`END`CREATION`DESTRUCTION`");

// Accepts ASCII letters, digits and underscores, with no digit in front: "Band1" and "_x" pass,
// "1Band", "Größe" and the empty string do not.
bool IsIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

template <class T> T* NearestOwner(TComponent* owner, bool (TDuzoProjectItem::*is)() const) {
  // The search starts at the owner itself, not above it, and passes over owners that are not
  // project items or that answer false to the question asked.
  for (TComponent* c = owner; c; c = c->Owner())
    if (auto* item = dynamic_cast<TDuzoProjectItem*>(c); item && (item->*is)()) return item;
  return nullptr;
}

const QStringList BooleanNames = {"False", "True"};

using K = TTypeKindInfo;

} // namespace

// ---- Events ----

const TDuzoClassInfo& TDuzoEvent::StaticClass() {
  static const TDuzoClassInfo info{
      "TDuzoEvent", nullptr,
      {prop::Make("Header", K::UnicodeString, &TDuzoEvent::GetHeader, &TDuzoEvent::SetHeader),
       prop::Make("Body", K::UnicodeString, &TDuzoEvent::GetBody, &TDuzoEvent::SetBody),
       prop::Make("Position", K::Integer, &TDuzoEvent::GetPosition, &TDuzoEvent::SetPosition, std::nullopt),
       prop::Make("ModuleOwner", K::Class, &TDuzoEvent::GetModuleOwner, &TDuzoEvent::SetModuleOwner, std::nullopt,
                  nullptr, &TDuzoProjectItem::StaticClass),
       prop::Make("Name", K::UnicodeString, &TDuzoEvent::GetName, &TDuzoEvent::SetName)},
      nullptr};
  return info;
}

const TDuzoClassInfo& TDuzoSimpleEvent::StaticClass() {
  // Sender is the inherited Owner under a property name, so setting it also changes the Self that
  // Execute pushes and the names that GetDeclaration writes.
  static const TDuzoClassInfo info{
      "TDuzoSimpleEvent", &TDuzoEvent::StaticClass(),
      {prop::Make("Sender", K::Class, &TDuzoSimpleEvent::GetSender, &TDuzoSimpleEvent::SetSender, std::nullopt,
                  nullptr, &TDuzoComponent::StaticClass)},
      [](TComponent*) -> TPublished* { return new TDuzoSimpleEvent; }};
  return info;
}

const TDuzoClassInfo& TDuzoStringEvent::StaticClass() {
  // DefineParams pushes the address of Value, not a copy, so a caller sets Value before Execute
  // and reads the script's change from it afterwards.
  static const TDuzoClassInfo info{
      "TDuzoStringEvent", &TDuzoSimpleEvent::StaticClass(),
      {prop::Make("Value", K::UnicodeString, &TDuzoStringEvent::GetValue, &TDuzoStringEvent::SetValue)},
      [](TComponent*) -> TPublished* { return new TDuzoStringEvent; }};
  return info;
}

const TDuzoClassInfo& TDuzoFloatEvent::StaticClass() {
  static const TDuzoClassInfo info{
      "TDuzoFloatEvent", &TDuzoSimpleEvent::StaticClass(),
      {prop::Make("Value", K::Float, &TDuzoFloatEvent::GetValue, &TDuzoFloatEvent::SetValue)},
      [](TComponent*) -> TPublished* { return new TDuzoFloatEvent; }};
  return info;
}

QString TDuzoEvent::GetDeclaration() const {
  const QString owner = Owner ? Owner->Name() : QString();
  // The script must name a class it knows, so this takes the nearest ancestor with a recorded
  // module rather than the component's exact class.
  const QString className = Owner ? FindRegisteredClassName(Owner->ClassInfo()) : QString();
  // For an event OnBeforePrint of Title1 this gives "function Title1_OnBeforePrint(Self: ...",
  // which GetFooter closes with "end Title1_OnBeforePrint;". The two must build the name alike.
  // The three-argument arg() fills all places in one pass, so a percent sign inside a name is not
  // taken for a placeholder.
  QString text = QStringLiteral("\r\n{ Event for %1.%2 }\r\n\r\nfunction %1_%2(Self: %3").arg(owner, Name, className);
  const QString params = ParamSource();
  return text + (params.isEmpty() ? QStringLiteral(");") : QStringLiteral("; ") + params + QStringLiteral(");"));
}

QString TDuzoEvent::GetFooter() const {
  return QStringLiteral("end %1_%2;").arg(Owner ? Owner->Name() : QString(), Name);
}

void TDuzoEvent::Execute() {
  TDuzoModule* module = ModuleOwner ? ModuleOwner->Module() : nullptr;
  if (!module) return;
  // The owner may be the project itself or an item inside one. The mark is set before the code
  // runs, so an event that ends in an exception counts as well.
  if (TDuzoProjectItem* project = ModuleOwner->IsProjectManager() ? ModuleOwner : ModuleOwner->Project())
    project->EventsRan = true;
  // Parameters are pushed for a fresh start, not when a suspended script resumes. Their order must
  // match GetDeclaration: Self first, then whatever ParamSource declares.
  if (!SuspendState) {
    module->PushParam(&Owner);
    DefineParams(*module);
  }
  module->Execute(Position, SuspendState);
  // A script that suspends leaves its state behind, which is an error unless the event class
  // overrides AllowSuspend to return true.
  if (SuspendState && !AllowSuspend())
    RaiseProjectError(Trans(QStringLiteral("Suspend call not valid in this event.")));
}

// Name, Owner and ModuleOwner are left alone, so dest stays attached to its own component and
// takes over just the source text and the code position.
void TDuzoEvent::AssignTo(TDuzoEvent& dest) const {
  dest.Header = Header;
  dest.Body = Body;
  dest.Position = Position;
}

// ---- Listeners ----

void TDuzoMethodList::RemoveMethod(const TDuzoMethod& method) {
  for (auto it = Methods.rbegin(); it != Methods.rend(); ++it)
    if (*it == method) {
      // A reverse iterator's base() points one element further on. With the match at index 1 of 3,
      // it.base() is index 2 and next(it).base() is index 1, the entry to erase. The erase
      // invalidates the iterators, hence the immediate return.
      Methods.erase(std::next(it).base());
      return;
    }
}

void TDuzoMethodList::RemoveObject(const TDuzoComponent* object) {
  std::erase_if(Methods, [object](const TDuzoMethod& m) { return m.Data == object; });
}

// The method pointers and the order of the entries stay as they are. With a null newObject the
// entries remain in the list, and CallListeners skips them.
void TDuzoMethodList::ReplaceObject(const TDuzoComponent* oldObject, TDuzoComponent* newObject) {
  for (TDuzoMethod& m : Methods)
    if (m.Data == oldObject) m.Data = newObject;
}

// ---- The component base ----

const TDuzoClassInfo& TDuzoComponent::StaticClass() {
  using C = TDuzoComponent;
  static const TDuzoClassInfo info{
      "TDuzoComponent", nullptr,
      {prop::Make("Tag", K::Integer, &C::Tag, &C::SetTag, 0),
       prop::Make("Locked", K::Enumeration, &C::Locked, &C::SetLocked, 0, &BooleanNames),
       prop::Make("DevLocked", K::Enumeration, &C::DevLocked, &C::SetDevLocked, 0, &BooleanNames),
       prop::Make("Visible", K::Enumeration, &C::Visible, &C::SetVisible, 1, &BooleanNames),
       prop::Make("OnBeforeReport", K::Class, &C::OnBeforeReport, &C::SetOnBeforeReport, std::nullopt, nullptr,
                  &TDuzoSimpleEvent::StaticClass),
       prop::Make("OnAfterReport", K::Class, &C::OnAfterReport, &C::SetOnAfterReport, std::nullopt, nullptr,
                  &TDuzoSimpleEvent::StaticClass),
       prop::Make("OnBeforePrint", K::Class, &C::OnBeforePrint, &C::SetOnBeforePrint, std::nullopt, nullptr,
                  &TDuzoSimpleEvent::StaticClass),
       prop::Make("OnAfterPrint", K::Class, &C::OnAfterPrint, &C::SetOnAfterPrint, std::nullopt, nullptr,
                  &TDuzoSimpleEvent::StaticClass)},
      nullptr};
  return info;
}

// These links are read from the owner chain once, here. The page and the name index come from the
// direct owner alone, while project and report are the nearest matching ones further up. Whatever
// is not found stays null.
TDuzoComponent::TDuzoComponent(TComponent* owner) : TComponent(owner) {
  FPage = dynamic_cast<TDuzoPage*>(owner);
  FProject = NearestOwner<TDuzoProjectItem>(owner, &TDuzoProjectItem::IsProjectManager);
  FReport = NearestOwner<TDuzoProjectItem>(owner, &TDuzoProjectItem::IsReport);
  NameOwner = dynamic_cast<TDuzoComponent*>(owner);
}

TDuzoComponent::~TDuzoComponent() {
  // By now the derived parts of the object are destroyed, so the hook sees it as a plain
  // TDuzoComponent and virtual calls reach the versions of this class.
  NotifyComponentDeleted(this);
  // Owned components go first, while this object's name index still exists.
  DestroyComponents();
  // Takes this object out of the parent's child list, which would otherwise keep a dangling
  // pointer. FreeChildren relies on this step to make progress.
  SetParent(nullptr);
  // The name is still readable because the TComponent base outlives this body. Without the
  // removal, FindOwned on the owner would return a freed component.
  if (NameOwner && !Name().isEmpty()) NameOwner->OwnedByName.remove(IndexKey());
}

void TDuzoComponent::SetName(const QString& name) {
  if (name == Name()) return;
  // A reserved word is dropped silently and the old name stays, unlike the errors below. The list
  // is in upper case, hence the conversion.
  if (InTickList(name.toUpper(), ReservedNames)) return;
  if (!name.isEmpty() && !IsIdentifier(name))
    throw EComponentError(Trans(QStringLiteral("\"%1\" is not a valid component name.")).arg(name));
  if (NameOwner && !name.isEmpty()) {
    const TDuzoComponent* holder = NameOwner->FindOwned(name);
    // The holder can be this component itself when just the case changes, as from "title1" to
    // "Title1", and that is allowed.
    if (holder && holder != this)
      throw EComponentError(Trans(QStringLiteral("A component named %1 already exists.")).arg(name));
  }
  // IndexKey reads the current name, so the old entry has to go before TComponent::SetName and the
  // new one can be added only after it. An empty name is never indexed, so several components of
  // one owner may be unnamed.
  if (NameOwner && !Name().isEmpty()) NameOwner->OwnedByName.remove(IndexKey());
  TComponent::SetName(name);
  if (NameOwner && !name.isEmpty()) NameOwner->OwnedByName.insert(IndexKey(), this);
  // The hook comes last, when FindOwned already answers to the new name. It is also called when
  // the name is cleared.
  if (DuzoHooks().ComponentRenamed) DuzoHooks().ComponentRenamed(this, name);
}

TDuzoComponent* TDuzoComponent::FindOwned(const QString& name) const { return OwnedByName.value(name.toUpper()); }

double TDuzoComponent::UnitsFactor() const {
  // A project manager must answer for itself, because its FProject refers to a project further up
  // the owner chain or is null. Without a project the factor is 1.0, so units equal inches.
  if (auto* item = dynamic_cast<const TDuzoProjectItem*>(this); item && item->IsProjectManager())
    return item->ProjectUnitsFactor();
  return FProject ? FProject->ProjectUnitsFactor() : 1.0;
}

void TDuzoComponent::SetStyleFlag(TDuzoComponentStyle flag, bool on) {
  // The flags are bits: switching rcsLoading (4) on beside rcsContainer (1) gives 5, and switching
  // rcsContainer off again leaves 4.
  FControlStyle = on ? std::uint8_t(FControlStyle | flag) : std::uint8_t(FControlStyle & ~flag);
}

bool TDuzoComponent::AcceptParent(const TDuzoClassInfo&) const { return true; }

bool TDuzoComponent::AcceptChild(const TDuzoClassInfo&) const { return FControlStyle & rcsContainer; }

// Nothing is removed by hand here: each deleted child leaves through SetParent(nullptr) and
// RemoveChild, which lowers the count. A class that reports children must therefore also override
// RemoveChild, or the loop would not end.
void TDuzoComponent::FreeChildren() {
  while (GetChildCount() > 0) delete GetChild(GetChildCount() - 1);
}

void TDuzoComponent::AfterLoad() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->AfterLoad();
}

// Parent and owner are independent, so this does not change who frees the component. In the
// containers below, setting the same parent again moves the child to the end of the list, which is
// the front of the Z-order.
void TDuzoComponent::SetParent(TDuzoComponent* value) {
  if (FParent) FParent->RemoveChild(this);
  FParent = value;
  if (FParent) FParent->AddChild(this);
}

// The base has no child list, so a class that takes children must override this along with
// RemoveChild, GetChild and GetChildCount.
void TDuzoComponent::AddChild(TDuzoComponent*) {
  throw EDuzoClass(Trans(QStringLiteral("Class cannot accept children classes: \"%s\""))
                       .replace(QStringLiteral("%s"), ClassInfo().Name));
}

void TDuzoComponent::RemoveChild(TDuzoComponent*) {}

TDuzoComponent* TDuzoComponent::GetChild(int) const { return nullptr; }

int TDuzoComponent::GetChildIndex() const {
  if (!FParent) return 0;
  for (int i = 0; i < FParent->GetChildCount(); ++i)
    if (FParent->GetChild(i) == this) return i;
  // A result of 0 can mean the first child, no parent or a child not found, so it does not prove
  // membership.
  return 0;
}

bool TDuzoComponent::GetDonePrinting() const {
  for (int i = 0; i < GetChildCount(); ++i)
    if (!GetChild(i)->GetDonePrinting()) return false;
  return true;
}

void TDuzoComponent::RunEvent(TDuzoSimpleEvent* event) {
  if (event) event->Execute();
}

// The component's own event runs before those of its children, and AfterReport reverses this. A
// page with one band gives page before, band before, band after, page after.
void TDuzoComponent::BeforeReport() {
  RunEvent(FOnBeforeReport.get());
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->BeforeReport();
}

void TDuzoComponent::AfterReport() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->AfterReport();
  RunEvent(FOnAfterReport.get());
}

void TDuzoComponent::BeforePrint(TBaseReport*) {
  ++FPrintDepth;
  // The depth keeps the event to the outermost of nested prints. With two levels it runs at depth
  // 1 and not at 2, and AfterPrint fires its event when the depth is back to 0, not at 1.
  if (FPrintDepth <= 1) RunEvent(FOnBeforePrint.get());
}

void TDuzoComponent::AfterPrint() {
  // The counter is an unsigned byte, and going below 0 would wrap it to 255 and silence both
  // events.
  if (FPrintDepth > 0) --FPrintDepth;
  if (FPrintDepth == 0) RunEvent(FOnAfterPrint.get());
}

void TDuzoComponent::Print(TBaseReport* report) {
  BeforePrint(report);
  try {
    // Visibility is asked after BeforePrint, so the OnBeforePrint code can still hide or show the
    // component. AfterPrint follows even when nothing was printed.
    if (AllowPrint()) {
      // The component prints itself before its children, so they land on top of it, and later
      // children on top of earlier ones.
      PrintSelf(report);
      for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->Print(report);
    }
  } catch (...) {
    // Restores the print depth before the exception travels on. Otherwise a later print would
    // count as nested and skip its events.
    AfterPrint();
    throw;
  }
  AfterPrint();
}

// This and the similar methods below just pass the call down the tree, as the base has no such
// state of its own. An override that does not call the base or walk the children itself cuts its
// whole branch off.
void TDuzoComponent::InitPrintState() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->InitPrintState();
}

void TDuzoComponent::DonePrintState() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->DonePrintState();
}

void TDuzoComponent::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->ChangeReference(oldComponent, newComponent);
}

void TDuzoComponent::SaveDesigned() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->SaveDesigned();
}

void TDuzoComponent::RestoreDesigned() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->RestoreDesigned();
}

void TDuzoComponent::SaveAdjusted() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->SaveAdjusted();
}

void TDuzoComponent::RestoreAdjusted() {
  for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->RestoreAdjusted();
}

// The question travels up to the root, which answers true, so any parent that overrides this can
// refuse for its whole branch.
bool TDuzoComponent::CanSelect(const TDuzoComponent* item) const { return !FParent || FParent->CanSelect(item); }

void TDuzoComponent::CallListeners(const TDuzoMethodList* list, void* messageData) {
  // By index: a listener may add or remove listeners while it is called.
  for (int i = 0; list && i < list->Count(); ++i) {
    // A copy, not a reference: a listener that adds another one may make the vector reallocate,
    // which would leave a reference dangling during the call.
    const TDuzoMethod method = (*list)[i];
    if (method.Code && method.Data) (method.Data->*method.Code)(this, messageData);
  }
}

TDuzoComponent* TDuzoComponent::CreateChild(const TDuzoClassInfo& classType, const QString& baseName, double left,
                                            double top, double width, double height) {
  auto* item = dynamic_cast<TDuzoProjectItem*>(this);
  // New components are owned by a project item: this one if it is such an item, otherwise its
  // direct owner, which then has to be one.
  auto* owner = item ? item : dynamic_cast<TDuzoProjectItem*>(Owner());
  // Classes without a Create function are abstract and are refused. The inheritance check makes
  // sure that the cast below yields a component.
  if (!owner || !classType.Create || !classType.InheritsFrom(TDuzoComponent::StaticClass()))
    throw EInvalidCast(Trans(QStringLiteral("A %1 cannot be created on %2.")).arg(classType.Name, ClassInfo().Name));
  // The pointer holds the child until the end, so a refusal by AddChild or an error in naming
  // frees it and leaves no half-made component behind.
  std::unique_ptr<TDuzoComponent> child(dynamic_cast<TDuzoComponent*>(classType.Create(owner)));
  child->SetParent(this);
  QString base = classType.Name;
  // Strips the class prefix for the name: "TDuzoText" becomes "DuzoText" and then "Text", which
  // leads to names such as "Text1".
  if (base.startsWith(QLatin1Char('T'))) base.remove(0, 1);
  if (base.startsWith(QLatin1String("DUZO"), Qt::CaseInsensitive)) base.remove(0, 4);
  const TDuzoProjectItem* project = item && item->IsProjectManager() ? item : Project();
  // The project does the naming when there is one, but a name has to be free within the owner,
  // since names are indexed per owner.
  const TDuzoProjectItem& namer = project ? *project : *owner;
  child->SetName(baseName.isEmpty() ? namer.GetUniqueName(base, *owner, false)
                                    : namer.GetUniqueName(baseName + QLatin1Char('|') + base, *owner, true));
  if (auto* control = dynamic_cast<TDuzoControl*>(child.get())) {
    control->SetLeft(left);
    control->SetTop(top);
    // A width or height of 0 keeps the size the class's constructor chose, whereas left and top
    // are set even when 0.
    if (width != 0) control->SetWidth(width);
    if (height != 0) control->SetHeight(height);
  }
  // The announcement waits until parent, name and bounds are set, so a listener sees the finished
  // component.
  NotifyComponentAdded(child.get());
  return child.release();
}

void TDuzoComponent::ChangeOrder(int kind) {
  if (FParent) FParent->ChangeChildOrder(this, kind);
}

bool TDuzoComponent::IsLocked() const {
  return FLocked || FDevLocked || (FParent && FParent->IsLocked());
}

bool TDuzoComponent::IsLocker() const { return IsLocked() && !(FParent && FParent->IsLocked()); }

const TDuzoComponent* TDuzoComponent::GetLocker() const {
  if (!IsLocked()) return nullptr;
  // A lock is inherited by everything below it, so the locked ancestors form an unbroken chain and
  // the climb can stop at the first unlocked parent. With page and text locked and a band between
  // them, the locker of the text is the page.
  const TDuzoComponent* locker = this;
  while (locker->FParent && locker->FParent->IsLocked()) locker = locker->FParent;
  return locker;
}

void TDuzoComponent::SetVisible(bool value) {
  if (value == FVisible) return;
  // Goes through the virtual Show and Hide, so a class that overrides them also reacts when the
  // property is set.
  if (value) Show();
  else Hide();
}

// ---- Containers ----

namespace {

void MoveChild(std::vector<TDuzoComponent*>& list, TDuzoComponent* child, int kind) {
  const auto it = std::find(list.begin(), list.end(), child);
  if (it == list.end()) return;
  const int current = int(it - list.begin());
  const int count = int(list.size());
  // Index 0 is the back, as children print in list order. Kind 1 sends to the back, 2 and 3 move
  // one step, and any other value brings to the front.
  const int target = kind == 1 ? 0 : kind == 2 ? current - 1 : kind == 3 ? current + 1 : count - 1;
  // Moves past either end are ignored, such as sending the first child one step back (target -1).
  if (target < 0 || target >= count || target == current) return;
  list.erase(it);
  // The target is the final index, valid after the erase too: moving B of A, B, C, D forward has
  // target 2, the erase leaves A, C, D, and the insert gives A, C, B, D. The old iterator is
  // invalid by now, hence the new begin().
  list.insert(list.begin() + target, child);
}

void RemoveFrom(std::vector<TDuzoComponent*>& list, TDuzoComponent* child) {
  list.erase(std::remove(list.begin(), list.end(), child), list.end());
}

TDuzoComponent* ChildAt(const std::vector<TDuzoComponent*>& list, int index) {
  return index >= 0 && index < int(list.size()) ? list[std::size_t(index)] : nullptr;
}

} // namespace

const TDuzoClassInfo& TDuzoContainerComponent::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoContainerComponent", &TDuzoComponent::StaticClass(), {}, nullptr};
  return info;
}

TDuzoContainerComponent::TDuzoContainerComponent(TComponent* owner) : TDuzoComponent(owner) {
  FControlStyle = rcsContainer;
}

// The children go while this object can still take their RemoveChild calls.
TDuzoContainerComponent::~TDuzoContainerComponent() { TDuzoContainerComponent::FreeChildren(); }

// Duplicates are not checked. SetParent, which removes the child from its old parent first, is the
// call to use, since this one leaves the child's FParent unset.
void TDuzoContainerComponent::AddChild(TDuzoComponent* child) { ChildList.push_back(child); }
void TDuzoContainerComponent::RemoveChild(TDuzoComponent* child) { RemoveFrom(ChildList, child); }
TDuzoComponent* TDuzoContainerComponent::GetChild(int index) const { return ChildAt(ChildList, index); }
// Deleting the last child makes its destructor call RemoveChild on this list, so the element must
// not be popped here as well.
void TDuzoContainerComponent::FreeChildren() {
  while (!ChildList.empty()) delete ChildList.back();
}
void TDuzoContainerComponent::ChangeChildOrder(TDuzoComponent* child, int kind) { MoveChild(ChildList, child, kind); }

const TDuzoClassInfo& TDuzoContainerControl::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoContainerControl", &TDuzoControl::StaticClass(), {}, nullptr};
  return info;
}

// The child list is the same as in TDuzoContainerComponent but repeated, because this class
// descends from TDuzoControl. A change to the handling in one has to be made in the other.
TDuzoContainerControl::TDuzoContainerControl(TComponent* owner) : TDuzoControl(owner) { FControlStyle = rcsContainer; }
TDuzoContainerControl::~TDuzoContainerControl() { TDuzoContainerControl::FreeChildren(); }
void TDuzoContainerControl::AddChild(TDuzoComponent* child) { ChildList.push_back(child); }
void TDuzoContainerControl::RemoveChild(TDuzoComponent* child) { RemoveFrom(ChildList, child); }
TDuzoComponent* TDuzoContainerControl::GetChild(int index) const { return ChildAt(ChildList, index); }
void TDuzoContainerControl::FreeChildren() {
  while (!ChildList.empty()) delete ChildList.back();
}
void TDuzoContainerControl::ChangeChildOrder(TDuzoComponent* child, int kind) { MoveChild(ChildList, child, kind); }

// ---- Lists ----

const TDuzoClassInfo& TDuzoComponentList::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoComponentList", nullptr, {}, nullptr};
  return info;
}

const TDuzoClassInfo& TDuzoPersistentList::StaticClass() {
  static const TDuzoClassInfo info{"TDuzoPersistentList", nullptr, {},
                                   [](TComponent*) -> TPublished* { return new TDuzoPersistentList; }};
  return info;
}

TPublished* TDuzoPersistentList::CreateItem(const QString& itemClass, TComponent*) {
  const TDuzoClassInfo* info = DuzoClassRegistry().Find(itemClass);
  if (!info) throw EClassNotFound(Trans(QStringLiteral("Class %1 not found")).arg(itemClass));
  return info->Create ? info->Create(nullptr) : nullptr;
}

void TDuzoPersistentList::Assign(const TPublished& source) {
  const auto* list = dynamic_cast<const TDuzoPersistentList*>(&source);
  if (!list) {
    TPublished::Assign(source);
    return;
  }
  // Must come before Clear, which would free the very items about to be copied.
  if (list == this) return;
  Clear();
  // Null entries and items whose class cannot be made are skipped, so the copy can be shorter than
  // its source and the indexes can differ.
  for (const auto& from : list->Items) {
    if (!from) continue;
    const auto* component = dynamic_cast<const TComponent*>(from.get());
    // The holder frees the new item if its Assign throws. Items copied before that stay in the
    // list, while the old contents are already gone.
    std::unique_ptr<TPublished> item(CreateItem(from->ClassInfo().Name, component ? component->Owner() : nullptr));
    if (!item) continue;
    item->Assign(*from);
    Add(item.release());
  }
}

const TDuzoClassInfo& TDuzoStrings::StaticClass() {
  // The class information carries the name "TStrings" rather than the C++ class name, so lookups
  // by name must use that.
  static const TDuzoClassInfo info{"TStrings", nullptr, {}, [](TComponent*) -> TPublished* { return new TDuzoStrings; }};
  return info;
}

void TDuzoStrings::DefineProperties(TDuzoFiler& filer) {
  // Reading replaces all lines instead of adding to them. Both functions capture this object, so
  // it has to outlive the filer's use of them.
  filer.DefineProperty(
      QStringLiteral("Strings"), [this](const QByteArray& data) { Lines = ReadFormStringList(data); },
      [this] { return FormStringList(Lines); }, !Lines.isEmpty());
}

} // namespace qx

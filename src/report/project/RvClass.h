#pragma once
// The objects of a report project: the component base with its print protocol, controls
// with anchors and mirrors, containers, project items, pages, events and the abstract
// compiled module; and the registration of report classes in named groups.

#include "report/project/RvTypeInfo.h"
#include "report/project/RvUtil.h"

#include "report/engine/composer/RpDefine.h"

#include "platform/gfx/GfxTypes.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Component.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace qx {

class TBaseReport;
class TDuzoComponent;
class TDuzoControl;
class TDuzoProjectItem;
class TDuzoPage;
class TDuzoModule;
class TDuzoEvent;
class TDuzoSimpleEvent;
class TDuzoModuleManager;
class TCanvasFont;

// The class library's component-name errors: an invalid or duplicate name.
class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// The class library's error for a class name that is not registered.
class EClassNotFound : public Exception {
public:
  using Exception::Exception;
};

enum TDuzoComponentStyle : std::uint8_t {
  rcsContainer = 1,
  rcsInvisible = 2,
  rcsLoading = 4,
  rcsReflecting = 8,
};

// ---- Events and the module interface ----

// A compiled event module; the script runtime implements it.
class TDuzoModule {
public:
  virtual ~TDuzoModule() = default;
  virtual void ResolveForwardRefs() = 0;
  virtual void SaveToStream(QIODevice& stream) = 0;
  // Runs code from the position; leaves suspendState set when the script suspended.
  virtual void Execute(int position, std::shared_ptr<void>& suspendState) = 0;
  // Pushes the address of a variable as the next parameter of Execute.
  virtual void PushParam(void* address) = 0;
  // The same for a text variable, which a script reads and may replace.
  virtual void PushStringParam(QString* text) { PushParam(text); }
  // The module oldModule is going away or being replaced by newModule.
  virtual void Changing(TDuzoModule* oldModule, TDuzoModule* newModule) = 0;
  // Sets a global integer variable of the module's code, when it has one of that name.
  virtual void SetIntVar(const QString& /*name*/, std::int32_t /*value*/) {}
  // Recompiling: writes the module's source from the events of its item's components, runs
  // one compiler pass over it (the definition or the implementation pass), and points the
  // events at their compiled code.
  virtual void BuildSource() = 0;
  virtual void Compile(bool definition) = 0;
  virtual void EventConnect() = 0;

  QString ModuleName;
  TDuzoProjectItem* ProjectItem = nullptr;
  TDuzoProjectItem* ProjectManager = nullptr;
};

// Where compiling an item's events stopped, and why.
struct TDuzoCompileStatus {
  int ErrorLine = 0;
  int ErrorCol = 0;
  TDuzoEvent* ErrorEvent = nullptr;
  QString ErrorMsg;
};

// An event of a component: its source, and the position of its compiled code in the
// module of its project item.
class TDuzoEvent : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  QString Header;
  QString Body;
  int Position = 0;
  TDuzoProjectItem* ModuleOwner = nullptr;
  QString Name;
  TDuzoComponent* Owner = nullptr;
  int HeaderSourceLine = 0;
  int BodySourceLine = 0;

  QString GetDeclaration() const;
  QString GetFooter() const;
  virtual bool AllowSuspend() const { return false; }
  virtual void DefineParams(TDuzoModule&) {}
  virtual QString ParamSource() const { return {}; }
  bool Suspended() const { return SuspendState != nullptr; }
  // Runs the event's code; nothing when its item has no module.
  void Execute();
  void AssignTo(TDuzoEvent& dest) const;

  // Property accessors.
  QString GetHeader() const { return Header; }
  void SetHeader(const QString& v) { Header = v; }
  QString GetBody() const { return Body; }
  void SetBody(const QString& v) { Body = v; }
  int GetPosition() const { return Position; }
  void SetPosition(int v) { Position = v; }
  TDuzoProjectItem* GetModuleOwner() const { return ModuleOwner; }
  void SetModuleOwner(TDuzoProjectItem* v) { ModuleOwner = v; }
  QString GetName() const { return Name; }
  void SetName(const QString& v) { Name = v; }

private:
  std::shared_ptr<void> SuspendState;
};

class TDuzoSimpleEvent : public TDuzoEvent {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  TDuzoComponent* GetSender() const { return Owner; }
  void SetSender(TDuzoComponent* v) { Owner = v; }
};

class TDuzoStringEvent : public TDuzoSimpleEvent {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void DefineParams(TDuzoModule& module) override { module.PushStringParam(&Value); }
  QString ParamSource() const override { return QStringLiteral("var Value: string"); }
  QString GetValue() const { return Value; }
  void SetValue(const QString& v) { Value = v; }
  QString Value;
};

class TDuzoFloatEvent : public TDuzoSimpleEvent {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void DefineParams(TDuzoModule& module) override { module.PushParam(&Value); }
  QString ParamSource() const override { return QStringLiteral("var Value: double"); }
  double GetValue() const { return Value; }
  void SetValue(double v) { Value = v; }
  double Value = 0;
};

// ---- Listeners ----

// A listener: a method of a component, called with the speaking component and the
// conversation's message (a pointer whose meaning the conversation defines).
using TDuzoListenProc = void (TDuzoComponent::*)(TDuzoComponent* speaker, void* messageData);
struct TDuzoMethod {
  TDuzoListenProc Code = nullptr;
  TDuzoComponent* Data = nullptr;
  bool operator==(const TDuzoMethod&) const = default;
};

// The listeners of one conversation, in the order they were added.
class TDuzoMethodList {
public:
  void AddMethod(const TDuzoMethod& method) { Methods.push_back(method); }
  // Removes only the last entry equal to the method in both code and object.
  void RemoveMethod(const TDuzoMethod& method);
  // Removes every entry of the object.
  void RemoveObject(const TDuzoComponent* object);
  // Points every entry of oldObject at newObject.
  void ReplaceObject(const TDuzoComponent* oldObject, TDuzoComponent* newObject);
  int Count() const { return int(Methods.size()); }
  const TDuzoMethod& operator[](int index) const { return Methods[std::size_t(index)]; }

private:
  std::vector<TDuzoMethod> Methods;
};

// ---- The component base ----

class TDuzoComponent : public TComponent, public TPublished {
public:
  explicit TDuzoComponent(TComponent* owner);
  ~TDuzoComponent() override;

  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // Names are unique per owner without regard to case; a reserved word of the script
  // language is ignored; an invalid or duplicate name raises EComponentError.
  virtual void SetName(const QString& name);
  // The owned component of that name (without regard to case), through the owner's index.
  TDuzoComponent* FindOwned(const QString& name) const;

  virtual bool IsMasterShared() const { return false; }
  // Asked before an object of this class is placed under a parent of parentClass.
  virtual bool AcceptParent(const TDuzoClassInfo& parentClass) const;
  virtual bool AcceptChild(const TDuzoClassInfo& childClass) const;
  virtual void FreeChildren();
  virtual void AfterLoad();
  virtual void SetParent(TDuzoComponent* value);
  virtual void AddChild(TDuzoComponent* child);
  virtual void RemoveChild(TDuzoComponent* child);
  virtual TDuzoComponent* GetChild(int index) const;
  virtual int GetChildCount() const { return 0; }
  int GetChildIndex() const;
  virtual double GetPageLeft() const { return 0; }
  virtual double GetPageTop() const { return 0; }
  virtual double GetPageRight() const { return 0; }
  virtual double GetPageBottom() const { return 0; }
  virtual void DefineOverrides(TDuzoFiler&) {}
  virtual bool GetDonePrinting() const;
  virtual void BeforeReport();
  virtual void AfterReport();
  virtual void BeforePrint(TBaseReport* report);
  virtual void PrintSelf(TBaseReport*) {}
  virtual void Print(TBaseReport* report);
  // Whether printing leaves every stored value of the component as it was. A run copy made
  // only of such components, once a run has left it as read, is kept without being streamed
  // again after each run to see.
  virtual bool PrintKeepsStoredValues() const { return false; }
  virtual void AfterPrint();
  virtual void InitPrintState();
  virtual void DonePrintState();
  virtual void ChangeChildOrder(TDuzoComponent*, int) {}
  virtual void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent);
  virtual void SaveDesigned();
  virtual void RestoreDesigned();
  virtual void SaveAdjusted();
  virtual void RestoreAdjusted();
  virtual void Hide() { FVisible = false; }
  virtual void Show() { FVisible = true; }
  virtual bool AllowPrint() const { return FVisible; }
  virtual bool CanSelect(const TDuzoComponent* item) const;
  virtual void PrintParams() {}
  // Speakers (iterating bands, calculation controllers) keep listener lists per
  // conversation; the base speaks none.
  virtual void AddListener(const QString&, const TDuzoMethod&) {}
  virtual void RemoveListener(const QString&, const TDuzoMethod&) {}
  virtual bool Habla(const QString&) const { return false; }
  // Calls each listener of the list in order with this component and the message.
  void CallListeners(const TDuzoMethodList* list, void* messageData);

  // Creates a component of the class on this component (owned by this item, or by this
  // component's owner), named from baseName or the class name, placed at left and top and
  // sized when width and height are not 0, and announced.
  TDuzoComponent* CreateChild(const TDuzoClassInfo& classType, const QString& baseName, double left, double top,
                              double width, double height);
  // Z-order among the parent's children; nothing without a parent.
  void MoveForward() { ChangeOrder(3); }
  void MoveBehind() { ChangeOrder(2); }
  void BringToFront() { ChangeOrder(4); }
  void SendToBack() { ChangeOrder(1); }

  // Locked or developer-locked, itself or through a parent.
  bool IsLocked() const;
  // Locked while its parent is not: the outermost locked component of its branch.
  bool IsLocker() const;
  // The outermost locked component from the root down to this one; null when none is.
  const TDuzoComponent* GetLocker() const;

  TDuzoComponent* Parent() const { return FParent; }
  TDuzoPage* Page() const { return FPage; }
  TDuzoProjectItem* Report() const { return FReport; }
  TDuzoProjectItem* Project() const { return FProject; }
  std::uint8_t ControlStyle() const { return FControlStyle; }
  void SetStyleFlag(TDuzoComponentStyle flag, bool on);
  bool Loading() const { return FControlStyle & rcsLoading; }
  int PrintDepth() const { return FPrintDepth; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }
  bool DevLocked() const { return FDevLocked; }
  void SetDevLocked(bool value) { FDevLocked = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  TDuzoSimpleEvent* OnBeforeReport() const { return FOnBeforeReport.get(); }
  TDuzoSimpleEvent* OnAfterReport() const { return FOnAfterReport.get(); }
  TDuzoSimpleEvent* OnBeforePrint() const { return FOnBeforePrint.get(); }
  TDuzoSimpleEvent* OnAfterPrint() const { return FOnAfterPrint.get(); }
  // The component takes the event object over.
  void SetOnBeforeReport(TDuzoSimpleEvent* e) { FOnBeforeReport.reset(e); }
  void SetOnAfterReport(TDuzoSimpleEvent* e) { FOnAfterReport.reset(e); }
  void SetOnBeforePrint(TDuzoSimpleEvent* e) { FOnBeforePrint.reset(e); }
  void SetOnAfterPrint(TDuzoSimpleEvent* e) { FOnAfterPrint.reset(e); }

  // Project units to inches and back, by the project's units factor.
  double XU2I(double value) const { return value / UnitsFactor(); }
  double YU2I(double value) const { return value / UnitsFactor(); }
  double XI2U(double value) const { return value * UnitsFactor(); }
  double YI2U(double value) const { return value * UnitsFactor(); }
  double UnitsFactor() const;

protected:
  // A page lies on itself.
  void SetPageSelf(TDuzoPage* page) { FPage = page; }
  std::uint8_t FControlStyle = 0;

private:
  void ChangeOrder(int kind);
  void RunEvent(TDuzoSimpleEvent* event);
  QString IndexKey() const { return Name().toUpper(); }

  std::uint8_t FPrintDepth = 0;
  bool FDevLocked = false;
  TDuzoComponent* FParent = nullptr;
  bool FVisible = true;
  bool FLocked = false;
  int FTag = 0;
  TDuzoPage* FPage = nullptr;
  TDuzoProjectItem* FReport = nullptr;
  TDuzoProjectItem* FProject = nullptr;
  std::unique_ptr<TDuzoSimpleEvent> FOnBeforeReport;
  std::unique_ptr<TDuzoSimpleEvent> FOnAfterReport;
  std::unique_ptr<TDuzoSimpleEvent> FOnBeforePrint;
  std::unique_ptr<TDuzoSimpleEvent> FOnAfterPrint;
  TDuzoComponent* NameOwner = nullptr;           // the owner whose index holds this name
  QHash<QString, TDuzoComponent*> OwnedByName; // index of the owned components' names
};

// For ChangeReference: points a reference at the component that replaces the old one; a
// replacement of another class is refused with EInvalidCast.
template <class T> void ReplaceReference(T*& field, TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  if (!oldComponent || static_cast<TDuzoComponent*>(field) != oldComponent) return;
  auto* replacement = dynamic_cast<T*>(newComponent);
  if (newComponent && !replacement) throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
  field = replacement;
}

// A non-visual component with children.
class TDuzoContainerComponent : public TDuzoComponent {
public:
  explicit TDuzoContainerComponent(TComponent* owner);
  ~TDuzoContainerComponent() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void AddChild(TDuzoComponent* child) override;
  void RemoveChild(TDuzoComponent* child) override;
  TDuzoComponent* GetChild(int index) const override;
  int GetChildCount() const override { return int(ChildList.size()); }
  void FreeChildren() override;
  void ChangeChildOrder(TDuzoComponent* child, int kind) override;

private:
  std::vector<TDuzoComponent*> ChildList;
};

// ---- Controls ----

// Which attributes of a font SetFontAttr takes over.
enum TFontAttribute : std::uint8_t { faAll, faName, faSize, faBold, faItalic, faUnderline };
// Brush styles of filled shapes, in brush order; fsNone for controls without a fill.
enum TDuzoFillStyle : std::uint8_t {
  fsSolid, fsClear, fsHorizontal, fsVertical, fsFDiagonal, fsBDiagonal, fsCross, fsDiagCross, fsNone
};
enum TLineWidthType : std::uint8_t { wtPoints, wtPixels };

enum TDisplayOn : std::uint8_t { doParent, doAll, doPreviewOnly, doPrinterOnly };
enum TDuzoHAnchor : std::uint8_t { anhLeft, anhRight, anhCenter, anhStretch, anhResize, anhSpread };
enum TDuzoVAnchor : std::uint8_t { anvTop, anvBottom, anvCenter, anvStretch, anvResize, anvSpread };

class TDuzoControl : public TDuzoComponent {
public:
  explicit TDuzoControl(TComponent* owner);
  ~TDuzoControl() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  virtual double GetLeft() const { return FLeft; }
  virtual void SetLeft(double value);
  virtual double GetTop() const { return FTop; }
  virtual void SetTop(double value);
  virtual double GetWidth() const { return FWidth; }
  virtual void SetWidth(double value);
  virtual double GetHeight() const { return FHeight; }
  virtual void SetHeight(double value);
  double Right() const { return GetLeft() + GetWidth(); }
  double Bottom() const { return GetTop() + GetHeight(); }
  void SetRight(double value);
  void SetBottom(double value);
  TDuzoRect BoundsRect() const { return {GetLeft(), GetTop(), Right(), Bottom()}; }
  void SetBoundsRect(const TDuzoRect& rect);
  void SetPos(double left, double top);
  void ResizeAll();
  virtual void Resize() {}

  std::uint8_t Anchor() const { return FAnchor; }
  void SetAnchor(std::uint8_t value) { FAnchor = value; }
  TDuzoHAnchor HAnchor() const { return TDuzoHAnchor(FAnchor & 15); }
  TDuzoVAnchor VAnchor() const { return TDuzoVAnchor(FAnchor / 16); }
  TDisplayOn DisplayOn() const { return FDisplayOn; }
  void SetDisplayOn(TDisplayOn value) { FDisplayOn = value; }
  // Printing settles doParent to the parent's choice; this puts doParent back.
  void UnsettleDisplayOn() {
    if (FDisplayOnSettled) FDisplayOn = doParent;
    FDisplayOnSettled = false;
  }

  virtual void AnchorAdjust(bool hChanged, double oldWidth, double newWidth, bool vChanged, double oldHeight,
                            double newHeight);
  virtual void AnchorAdjustChildren(bool hChanged, double oldWidth, double newWidth, bool vChanged,
                                    double oldHeight, double newHeight);
  virtual double HeightToPrint() const;

  // Mirrors.
  TDuzoControl* Mirror() const { return FMirror; }
  void SetMirror(TDuzoControl* value);
  const QString& MirrorOverride() const { return FMirrorOverride; }
  void SetMirrorOverride(const QString& value) { FMirrorOverride = value; }
  virtual void AddMirror(TDuzoControl* control);
  virtual void RemoveMirror(TDuzoControl* control);

  // Appearance slots scripts reach on every control; controls without the attribute
  // ignore the value and answer the neutral one.
  virtual void SetFontAttr(TFontAttribute, const TCanvasFont&) {}
  virtual TCanvasFont* GetFontAttr(TFontAttribute) const { return nullptr; }
  virtual void SetText(const QString&) {}
  virtual QString GetText() const { return {}; }
  virtual void SetFontJustify(TPrintJustify) {}
  virtual TPrintJustify GetFontJustify() const { return pjLeft; }
  virtual void SetForeColor(TColor) {}
  virtual TColor GetForeColor() const { return clNone; }
  virtual void SetBackColor(TColor) {}
  virtual TColor GetBackColor() const { return clNone; }
  virtual void SetFillStyle(TDuzoFillStyle) {}
  virtual TDuzoFillStyle GetFillStyle() const { return fsNone; }
  virtual void SetLineWidth(double) {}
  virtual double GetLineWidth() const { return -1.0; }
  virtual void SetLineWidthType(TLineWidthType) {}
  virtual TLineWidthType GetLineWidthType() const { return wtPixels; }
  virtual void SetLineStyle(TPenStyle) {}
  virtual TPenStyle GetLineStyle() const { return TPenStyle::psSolid; }
  void Reflect();
  void AssignTo(TDuzoControl& dest) const;
  // Copies a control of a related class onto this one (its AssignTo).
  void Assign(const TPublished& source) override;
  void OverrideProp(const QString& name);
  void RevertProp(const QString& name);
  bool PropOverridden(const QString& name) const;

  double GetPageLeft() const override;
  double GetPageTop() const override;
  double GetPageRight() const override { return GetPageLeft() + GetWidth(); }
  double GetPageBottom() const override { return GetPageTop() + GetHeight(); }
  bool GetDonePrinting() const override;
  void Print(TBaseReport* report) override;
  bool AllowPrint() const override;
  void InitPrintState() override;
  void DonePrintState() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void SaveDesigned() override;
  void RestoreDesigned() override;
  void SaveAdjusted() override;
  void RestoreAdjusted() override;

  double AdjLeft() const { return FAdjLeft; }
  double AdjTop() const { return FAdjTop; }
  double AdjWidth() const { return FAdjWidth; }
  double AdjHeight() const { return FAdjHeight; }

  bool DisableResize = false;

protected:
  // Writes the bounds straight into the fields, without the resize cascade.
  void StoreBounds(double left, double top, double width, double height);

private:
  void RestoreBounds(double left, double top, double width, double height, bool designed);

  TDuzoControl* FMirror = nullptr;
  std::vector<TDuzoControl*> FMirrorList;
  TDuzoPoint FMirrorPoint;
  QString FMirrorOverride;
  double FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  double FDesLeft = 0, FDesTop = 0, FDesWidth = 0, FDesHeight = 0;
  double FAdjLeft = 0, FAdjTop = 0, FAdjWidth = 0, FAdjHeight = 0;
  TDisplayOn FDisplayOn = doParent;
  bool FDisplayOnSettled = false;
  std::uint8_t FAnchor = 0;
};

// A control with children.
class TDuzoContainerControl : public TDuzoControl {
public:
  explicit TDuzoContainerControl(TComponent* owner);
  ~TDuzoContainerControl() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void AddChild(TDuzoComponent* child) override;
  void RemoveChild(TDuzoComponent* child) override;
  TDuzoComponent* GetChild(int index) const override;
  int GetChildCount() const override { return int(ChildList.size()); }
  void FreeChildren() override;
  void ChangeChildOrder(TDuzoComponent* child, int kind) override;

private:
  std::vector<TDuzoComponent*> ChildList;
};

// A list of component references; the project file stores it as a component list.
class TDuzoComponentList : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  std::vector<TDuzoComponent*> Items;
};

// A list of owned objects of registered classes; the project file stores it as an object
// list (tag 10).
class TDuzoPersistentList : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // A new object of the registered class of that name, or null for a class that cannot be
  // made; an unregistered name raises EClassNotFound. The list alone owns its items, so a
  // component item gets no owner (an owner would free it a second time); rootOwner is for
  // lists whose items need it.
  virtual TPublished* CreateItem(const QString& itemClass, TComponent* rootOwner);
  // Frees the items, then copies the source's items in order.
  void Assign(const TPublished& source) override;
  void Add(TPublished* item) { Items.emplace_back(item); }
  void Clear() { Items.clear(); }
  int Count() const { return int(Items.size()); }
  TPublished* Item(int index) const { return Items[std::size_t(index)].get(); }

private:
  std::vector<std::unique_ptr<TPublished>> Items;
};

// Parameter and PIVar lines ("name=value"); stored as a nested object with its lines.
class TDuzoStrings : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void DefineProperties(TDuzoFiler& filer) override;
  QStringList Lines;
};

// ---- Project items and pages ----

// A component reference not yet resolved while a project loads.
struct TDuzoForwardRef {
  QString Name;
  TDuzoComponent* RootOwner = nullptr;
  TPublished* Instance = nullptr;
  const TPropInfo* Prop = nullptr; // null: an entry of a component list
  int Index = 0;
};

class TDuzoProjectItem : public TDuzoContainerComponent, public TForwardRefHolder {
public:
  explicit TDuzoProjectItem(TComponent* owner);
  ~TDuzoProjectItem() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // What kind of item this is, for the owner-chain lookups of the component base.
  virtual bool IsProjectManager() const { return false; }
  // The project is adding the items of another project file.
  virtual bool Importing() const { return false; }
  virtual bool IsReport() const { return false; }
  // Project units per inch; the project manager answers its own.
  virtual double ProjectUnitsFactor() const { return 1.0; }
  // The project a run copy was made from, when this is such a copy.
  virtual TDuzoProjectItem* MasterProject() const { return nullptr; }
  // The library modules of the project; only the project manager has them.
  virtual TDuzoModuleManager* ModuleManager() const { return nullptr; }

  void SetName(const QString& name) override;
  void DefineProperties(TDuzoFiler& filer) override;
  void AfterLoad() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  virtual void SaveToStreamHelper(TStreamHelper& helper);
  virtual void LoadFromStreamHelper(TStreamHelper& helper);
  virtual void Open();
  virtual void Close();
  virtual void PrepareModule();

  // Set on a project when an event of its code runs; a run copy whose events ran is not
  // used again, as the code may have kept state of its own.
  bool EventsRan = false;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  QString Description() const { return FDescription; }
  void SetDescription(const QString& v) { FDescription = v; }
  QString FullName() const { return FFullName; }
  void SetFullName(const QString& v) { FFullName = v; }
  bool CompileNeeded() const { return FCompileNeeded; }
  void SetCompileNeeded(bool value);
  TDuzoStrings* Parameters() const { return FParams.get(); }
  void SetParameters(TDuzoStrings* value);
  TDuzoStrings* PIVars() const { return FPIVars.get(); }
  void SetPIVars(TDuzoStrings* value);
  TDuzoModule* Module() const { return FModule.get(); }
  void SetModule(std::unique_ptr<TDuzoModule> module) { FModule = std::move(module); }
  QString GetModuleName() const;
  // A name nameOwner does not own yet: with useCurrent, baseName is "wanted|base" and the
  // wanted name is taken when it is free; otherwise base + "1", base + "2" ... base + "9999".
  QString GetUniqueName(const QString& baseName, const TDuzoComponent& nameOwner, bool useCurrent) const;

  // Forward references of a project being loaded (the project manager's). An object that
  // goes while it has some takes them with it.
  void AddForwardRef(TDuzoForwardRef ref);
  // Resolves the references that name the component, now that it has its name.
  void RemoveForwardRefs(TDuzoComponent* component);
  // The references still unresolved are dropped (their properties stay nil).
  void ClearForwardRefs();
  int ForwardRefCount() const;
  void ForgetForwardRefs(const TPublished* instance) override;
  // Resolves every reference still waiting as far as it can, then drops them all.
  void FreeForwardRefs();
  // The component that a reference names ("Name" or "Owner.Name") as seen from rootOwner.
  virtual TDuzoComponent* FindDuzoComponent(const QString& name, TDuzoComponent* rootOwner) const;

private:
  bool FActive = false;
  QString FDescription;
  QString FFullName;
  std::unique_ptr<TDuzoStrings> FParams;
  std::unique_ptr<TDuzoStrings> FPIVars;
  std::unique_ptr<TDuzoModule> FModule;
  bool FCompileNeeded = false;
  // Detaches the object from this holder when none of its references is left.
  void ReleaseWhenDone(TPublished* instance);
  // Sets every waiting reference for which targetOf names a component, then drops those.
  void ResolveForwardRefs(const std::function<TDuzoComponent*(const TDuzoForwardRef&)>& targetOf);

  std::vector<TDuzoForwardRef> ForwardRefs; // resolved or forgotten entries have no instance
  int Resolving = 0;
};

class TDuzoDataObject : public TDuzoProjectItem {
public:
  using TDuzoProjectItem::TDuzoProjectItem;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

enum TGotoMode : std::uint8_t { gmGotoDone, gmGotoNotDone, gmCallEach };

class TDuzoPage : public TDuzoProjectItem {
public:
  explicit TDuzoPage(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  void Print(TBaseReport* report) override;
  // Its size settles to the composer's page on the first run only, which the copy's first
  // check sees.
  bool PrintKeepsStoredValues() const override { return true; }
  void LoadFromStreamHelper(TStreamHelper& helper) override;
  void PrepareModule() override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void AssignTo(TDuzoPage& dest);

  bool Global() const { return FGlobal; }
  int PaperSize() const { return FPaperSize; }
  void SetPaperSize(int value);
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double value);
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  int Bin() const { return FBin; }
  void SetBin(int value) { FBin = value; }
  QString BinCustom() const { return FBinCustom; }
  void SetBinCustom(const QString& value) { FBinCustom = value; }
  TGotoMode GotoMode() const { return FGotoMode; }
  void SetGotoMode(TGotoMode value) { FGotoMode = value; }
  TDuzoPage* GotoPage() const { return FGotoPage; }
  void SetGotoPage(TDuzoPage* value) { FGotoPage = value; }
  int GridLines() const { return FGridLines; }
  void SetGridLines(int value) { FGridLines = value; }
  double GridSpacing() const { return FGridSpacing; }
  void SetGridSpacing(double value) { FGridSpacing = value; }
  bool WasteFit() const { return FWasteFit; }
  void SetWasteFit(bool value) { FWasteFit = value; }
  // Gives the page a new size for a run: designed bounds restored, children anchored to
  // the change, designed bounds saved again.
  void PrepareSize(double width, double height);

private:
  void AnchorChildren(double oldWidth, double oldHeight);

  bool FGlobal = false;
  int FPaperSize = -1;
  double FPageWidth = 8.5;
  double FPageHeight = 11.0;
  TGotoMode FGotoMode = gmGotoDone;
  TDuzoPage* FGotoPage = nullptr;
  double FGridSpacing = 0.1;
  int FGridLines = 5;
  TOrientation FOrientation = poDefault;
  int FBin = -1;
  QString FBinCustom;
  bool FWasteFit = false;
};

// ---- Registration and hooks ----

// The page sizes of a paper code, in inches; null for a code the table does not hold.
struct TPageSize {
  double Width;
  double Height;
};
std::optional<TPageSize> PagePaperSize(int paperSize);

void AddGroupProc(const QString& group, std::function<void()> proc);
// Runs the procedures of the group (ignoring case), or all of them for "*", in order.
void RunGroupProcs(const QString& group);
void RegisterComponentClasses(const QString& group, const std::vector<const TDuzoClassInfo*>& classes);
void RegisterClassModules(const QString& moduleName, const std::vector<const TDuzoClassInfo*>& classes);
void RegisterDuzoComponents(const QString& group, const QString& caption, const QString& moduleName,
                            const std::vector<const TDuzoClassInfo*>& classes);
QString FindClassModule(const QString& className);
// The class name of the nearest class, from info up, that has a recorded module.
QString FindRegisteredClassName(const TDuzoClassInfo& info);
// Registers the classes of this module (group "RVCL").
void RegisterProjectClasses();

// Hooks through which a designer or the script runtime plug in; all empty by default.
// A native routine that scripts call; only the script runtime knows its real signature.
using TDuzoNativeFunction = void (*)();

struct TDuzoHooks {
  std::function<void(const QString& group, const QString& caption)> PaletteGroup;
  std::function<void(TDuzoNativeFunction, const QString& scriptName, const QString& moduleName)> ExternalProc;
  std::function<void(const QString& description, const TDuzoClassInfo&)> DataObjectClass;
  std::function<void(bool modified)> DesignModified;
  // The name under which a mirror override lists a property of the class.
  std::function<QString(const TDuzoClassInfo&, const QString& name)> PropertyName;
  std::function<void(TDuzoCompileStatus*)> CompileStatus;
  std::function<void(const QString& group, const std::vector<const TDuzoClassInfo*>&)> ClassRegistration;
  std::function<void(TDuzoComponent*, const QString&)> ComponentRenamed;
  std::function<void(TDuzoComponent*)> ComponentAdded;
  std::function<void(TDuzoComponent*)> ComponentDeleted;
  std::function<void(TDuzoProjectItem*, bool)> ItemActivation;
  // Makes a module from a stream (null: from no stream) for a project item.
  std::function<std::unique_ptr<TDuzoModule>(QIODevice* stream, TDuzoProjectItem* item, TDuzoProjectItem* owner)>
      ModuleFactory;
  std::function<void(TDuzoProjectItem*)> ModulePrepare;
  std::function<void(TDuzoModule*)> ModuleLoaded;
};
TDuzoHooks& DuzoHooks();
// The band printing the continuation of a split (set by the band component), or null.
extern TDuzoComponent* PrintingBand;
// True while report execution runs: components are then not announced.
extern bool ReportExecuting;

void RegisterPaletteGroup(const QString& group, const QString& caption);
void RegisterExternalProc(TDuzoNativeFunction nativeFunction, const QString& scriptName, const QString& moduleName);
void RegisterDataObjectClass(const QString& description, const TDuzoClassInfo& info);
// Hands the status of a compile to the hook; without one, a status raises EDuzoException
// with its message and null does nothing.
void ReportCompileStatus(TDuzoCompileStatus* status);
// The compile in progress: the module a compiler pass works on, set by the project before
// each pass, and where the last compile error lies, written by the compiler.
extern TDuzoModule* CompilingModule;
extern int CompileErrorLine;
extern int CompileErrorCol;
extern TDuzoEvent* CompileErrorEvent;
// Raises EDuzoException: no compiler is at hand.
[[noreturn]] void RaiseCompilerNotFound();
// The project being designed; null in this program, which has no designer.
extern TDuzoProjectItem* ProjectManager;
// Passes the change to the designed project, when there is one.
void ProjectChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent);
QString TranslatePropertyName(const TDuzoClassInfo& info, const QString& name);

void NotifyComponentAdded(TDuzoComponent* component);
std::unique_ptr<TDuzoModule> CreateItemModule(QIODevice* stream, TDuzoProjectItem* item, TDuzoProjectItem* owner);

} // namespace qx

/*
 * Defines what a designer can be told or asked, and the classes that pass it on. A caller invokes
 * an interface method on a broadcaster; the override gives the pointer to that same method to
 * Broadcast or Vote, which finds each listed editor's implementation by IID and calls it there.
 * Methods returning void are broadcast and those returning bool are put to a vote. A new event
 * needs both a pure virtual in the interface and an override in its handler, which otherwise stays
 * abstract and cannot be created.
 */
#pragma once
// The seven designer event interfaces, each with its identifier, and one broadcaster per
// interface that forwards an event to every registered editor implementing it. The globals
// stay null unless a designer installs CreateEventHandlerHook; a broadcast through a null
// global does nothing, which is all this program ever sees.

#include "report/project/RvTool.h"

#include "platform/gfx/GfxTypes.h"

namespace qx {

// Declarations are enough for these types, because the events pass them only by pointer. TPoint is
// passed by value, which is why its header is included.
class TDuzoComponent;
class TDuzoDataObject;
class TDuzoModule;
class TDuzoPage;
class TDuzoReport;
class TMainMenu;
struct TDuzoCompileStatus;

// Opening has only a notice and closing only a question, so no event here reports that a close has
// finished.
class IDuzoProjectEvents {
public:
  // The IID is the sole key by which GetInterface matches an interface, and the void pointer it
  // returns is cast back to this type on the strength of it. Two interfaces sharing an IID would
  // therefore be confused, and a designer built separately must agree on both the IID and the
  // order of the virtual methods.
  static constexpr QUuid IID{0x65FD28BE, 0x034A, 0x4976, 0xAE, 0x09, 0x8B, 0x27, 0x01, 0x29, 0xE4, 0xA4};
  virtual ~IDuzoProjectEvents() = default;
  virtual void AfterProjectOpen() = 0;
  virtual bool BeforeProjectClose() = 0;
  virtual bool BeforeNewProject() = 0;
  virtual void AfterNewProject() = 0;
  virtual bool BeforeProjectSave() = 0;
  virtual void AfterProjectSave() = 0;
  // Returns nothing, so an editor can prepare for the change but cannot refuse it.
  virtual void PrepareViewChange(bool NewProject) = 0;
  virtual void AfterViewChange(bool NewProject) = 0;
};

// The questions carry no argument, while each notice passes a pointer to the item concerned.
class IDuzoProjectItemEvents {
public:
  static constexpr QUuid IID{0x98C4F713, 0x83CB, 0x4B7E, 0xB1, 0xF9, 0x74, 0x8C, 0xAD, 0x15, 0x5E, 0x09};
  virtual ~IDuzoProjectItemEvents() = default;
  virtual bool BeforeNewReport() = 0;
  virtual void AfterNewReport(TDuzoReport* Report) = 0;
  virtual bool BeforeNewReportPage() = 0;
  virtual void AfterNewReportPage(TDuzoPage* Page) = 0;
  virtual bool BeforeNewGlobalPage() = 0;
  virtual void AfterNewGlobalPage(TDuzoPage* Page) = 0;
  virtual bool BeforeNewDataObject() = 0;
  virtual void AfterNewDataObject(TDuzoDataObject* DataObject) = 0;
};

// These events carry no arguments, so an editor must learn from elsewhere which report is meant.
class IDuzoReportActionEvents {
public:
  static constexpr QUuid IID{0xBFD438DD, 0xD5DE, 0x40E2, 0xAF, 0x67, 0x9F, 0x47, 0x12, 0x87, 0xA4, 0xFC};
  virtual ~IDuzoReportActionEvents() = default;
  virtual bool BeforeReportPrint() = 0;
  virtual void AfterReportPrint() = 0;
  virtual bool BeforeReportActivate() = 0;
  virtual void AfterReportActivate() = 0;
};

class IDuzoPageDesignerEvents {
public:
  static constexpr QUuid IID{0xDD37AB08, 0x4AC1, 0x4039, 0x8D, 0x1F, 0x55, 0x5F, 0xE0, 0x0F, 0x82, 0x52};
  virtual ~IDuzoPageDesignerEvents() = default;
  virtual bool BeforePageChange() = 0;
  virtual void AfterPageChange() = 0;
  virtual void ShowPage(TDuzoComponent* Component) = 0;
  virtual void AfterZoomChange() = 0;
  virtual void AfterZoomToolChange() = 0;
  virtual void ShowControlPopup(TPoint Point) = 0;
  virtual void AfterNewComponent(TDuzoComponent* Component) = 0;
};

// Notices and requests only: with no bool method, an editor cannot veto anything through this
// interface.
class IDuzoPropertyPanelEvents {
public:
  static constexpr QUuid IID{0x397F4708, 0x2959, 0x40AD, 0x88, 0x8A, 0xA1, 0x46, 0xD5, 0x91, 0x54, 0x4D};
  virtual ~IDuzoPropertyPanelEvents() = default;
  virtual void AfterSelectionChange() = 0;
  virtual void AfterPropertiesModified() = 0;
  virtual void SelectComponent(TDuzoComponent* Component) = 0;
};

class IDuzoApplicationEvents {
public:
  static constexpr QUuid IID{0xCBC14CBA, 0x9466, 0x4C13, 0x87, 0x9D, 0x60, 0x8F, 0x26, 0x77, 0xAA, 0x5C};
  virtual ~IDuzoApplicationEvents() = default;
  virtual void AfterAppOpen() = 0;
  virtual bool BeforeAppClose() = 0;
  virtual bool ShowAboutDialog() = 0;
  // Returns nothing and takes no argument, so no title comes back through the broadcast.
  virtual void GetAppTitle() = 0;
  virtual void AddShortCuts() = 0;
  virtual void LoadState() = 0;
  virtual void SaveState() = 0;
  virtual void Initialize() = 0;
  virtual void MergeMenu(TMainMenu* MainMenu) = 0;
  virtual void ToolbarScale(int aHeight) = 0;
};

class IDuzoModuleEvents {
public:
  static constexpr QUuid IID{0x0240A610, 0xA421, 0x485A, 0x9B, 0x17, 0xE4, 0xBA, 0x4C, 0xAE, 0x81, 0x93};
  virtual ~IDuzoModuleEvents() = default;
  virtual void CompileStatus(TDuzoModule* Module) = 0;
  virtual void CompileError(TDuzoCompileStatus* CompileStatus) = 0;
  virtual void CompileSuccess() = 0;
};

// Calls go to the editors' implementations, never back to this object, so an override does not
// recurse. An editor must not be added to this broadcaster while one of its events is running: the
// loop walks the live vector, and growing it would invalidate the iteration.
class TDuzoProjectEventHandler : public TDuzoBroadcaster<IDuzoProjectEvents> {
public:
  void AfterProjectOpen() override { Broadcast(&IDuzoProjectEvents::AfterProjectOpen); }
  bool BeforeProjectClose() override { return Vote(&IDuzoProjectEvents::BeforeProjectClose); }
  bool BeforeNewProject() override { return Vote(&IDuzoProjectEvents::BeforeNewProject); }
  void AfterNewProject() override { Broadcast(&IDuzoProjectEvents::AfterNewProject); }
  bool BeforeProjectSave() override { return Vote(&IDuzoProjectEvents::BeforeProjectSave); }
  void AfterProjectSave() override { Broadcast(&IDuzoProjectEvents::AfterProjectSave); }
  void PrepareViewChange(bool NewProject) override { Broadcast(&IDuzoProjectEvents::PrepareViewChange, NewProject); }
  void AfterViewChange(bool NewProject) override { Broadcast(&IDuzoProjectEvents::AfterViewChange, NewProject); }
};

// Every editor receives the same raw pointer in turn, so one that deleted the item would leave the
// later ones with a dangling pointer.
class TDuzoProjectItemEventHandler : public TDuzoBroadcaster<IDuzoProjectItemEvents> {
public:
  bool BeforeNewReport() override { return Vote(&IDuzoProjectItemEvents::BeforeNewReport); }
  void AfterNewReport(TDuzoReport* Report) override { Broadcast(&IDuzoProjectItemEvents::AfterNewReport, Report); }
  bool BeforeNewReportPage() override { return Vote(&IDuzoProjectItemEvents::BeforeNewReportPage); }
  void AfterNewReportPage(TDuzoPage* Page) override { Broadcast(&IDuzoProjectItemEvents::AfterNewReportPage, Page); }
  bool BeforeNewGlobalPage() override { return Vote(&IDuzoProjectItemEvents::BeforeNewGlobalPage); }
  void AfterNewGlobalPage(TDuzoPage* Page) override { Broadcast(&IDuzoProjectItemEvents::AfterNewGlobalPage, Page); }
  bool BeforeNewDataObject() override { return Vote(&IDuzoProjectItemEvents::BeforeNewDataObject); }
  void AfterNewDataObject(TDuzoDataObject* DataObject) override {
    Broadcast(&IDuzoProjectItemEvents::AfterNewDataObject, DataObject);
  }
};

// With two editors answering false and then true, Vote still calls the second, since the call
// stands before "&& agreed", and returns false. With no editors listed the answer is true, so the
// action goes ahead unopposed.
class TDuzoReportActionEventHandler : public TDuzoBroadcaster<IDuzoReportActionEvents> {
public:
  bool BeforeReportPrint() override { return Vote(&IDuzoReportActionEvents::BeforeReportPrint); }
  void AfterReportPrint() override { Broadcast(&IDuzoReportActionEvents::AfterReportPrint); }
  bool BeforeReportActivate() override { return Vote(&IDuzoReportActionEvents::BeforeReportActivate); }
  void AfterReportActivate() override { Broadcast(&IDuzoReportActionEvents::AfterReportActivate); }
};

class TDuzoPageDesignerEventHandler : public TDuzoBroadcaster<IDuzoPageDesignerEvents> {
public:
  bool BeforePageChange() override { return Vote(&IDuzoPageDesignerEvents::BeforePageChange); }
  void AfterPageChange() override { Broadcast(&IDuzoPageDesignerEvents::AfterPageChange); }
  void ShowPage(TDuzoComponent* Component) override { Broadcast(&IDuzoPageDesignerEvents::ShowPage, Component); }
  void AfterZoomChange() override { Broadcast(&IDuzoPageDesignerEvents::AfterZoomChange); }
  void AfterZoomToolChange() override { Broadcast(&IDuzoPageDesignerEvents::AfterZoomToolChange); }
  // The point is passed by value, so an editor that alters its copy does not affect the next one.
  void ShowControlPopup(TPoint Point) override { Broadcast(&IDuzoPageDesignerEvents::ShowControlPopup, Point); }
  void AfterNewComponent(TDuzoComponent* Component) override {
    Broadcast(&IDuzoPageDesignerEvents::AfterNewComponent, Component);
  }
};

class TDuzoPropertyPanelEventHandler : public TDuzoBroadcaster<IDuzoPropertyPanelEvents> {
public:
  void AfterSelectionChange() override { Broadcast(&IDuzoPropertyPanelEvents::AfterSelectionChange); }
  void AfterPropertiesModified() override { Broadcast(&IDuzoPropertyPanelEvents::AfterPropertiesModified); }
  void SelectComponent(TDuzoComponent* Component) override {
    Broadcast(&IDuzoPropertyPanelEvents::SelectComponent, Component);
  }
};

class TDuzoApplicationEventHandler : public TDuzoBroadcaster<IDuzoApplicationEvents> {
public:
  void AfterAppOpen() override { Broadcast(&IDuzoApplicationEvents::AfterAppOpen); }
  bool BeforeAppClose() override { return Vote(&IDuzoApplicationEvents::BeforeAppClose); }
  // A vote like the Before methods, although its name reads as a command: each editor is called
  // even after one has returned false, and true results when none is listed.
  bool ShowAboutDialog() override { return Vote(&IDuzoApplicationEvents::ShowAboutDialog); }
  void GetAppTitle() override { Broadcast(&IDuzoApplicationEvents::GetAppTitle); }
  void AddShortCuts() override { Broadcast(&IDuzoApplicationEvents::AddShortCuts); }
  void LoadState() override { Broadcast(&IDuzoApplicationEvents::LoadState); }
  void SaveState() override { Broadcast(&IDuzoApplicationEvents::SaveState); }
  void Initialize() override { Broadcast(&IDuzoApplicationEvents::Initialize); }
  void MergeMenu(TMainMenu* MainMenu) override { Broadcast(&IDuzoApplicationEvents::MergeMenu, MainMenu); }
  void ToolbarScale(int aHeight) override { Broadcast(&IDuzoApplicationEvents::ToolbarScale, aHeight); }
};

class TDuzoModuleEventHandler : public TDuzoBroadcaster<IDuzoModuleEvents> {
public:
  void CompileStatus(TDuzoModule* Module) override { Broadcast(&IDuzoModuleEvents::CompileStatus, Module); }
  // The parameter hides the method of the same name inside this body; the event is still reached
  // because the member pointer is qualified with the interface.
  void CompileError(TDuzoCompileStatus* CompileStatus) override {
    Broadcast(&IDuzoModuleEvents::CompileError, CompileStatus);
  }
  void CompileSuccess() override { Broadcast(&IDuzoModuleEvents::CompileSuccess); }
};

// Each pointer can be null independently of the others, because the hook may supply some classes
// and not others. Test the one needed before using it. Running RegisterEventHandlers again with a
// hook installed replaces the broadcasters and drops their editor lists, so editors must be added
// afterwards.
extern std::unique_ptr<TDuzoProjectEventHandler> ProjectEvents;
extern std::unique_ptr<TDuzoProjectItemEventHandler> ProjectItemEvents;
extern std::unique_ptr<TDuzoReportActionEventHandler> ReportActionEvents;
extern std::unique_ptr<TDuzoPageDesignerEventHandler> PageDesignerEvents;
extern std::unique_ptr<TDuzoPropertyPanelEventHandler> PropertyPanelEvents;
extern std::unique_ptr<TDuzoApplicationEventHandler> ApplicationEvents;
extern std::unique_ptr<TDuzoModuleEventHandler> ModuleEvents;

// Asks CreateEventHandlerHook for one broadcaster of each class, in the order above.
void RegisterEventHandlers();

} // namespace qx

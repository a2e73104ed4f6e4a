/*
 * Creates the broadcasters behind the global pointers. RegisterEventHandlers, queued during static
 * initialisation, asks the hook for each class by name and keeps a result only if its type fits.
 */
#include "report/project/RvToolEvents.h"

#include "report/project/RvClass.h"

namespace qx {

std::unique_ptr<TDuzoProjectEventHandler> ProjectEvents;
std::unique_ptr<TDuzoProjectItemEventHandler> ProjectItemEvents;
std::unique_ptr<TDuzoReportActionEventHandler> ReportActionEvents;
std::unique_ptr<TDuzoPageDesignerEventHandler> PageDesignerEvents;
std::unique_ptr<TDuzoPropertyPanelEventHandler> PropertyPanelEvents;
std::unique_ptr<TDuzoApplicationEventHandler> ApplicationEvents;
std::unique_ptr<TDuzoModuleEventHandler> ModuleEvents;

namespace {

// The hook's broadcaster for the class, when it is one of that class.
template <class T>
std::unique_ptr<T> CreateEventHandler(const char* className) {
  std::unique_ptr<TDuzoEventHandler> made = CreateEventHandlerHook(QString::fromLatin1(className));
  // The cast fails for null as well as for another class; made then destroys whatever the hook
  // returned.
  if (!dynamic_cast<T*>(made.get())) return nullptr;
  // Ownership moves only after the type check, so no path leaks the object.
  return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

} // namespace

void RegisterEventHandlers() {
  // Calling an empty std::function throws, so without a hook the globals are left as they are. The
  // hook must be installed before this runs.
  if (!CreateEventHandlerHook) return;
  ProjectEvents = CreateEventHandler<TDuzoProjectEventHandler>("TDuzoProjectEventHandler");
  ProjectItemEvents = CreateEventHandler<TDuzoProjectItemEventHandler>("TDuzoProjectItemEventHandler");
  ReportActionEvents = CreateEventHandler<TDuzoReportActionEventHandler>("TDuzoReportActionEventHandler");
  PageDesignerEvents = CreateEventHandler<TDuzoPageDesignerEventHandler>("TDuzoPageDesignerEventHandler");
  PropertyPanelEvents = CreateEventHandler<TDuzoPropertyPanelEventHandler>("TDuzoPropertyPanelEventHandler");
  ApplicationEvents = CreateEventHandler<TDuzoApplicationEventHandler>("TDuzoApplicationEventHandler");
  ModuleEvents = CreateEventHandler<TDuzoModuleEventHandler>("TDuzoModuleEventHandler");
}

namespace {
const bool EventHandlersQueued = (AddGroupProc(QStringLiteral("RVCL"), RegisterEventHandlers), true);
} // namespace

} // namespace qx

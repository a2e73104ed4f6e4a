/*
 * Defines the creation hook and the test an editor passes to join a broadcaster's list.
 */
#include "report/project/RvTool.h"

#include <algorithm>

namespace qx {

std::function<std::unique_ptr<TDuzoEventHandler>(const QString& className)> CreateEventHandlerHook;

void TDuzoEventHandler::AddEditor(TDuzoProjectEditor* editor) {
  if (!editor || std::find(FEditorList.begin(), FEditorList.end(), editor) != FEditorList.end()) return;
  // Keeps a bare pointer without ownership, so the editor must outlive its use here.
  if (editor->GetInterface(InterfaceId())) FEditorList.push_back(editor);
}

} // namespace qx

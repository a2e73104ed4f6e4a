#include "report/project/RvProject.h"

namespace qx {

TRvProject::TRvProject(TComponent* owner) : TComponent(owner) {}

void TRvProject::SetProjectFile(const QString& name) {
  ProjectFileName = name.isEmpty() || name.contains('.') ? name : name + ".zuv";
}

} // namespace qx

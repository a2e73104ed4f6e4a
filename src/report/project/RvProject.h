#pragma once
// TRvProject: the report project component through which the program opens a report
// project file, selects reports and runs them.

#include "platform/ui/Component.h"

#include <QString>

namespace qx {

class TRvProject : public TComponent {
public:
  explicit TRvProject(TComponent* owner);

  const QString& ProjectFile() const { return ProjectFileName; }
  // Stores the name; a name without a "." gets the extension ".zuv". Opens nothing.
  void SetProjectFile(const QString& name);

private:
  QString ProjectFileName;
};

} // namespace qx

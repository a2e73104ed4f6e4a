#pragma once
// TRvProject: the report project component through which the program opens a report
// project file, selects reports, sets their parameters and runs them onto a report engine.

#include "report/engine/composer/RpDefine.h"
#include "report/project/RvProjMan.h"

#include "platform/ui/Control.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace qx {

// Run once by the first project component; the data links fill it.
extern std::function<void()> InitDataLinks;

class TRvProject : public TRpComponent {
public:
  // The first component of the process also runs the report library's registrations and
  // creates the data communication system.
  explicit TRvProject(TComponent* owner);
  ~TRvProject() override;

  const QString& ProjectFile() const { return FProjectFile; }
  // Stores the name; a name without a "." gets the extension ".zuv". Opens nothing.
  void SetProjectFile(const QString& name);
  TRpComponent* Engine() const { return FEngine; }
  void SetEngine(TRpComponent* value) { FEngine = value; }
  QString DLLFile;
  bool LoadDesigner = false;
  bool StoreZUV = false;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  // The running copy while the active report executes, else the project manager.
  TDuzoProjectManager* GetProjMan() const;
  QString ReportDesc() const;
  QString ReportName() const;
  QString ReportFullName() const;

  // Loads the project (the disk file, or the stored project when it is newer); a missing
  // file raises and leaves the component closed.
  void Open();
  void Close();
  void New();
  void Save();
  void LoadFromFile(const QString& fileName);
  void LoadFromStream(QIODevice& stream);
  void SaveToFile(const QString& fileName);
  void SaveToStream(QIODevice& stream);

  // A project stored with the component, and when it was stored (days; 0 when none).
  void LoadDuzoBlob(QIODevice& stream);
  void SaveDuzoBlob(QIODevice& stream) const;
  void ClearDuzoBlob();
  bool HasDuzoBlob() const { return DuzoBlob.has_value(); }
  double DuzoBlobDateTime() const { return FDuzoBlobDateTime; }
  void SetDuzoBlobDateTime(double value) { FDuzoBlobDateTime = value; }

  bool SelectReport(const QString& reportName, bool fullName);
  void Execute();
  void ExecuteReport(const QString& reportName);
  // Name (or FullName) and report of every report, in project order.
  std::vector<std::pair<QString, TDuzoReport*>> GetReportList(bool fullNames) const;
  // The same for the reports whose Category is one of the ";"-separated categories.
  std::vector<std::pair<QString, TDuzoReport*>> GetReportCategoryList(const QString& categories,
                                                                      bool fullNames) const;

  // See TDuzoProjectManager::HoldReports: for a print run that executes reports many times.
  void HoldReports();
  void ReleaseReports();

  void SetParam(const QString& param, const QString& value);
  QString GetParam(const QString& param) const;
  void ClearParams();

  // No designer library exists for this program: both raise "Error loading" and its name.
  bool Design();
  bool DesignReport(const QString& reportName);

  TNotifyEvent OnCreate, OnDestroy, OnDesignerSave, OnDesignerSaveAs, OnDesignerShow, OnBeforeOpen, OnAfterOpen,
      OnBeforeClose, OnAfterClose;

private:
  void Fire(const TNotifyEvent& event) {
    if (event) event(this);
  }
  bool FActive = false;
  QString FProjectFile;
  TRpComponent* FEngine = nullptr;
  std::optional<QByteArray> DuzoBlob;
  double FDuzoBlobDateTime = 0;
  std::unique_ptr<TDuzoContainerControl> ProjOwner;
  TDuzoProjectManager* FProjMan = nullptr;
};

} // namespace qx

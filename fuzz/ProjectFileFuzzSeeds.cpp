// Writes a starting corpus for project_file_fuzz: saved projects with reports, pages, a
// page list, a global page, a security controller and references between components.

#include "report/project/RvProjMan.h"
#include "report/project/RvSecurity.h"

#include "ProjectFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// The project is streamed into memory first, so the bytes the file accepts can be compared with
// the full size. A file that cannot be opened or a short write gives false.
bool Save(const QString& folder, const QString& name, qx::TDuzoProjectManager& project) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  project.SaveToStream(buffer);
  QFile file(QDir(folder).filePath(name));
  return file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.data().size();
}

} // namespace

int main(int argc, char** argv) {
  using namespace qx;
  QCoreApplication app(argc, argv);
  // mkpath also succeeds when the folder is already there, so a second run replaces the files of
  // the first.
  if (argc < 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) return 1;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  test::RegisterTestClasses();
  TDuzoContainerControl owner(nullptr);
  auto* project = new TDuzoProjectManager(&owner);
  project->New();
  // Saved before anything is added, so new.zuv holds just what New sets up.
  bool ok = Save(folder, "new.zuv", *project);

  TDuzoReport* report = project->ActiveReport();
  TDuzoPage* second = report->NewPage();
  auto* text = new test::TestText(report->FirstPage());
  text->SetParent(report->FirstPage());
  text->SetName("Text1");
  text->Text = "Param.CompName";
  auto* link = new test::TestText(second);
  link->SetParent(second);
  link->SetName("Text2");
  // Text2 stands on the second page and Text1 on the first, so this reference crosses pages.
  link->Link = text;
  TDuzoComponentList pages;
  pages.Items = {report->FirstPage(), second};
  report->SetPageList(&pages);
  report->FirstPage()->SetGotoPage(second);
  TDuzoPage* global = project->NewGlobalPage();
  auto* box = new test::TestBox(global);
  box->SetParent(global);
  box->SetName("Box1");
  auto* security = static_cast<TDuzoSimpleSecurity*>(project->NewDataObject(TDuzoSimpleSecurity::StaticClass()));
  security->UserList()->Lines = {"Bob=Secret"};
  report->SetSecurityControl(security);
  project->NewReport();
  project->StreamParamValues = true;
  project->SetParam("EIN1", "1");
  // Save stands left of && so that this file is written even when an earlier one failed.
  ok = Save(folder, "pages.zuv", *project) && ok;
  QBuffer copy;
  copy.open(QIODevice::WriteOnly);
  // report still points to the report filled above, not to the one NewReport added, so copy.zuv
  // holds the pages and their components.
  project->ReportToStream(report, copy);
  QFile file(QDir(folder).filePath("copy.zuv"));
  ok = file.open(QIODevice::WriteOnly) && file.write(copy.data()) == copy.data().size() && ok;
  return ok ? 0 : 1;
}

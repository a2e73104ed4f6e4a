// Writes the report project "TAXFORMS.ZUV" from the layout tables in data/taxforms/, and the
// window pictures that tables ask for, beside it.
//
//   make_taxforms TABLE_FOLDER OUTPUT.ZUV
//
// Every table is read and checked whole before anything is written; a refusal names the
// file and line. The project is written through the report library's own project writer,
// which stamps no time, so the same tables give the same bytes. Files are written beside
// and renamed into place, so a failed run never leaves a partial file.

#include "taxforms/TaxFormBuilder.h"

#include "report/project/RvProjMan.h"
#include "report/project/RvProject.h"

#include "platform/ui/Application.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace qx::taxforms;

void WriteFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error((fileName + ": cannot be written: " + file.errorString()).toStdString());
}

QByteArray PngBytes(const QImage& image) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("a window picture could not be encoded");
  return buffer.data();
}

int Run(const QString& folder, const QString& output) {
  const Sources sources = ReadSources(folder);
  qx::TRvProject project(nullptr);
  BuildReports(sources, *project.GetProjMan());
  const QByteArray bytes = ProjectBytes(*project.GetProjMan());

  // The pictures come from the project as written, executed like any report.
  qx::TRvProject written(nullptr);
  QByteArray copy = bytes;
  QBuffer stream(&copy);
  stream.open(QIODevice::ReadOnly);
  written.LoadFromStream(stream);
  const QDir outputDir = QFileInfo(output).absoluteDir();
  for (const Table& table : sources.Tables)
    for (std::size_t i = 0; i < table.Pages.size(); ++i)
      if (const auto& picture = table.Pages[i].Window)
        WriteFile(outputDir.filePath(picture->File), PngBytes(RenderWindowPicture(written, table, int(i) + 1)));
  WriteFile(output, bytes);
  return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_taxforms TABLE_FOLDER OUTPUT.ZUV\n");
    return EXIT_FAILURE;
  }
  // Fonts are measured and pictures drawn without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qx::TApplication app(argc, argv);
  app.Initialize();
  try {
    return Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_taxforms: %s\n", e.what());
    return EXIT_FAILURE;
  }
}

// A running copy of the program as far as its run folder goes: it makes its snapshot file
// QUILLEX.RPT (readable by the user alone) in its run folder, writes the file's path on its
// output, and when its input closes, closes as the program does: file and folder removed.

#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"

#include <QFile>

#include <cstdio>

int main() {
  const QString snapshot = qx::RunFilePath(QStringLiteral("QUILLEX.RPT"));
  QFile file(snapshot);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write("snapshot") != 8 || !file.flush())
    return 1;
  std::printf("%s\n", QFile::encodeName(snapshot).constData());
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  qx::DeleteFileIfExists(snapshot);
  qx::RemoveRunFolder();
  return 0;
}

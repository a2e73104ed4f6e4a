// Every clerk of an office may make files in the program's folder, where the shared tax tables
// are made: a qt.conf or a Qt plugin put there is neither read nor loaded by a program that
// starts, for whoever starts it, and what the program starts inherits no way to that folder.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Puts a copy of the planted plugin in folder/platformthemes, where Qt looks for themes.
bool PlantPlugin(const QDir& folder) {
  return folder.mkpath("platformthemes") &&
         QFile::copy(QStringLiteral(QX_PLANTED_PLUGIN), folder.filePath("platformthemes/libplanted.so"));
}

// Runs the program's start copied to the folder program, asking Qt for the planted theme, with
// QT_PLUGIN_PATH set to pluginPath where given; fails the test unless it starts and ends well,
// and gives what it says of QT_PLUGIN_PATH once started.
QString RunStartIn(const QDir& program, const QString& marker, const QString& pluginPath = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORMTHEME", "planted");
  environment.insert("QX_PLANTED_MARKER", marker);
  environment.remove("QT_PLUGIN_PATH");
  if (!pluginPath.isEmpty()) environment.insert("QT_PLUGIN_PATH", pluginPath);
  QProcess start;
  start.setProcessEnvironment(environment);
  start.start(program.filePath("quillex"), {});
  EXPECT_TRUE(start.waitForFinished(60000));
  EXPECT_TRUE(start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0)
      << start.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
}

TEST(ProgramFolder, QtReadsNoConfigurationAndLoadsNoPluginPutThere) {
  QTemporaryDir program;
  QTemporaryDir elsewhere;
  ASSERT_TRUE(program.isValid() && elsewhere.isValid());
  const QDir folder(program.path());
  ASSERT_TRUE(QFile::copy(QStringLiteral(QX_PROGRAM_START_COPY), folder.filePath("quillex")));
  // Read, this would send Qt for its plugins, the platform's too, where there are none.
  QFile conf(folder.filePath("qt.conf"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly) && conf.write("[Paths]\nPrefix=/nonexistent\n") > 0);
  conf.close();
  ASSERT_TRUE(PlantPlugin(folder));
  const QString marker = QDir(elsewhere.path()).filePath("ran");
  EXPECT_EQ(RunStartIn(folder, marker), "QT_PLUGIN_PATH unset");
  EXPECT_FALSE(QFile::exists(marker)) << "the plugin in the program's folder was loaded";

  // The same plugin in a folder the user names is loaded: the start asks for it.
  ASSERT_TRUE(PlantPlugin(QDir(elsewhere.path())));
  EXPECT_EQ(RunStartIn(folder, marker, elsewhere.path()), "QT_PLUGIN_PATH=" + elsewhere.path());
  EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
} // namespace qx

// A test process that a test starts and kills cannot remove what it made: everything of it
// lies in its parent's home, or is named within its parent's scope, so that the parent's
// removal of its own home takes it too.

#include "fixtures/ChildTest.h"
#include "fixtures/TestHome.h"
#include "platform/sys/NamedObjects.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace qx {
namespace {

// The child: makes a temporary folder and one named object of each kind, tells the paths of
// what it made ("made <path>", one a line), and is killed before it removes anything.
TEST(TestHome, DISABLED_ChildMakesFilesAndNamedObjectsThenIsKilled) {
  QTemporaryDir temporary;
  const auto mutex = OpenNamedMutex(QStringLiteral("child test"));
  const auto event = OpenNamedEvent(QStringLiteral("child test"), true);
  const auto memory = OpenSharedMemory(QStringLiteral("child test"), 64);
  ASSERT_TRUE(temporary.isValid() && mutex && event && memory);
  QStringList made{test::TestHome(), temporary.path()};
  const QString scope = qEnvironmentVariable("QUILLEX_NAMED_SCOPE");
  for (const QString& folder : {QStringLiteral("/dev/shm"), QDir::tempPath()})
    for (const QString& name : QDir(folder).entryList({"qx-*-" + scope + "-*"}, QDir::Files | QDir::System))
      made << folder + "/" + name;
  for (const QString& path : made) std::printf("made %s\n", qPrintable(path));
  std::fflush(stdout);
  ::raise(SIGKILL);
}

TEST(TestHome, WhatAKilledChildMadeLiesInItsParentsHomeOrScope) {
  const auto child = test::StartChildTest("TestHome.DISABLED_ChildMakesFilesAndNamedObjectsThenIsKilled", {}, true);
  ASSERT_TRUE(child->waitForFinished(90000));
  EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
  QStringList made;
  for (const QString& line : QString::fromLocal8Bit(child->readAll()).split('\n'))
    if (line.startsWith("made ")) made << line.mid(5);
  // Its home, its temporary folder and its mutex's file; the memory and the event.
  const qsizetype shared = made.filter(QRegularExpression("^/dev/shm/")).size();
  EXPECT_GE(made.size() - shared, 3) << made.join('\n').toStdString();
  EXPECT_GE(shared, 2) << made.join('\n').toStdString();
  const QString parentScope = QStringLiteral("/dev/shm/qx-%1-%2-").arg(::getuid()).arg(qEnvironmentVariable("QUILLEX_NAMED_SCOPE"));
  for (const QString& path : made) {
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString(); // left by the killed child
    EXPECT_TRUE(path.startsWith(test::TestHome() + "/") || path.startsWith(parentScope)) << path.toStdString();
  }
}

} // namespace
} // namespace qx

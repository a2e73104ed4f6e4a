#include "report/project/RvProj.h"

#include "ProjectFixture.h"

#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"

#include "report/project/RvDefine.h"

#include "platform/sys/Folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qx {
namespace {

// A module whose stream is "NAME:text"; counts the modules alive.
class StubModule : public test::RecordingModule {
public:
  explicit StubModule(const QByteArray& data) : Text(data) {
    ModuleName = QString::fromLatin1(data.left(data.indexOf(':')));
    ++Alive;
  }
  ~StubModule() override { --Alive; }
  void SaveToStream(QIODevice& stream) override { stream.write(Text); }
  QByteArray Text;
  static inline int Alive = 0;
};

struct ModuleFixture : ::testing::Test {
  ModuleFixture() {
    DuzoHooks().ModuleFactory = [this](QIODevice* stream, TDuzoProjectItem*, TDuzoProjectItem*) {
      ++Made;
      const QByteArray data = stream->readAll();
      return data.startsWith("BAD") ? nullptr : std::unique_ptr<TDuzoModule>(new StubModule(data));
    };
  }
  ~ModuleFixture() override { DuzoHooks().ModuleFactory = nullptr; }

  // A project's module section holding the given module streams.
  static QByteArray Section(const QList<QByteArray>& modules) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TStreamHelper helper(buffer);
    helper.WriteIndex(int(modules.size()));
    for (const QByteArray& m : modules) {
      helper.WriteString(QString::fromLatin1(m.left(m.indexOf(':'))));
      helper.StartWriteBlock();
      helper.WriteBytes(m);
      helper.FinishWriteBlock();
    }
    return buffer.data();
  }
  void Load(const QByteArray& section) {
    QBuffer buffer;
    buffer.setData(section);
    buffer.open(QIODevice::ReadOnly);
    TStreamHelper helper(buffer);
    Manager.LoadModules(helper);
  }
  static QString Text(TDuzoModule* m) { return m ? QString::fromLatin1(static_cast<StubModule*>(m)->Text) : "none"; }

  int Made = 0;
  test::TestProject Project{nullptr};
  TDuzoModuleManager Manager{&Project};
};

TEST_F(ModuleFixture, AModuleFileBesideTheProgramReplacesTheProjectsCopy) {
  QFile file(QDir(ProgramFolderPath()).filePath("sysfunc.RVC"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("SYSFUNC:file");
  file.close();
  const QByteArray section = Section({"SYSFUNC:project", "Report1:project"});
  Load(section);
  Load(section); // the file's module is kept, not read again
  EXPECT_EQ(Text(Manager.FindModule("SysFunc")), "SYSFUNC:file");
  EXPECT_EQ(Text(Manager.FindModule("REPORT1")), "Report1:project");
  EXPECT_EQ(Manager.ModuleCount(), 2);
  EXPECT_EQ(Made, 3); // the file once, the project's report module twice
  EXPECT_EQ(StubModule::Alive, 2);
  ASSERT_TRUE(QFile::remove(file.fileName()));
}

// Every clerk may put files in the program's folder: a module file there that another user
// made, or that others may change, is passed over, and the project's own module is taken.
TEST_F(ModuleFixture, AModuleFileThatIsNotTheProgramsOwnIsPassedOver) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
  const QString path = QDir(ProgramFolderPath()).filePath("sysfunc.rvc");
  struct Case {
    test::TestUser Owner;
    mode_t Mode;
  };
  for (const Case& c : {Case{test::ClerkB, 0644}, Case{{0, 0}, 0666}}) {
    test::WriteFile(path, "SYSFUNC:file");
    ASSERT_TRUE(test::GiveTo(path, c.Owner, c.Mode));
    EXPECT_TRUE(FindModuleFile("SysFunc").isEmpty());
    TDuzoModuleManager manager{&Project};
    QBuffer buffer;
    buffer.setData(Section({"SYSFUNC:project"}));
    buffer.open(QIODevice::ReadOnly);
    TStreamHelper helper(buffer);
    manager.LoadModules(helper);
    EXPECT_EQ(Text(manager.FindModule("SysFunc")), "SYSFUNC:project") << c.Owner.Uid;
    ASSERT_TRUE(QFile::remove(path));
  }
}

TEST_F(ModuleFixture, ModulesTheFactoryDoesNotMakeAreSkippedAndMissingOnesRaise) {
  Load(Section({"BAD:x", "Lib:one"}));
  EXPECT_EQ(Manager.ModuleCount(), 1);
  EXPECT_EQ(Manager.FindModule("Missing"), nullptr);
  try {
    Manager.GetModule("Missing");
    FAIL() << "no error";
  } catch (const EDuzoException& e) {
    EXPECT_EQ(e.message(), "Could not load module [Missing]");
  }
  // Saving writes the section back as it was read.
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  TStreamHelper helper(out);
  Manager.SaveModules(helper);
  EXPECT_EQ(out.data(), Section({"Lib:one"}));
}

} // namespace
} // namespace qx

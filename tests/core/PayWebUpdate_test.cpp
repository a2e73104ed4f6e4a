// The web update against an HTTPS server on this machine: openssl's test server serves a
// folder under a certificate made for 127.0.0.1, which the downloads are told to trust.

#include "core/PayWebUpdate.h"

#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayGlobals.h"
#include "core/PayPeriod.h"
#include "core/PayUtil.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/TestDriver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

// Answers the tests queue with Driver.Answer before a command runs, to be given to the message box
// it shows.
constexpr int MsgOk = 1, MsgCancel = 2;

// The length is given because the text holds a zero byte, where a plain C string would end. 14
// characters, the zero, 0x01, 0x02 and the 6 of " bytes" make 23; the 24th is the literal's own
// terminator. A larger count would read past the literal.
const QByteArray NewProgram = QByteArray("MZ new program\0\x01\x02 bytes", 24);

// Gives the digest as 64 lower-case hex digits, the form ServeVersion writes into the version
// file.
QString Sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// False when the program cannot start, runs longer than 60 seconds, crashes or exits with a code
// other than 0. The exit status is checked before the code, since the code means nothing after a
// crash.
bool RunToEnd(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Each test gets its own folder, key, certificate and server process. A test puts files under
// www/public with Serve or ServeVersion, queues its answers in Driver, runs MnuWebUpdateClick, and
// then reads what happened from Driver's records and from the files in ProgramFolder. SetServer
// points the next check at another address.
class WebUpdateTest : public testing::Test {
protected:
  void SetUp() override {
    test::StartProgramWithSettings();
    // The slash belongs to the folder's name here, because file names are appended to
    // ProgramFolder without one.
    ProgramFolder = test::TestProgramFolder() + "/";
    // Keeps requests to this machine's server from being sent to a proxy that the environment may
    // name.
    qputenv("NO_PROXY", "127.0.0.1");
    // The address is also given as subjectAltName because clients check an IP address against that
    // entry rather than the common name. With -nodes the key has no passphrase, so the server can
    // start unattended.
    ASSERT_TRUE(RunToEnd("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", Dir.filePath("key.pem"), "-out",
                                Dir.filePath("cert.pem")}));
    ASSERT_TRUE(QDir(Dir.path()).mkpath("www/public"));
    Server.setWorkingDirectory(Dir.filePath("www"));
    // Merged, so the loop below finds the ACCEPT line whichever stream openssl prints it to.
    Server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // chosen port is learned from the server's ACCEPT line.
    Server.start("openssl", {"s_server", "-accept", "127.0.0.1:0", "-cert", Dir.filePath("cert.pem"), "-key",
                             Dir.filePath("key.pem"), "-WWW"});
    ASSERT_TRUE(Server.waitForStarted());
    const QRegularExpression accept("ACCEPT 127\\.0\\.0\\.1:(\\d+)");
    // Output can arrive in pieces, so it is gathered until the pattern matches. Ten seconds
    // without output, or the server's exit, ends the loop, and the assertion below then prints
    // what was gathered.
    QString output;
    while (!accept.match(output).hasMatch() && Server.waitForReadyRead(10000)) output += Server.readAll();
    const QRegularExpressionMatch found = accept.match(output);
    ASSERT_TRUE(found.hasMatch()) << output.toStdString();
    Address = "https://127.0.0.1:" + found.captured(1);
    SetServer(Address);
    Driver.TrustedCertificates = Dir.filePath("cert.pem");
    Driver.Connected = true;
  }
  // Waiting after the kill makes sure the process has gone before its folder is deleted. Whatever
  // Driver put in Unexpected fails the test even if its own checks passed.
  void TearDown() override {
    Server.kill();
    Server.waitForFinished();
    EXPECT_TRUE(Driver.Unexpected.empty());
  }

  void SetServer(const QString& address) {
    AppRegistry->OpenKey(SettingsRoot + "Update", true);
    AppRegistry->WriteString("Server", address);
    AppRegistry->CloseKey();
  }
  // Replaces an earlier file of that name. The file is closed on return, so the server finds the
  // full contents. A failed ASSERT leaves this helper but does not stop the test that called it.
  void Serve(const QString& name, const QByteArray& bytes) {
    QFile file(Dir.filePath("www/public/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // The program served is NewProgram whatever the digest, so passing another digest makes a
  // download that does not match its version file.
  void ServeVersion(const QString& version, const QString& digest = Sha256(NewProgram)) {
    Serve("update.txt", QString("; the current release\n[Quillex2021]\nVersion=%1\nSHA256=%2\n")
                            .arg(version, digest)
                            .toLatin1());
    Serve(UpdateProgramName, NewProgram);
  }
  static QString ProgramFile() { return ProgramFolder + UpdateProgramName; }
  // Runs the command, expecting it to end with a download failure of that message.
  void ExpectRefusal(const QString& message) {
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared. An
    // exception of another type escapes and fails the test.
    try {
      MnuWebUpdateClick();
      ADD_FAILURE() << "no failure";
    } catch (const EDownloadException& e) {
      EXPECT_EQ(e.message(), message);
    }
    // A refusal must leave nothing started and nothing behind, neither under the program's final
    // name nor under the ".download" name used on the way.
    EXPECT_TRUE(Driver.OpenedAddresses.empty());
    EXPECT_FALSE(QFileInfo::exists(ProgramFile()));
    EXPECT_FALSE(QFileInfo::exists(ProgramFile() + ".download"));
  }

  TestDriver Driver;
  // Declared before Server so that it is destroyed after it; the server's working directory and
  // key file are in this folder.
  QTemporaryDir Dir;
  QProcess Server;
  QString Address;
};

// The rows are the same version, an older one with CRLF, spaces and another letter case, a number
// with a letter after it, a section of another name, and an error page. "2021.06x" counts as no
// newer version although its digits alone would, as "2021.06" does in the next test.
TEST_F(WebUpdateTest, TheSameVersionIsUpToDateAndAnythingButANewerNumberToo) {
  const QByteArray versionFiles[] = {
      "[Quillex2021]\nVersion=2021.05\n",
      "[quillex2021]\r\nversion = 2021.04\r\n",
      "[Quillex2021]\nVersion=2021.06x\n",
      "[Other]\nVersion=2022.01\n",
      "<html><body>Not found</body></html>\n",
  };
  for (const QByteArray& versionFile : versionFiles) {
    Serve("update.txt", versionFile);
    // Cleared so that the count below covers this round's box alone.
    Driver.Boxes.clear();
    // True tells the caller to go on with its work; the tests that decline or install the update
    // get false.
    EXPECT_TRUE(MnuWebUpdateClick()) << versionFile.constData();
    ASSERT_EQ(Driver.Boxes.size(), 1u);
    EXPECT_EQ(Driver.Boxes[0].Text, "Your current version is up-to-date.");
    EXPECT_EQ(Driver.Boxes[0].Flags, 64u);
    QFile saved(ProgramFolder + UpdateVersionFileName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The version file is kept byte for byte as served, CRLF included, even when it holds no
    // usable version.
    EXPECT_EQ(saved.readAll(), versionFile);
  }
  EXPECT_TRUE(Driver.OpenedAddresses.empty());
}

TEST_F(WebUpdateTest, ANewerVersionIsOfferedDownloadedVerifiedAndOpened) {
  ServeVersion("2021.06");
  // Links this user left at the update's names are replaced, not written through.
  const QString victim = Dir.filePath("private");
  test::WriteFile(victim, "private");
  for (const QString& name : {UpdateVersionFileName, UpdateProgramName})
    ASSERT_TRUE(QFile::link(victim, ProgramFolder + name));
  TForm main(Application); // stands in for the main window, which the update closes
  main.Show();
  Application->MainForm = &main;
  // One answer is queued though two boxes appear: the first asks a question, the second is a
  // notice.
  Driver.Answer(MsgOk);
  const bool goesOn = MnuWebUpdateClick();
  // Cleared before main goes out of scope, so Application is not left pointing at a destroyed
  // form.
  Application->MainForm = nullptr;
  EXPECT_FALSE(goesOn);
  EXPECT_FALSE(main.Showing());
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[0].Text, TildeToLineBreak("There is an update available.~Would you like to download and install it?"));
  EXPECT_EQ(Driver.Boxes[0].Flags, 33u);
  EXPECT_EQ(Driver.Boxes[1].Text, "The program must shut down in order to install the update.");
  EXPECT_EQ(Driver.Boxes[1].Flags, 0u);
  EXPECT_EQ(Driver.OpenedAddresses, std::vector<QString>{ProgramFile()});
  QFile program(ProgramFile());
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  EXPECT_EQ(program.readAll(), NewProgram);
  EXPECT_FALSE(QFileInfo::exists(ProgramFile() + ".download"));
  EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
  EXPECT_EQ(FrmMsgWin, nullptr);
  // Both files are plain files of this user's that no other user may change.
  for (const QString& name : {UpdateVersionFileName, UpdateProgramName}) {
    // lstat looks at the name itself; stat would follow a link and report on the file it leads to.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(ProgramFolder + name).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name.toStdString();
    // The mask keeps the set-user-id, set-group-id and sticky bits along with the permissions, so
    // 0600 also proves that none of those is set.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name.toStdString();
    EXPECT_EQ(st.st_uid, ::geteuid()) << name.toStdString();
  }
  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "private");
}

// Another clerk's link or file at either name of the update's files: the update writes
// neither through it nor into it, opens nothing, and names it with its owner.
TEST_F(WebUpdateTest, AnotherClerksLinkOrFileAtAnUpdatesNameIsNamedAndNotWrittenThrough) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
  ServeVersion("2021.06");
  const QString victim = Dir.filePath("private");
  struct Case {
    QString Name;
    bool Link;
  };
  const Case cases[] = {{UpdateVersionFileName, true}, {UpdateVersionFileName, false}, {UpdateProgramName, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name.toStdString() + (c.Link ? " link" : " file"));
    test::WriteFile(victim, "private");
    const QString path = ProgramFolder + c.Name;
    const QByteArray name = QFile::encodeName(path);
    if (c.Link) ASSERT_TRUE(QFile::link(victim, path));
    else test::WriteFile(path, "bob's");
    // lchown changes the owner of the link itself; chown would follow it and give away the victim
    // file.
    ASSERT_EQ(::lchown(name.constData(), test::ClerkB.Uid, test::ClerkB.Gid), 0);
    Driver.Boxes.clear();
    // A version file that cannot be saved ends the command before the offer, so an answer is
    // queued just for the program's case.
    if (c.Name == UpdateProgramName) Driver.Answer(MsgOk);
    try {
      MnuWebUpdateClick();
      ADD_FAILURE() << "no failure";
    } catch (const EDownloadException& e) {
      EXPECT_EQ(e.message(), (c.Link ? "The link " : "The file ") + path + " of the " + test::UserWithId(test::ClerkB) +
                                 " stands where the program saves a file of its own, which it only makes anew for the "
                                 "user who runs it. Ask the " + test::UserWithId(test::ClerkB) +
                                 " or an administrator to remove it, then try again.");
    }
    EXPECT_TRUE(Driver.OpenedAddresses.empty());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "private");
    struct stat st {};
    // The clerk's entry must still stand there with its owner, neither replaced nor taken over.
    ASSERT_EQ(::lstat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, test::ClerkB.Uid);
    // Removes the link, not its target, and frees the name for the next case.
    ASSERT_TRUE(QFile::remove(path));
  }
}

// Shutdown removes the update's files that this run made, each only while it is still the file
// made: another clerk's file put at its name since, or another file of this user's (root's
// program removes what it made, not what stands at the names), stays.
TEST_F(WebUpdateTest, ShutdownRemovesOnlyTheUpdateFilesThisRunMade) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users here";
  struct Case {
    const char* Name;
    std::function<void(const QString& path)> After; // what befalls each file once made
    bool Removed;
  };
  const Case cases[] = {
      {"as made", [](const QString&) {}, true},
      {"another clerk's file in its place",
       [](const QString& path) {
         // Removed first so that a different file stands at the name, rather than the one the
         // update made with new contents.
         ASSERT_TRUE(QFile::remove(path));
         test::WriteFile(path, "bob's");
         ASSERT_TRUE(test::GiveTo(path, test::ClerkB, 0644));
       },
       false},
      {"another file of this user's renamed over it",
       [](const QString& path) {
         test::WriteFile(path + ".other", "this user's");
         // rename replaces an existing target, which QFile::rename refuses to do. The owner stays
         // the same here, so an owner check alone could not tell the two files apart.
         ASSERT_EQ(::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData()), 0);
       },
       false},
  };
  ServeVersion("2021.06");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm main(Application); // stands in for the main window, which the update closes
    main.Show();
    Application->MainForm = &main;
    Driver.Answer(MsgOk);
    EXPECT_FALSE(MnuWebUpdateClick());
    Application->MainForm = nullptr;
    for (const QString& name : {UpdateVersionFileName, UpdateProgramName}) c.After(ProgramFolder + name);
    RemoveWebUpdateFiles();
    for (const QString& name : {UpdateVersionFileName, UpdateProgramName}) {
      // NE on two booleans means exactly one is true: a file marked Removed must be absent, and
      // one not so marked must exist.
      EXPECT_NE(QFileInfo::exists(ProgramFolder + name), c.Removed) << name.toStdString();
      // Clears what was rightly left, since a clerk's file at either name would make the next
      // round's update refuse.
      QFile::remove(ProgramFolder + name);
    }
  }
}

TEST_F(WebUpdateTest, DecliningTheOfferOrAMissingConnectionDownloadsNothing) {
  ServeVersion("2021.06");
  // The first run stops at the offer. The second stops earlier, at the connection question, so the
  // two runs show two boxes in all.
  Driver.Answer(MsgCancel);
  EXPECT_FALSE(MnuWebUpdateClick());
  Driver.Connected = false;
  Driver.Answer(MsgCancel);
  EXPECT_FALSE(MnuWebUpdateClick());
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_EQ(Driver.Boxes[1].Text, "An internet connection was not detected. Proceed anyway?");
  EXPECT_EQ(Driver.Boxes[1].Flags, 33u);
  EXPECT_FALSE(QFileInfo::exists(ProgramFile()));
  EXPECT_TRUE(Driver.OpenedAddresses.empty());
}

TEST_F(WebUpdateTest, AnUnverifiedDownloadIsRemovedAndNeverOpened) {
  const QString unverified = "The downloaded update could not be verified and was not started.";
  // A digest of other bytes and a blank one are refused alike. ExpectRefusal also checks that the
  // files are gone, so the second round starts without leftovers.
  for (const QString& digest : {Sha256("another program"), QString()}) {
    ServeVersion("2021.06", digest);
    Driver.Answer(MsgOk);
    ExpectRefusal(unverified);
  }
}

TEST_F(WebUpdateTest, AServerThatCannotBeReachedSecurelyIsNotContacted) {
  ServeVersion("2021.06");
  const QString unreachable[] = {
      "http://127.0.0.1:" + Address.section(':', -1), // plain HTTP is refused before connecting
      "https://127.0.0.1:1",                          // nobody listens
  };
  for (const QString& address : unreachable) {
    SetServer(address);
    ExpectRefusal("Unable to contact server.");
  }
  // Done last, because without the trusted certificate the earlier addresses would have a second
  // reason to fail. No answer is queued in this test: the failure comes before the offer.
  Driver.TrustedCertificates.clear(); // the server's certificate is not trusted
  SetServer(Address);
  ExpectRefusal("Unable to contact server.");
  EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

TEST_F(WebUpdateTest, AFailedCheckEndsThePayPeriodCommandBeforeItsForm) {
  SetServer("https://127.0.0.1:1");
  AppRegistry->OpenKey(SettingsRoot + "Update", true);
  // Dates are stored month first, so this is January 4, 28 days before the Today set below, and
  // the command runs the check.
  AppRegistry->WriteString("LastChecked", "01/04/2021");
  AppRegistry->CloseKey();
  Driver.Today = QDate(2021, 2, 1);
  EXPECT_THROW(MnuPayPeriodClick(), EDownloadException);
  EXPECT_EQ(Driver.ShownForms, std::vector<QString>{"TFrmMsgWin"}); // the wait window only
  // The new date is stored although the check failed, so an unreachable server does not block the
  // command again on its next use that day.
  AppRegistry->OpenKey(SettingsRoot + "Update", false);
  EXPECT_EQ(AppRegistry->ReadString("LastChecked"), "02/01/2021"); // not repeated next time
  AppRegistry->CloseKey();
}

} // namespace
} // namespace qx

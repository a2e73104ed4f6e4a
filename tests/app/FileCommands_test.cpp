// The client file commands driven as a user drives them: dialogs answered through the test
// driver, files checked on disk.

#include "app/PayMain.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayAutomatic.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayMRU.h"
#include "core/PayPost.h"
#include "core/PayRecords.h"
#include "core/PayUtil.h"
#include "core/RecordSet.h"
#include "core/RestorePoint.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/MainWindowCase.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReadOnlyDisk.h"
#include "fixtures/SampleRecords.h"
#include "fixtures/ChildTest.h"
#include "fixtures/TestHome.h"
#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/PayBackup.h"
#include "setup/PayNewFile.h"
#include "setup/PayPostDlg.h"
#include "setup/SetupCommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace qx {
namespace {

// The way out that a refusal over files another running copy keeps to itself names.
const QString InUseWayOut = "These files are in use by another copy of the program. Close the client there, or wait "
                            "until its command has finished, then try again.";

class FileCommandsTest : public test::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Driver.Boxes.clear();
  }
  void NewClient(const QString& name) {
    Driver.OnModal("TFrmNewFileDlg", [name](TForm& form) {
      auto& dlg = static_cast<TFrmNewFileDlg&>(form);
      dlg.NewFileName->SetText(name);
      dlg.BtnOk->Click();
    });
    Main->MnuNewClick();
  }
  void AnswerFolderDialog(const QString& className, const QString& folder) {
    Driver.OnModal(className, [folder](TForm& form) {
      auto& dlg = static_cast<TFrmBackupFolder&>(form);
      if (!folder.isNull()) dlg.Path->SetText(folder);
      dlg.BtnOk->Click();
    });
  }
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const ShownBox& b : Driver.Boxes) texts << b.Text;
    return texts;
  }

};

TEST_F(FileCommandsTest, NewClientStartsFromTheTemplateAndIsNamed) {
  NewClient("Acme Tools");
  ASSERT_TRUE(FileIsOpen);
  EXPECT_EQ(ClientFileName, DataFolder + "Acme Tools.P21");
  EXPECT_TRUE(QFileInfo::exists(DataFolder + "Acme Tools.C21"));
  EXPECT_TRUE(QFileInfo::exists(TemplateFileName));
  EXPECT_EQ(RecentFileList.value(0), TemplateFileName); // the template closed first
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme Tools");
  EXPECT_EQ(Main->Caption(), "Quillex Version 2021.05-X64 - Acme Tools");
  EXPECT_TRUE(Main->MnuClose->Enabled());

  NewClient("Acme Tools");
  EXPECT_EQ(BoxTexts(), QStringList{"File already exists!"});
  EXPECT_EQ(ClientFileName, DataFolder + "Acme Tools.P21");
}

// What a command left at a name whose client files are gone never makes a new, empty client
// there: a marker's working name alone is no client to the start nor to File > Open, and
// File > New names what lies there.
TEST_F(FileCommandsTest, WhatACommandLeftAtANameWithNoClientIsNeverMadeANewClient) {
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  };
  const QString gone = DataFolder + "Gone.P21";
  write(gone + ".qxrestore.part", "Posting\n");
  Driver.ChooseFile(gone);
  Main->MnuOpenClick();
  EXPECT_EQ(BoxTexts(), QStringList{"File not found"});
  StartAgainWith(gone);
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(QFileInfo::exists(gone));
  EXPECT_FALSE(QFileInfo::exists(DataFolder + "Gone.C21"));

  const QString left = DataFolder + "Left.P21", folder = QFileInfo(left).absolutePath();
  write(left + ".qxrestore", "Posting\nLeft.C21\nLeft.P21\n");
  Driver.Boxes.clear();
  NewClient("Left");
  EXPECT_EQ(BoxTexts(), QStringList{"The files " + left + " and " + DataFolder + "Left.C21 of this client are "
                                    "missing, and what a command that did not finish left beside them lies there "
                                    "still: " + left + ".qxrestore.\rThe client is not made anew in their place.\r\r"
                                    "Copy the client's files Left.C21 and Left.P21 from a backup of it into " + folder +
                                    " to open it, or move the files left beside them to another folder to make a new "
                                    "client of this name."});
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(QFileInfo::exists(left));
}

// Save As onto a name beside which a command that did not finish left its marker is refused,
// naming what lies there and its maker: the client saved there would be taken for the one
// that command left, and put back from its copies.
TEST_F(FileCommandsTest, SaveAsOntoANameWhereACommandLeftItsMarkerIsRefused) {
  NewClient("Acme");
  const QString target = DataFolder + "Beta.P21", marker = target + ".qxrestore";
  struct Case {
    const char* Name;
    std::optional<test::TestUser> Maker;
  };
  const Case cases[] = {{"this user's", std::nullopt}, {"another user's", test::ClerkB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Maker && !test::CanBecomeOtherUsers()) continue;
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("Posting\nBeta.C21\nBeta.P21\n") > 0);
    file.close();
    if (c.Maker) {
      ASSERT_TRUE(test::GiveTo(marker, *c.Maker, 0666));
    }
    const QString maker = UserName(c.Maker ? c.Maker->Uid : FileSystemUser());
    Driver.Boxes.clear();
    Driver.ChooseFile(target);
    Main->MnuSaveAsClick();
    EXPECT_EQ(BoxTexts(), QStringList{"The file " + marker + " of " + maker + " lies beside " + target +
                                      ", left by a command on the client there that did not finish. A client "
                                      "written at that name would be taken for the one that command left, so "
                                      "nothing has been written. " +
                                      (c.Maker ? "Ask " + maker + " to open " : QString("Open ")) + target +
                                      " in the program, which finishes that command, or choose another name, then "
                                      "try again."});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(ClientFileName, DataFolder + "Acme.P21");
    EXPECT_TRUE(FileIsOpen);
    ASSERT_TRUE(QFile::remove(marker));
  }
}

TEST_F(FileCommandsTest, BlankNameOrEscapeCreatesNothing) {
  NewClient("   ");
  EXPECT_FALSE(FileIsOpen);
  EXPECT_FALSE(QFileInfo::exists(TemplateFileName));
}

TEST_F(FileCommandsTest, OpenRefusesAFileThatIsNotAClient) {
  const QString other = DataFolder + "notes.txt";
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Driver.ChooseFile(other);
  Main->MnuOpenClick();
  EXPECT_EQ(BoxTexts(), QStringList{"The selected file is not valid"});
  EXPECT_FALSE(FileIsOpen);
}

TEST_F(FileCommandsTest, SaveAsCutsTheNameAtItsFirstDotButKeepsDottedFolders) {
  NewClient("Acme");
  const QString folder = test::TestHome() + "/jane.doe";
  ASSERT_TRUE(QDir().mkpath(folder));
  Driver.ChooseFile(folder + "/copy.v2.P21");
  Main->MnuSaveAsClick();
  EXPECT_EQ(BoxTexts(), QStringList{"File save completed successfully"});
  EXPECT_EQ(ClientFileName, folder + "/copy.P21");
  EXPECT_TRUE(QFileInfo::exists(folder + "/copy.C21"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme");
}

TEST_F(FileCommandsTest, SaveAsOntoAnExistingFileCanBeCancelled) {
  NewClient("Acme");
  NewClient("Other");
  const QByteArray before = Contents(DataFolder + "Acme.C21");
  Driver.ChooseFile(DataFolder + "Acme.P21");
  Driver.Answer(IDCANCEL);
  Main->MnuSaveAsClick();
  EXPECT_EQ(Driver.Boxes.back().Flags, 289u);
  EXPECT_EQ(Contents(DataFolder + "Acme.C21"), before);
  EXPECT_EQ(ClientFileName, DataFolder + "Other.P21");
}

TEST_F(FileCommandsTest, SaveAsOntoTheOpenClientItselfChangesNothing) {
  NewClient("Acme");
  CompanyRec.Name = "Acme Renamed";
  Driver.ChooseFile(DataFolder + "Acme.P21");
  Driver.Answer(IDOK);
  Main->MnuSaveAs->Click();
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_TRUE(Driver.Boxes[1].Text.startsWith("The following error occured during the copy file process:\r"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(QFileInfo(DataFolder + "Acme.P21").size(), 44840);
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme Renamed"); // written back at close, read again
}

// A Restore that fails at each write in turn: the client is never left half restored. Where
// it failed once it had begun to write the client, its marker stays, and the open that
// follows the failure finishes it and says so; otherwise nothing of it is left to finish.
TEST_F(FileCommandsTest, ARestoreThatFailsPartWayIsFinishedByTheOpenAfterIt) {
  const QString usb = test::TestHome() + "/usb", client = DataFolder + "Acme.P21";
  ASSERT_TRUE(QDir().mkpath(usb));
  NewClient("Acme");
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackupClick();
  CompanyRec.Name = "Changed since the backup";
  Main->MnuCloseClick();
  const QByteArray before = Contents(DataFolder + "Acme.C21"), backup = Contents(usb + "/Acme.C21");
  ASSERT_NE(before, backup);
  const QString finished = TildeToLineBreak("File restore of this client did not finish.~It has now been completed: "
                                            "both client files hold the backup it was restoring.");
  bool finishedLater = false;
  for (int write = 1;; ++write) {
    SCOPED_TRACE("the restore failed at write " + std::to_string(write));
    ASSERT_LT(write, 50) << "the restore never went through";
    test::WriteFile(DataFolder + "Acme.C21", before);
    DataModule->OpenClientFile(client);
    ASSERT_TRUE(FileIsOpen);
    Driver.Boxes.clear();
    AnswerFolderDialog("TFrmRestore", usb);
    FailNthFileWrite(write);
    bool failed = false;
    try {
      Main->MnuRestoreClick();
    } catch (const Exception&) {
      failed = true;
    }
    FailNthFileWrite(0);
    if (FileIsOpen) Main->MnuCloseClick();
    if (!failed) break;
    const QByteArray now = Contents(DataFolder + "Acme.C21");
    if (BoxTexts().contains(finished)) {
      finishedLater = true;
      EXPECT_EQ(now, backup);
    } else {
      EXPECT_TRUE(now == before || now == backup);
    }
    EXPECT_FALSE(MarkerLeft(RestoreMarkerName(client)));
    EXPECT_EQ(QDir(DataFolder).entryList({"*.qx*", ".*.lock"}, QDir::Files | QDir::Hidden), QStringList());
  }
  EXPECT_TRUE(finishedLater) << "no failure came while the restore wrote the client";
}

TEST_F(FileCommandsTest, BackupThenRestoreBringsTheClientBackWithoutThePassword) {
  NewClient("Acme");
  CompanyRec.FilePassword = ScramblePassword("Secret7");
  const QString backup = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(backup));
  AnswerFolderDialog("TFrmBackup", backup);
  Main->MnuBackupClick();
  EXPECT_EQ(BoxTexts(), QStringList{"Backup completed successfully"});
  EXPECT_TRUE(BackupDone);
  EXPECT_EQ(Contents(backup + "/Acme.C21"), Contents(DataFolder + "Acme.C21"));

  CompanyRec.Name = "Changed";
  Driver.Boxes.clear();
  AnswerFolderDialog("TFrmRestore", QString()); // the folder remembered from the backup
  Main->MnuRestoreClick();
  EXPECT_EQ(BoxTexts(), QStringList{"File restore completed successfully"});
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme");
  EXPECT_EQ(std::count(Driver.ShownForms.begin(), Driver.ShownForms.end(), "TPasswordDlg"), 0);
}

TEST_F(FileCommandsTest, RestoreWithABackupFileMissingLeavesTheClientAsItWas) {
  NewClient("Acme");
  CompanyRec.Name = "Kept";
  const QString backup = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(backup));
  QFile::copy(DataFolder + "Acme.P21", backup + "/Acme.P21"); // the company copy is missing
  QFile stale(backup + "/Acme.P21");
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
  stale.write(QByteArray(44840, 'x'));
  stale.close();
  AnswerFolderDialog("TFrmRestore", backup);
  Main->MnuRestore->Click();
  ASSERT_EQ(Driver.Boxes.size(), 1u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The following error occured during the copy file process:"));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyRec.Name.Get(), "Kept");
  EXPECT_NE(Contents(DataFolder + "Acme.P21"), QByteArray(44840, 'x'));
}

TEST_F(FileCommandsTest, ABackupThatCannotCopyBothFilesKeepsThePreviousBackupPair) {
  NewClient("Acme");
  const QString backup = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(backup));
  AnswerFolderDialog("TFrmBackup", backup);
  Main->MnuBackupClick();
  const QByteArray employees = Contents(backup + "/Acme.P21");
  const QByteArray company = Contents(backup + "/Acme.C21");
  ASSERT_EQ(company.size(), 13216);

  EmployeeRec.RegularRate = 12.5; // written back when the client closes for the copy
  ASSERT_TRUE(QFile::remove(DataFolder + "Acme.C21")); // the company file is gone
  Driver.Boxes.clear();
  Main->MnuBackup->Click();
  // The reopen after the copy does not make a blank company file in place of the lost one.
  ASSERT_EQ(Driver.Boxes.size(), 2u);
  EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The company file " + DataFolder + "Acme.C21 of this client is missing."));
  EXPECT_FALSE(FileIsOpen);
  EXPECT_TRUE(Driver.Boxes[1].Text.startsWith("The following error occured during the copy file process:"));
  EXPECT_FALSE(BackupDone);
  EXPECT_EQ(Contents(backup + "/Acme.P21"), employees);
  EXPECT_EQ(Contents(backup + "/Acme.C21"), company);
}

TEST_F(FileCommandsTest, BackupIntoOrRestoreFromTheClientsOwnFolderIsRefused) {
  NewClient("Acme");
  CompanyRec.Name = "Kept";
  const struct {
    const char* Dialog;
    TMenuItem* Command;
  } commands[] = {{"TFrmBackup", Main->MnuBackup}, {"TFrmRestore", Main->MnuRestore}};
  for (const auto& c : commands) {
    Driver.Boxes.clear();
    AnswerFolderDialog(c.Dialog, DataFolder);
    c.Command->Click();
    ASSERT_EQ(Driver.Boxes.size(), 1u) << c.Dialog;
    EXPECT_TRUE(Driver.Boxes[0].Text.startsWith("The following error occured during the copy file process:"));
    EXPECT_EQ(QFileInfo(DataFolder + "Acme.P21").size(), 44840);
    EXPECT_TRUE(FileIsOpen);
    EXPECT_EQ(CompanyRec.Name.Get(), "Kept") << c.Dialog;
  }
  EXPECT_FALSE(BackupDone);
}

// Another running copy works on the client Acme in the folder usb: this copy may neither
// Save As nor Back up onto it, nor Restore over it after opening it browse-only.
TEST_F(FileCommandsTest, SaveAsBackupAndRestoreRefuseAClientAnotherRunningCopyHolds) {
  const QString usb = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(usb));
  NewClient("Acme");
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackupClick();
  CompanyRec.Name = "Newer than the copy in usb";
  NewClient("Other");
  const QStringList held = {usb + "/Acme.P21", usb + "/Acme.C21"};
  const QByteArray employees = Contents(held[0]), company = Contents(held[1]);
  ASSERT_EQ(company.size(), 13216);
  test::OtherProcessHold heldEmployees(held[0]), heldCompany(held[1]);
  ASSERT_TRUE(heldEmployees.Holding && heldCompany.Holding);
  const QString refusal = "The following error occured during the copy file process:\r" +
                          QString::fromLatin1(SharingViolationText) + "\r" + InUseWayOut;
  const QString browseOnly = held[0] + " is already in use!\r\rThe file has been opened in browse only mode. You "
                                       "will not be able to record any changes.\r\rClose the client in the other "
                                       "copy of the program, then open it again here to record changes.";

  Driver.Boxes.clear();
  Driver.ChooseFile(held[0]);
  Driver.Answer(IDOK); // replace it
  Main->MnuSaveAs->Click();
  EXPECT_EQ(BoxTexts(), (QStringList{"This file already exists. Do you want to replace it?", refusal}));
  EXPECT_EQ(ClientFileName, DataFolder + "Other.P21");

  FrmDataModule->OpenClientFile(DataFolder + "Acme.P21");
  Driver.Boxes.clear();
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackup->Click();
  EXPECT_EQ(BoxTexts(), QStringList{refusal});
  EXPECT_FALSE(BackupDone);

  Driver.Boxes.clear();
  FrmDataModule->OpenClientFile(held[0]);
  ASSERT_TRUE(FrmDataModule->RSEmployee->BrowseOnly());
  AnswerFolderDialog("TFrmRestore", DataFolder);
  Main->MnuRestore->Click();
  EXPECT_EQ(BoxTexts(), (QStringList{browseOnly, browseOnly, refusal}));
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(CompanyRec.Name.Get(), "Acme");

  EXPECT_EQ(Contents(held[0]), employees);
  EXPECT_EQ(Contents(held[1]), company);
  EXPECT_EQ(QDir(usb).entryList(QDir::Files), (QStringList{"Acme.C21", "Acme.P21"}));
}

// Every refusal of a command that copies the client names a way out: the client held by
// another running copy at work on it (its files closed meanwhile), a pipe where Restore
// reads a file, a link or a folder in place of the lock file of posting's backup copies,
// and a backup folder that does not exist. Nothing changes, here or in the backup.
TEST_F(FileCommandsTest, EveryRefusedCopyNamesAWayOut) {
  const QString usb = test::TestHome() + "/usb", client = DataFolder + "Acme.P21";
  ASSERT_TRUE(QDir().mkpath(usb));
  NewClient("Acme");
  RegisterSetupWindows();
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackupClick();
  Main->MnuCloseClick();
  const auto files = [&] {
    std::map<QString, QByteArray> bytes;
    for (const QString& folder : {DataFolder, usb, BackupFolder})
      for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        bytes[file.filePath()] = file.isFile() && !file.isSymLink() ? Contents(file.filePath()) : "(not a plain file)";
    return bytes;
  };
  const QString inUse = QString::fromLatin1(SharingViolationText) + "\r" + InUseWayOut;
  const auto notPlain = [](const QString& path) {
    return "The file " + path + " is not a plain file. Move it to another folder, then try again.";
  };
  const auto backup = [&] {
    AnswerFolderDialog("TFrmBackup", usb);
    Main->MnuBackupClick();
  };
  const auto restore = [&] {
    AnswerFolderDialog("TFrmRestore", usb);
    Main->MnuRestoreClick();
  };
  const auto post = [&] {
    Driver.OnModal("TFrmPostPayrollDlg", [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
    MnuPostingClick(nullptr);
  };
  struct Case {
    const char* Name;
    std::function<void()> Plant; // done with the client closed
    std::function<void()> Command;
    QString Reason; // after the copy error's first line
  };
  const QString lockOfCopies = BackupFolder + ".Acme.lock";
  const Case cases[] = {
      {"Backup of a client another copy is at work on", {}, backup, inUse},
      {"Save As of a client another copy is at work on", {}, [&] {
         Driver.ChooseFile(DataFolder + "Copy.P21");
         Main->MnuSaveAsClick();
       }, inUse},
      {"Restore of a client another copy is at work on", {}, restore, inUse},
      {"Restore from a pipe", [&] {
         QFile::rename(usb + "/Acme.P21", usb + "/Acme.P21.kept");
         ASSERT_EQ(::mkfifo(QFile::encodeName(usb + "/Acme.P21").constData(), 0644), 0);
       }, restore, notPlain(usb + "/Acme.P21")},
      {"posting whose copies' lock file is a link", [&] {
         ASSERT_TRUE(QFile::link(test::TestHome() + "/elsewhere", lockOfCopies));
       }, post, "The file " + lockOfCopies + " is not a plain file: it is a link to " + test::TestHome() +
                    "/elsewhere. Move it to another folder, then try again."},
      {"posting whose copies' lock file is a folder", [&] { ASSERT_TRUE(QDir().mkpath(lockOfCopies)); }, post,
       "The folder " + lockOfCopies + " stands where a plain file is needed. Move it to another folder, then try "
       "again."},
      {"Backup into a folder that does not exist", [] {}, [&] {
         AnswerFolderDialog("TFrmBackup", usb + "/gone");
         Main->MnuBackupClick();
       }, "The folder " + usb + "/gone does not exist. Choose a folder that exists, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<test::OtherProcessHold> otherCopy;
    if (c.Plant) c.Plant();
    else otherCopy.emplace([&] { return test::HoldClient(client); });
    const auto before = files();
    FrmDataModule->OpenClientFile(client);
    ASSERT_TRUE(FileIsOpen);
    Driver.Boxes.clear();
    QStringList told;
    try {
      c.Command();
    } catch (const Exception& e) {
      told << e.message();
    }
    told = BoxTexts() + told;
    EXPECT_TRUE(told.contains("The following error occured during the copy file process:\r" + c.Reason))
        << told.join(" | ").toStdString();
    EXPECT_TRUE(FileIsOpen);
    Main->MnuCloseClick();
    EXPECT_TRUE(files() == before);
    otherCopy.reset();
    QFile::remove(DataFolder + ".Acme.lock"); // left by the other copy, which ended without letting go
    QFile::remove(lockOfCopies);
    QDir(lockOfCopies).removeRecursively();
    if (QFileInfo::exists(usb + "/Acme.P21.kept")) {
      QFile::remove(usb + "/Acme.P21");
      QFile::rename(usb + "/Acme.P21.kept", usb + "/Acme.P21");
    }
  }
}

// A backup on a disk that cannot be written (a write-protected stick): a backup onto it and a
// restore from it are refused, since no copy of the program could hold the files there, and
// a client there opens browse-only; each says to copy the files to a folder the user can
// write, which no permission replaces. Nothing changes.
TEST_F(FileCommandsTest, ARefusalOnAReadOnlyDiskSaysToCopyTheFilesElsewhere) {
  const QString usb = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(usb));
  NewClient("Acme");
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackupClick();
  test::ReadOnlyDisk disk(usb);
  if (!disk.Made) GTEST_SKIP() << "only root can mount a read-only disk here";
  const QByteArray employees = Contents(DataFolder + "Acme.P21");
  const QString noLock = "No lock file can be made in the folder " + usb + " (" + SystemErrorText(EROFS) +
                         "), so other running copies of the program cannot be kept from changing these files "
                         "meanwhile. The folder is on a disk that cannot be written, such as a write-protected "
                         "stick or a read-only mount, which no permission changes: copy the files to a folder you "
                         "can write, and work or restore from there.";
  const QString refusal = "The following error occured during the copy file process:\r" + noLock;
  for (const char* dialog : {"TFrmBackup", "TFrmRestore"}) {
    Driver.Boxes.clear();
    AnswerFolderDialog(dialog, usb);
    (QString(dialog) == "TFrmBackup" ? Main->MnuBackup : Main->MnuRestore)->Click();
    EXPECT_EQ(BoxTexts(), QStringList{refusal}) << dialog;
  }
  Driver.Boxes.clear();
  FrmDataModule->OpenClientFile(usb + "/Acme.P21");
  ASSERT_TRUE(FileIsOpen);
  EXPECT_TRUE(FrmDataModule->RSEmployee->BrowseOnly());
  EXPECT_EQ(BoxTexts(), QStringList{TildeToLineBreak(usb + "/Acme.P21 cannot be kept from other copies of the "
                                                    "program!~~The file has been opened in browse only mode. You "
                                                    "will not be able to record any changes.~~" + noLock)});
  Main->MnuCloseClick();
  EXPECT_EQ(Contents(DataFolder + "Acme.P21"), employees);
}

// A journal in the backup folder that names a file elsewhere (copied in, or damaged) is
// not finished: the restore stops before it changes anything and says which file to move.
TEST_F(FileCommandsTest, RestoreFromAFolderWithAForeignJournalChangesNothing) {
  NewClient("Acme");
  const QString usb = test::TestHome() + "/usb", victim = test::TestHome() + "/victim.P21";
  ASSERT_TRUE(QDir().mkpath(usb));
  AnswerFolderDialog("TFrmBackup", usb);
  Main->MnuBackupClick();
  const QString journal = usb + "/Acme.P21.qxreplace";
  for (const auto& [path, bytes] : {std::pair{journal, "direction C\n1 " + victim.toUtf8() + "\nend\n"},
                                    std::pair{victim, QByteArray("someone else's")},
                                    std::pair{victim + ".qxnew", QByteArray("not theirs")}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  }
  const QByteArray employees = Contents(DataFolder + "Acme.P21");
  Driver.Boxes.clear();
  AnswerFolderDialog("TFrmRestore", usb);
  Main->MnuRestore->Click();
  EXPECT_EQ(BoxTexts(), QStringList{TildeToLineBreak(
                            "The following error occured during the copy file process:~The file " + journal +
                            " was left by a command that did not finish, but it is damaged or it is not this client's, "
                            "so it cannot be used.~The client's files have been left as that command left them.~~"
                            "Restore the client from a backup, or move " + journal +
                            " to another folder to use the client's files as they are.")});
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(Contents(victim), "someone else's");
  EXPECT_EQ(Contents(victim + ".qxnew"), "not theirs");
  EXPECT_TRUE(QFileInfo::exists(journal));
  FrmDataModule->RSEmployee->CloseRecSet();
  EXPECT_EQ(Contents(DataFolder + "Acme.P21"), employees);
}

// Until a folder is chosen, Backup and Restore propose the folder where posting keeps its
// copies of the open client, below the client's own folder: the data folder's for a client
// there, the other folder's for a client opened from one, and the data folder's with no client
// open. A blank folder confirmed does nothing.
TEST_F(FileCommandsTest, BackupAndRestoreProposeTheFolderOfPostingsCopiesAndIgnoreABlankOne) {
  const QString elsewhere = test::TestHome() + "/Clerks/Jane Doe/Payroll clients kept apart from the office data";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  QStringList proposed;
  for (const char* dialog : {"TFrmBackup", "TFrmRestore"})
    Driver.OnModal(dialog, [&, dialog](TForm& form) {
      auto& dlg = static_cast<TFrmBackupFolder&>(form);
      proposed << QString(dialog) + " " + dlg.Path->Text();
      // QX_WINDOW_PNG names a folder for pictures of the windows, to look at.
      if (const QString pictures = qEnvironmentVariable("QX_WINDOW_PNG"); !pictures.isEmpty()) {
        EXPECT_TRUE(form.Widget()->grab().save(QString("%1/%2-%3.png").arg(pictures).arg(QString(dialog)).arg(proposed.size())));
      }
      dlg.Path->SetText("  ");
      dlg.BtnOk->Click();
    });
  NewClient("Acme");
  Main->MnuBackupClick();
  Main->MnuRestoreClick();
  Driver.ChooseFile(elsewhere + "/Acme.P21");
  Main->MnuSaveAsClick();
  ASSERT_EQ(ClientFileName, elsewhere + "/Acme.P21");
  Main->MnuBackupClick();
  Main->MnuRestoreClick();
  Main->MnuCloseClick();
  QString folder;
  EXPECT_FALSE(ShowBackupDialog(folder));
  EXPECT_FALSE(ShowRestoreDialog(folder));
  const QString data = DataFolder + "Backup", other = elsewhere + "/Backup";
  EXPECT_EQ(proposed.join(" | ").toStdString(),
            QStringList({"TFrmBackup " + data, "TFrmRestore " + data, "TFrmBackup " + other, "TFrmRestore " + other,
                         "TFrmBackup " + data, "TFrmRestore " + data})
                .join(" | ")
                .toStdString());
  EXPECT_EQ(BoxTexts(), QStringList{"File save completed successfully"});
  EXPECT_FALSE(TRegistry().KeyExists(SettingsRoot + "Backup"));
}

// A posting whose copies fail, and whose client then cannot be opened again, leaves the
// client closed: the caption and the status bar say so, as they do after File > Close.
TEST_F(FileCommandsTest, TheStatusBarFollowsAClientAFailedPostingClosed) {
  NewClient("Acme");
  RegisterSetupWindows();
  ASSERT_EQ(Main->CurFilePanel->ShownText(), "Current File: " + DataFolder + "Acme.P21");
  const QString company = DataFolder + "Acme.C21";
  ASSERT_TRUE(QFile::rename(company, company + ".away") && QDir().mkdir(company));
  Driver.OnModal("TFrmPostPayrollDlg", [](TForm& form) { static_cast<TFrmPostPayrollDlg&>(form).BtnPost->Click(); });
  EXPECT_THROW(MnuPostingClick(nullptr), Exception);
  ASSERT_FALSE(FileIsOpen);
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "No Client File Open");
  EXPECT_EQ(Main->Caption(), "Quillex Version " + VersionText);
  Driver.Boxes.clear(); // the failed open
}

TEST_F(FileCommandsTest, RecentClientsMenuNumbersTheEntriesAndHidesFreeSlots) {
  EXPECT_FALSE(Main->MnuRecentClients->Enabled());
  NewClient("Smith & Sons");
  Main->MnuCloseClick();
  const std::array<TMenuItem*, RecentFileCount>& items = RecentFilesMenu.Items;
  EXPECT_EQ(items[0]->Caption(), "&0 " + DataFolder + "Smith && Sons.P21");
  EXPECT_EQ(items[1]->Caption(), "&1 " + TemplateFileName);
  EXPECT_TRUE(items[0]->Visible());
  EXPECT_TRUE(items[1]->Visible());
  EXPECT_FALSE(items[2]->Visible());
  EXPECT_TRUE(Main->MnuRecentClients->Enabled());
}

TEST_F(FileCommandsTest, RecentClientsKeepTheLastTenMostRecentFirst) {
  for (int i = 0; i < 11; ++i) {
    NewClient("Client" + QString::number(i));
  }
  NewClient("Last");
  Main->MnuCloseClick();
  EXPECT_FALSE(FileIsOpen);
  EXPECT_EQ(Main->CurFilePanel->ShownText(), "No Client File Open");
  ASSERT_EQ(RecentFileList.size(), 10);
  EXPECT_EQ(RecentFileList[0], DataFolder + "Last.P21");
  EXPECT_EQ(RecentFileList[9], DataFolder + "Client2.P21");

  Main->OpenMRUFileClick(3);
  EXPECT_EQ(ClientFileName, DataFolder + "Client8.P21");
  Main->MnuCloseClick();
  EXPECT_EQ(RecentFileList[0], DataFolder + "Client8.P21");
  EXPECT_EQ(RecentFileList.count(DataFolder + "Client8.P21"), 1);

  const QString missing = RecentFileList[2];
  QFile::remove(missing);
  Main->OpenMRUFileClick(2);
  EXPECT_EQ(BoxTexts(), QStringList{"File not found"});
  EXPECT_EQ(RecentFileList[2], missing);
}

TEST_F(FileCommandsTest, ThePostConfirmationBacksUpThroughTheMainWindowAndThenOffersPost) {
  NewClient("Acme");
  RegisterSetupWindows();
  const QString backup = test::TestHome() + "/usb";
  ASSERT_TRUE(QDir().mkpath(backup));
  Driver.OnModal("TFrmPostPayrollDlg", [&](TForm& form) {
    auto& dlg = static_cast<TFrmPostPayrollDlg&>(form);
    AnswerFolderDialog("TFrmBackup", backup);
    TestDriver::Focus(*dlg.BtnCancel);
    dlg.BtnBackup->Click();
    EXPECT_EQ(BoxTexts(), QStringList{"Backup completed successfully"});
    EXPECT_EQ(dlg.ActiveControl(), dlg.BtnPost);
    dlg.BtnPost->Click();
  });
  EXPECT_EQ(RunWindow("TFrmPostPayrollDlg"), mrOk);
  EXPECT_TRUE(FileIsOpen);
  EXPECT_EQ(Contents(backup + "/Acme.C21"), Contents(DataFolder + "Acme.C21"));
}

// The child half of the crash tests below: opens the client of the folder QX_PAIR_CHILD_DIR
// and backs it up into its folder "usb", or restores it from there, or saves it as the client
// there, or does no more, as QX_PAIR_CHILD_COMMAND ("backup", "restore", "saveas", "open") says.
TEST_F(FileCommandsTest, DISABLED_ChildBacksUpOrRestoresTheClientOfItsFolder) {
  const QString dir = qEnvironmentVariable("QX_PAIR_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP();
  DataModule->OpenClientFile(dir + "/ACME.P21");
  ASSERT_TRUE(FileIsOpen);
  if (qEnvironmentVariable("QX_PAIR_CHILD_COMMAND") == "open") return;
  if (qEnvironmentVariable("QX_PAIR_CHILD_COMMAND") == "saveas") {
    Driver.ChooseFile(dir + "/usb/ACME.P21");
    Driver.Answer(IDOK); // it replaces the client there
    Main->MnuSaveAsClick();
    return;
  }
  const bool backup = qEnvironmentVariable("QX_PAIR_CHILD_COMMAND") == "backup";
  AnswerFolderDialog(backup ? "TFrmBackup" : "TFrmRestore", dir + "/usb");
  if (backup) Main->MnuBackupClick();
  else Main->MnuRestoreClick();
}

// Save As onto another client, killed after each of its file steps in turn, a few children at a
// time, until one runs to its end: that client, chosen in File > Open, opens, whether its open
// then undoes the copy onto it or completes it, which puts new files at its names.
TEST_F(FileCommandsTest, AClientThatAKilledSaveAsWasCopyingOntoOpensByFileOpen) {
  constexpr int MaxSteps = 40, AtOnce = 8;
  QTemporaryDir root;
  bool killed = true;
  for (int first = 1; killed && first <= MaxSteps; first += AtOnce) {
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> children;
    for (int step = first; step < first + AtOnce; ++step) {
      const QString dir = root.filePath("step" + QString::number(step));
      for (const QString& folder : {dir, dir + "/usb"}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        CompanyData company = test::ValidCompany(5);
        company.Name = folder == dir ? "Saved" : "Saved onto";
        test::WriteClient(folder + "/ACME.P21", company, {test::ValidEmployee(1, "123-45-6789")});
      }
      children.emplace_back(
          dir, test::StartChildTest("FileCommandsTest.DISABLED_ChildBacksUpOrRestoresTheClientOfItsFolder",
                                    {{"QX_PAIR_CHILD_DIR", dir}, {"QX_PAIR_CHILD_COMMAND", "saveas"},
                                     {"QX_TEST_KILL_AFTER_FILE_STEP", QString::number(step)}}));
    }
    for (const auto& [dir, child] : children) {
      SCOPED_TRACE(dir.toStdString());
      ASSERT_TRUE(child->waitForFinished(90000));
      killed = child->exitStatus() == QProcess::CrashExit;
      Driver.Boxes.clear();
      Driver.ChooseFile(dir + "/usb/ACME.P21");
      Main->MnuOpenClick();
      EXPECT_TRUE(FileIsOpen) << BoxTexts().join(" | ").toStdString();
      EXPECT_TRUE(CompanyRec.Name.Get() == "Saved" || CompanyRec.Name.Get() == "Saved onto");
      Main->MnuCloseClick();
    }
  }
  EXPECT_FALSE(killed) << "more file steps than a copy of two files makes";
}

// Backup or Restore (the parameter) killed or stopped in a child process: right after each
// write, rename or removal of its copy, and at random moments while it copies.
class KilledCopyTest : public FileCommandsTest, public testing::WithParamInterface<std::string> {
protected:
  struct Pair {
    QByteArray Company, Employees;
    bool operator==(const Pair&) const = default;
  };
  // One run: the client in Dir, its backup in Dir/usb; before and after the command, the
  // pair of the folder it copies into.
  struct Run {
    QString Dir;
    int Step = 0;
    Pair Before, After;
    std::unique_ptr<QProcess> Child;
    bool Killed = false;
  };
  // The inode numbers of the client's files in dir: a restore writes into them in place.
  static std::pair<ino_t, ino_t> InodesIn(const QString& dir) {
    return {FileIdentityAt(dir + "/ACME.C21").value_or(FileIdentity{}).Inode,
            FileIdentityAt(dir + "/ACME.P21").value_or(FileIdentity{}).Inode};
  }

  bool Backup() const { return GetParam() == "backup"; }
  QString Into(const Run& run) const { return Backup() ? run.Dir + "/usb" : run.Dir; }
  static Pair PairIn(const QString& folder) { return {Contents(folder + "/ACME.C21"), Contents(folder + "/ACME.P21")}; }
  static QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList({"*.qx*"}, QDir::Files | QDir::Hidden);
  }

  // Writes the client and its backup, told apart in every record, count employees each, and
  // starts the command on them (the parameter); with step > 0 the child kills itself after
  // its step-th file step.
  Run Start(const QString& dir, int step, int count) {
    Run run = Prepare(dir, step, count);
    run.Child = StartChild(dir, GetParam(), step > 0 ? "QX_TEST_KILL_AFTER_FILE_STEP" : "", step);
    return run;
  }
  // Writes the client and its backup as Start does.
  Run Prepare(const QString& dir, int step, int count) {
    Run run{dir, step, {}, {}, nullptr};
    for (const QString& folder : {dir, dir + "/usb"}) {
      EXPECT_TRUE(QDir().mkpath(folder));
      CompanyData company{};
      company.Name = folder == dir ? "The client now" : "From the backup";
      EmployeeData e{};
      e.FirstName = company.Name;
      test::WriteClient(folder + "/ACME.P21", company, std::vector<EmployeeData>(std::size_t(count), e));
    }
    Inodes[dir] = InodesIn(dir);
    run.Before = PairIn(Into(run));
    run.After = PairIn(Backup() ? dir : dir + "/usb");
    return run;
  }
  // Starts the child on the client of dir; with a variable named, sets it to step.
  static std::unique_ptr<QProcess> StartChild(const QString& dir, const std::string& command, const char* variable,
                                              int step) {
    std::vector<std::pair<QString, QString>> variables{{"QX_PAIR_CHILD_DIR", dir},
                                                       {"QX_PAIR_CHILD_COMMAND", QString::fromStdString(command)}};
    if (*variable) variables.emplace_back(variable, QString::number(step));
    return test::StartChildTest("FileCommandsTest.DISABLED_ChildBacksUpOrRestoresTheClientOfItsFolder", variables);
  }
  // Waits for the child; true when it was killed.
  static bool Finish(QProcess& child, int step) {
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(90000));
    const bool killed = child.exitStatus() == QProcess::CrashExit;
    EXPECT_TRUE(killed || child.exitCode() == 0) << "the child failed at step " << step;
    return killed;
  }
  static void Finish(Run& run) { run.Killed = Finish(*run.Child, run.Step); }

  // The ways a clerk opens a client.
  enum class WayIn { Direct, StartArgument, RecentClients, FileOpenTyped };
  // Opens client by way: the data module's own open, a start of the program with it as the
  // argument, File > Recent Clients, or File > Open with its name typed.
  void OpenClient(const QString& client, WayIn way) {
    Driver.OnModal("TFrmCompany", [](TForm& form) { form.SetModalResult(mrCancel); });
    switch (way) {
    case WayIn::Direct:
      DataModule->OpenClientFile(client);
      break;
    case WayIn::StartArgument:
      StartAgainWith(client);
      break;
    case WayIn::RecentClients:
      RecentFileList = QStringList{client};
      Main->OpenMRUFileClick(0);
      break;
    case WayIn::FileOpenTyped:
      Driver.ChooseFile(client);
      Main->MnuOpenClick();
      break;
    }
  }

  // Opens the client (and restores it from the backup folder, after a backup) as the next
  // use of the files does, by way: they are both from before the copy or both new, the
  // message says which, and no copy or kept file stays behind. Answers the pair found.
  Pair Check(const Run& run, WayIn way = WayIn::Direct) {
    Driver.Boxes.clear();
    const auto inodes = InodesIn(run.Dir);
    OpenClient(run.Dir + "/ACME.P21", way);
    EXPECT_TRUE(FileIsOpen);
    if (!FileIsOpen) return {};
    if (Backup()) {
      AnswerFolderDialog("TFrmRestore", run.Dir + "/usb");
      Main->MnuRestoreClick();
    }
    DataModule->RSEmployee->CloseRecSet();
    const Pair now = PairIn(Into(run));
    EXPECT_TRUE(now == run.Before || now == run.After);
    const QStringList texts = BoxTexts();
    if (!texts.isEmpty() && texts[0].startsWith("Copying ")) {
      EXPECT_TRUE(run.Killed);
      EXPECT_EQ(texts[0], "Copying ACME.P21 and ACME.C21 into " + Into(run) + " did not finish.\r" +
                              (now == run.After ? "It has now been completed: the files are the new copies."
                                                : "The files have been put back as they were before the copy began."));
    }
    if (!Backup() && run.Killed && !texts.isEmpty() && texts[0].startsWith("File restore")) {
      EXPECT_TRUE(now == run.After);
      EXPECT_EQ(texts[0], "File restore of this client did not finish.\rIt has now been completed: both client files "
                          "hold the backup it was restoring.");
    }
    if (Backup()) {
      EXPECT_TRUE(PairIn(run.Dir) == now); // restored from what the folder holds
    }
    EXPECT_EQ(Leftovers(run.Dir).join(" ").toStdString(), "");
    EXPECT_EQ(Leftovers(run.Dir + "/usb"), QStringList());
    // Nor the lock files of a restore's copies beside the client, killed while it made them.
    EXPECT_EQ(QDir(run.Dir).entryList({".ACME.P21.lock", ".ACME.C21.lock"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(InodesIn(run.Dir) == inodes);
    return now;
  }
  // A copy of the folder of run, named for what is done to it, as it was left.
  static Run CopyOf(const Run& run, const QString& suffix) {
    Run copy{run.Dir + "-" + suffix, run.Step, run.Before, run.After, nullptr, run.Killed};
    EXPECT_EQ(QProcess::execute("cp", {"-a", run.Dir, copy.Dir}), 0);
    test::MarkerNamesCopiedClient(copy.Dir + "/ACME.P21");
    return copy;
  }
  // The open that ends the restore killed part-way in run, itself killed after each of its
  // file steps in turn until one runs to its end, each on a copy: the open after each ends
  // the restore the same way.
  void KillEachStepOfTheOpenAfter(const Run& run) {
    for (int step = 1;; ++step) {
      SCOPED_TRACE("the open after it killed at step " + std::to_string(step));
      Run copy = CopyOf(run, "open" + QString::number(step));
      const auto child = StartChild(copy.Dir, "open", "QX_TEST_KILL_AFTER_FILE_STEP", step);
      copy.Killed = Finish(*child, step);
      const Pair now = Check(copy);
      EXPECT_TRUE(now == run.After);
      if (!copy.Killed || step > 40) break;
    }
  }

  QTemporaryDir Root;
  std::map<QString, std::pair<ino_t, ino_t>> Inodes; // of each run's client as prepared
};

TEST_P(KilledCopyTest, LeavesThePairFromBeforeOrTheNewOneAndSaysWhich) {
  // Every step, a few children at a time: those past the last step finish the command.
  constexpr int MaxSteps = 32, AtOnce = 8;
  std::vector<Run> runs;
  for (int step = 1; step <= MaxSteps; ++step) {
    runs.push_back(Start(Root.filePath("step" + QString::number(step)), step, 1));
    if (step % AtOnce == 0)
      std::for_each(runs.end() - AtOnce, runs.end(), [](Run& run) { Finish(run); });
  }
  const auto firstWhole = std::find_if(runs.begin(), runs.end(), [](const Run& r) { return !r.Killed; });
  EXPECT_GE(firstWhole - runs.begin(), 10) << "fewer file steps than a copy of two files makes";
  EXPECT_NE(firstWhole, runs.end()) << "more file steps than a copy of two files makes";
  EXPECT_TRUE(std::none_of(firstWhole, runs.end(), [](const Run& r) { return r.Killed; }));

  // Random moments once the copy has begun, in clients large enough to be caught copying.
  std::random_device seeds;
  const unsigned seed = seeds();
  std::mt19937 random(seed);
  SCOPED_TRACE("random moments from seed " + std::to_string(seed));
  constexpr int Moments = 3;
  std::vector<qint64> killAt(Moments, -1); // microseconds on the clock below
  for (int moment = 1; moment <= Moments; ++moment)
    runs.push_back(Start(Root.filePath("moment" + QString::number(moment)), 0, 300));
  const std::span<Run> moments(runs.data() + MaxSteps, Moments);
  QElapsedTimer clock;
  for (clock.start(); clock.elapsed() < 90000;) {
    bool running = false;
    for (int m = 0; m < Moments; ++m) {
      QProcess& child = *moments[m].Child;
      if (killAt[m] == 0 || child.state() == QProcess::NotRunning || child.waitForFinished(0)) continue;
      running = true;
      const qint64 now = clock.nsecsElapsed() / 1000;
      if (killAt[m] < 0 && !Leftovers(Into(moments[m])).isEmpty()) killAt[m] = now + random() % 100000;
      if (killAt[m] > 0 && now >= killAt[m]) {
        ::kill(pid_t(child.processId()), SIGKILL);
        killAt[m] = 0;
      }
    }
    if (!running) break;
    QThread::usleep(200);
  }
  for (Run& run : moments) Finish(run);
  int marked = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE("killed at step " + std::to_string(run.Step));
    EXPECT_TRUE(InodesIn(run.Dir) == Inodes[run.Dir]) << "a client file was made anew";
    // A restore killed while its marker lay beside the client opens by every way in, each on
    // a copy, and the open that ends it is killed in turn.
    if (!Backup() && QFileInfo::exists(RestoreMarkerName(run.Dir + "/ACME.P21"))) {
      ++marked;
      for (const auto& [way, name] : {std::pair{WayIn::StartArgument, "start"},
                                      std::pair{WayIn::RecentClients, "recent"},
                                      std::pair{WayIn::FileOpenTyped, "open"}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Check(CopyOf(run, name), way) == run.After);
      }
      if (marked <= 2) KillEachStepOfTheOpenAfter(run);
    }
    const Pair now = Check(run);
    EXPECT_TRUE(run.Killed || now == run.After);
  }
  EXPECT_TRUE(Backup() || marked > 0) << "no restore was killed while its marker lay beside the client";
}

// Backup or Restore stopped in a child process after each file step while its copy is
// under way: this copy of the program opens the client, can neither post nor pay it (and
// after a backup restores from the backup folder). It is told that the client is in use,
// nothing it finds is removed or changed, and the stopped copy then goes on to the end: a
// backup holds the pair of one moment.
class StoppedCopyTest : public KilledCopyTest {
protected:
  // The files of the folders of the run, by path.
  static std::map<QString, QByteArray> FilesOf(const Run& run) {
    std::map<QString, QByteArray> files;
    for (const QString& folder : {run.Dir, run.Dir + "/usb"})
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[folder + "/" + name] = Contents(folder + "/" + name);
    return files;
  }
  // Opens the client, tries to post and to pay it (a second copy may only look), and after
  // a backup restores it from the backup folder: what the user is told.
  QStringList OpenAndRestore(const Run& run) {
    Driver.Boxes.clear();
    DataModule->OpenClientFile(run.Dir + "/ACME.P21");
    if (FileIsOpen) {
      EXPECT_TRUE(DataModule->RSEmployee->BrowseOnly());
      EXPECT_THROW(MnuPostingClick(nullptr), ERecordSetException);
      EXPECT_THROW(AutomaticPayroll(), ERecordSetException);
    }
    QStringList told;
    if (Backup() && FileIsOpen) {
      AnswerFolderDialog("TFrmRestore", run.Dir + "/usb");
      try {
        Main->MnuRestoreClick();
      } catch (const Exception& e) {
        told << e.message();
      }
    }
    if (FileIsOpen) DataModule->RSEmployee->CloseRecSet();
    return BoxTexts() + told;
  }
};

TEST_P(StoppedCopyTest, IsLeftAloneByASecondCopy) {
  constexpr int MaxSteps = 16;
  std::vector<Run> runs;
  for (int step = 1; step <= MaxSteps; ++step) {
    runs.push_back(Prepare(Root.filePath("stop" + QString::number(step)), step, 1));
    runs.back().Child = StartChild(runs.back().Dir, GetParam(), "QX_TEST_STOP_AFTER_FILE_STEP", step);
  }
  const QString inUse = Backup() ? "The following error occured during the copy file process:\r" +
                                       QString::fromLatin1(SharingViolationText) + "\r" + InUseWayOut
                                 : "/ACME.P21 is already in use!\r\rAnother copy of the program is changing this "
                                   "client. Open it again when that copy has finished.";
  int stopped = 0;
  for (Run& run : runs) {
    SCOPED_TRACE("stopped at step " + std::to_string(run.Step));
    if (!test::WaitUntilStopped(*run.Child)) continue; // past the copy's last step
    ++stopped;
    if (!Leftovers(Into(run)).isEmpty()) { // under way
      const auto before = FilesOf(run);
      // Until a restore lays its marker it only copies the backup beside the client, which the
      // second copy may look at meanwhile.
      const bool changing = Backup() || MarkerLeft(RestoreMarkerName(run.Dir + "/ACME.P21"));
      const QStringList told = OpenAndRestore(run);
      const QString notice = changing ? inUse
                                      : "/ACME.P21 is already in use!\r\rThe file has been opened in browse only "
                                        "mode. You will not be able to record any changes.\r\rClose the client in "
                                        "the other copy of the program, then open it again here to record changes.";
      EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const QString& t) { return t.endsWith(notice); }))
          << told.join(" | ").toStdString();
      EXPECT_TRUE(FilesOf(run) == before);
    }
    ::kill(pid_t(run.Child->processId()), SIGCONT);
  }
  EXPECT_GE(stopped, 10) << "fewer file steps than a copy of two files makes";
  for (Run& run : runs) {
    SCOPED_TRACE("stopped at step " + std::to_string(run.Step));
    EXPECT_FALSE(Finish(*run.Child, run.Step));
    EXPECT_TRUE(PairIn(Into(run)) == run.After);
    EXPECT_EQ(Leftovers(Into(run)), QStringList());
  }
}

// A Restore whose copy of the backup beside the client is swapped, once its marker is laid and
// before it reads the copy, for another file (a private client, renamed there by someone who
// may rename files in the folder): nothing of that file reaches the client, which stays as it
// was, the file stays where it was put, and the clerk is told.
class RacedRestoreTest : public KilledCopyTest {};

TEST_P(RacedRestoreTest, AFileSwappedInForTheBackupsCopyIsNeitherReadNorRemoved) {
  Run run = Prepare(Root.filePath("race"), 0, 1);
  const QString priv = run.Dir + "/PRIV.P21", copy = run.Dir + "/ACME.P21.qxsaved";
  QByteArray privBytes = Contents(run.Dir + "/ACME.P21");
  privBytes[0] = char(privBytes[0] ^ 0x5a);
  test::WriteFile(priv, privBytes);
  ASSERT_EQ(::chmod(QFile::encodeName(priv).constData(), 0600), 0);
  run.Child = StartChild(run.Dir, GetParam(), "QX_TEST_STOP_AFTER_PUT_BACK_CHECK", 1);
  ASSERT_TRUE(test::WaitUntilStopped(*run.Child));
  ASSERT_EQ(::rename(QFile::encodeName(priv).constData(), QFile::encodeName(copy).constData()), 0);
  ASSERT_EQ(::kill(pid_t(run.Child->processId()), SIGCONT), 0);
  ASSERT_TRUE(run.Child->waitForFinished(90000));
  EXPECT_TRUE(run.Child->exitStatus() == QProcess::NormalExit && run.Child->exitCode() != 0) << "the restore went on";
  EXPECT_TRUE(PairIn(run.Dir) == run.Before);
  EXPECT_EQ(InodesIn(run.Dir), Inodes[run.Dir]);
  EXPECT_EQ(Contents(copy), privBytes);
  EXPECT_FALSE(MarkerLeft(RestoreMarkerName(run.Dir + "/ACME.P21")));
}

INSTANTIATE_TEST_SUITE_P(BackupAndRestore, KilledCopyTest, testing::Values("backup", "restore"));
INSTANTIATE_TEST_SUITE_P(Restore, RacedRestoreTest, testing::Values("restore"));
INSTANTIATE_TEST_SUITE_P(BackupAndRestore, StoppedCopyTest, testing::Values("backup", "restore"));

} // namespace
} // namespace qx

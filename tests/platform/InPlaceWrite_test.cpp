#include "platform/sys/InPlaceWrite.h"

#include "fixtures/TwoUsers.h"
#include "fixtures/WriteFile.h"
#include "platform/sys/ClientAccess.h"
#include "platform/sys/FilePermissions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

constexpr std::int64_t Record = 8;

// A client file and its copy in a folder, written in place by a marker only this user may
// write: each case below spoils one thing, and the write either makes the client the copy's
// bytes exactly or refuses and changes nothing.
class InPlaceWriteTest : public testing::Test {
protected:
  void SetUp() override {
    test::WriteFile(Client, QByteArray(3 * Record, 'c'));
    test::WriteFile(Copy, QByteArray(2 * Record, 'k'));
    Marker.Path = Dir.filePath("client.qxrestore");
    Marker.Maker = FileSystemUser();
    test::WriteFile(Marker.Path, "marker");
    ASSERT_TRUE(ReadClientAccess(Marker.Path, false, Marker.Access));
  }
  InPlaceCopy Pair() const { return {Copy, Client, FileIdentityAt(Client), FileIdentityAt(Copy), Record, 4}; }

  QTemporaryDir Dir;
  const QString Client = Dir.filePath("client"), Copy = Dir.filePath("client.qxsaved");
  MarkerWriters Marker;
};

TEST_F(InPlaceWriteTest, TheClientBecomesTheCopyInItsOwnFileOrIsLeftAsItWas) {
  struct Case {
    const char* Name;
    std::function<void(InPlaceCopy&)> Spoil;
    const char* Told; // none: the client becomes the copy
  };
  const std::vector<Case> cases = {
      {"a copy shorter than the client cuts it to its length", [](InPlaceCopy&) {}, nullptr},
      {"a copy that is not whole records",
       [&](InPlaceCopy&) { test::WriteFile(Copy, QByteArray(Record + 3, 'k')); }, "is not a whole client file"},
      {"a copy of more records than a client holds, a sparse file",
       [&](InPlaceCopy&) { ASSERT_EQ(::truncate(QFile::encodeName(Copy).constData(), 1 << 30), 0); },
       "is not a whole client file"},
      {"a copy that is another file than the command made",
       [&](InPlaceCopy& c) {
         ASSERT_TRUE(QFile::remove(Copy));
         test::WriteFile(Copy, QByteArray(2 * Record, 'x'));
         c.SourceWas->Birth.reset(); // an inode may come again: the number alone must differ
         c.SourceWas->Inode += 1000;
       },
       "is another file than that command made"},
      {"a client file with a second name",
       [&](InPlaceCopy&) {
         ASSERT_EQ(::link(QFile::encodeName(Client).constData(), QFile::encodeName(Client + ".other").constData()), 0);
       },
       "has a second name"},
      {"a client file that is another than the command began with",
       [&](InPlaceCopy& c) { c.Was->Inode += 1000; }, "it is another file"},
      {"a client file at the inode number recorded, of another owner, where no birth time is kept",
       [&](InPlaceCopy& c) {
         c.Was->Birth.reset();
         c.Was->Owner = FileSystemUser() + 1;
       },
       "it is another file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    QFile::remove(Client + ".other");
    InPlaceCopy pair = Pair();
    c.Spoil(pair);
    const QByteArray before = Read(Client);
    const ino_t inode = FileIdentityAt(Client)->Inode;
    QString error;
    const InPlaceResult result = WriteFilesInPlace({pair}, Marker, error);
    EXPECT_EQ(FileIdentityAt(Client)->Inode, inode);
    if (!c.Told) {
      EXPECT_EQ(result, InPlaceResult::Done) << error.toStdString();
      EXPECT_EQ(Read(Client), QByteArray(2 * Record, 'k'));
      continue;
    }
    EXPECT_EQ(result, InPlaceResult::Refused);
    EXPECT_TRUE(error.contains(c.Told)) << error.toStdString();
    EXPECT_EQ(Read(Client), before);
  }
}

// Records saved in the open marker are written over the start of the client's records, and
// the client keeps its length; a client that holds fewer records than were saved, or that
// someone who may write the marker may not write, is left as it was.
TEST_F(InPlaceWriteTest, SavedRecordsOfTheMarkerAreWrittenOverTheStartOfEachRecord) {
  const QByteArray saved = "ssSSttTT"; // the first two bytes of four records
  struct Case {
    const char* Name;
    std::int64_t Count;
    mode_t MarkerMode, ClientMode;
    const char* Told; // none: written
  };
  const Case cases[] = {
      {"two of the client's three records", 2, 0600, 0600, nullptr},
      {"more records than the client holds", 4, 0600, 0600, "no longer holds the records saved before"},
      {"a marker its group may write, into a client the group may only read", 2, 0660, 0640,
       "itself, so nothing is written into it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    ASSERT_EQ(::chmod(QFile::encodeName(Marker.Path).constData(), c.MarkerMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Client).constData(), c.ClientMode), 0);
    ASSERT_TRUE(ReadClientAccess(Marker.Path, false, Marker.Access));
    const int marker = ::open(QFile::encodeName(Marker.Path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(marker, 0);
    InPlaceCopy pair{Marker.Path, Client, FileIdentityAt(Client), std::nullopt, Record, 4,
                     SavedRecords{marker, saved.constData(), c.Count, 2}};
    const QByteArray before = Read(Client);
    QString error;
    const InPlaceResult result = WriteFilesInPlace({pair}, Marker, error);
    ::close(marker);
    if (!c.Told) {
      EXPECT_EQ(result, InPlaceResult::Done) << error.toStdString();
      EXPECT_EQ(Read(Client), "ss" + QByteArray(6, 'c') + "SS" + QByteArray(14, 'c'));
      continue;
    }
    EXPECT_EQ(result, InPlaceResult::Refused);
    EXPECT_TRUE(error.contains(c.Told)) << error.toStdString();
    EXPECT_EQ(Read(Client), before);
  }
}

// The marker's writers, readers and writers of the client and the copy, as another user may
// set them: the client is written only where everyone who may write the marker may read the
// copy and write the client, everyone who may read the client may read the copy, and everyone
// who may write the copy may write the client. The one exception, the owner's own recorded
// copy, holds only where the copy and the client are told apart from files made later and
// nobody but that owner may write the copy or the marker.
TEST_F(InPlaceWriteTest, TheWriteGivesNobodyARightTheyLacked) {
  if (!test::CanBecomeOtherUsers()) GTEST_SKIP() << "only root can give files to other users";
  const test::TestUser a{40201, 40200};
  enum class Recorded { Told, InodeOnly, None }; // how the marker records the copy
  struct Case {
    const char* Name;
    mode_t MarkerMode, CopyMode, ClientMode;
    Recorded Files;
    const char* Told; // none: written
  };
  const Case cases[] = {
      {"the office's marker, copy and client, as the program makes them", 0660, 0660, 0660, Recorded::Told, nullptr},
      {"a copy the office may not read, named by a marker it may write", 0660, 0600, 0660, Recorded::Told,
       "may write that marker"},
      {"a client the office may not write, named by a marker it may write", 0660, 0660, 0640, Recorded::Told,
       "itself, so nothing is written into it"},
      {"a copy the office may only read, into a client it may only read, named by a marker it may write", 0660, 0640,
       0640, Recorded::Told, "itself, so nothing is written into it"},
      {"a file the office may not read, at the name of a copy no marker recorded, into a client it may read", 0600,
       0600, 0640, Recorded::None, "so they would read what it holds"},
      {"A's own recorded copy, by a marker A alone may write, into a client the office may read", 0600, 0600, 0640,
       Recorded::Told, nullptr},
      {"A's own copy recorded by its inode alone, into a client the office may read", 0600, 0600, 0640,
       Recorded::InodeOnly, "so they would read what it holds"},
      {"A's recorded copy that the office may write, into a client it may read and not write", 0600, 0620, 0640,
       Recorded::Told, "so they would read what it holds"},
      {"a copy the office may write, into a client it may not write, by a marker A alone may write", 0600, 0660, 0600,
       Recorded::Told, "so they would write into it"},
      {"A's private copy into A's private client by A's own marker", 0600, 0600, 0600, Recorded::Told, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    ASSERT_TRUE(test::GiveTo(Marker.Path, a, c.MarkerMode));
    ASSERT_TRUE(test::GiveTo(Copy, a, c.CopyMode));
    ASSERT_TRUE(test::GiveTo(Client, a, c.ClientMode));
    ASSERT_TRUE(ReadClientAccess(Marker.Path, false, Marker.Access));
    Marker.Maker = a.Uid;
    const QByteArray before = Read(Client);
    QString error;
    InPlaceCopy pair = Pair();
    if (c.Files == Recorded::None) pair.SourceWas.reset();
    if (c.Files == Recorded::InodeOnly) pair.SourceWas = FileIdentity{pair.SourceWas->Inode};
    const InPlaceResult result = WriteFilesInPlace({pair}, Marker, error);
    if (!c.Told) {
      EXPECT_EQ(result, InPlaceResult::Done) << error.toStdString();
      EXPECT_EQ(Read(Client), Read(Copy));
      continue;
    }
    EXPECT_EQ(result, InPlaceResult::Refused);
    EXPECT_TRUE(error.contains(c.Told) && error.contains("the members of ")) << error.toStdString();
    EXPECT_EQ(Read(Client), before);
  }
}

} // namespace
} // namespace qx

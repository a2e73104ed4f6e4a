#include "platform/sys/InPlaceWrite.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/SharedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

std::optional<FileIdentity> IdentityFrom(int dirfd, const char* path, int flags) {
  struct statx sx {};
  if (::statx(dirfd, path, flags, STATX_INO | STATX_BTIME, &sx) != 0) return std::nullopt;
  FileIdentity identity{sx.stx_ino};
  if (sx.stx_mask & STATX_BTIME) identity.Birth = std::pair{std::int64_t(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
  return identity;
}

} // namespace

std::optional<FileIdentity> FileIdentityAt(const QString& path) {
  return IdentityFrom(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW);
}

std::optional<FileIdentity> FileIdentityOf(int fd) { return IdentityFrom(fd, "", AT_EMPTY_PATH); }

namespace {

// ---- Who may do what ----

// A user as far as the accesses of some files tell users apart: one they name or that owns
// one of them, or any other user (Named false), in a set of the groups they list.
struct Someone {
  uid_t Uid = 0;
  bool Named = false;
  std::vector<gid_t> Groups;
};

// Past this many groups the sets of them are too many to try one by one: the rest are tried
// as one set with all of them.
constexpr std::size_t MostGroupsTried = 10;

// Everyone whom the accesses tell apart, root aside (who may do anything already): each user
// they name or that owns one of the files, in the groups the system gives them, as a file the
// program writes from a client judges them (ClientAccess), and any other user, or one the
// system does not know, in every set of the groups the accesses list. Smaller sets come first,
// so that the first one refused is the simplest to name.
std::vector<Someone> EveryoneFor(const std::vector<const ClientAccess*>& accesses) {
  std::vector<uid_t> users;
  std::vector<gid_t> groups;
  const auto add = [](auto& list, auto id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  };
  for (const ClientAccess* access : accesses) {
    add(users, access->Owner);
    add(groups, access->Group);
    for (const NamedAccess& named : access->Named)
      named.IsGroup ? add(groups, gid_t(named.Id)) : add(users, uid_t(named.Id));
  }
  std::vector<std::optional<std::vector<gid_t>>> known;
  for (const uid_t user : users) known.push_back(KnownGroups(user));
  uid_t other = uid_t(-2); // a user none of them names
  while (std::find(users.begin(), users.end(), other) != users.end()) --other;
  const std::size_t tried = std::min(groups.size(), MostGroupsTried);
  std::vector<unsigned> sets;
  for (unsigned set = 0; set < (1u << tried); ++set) sets.push_back(set);
  std::stable_sort(sets.begin(), sets.end(), [](unsigned a, unsigned b) { return __builtin_popcount(a) < __builtin_popcount(b); });
  std::vector<Someone> everyone;
  for (const unsigned set : sets) {
    std::vector<gid_t> in;
    for (std::size_t i = 0; i < tried; ++i)
      if (set >> i & 1) in.push_back(groups[i]);
    if (set + 1 == (1u << tried)) in.insert(in.end(), groups.begin() + std::ptrdiff_t(tried), groups.end());
    for (std::size_t i = 0; i < users.size(); ++i)
      if (users[i] != 0 && !known[i]) everyone.push_back({users[i], true, in});
    everyone.push_back({other, false, in});
  }
  for (std::size_t i = 0; i < users.size(); ++i)
    if (users[i] != 0 && known[i]) everyone.push_back({users[i], true, *known[i]});
  return everyone;
}

// What access lets someone do: its owner anything (they may give themselves any right).
Rights RightsOf(const ClientAccess& access, const Someone& someone) {
  return someone.Uid == access.Owner ? AllRights : access.RightsOf(someone.Uid, someone.Groups);
}

// The first of everyone whom from grants asked and to does not grant needed.
std::optional<Someone> FirstRefused(const ClientAccess& from, Rights asked, const ClientAccess& to, Rights needed) {
  for (const Someone& someone : EveryoneFor({&from, &to}))
    if ((RightsOf(from, someone) & asked) == asked && (RightsOf(to, someone) & needed) != needed) return someone;
  return std::nullopt;
}

// Whether nobody but user may write the file of access (root aside).
bool NoneButMayWrite(const ClientAccess& access, uid_t user) {
  const std::vector<Someone> everyone = EveryoneFor({&access});
  return std::none_of(everyone.begin(), everyone.end(), [&](const Someone& someone) {
    return someone.Uid != user && (RightsOf(access, someone) & WriteRight) != 0;
  });
}

// Someone, in a message: by name, or as the members of a group, or every user.
QString Described(const Someone& someone) {
  if (someone.Named) return UserName(someone.Uid);
  if (someone.Groups.empty()) return QStringLiteral("every user");
  return "the members of " + GroupName(someone.Groups.front());
}

QString OwnedName(const QString& path) {
  QStringList owners;
  return NamedWithOwners({path}, owners);
}

// The marker, as a message names it: its path and who made it.
QString MarkerNamed(const MarkerWriters& marker) { return marker.Path + ", which " + UserName(marker.Maker) + " made"; }

// What the user can do when the marker may not have its copies put back.
QString MarkerWayOut(const MarkerWriters& marker) {
  return " Copy the client's files back from a backup of it and move " + marker.Path +
         " to another folder, then try again.";
}

// Why the copy at source is not written into the client: someone whom marker lets write it
// (or whom the client lets read it, reader) may not read the copy.
QString UnreadableCopyText(const QString& source, const MarkerWriters& marker, const Someone& someone,
                           const QString& reader) {
  const QString who = Described(someone);
  return OwnedName(source) + " is named as the copy to put back by " + MarkerNamed(marker) + ", but " + who +
         (reader.isEmpty() ? " may write that marker" : " may read the client's file " + reader) +
         " and may not read " + source + ", so it is not written into the client: nothing has been changed." +
         MarkerWayOut(marker);
}

// Why the client's file at target is not written: someone whom marker lets write it may not.
QString UnwritableTargetText(const QString& target, const MarkerWriters& marker, const Someone& someone) {
  return OwnedName(target) + " stands at a name of the client, but " + Described(someone) + " may write " +
         MarkerNamed(marker) + ", and may not write " + target + " itself, so nothing is written into it: nothing "
         "has been changed." + MarkerWayOut(marker);
}

// Why the file at path, which stands at a client file's name, is not written into: it is not
// the file that was there when the command began (why), and what to do.
QString NotTheClientsFileText(const QString& path, const QString& why, const MarkerWriters& marker) {
  QStringList owners;
  const QString named = NamedWithOwners({path}, owners); // before owners is used below
  owners.removeAll(UserName(FileSystemUser()));
  return named + " stands where the client's file was when the command began, but " + why +
         ", so nothing of the client is written into it: nothing has been changed. " +
         (owners.isEmpty() ? QStringLiteral("Put the client's own file back in its place")
                           : "Ask " + JoinedWith(owners << "an administrator", "or") +
                                 " to put the client's own file back in its place") +
         ", or copy the client's files back from a backup of it and move " + marker.Path +
         " to another folder, then try again.";
}

// Why the file at path, another user's, is not written into by a put-back of an earlier
// version's marker, which records no files, and what to do: its owner puts the client back.
QString NotOwnFileText(const QString& path, const MarkerWriters& marker) {
  QStringList owners;
  const QString named = NamedWithOwners({path}, owners);
  return named + " is not this user's, and the command that did not finish was left by an earlier version of the "
         "program, whose marker " + marker.Path + " of " + UserName(marker.Maker) + " does not record which files "
         "the client's are, so nothing of the client is written into it: nothing has been changed. Ask " +
         owners.front() + " to open the client in the program, which puts it back, then try again.";
}

// Whether the open file fd of status st lies in the file system of the folder of path: a
// file mounted over a name is not the file the folder holds.
bool InItsFolder(const QString& path, const struct stat& st) {
  struct stat folder {};
  return ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
         folder.st_dev == st.st_dev;
}

// One copy, opened: its source for reading and its target for writing.
struct OpenedCopy {
  int Source = -1;
  std::int64_t Length = 0;
  SharedFile Target;
  ~OpenedCopy() {
    if (Source >= 0) ::close(Source);
  }
};

// Opens the source of c, once and without following a link, and checks through the open file
// that it is the copy recorded and a whole client file. False with the reason otherwise.
bool OpenCopySource(const InPlaceCopy& c, OpenedCopy& opened, const MarkerWriters& marker, QString& error) {
  struct stat st {};
  const PlainFileOpen source = OpenPlain(c.Source, O_RDONLY, 0, st);
  if (source.Fd < 0) {
    error = source.NotPlain ? NotPlainFileText(c.Source) : FileRefusalText(c.Source, FileNeed::Read, source.Error);
    return false;
  }
  opened.Source = source.Fd;
  opened.Length = st.st_size;
  const std::optional<FileIdentity> now = FileIdentityOf(source.Fd);
  if (!now || !InItsFolder(c.Source, st) || (c.SourceWas && !c.SourceWas->Matches(*now)))
    error = OwnedName(c.Source) + " stands where the command kept its copy of the client, but it is another file "
            "than that command made, so it is not written into the client: nothing has been changed." +
            MarkerWayOut(marker);
  else if (st.st_size % c.RecordSize != 0 || st.st_size / c.RecordSize < 1 || st.st_size / c.RecordSize > c.MaxRecords)
    error = UnusableFileText(c.Source, QStringLiteral("is not a whole client file, so it is not written into the "
                                                      "client: nothing has been changed"));
  else
    return true;
  return false;
}

// Opens the target of c for writing, once and without following a link, holding it as a
// writer that denies other writers (a running copy of the program at work on the client
// keeps it out), and checks through the open file that it is the client's file
// (InPlaceCopy::Was). False with the reason otherwise; nothing is written.
bool OpenClientFileInPlace(const InPlaceCopy& c, SharedFile& file, const MarkerWriters& marker, QString& error) {
  FileStatus status =
      file.Open(c.Target, FileAccess::ReadWrite, FileSharing::DenyWrite, FileCreation::OpenExisting, FileKind::Plain);
  struct stat st {};
  if (status) status = file.Stat(st);
  if (!status) {
    error = status.Result == FileResult::Missing
                ? "The client's file " + c.Target + " is missing, so the client cannot be put back into it: nothing "
                  "has been changed. Copy the client's files back from a backup of it, then try again."
            : status.Result == FileResult::InUse || !IsPermissionError(status.Error)
                ? status.Reason
                : FileRefusalText(c.Target, FileNeed::Write, status.Error);
    return false;
  }
  const std::optional<FileIdentity> now = FileIdentityOf(file.Descriptor());
  if (c.Was && !(now && InItsFolder(c.Target, st) && c.Was->Matches(*now)))
    error = NotTheClientsFileText(c.Target, QStringLiteral("it is another file"), marker);
  else if (!c.Was && st.st_uid != FileSystemUser())
    error = NotOwnFileText(c.Target, marker);
  else
    return true;
  static_cast<void>(file.Close()); // nothing was written through it
  return false;
}

// Whether marker may have the copy c, opened, written into its target: every user who may
// write the marker may read the source and write the target, and every user who may read the
// target may read the source, unless the source is the copy the marker recorded and nobody
// but its owner may write the marker (that owner's own copy of the client, which they may put
// back as they might by hand: an earlier version made copies for their maker alone). False
// with the reason otherwise.
bool MarkerMayWrite(const InPlaceCopy& c, OpenedCopy& opened, const MarkerWriters& marker, QString& error) {
  ClientAccess source, target;
  if (!ReadClientAccess(opened.Source, source)) {
    error = FileRefusalText(c.Source, FileNeed::Read, errno);
    return false;
  }
  if (!ReadClientAccess(opened.Target.Descriptor(), target)) {
    error = FileRefusalText(c.Target, FileNeed::Read, errno);
    return false;
  }
  const bool ownersCopy = c.SourceWas && NoneButMayWrite(marker.Access, source.Owner);
  if (const auto writer = FirstRefused(marker.Access, WriteRight, source, ReadRight))
    error = UnreadableCopyText(c.Source, marker, *writer, {});
  else if (const auto reader = ownersCopy ? std::nullopt : FirstRefused(target, ReadRight, source, ReadRight))
    error = UnreadableCopyText(c.Source, marker, *reader, c.Target);
  else if (const auto other = FirstRefused(marker.Access, WriteRight, target, WriteRight))
    error = UnwritableTargetText(c.Target, marker, *other);
  else
    return true;
  return false;
}

// Writes the first length bytes of the open file source into file from its start, cuts it to
// that length and syncs it; false with the reason.
bool WriteWholeInto(int source, std::int64_t length, const QString& sourcePath, SharedFile& file, QString& error) {
  char buffer[1 << 16];
  FileStatus status;
  for (std::int64_t done = 0; done < length;) {
    const ssize_t n = ::pread(source, buffer, std::size_t(std::min<std::int64_t>(length - done, sizeof buffer)), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n == 0 ? UnusableFileText(sourcePath, QStringLiteral("was cut short while it was read"))
                     : FileRefusalText(sourcePath, FileNeed::Read, errno);
      return false;
    }
    if (status = file.WriteAt(done, buffer, n); !status) break;
    done += n;
    FileStepTaken();
  }
  if (status) status = file.Truncate(length);
  if (status) status = file.Sync();
  if (!status) {
    error = status.Reason;
    return false;
  }
  FileStepTaken();
  return true;
}

} // namespace

InPlaceResult WriteFilesInPlace(const std::vector<InPlaceCopy>& copies, const MarkerWriters& marker, QString& error) {
  std::deque<OpenedCopy> opened;
  for (const InPlaceCopy& c : copies) {
    OpenedCopy& o = opened.emplace_back();
    if (!OpenClientFileInPlace(c, o.Target, marker, error) || !OpenCopySource(c, o, marker, error) ||
        !MarkerMayWrite(c, o, marker, error))
      return InPlaceResult::Refused;
  }
  for (std::size_t i = 0; i < copies.size(); ++i)
    if (!WriteWholeInto(opened[i].Source, opened[i].Length, copies[i].Source, opened[i].Target, error))
      return InPlaceResult::Failed;
  // Another user who may rename files in the folder may have put a file of their own at a
  // name meanwhile: the client is then not where it was, and the next open names that file.
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::optional<FileIdentity> written = FileIdentityOf(opened[i].Target.Descriptor());
    const std::optional<FileIdentity> there = FileIdentityAt(copies[i].Target);
    if (!written || !there || !written->Matches(*there)) {
      error = NotTheClientsFileText(copies[i].Target, QStringLiteral("it was put there while the client was written"),
                                    marker);
      return InPlaceResult::Failed;
    }
  }
  for (OpenedCopy& o : opened)
    if (const FileStatus closed = o.Target.Close(); !closed) {
      error = closed.Reason;
      return InPlaceResult::Failed;
    }
  return InPlaceResult::Done;
}

bool CopyServesClient(const QString& copy, const QString& client) {
  ClientAccess copied, original;
  if (!ReadClientAccess(copy, false, copied) || !ReadClientAccess(client, true, original)) return false;
  return !FirstRefused(original, ReadRight, copied, ReadRight) && !FirstRefused(original, WriteRight, copied, ReadRight);
}

} // namespace qx

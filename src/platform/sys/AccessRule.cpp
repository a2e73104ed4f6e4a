#include "platform/sys/AccessRule.h"

#include "platform/sys/FilePermissions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

namespace qx {
namespace {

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

// Whether recorded vouches that nobody gains a read of the file of access from by its bytes
// written into the file of access to (RecordedCopy).
bool VouchedFor(const std::optional<RecordedCopy>& recorded, const ClientAccess& from, const ClientAccess& to) {
  if (!recorded || !recorded->Marker) return false;
  const Someone owner{from.Owner, true, KnownGroups(from.Owner).value_or(std::vector<gid_t>{})};
  return NoneButMayWrite(recorded->Marker->Access, from.Owner) && NoneButMayWrite(from, from.Owner) &&
         (RightsOf(to, owner) & WriteRight) != 0;
}

// Who would gain a right by the bytes of a file of access read written into a file of access
// written, whose writers are those of writers: someone who may read it and may not read the
// file read (Right ReadRight), unless readVouched, or else someone who may write the file read
// and may not write it (Right WriteRight). None where nobody would.
struct Gain {
  Someone Who;
  Rights Right;
};
std::optional<Gain> Gained(const ClientAccess& read, const ClientAccess& written, const ClientAccess& writers,
                           bool readVouched) {
  if (const auto reader = readVouched ? std::nullopt : FirstRefused(written, ReadRight, read, ReadRight))
    return Gain{*reader, ReadRight};
  if (const auto writer = FirstRefused(read, WriteRight, writers, WriteRight)) return Gain{*writer, WriteRight};
  return std::nullopt;
}

// The file at path of access, as a message names it.
QString OwnedFile(const QString& path, const ClientAccess& access) {
  return "the file " + path + " of " + UserName(access.Owner);
}

} // namespace

QString Described(const Someone& someone) {
  if (someone.Named) return UserName(someone.Uid);
  if (someone.Groups.empty()) return QStringLiteral("every user");
  return "the members of " + GroupName(someone.Groups.front());
}

std::optional<Someone> FirstRefused(const ClientAccess& from, Rights asked, const ClientAccess& to, Rights needed) {
  for (const Someone& someone : EveryoneFor({&from, &to}))
    if ((RightsOf(from, someone) & asked) == asked && (RightsOf(to, someone) & needed) != needed) return someone;
  return std::nullopt;
}

bool NoneButMayWrite(const ClientAccess& access, uid_t user) {
  const OtherWriters writers = OtherWritersOf(access);
  const auto userOrRoot = [user](uid_t uid) { return uid == user || uid == 0; };
  return userOrRoot(access.Owner) && writers.Groups.empty() && !writers.Everyone &&
         std::all_of(writers.Users.begin(), writers.Users.end(), userOrRoot);
}

bool MayMoveBytes(int from, const QString& fromPath, int to, const QString& toPath, QString& error,
                  const std::optional<RecordedCopy>& recorded, const ClientAccess* client) {
  ClientAccess read, written;
  for (const auto& [fd, path, access] : {std::tuple{from, &fromPath, &read}, std::tuple{to, &toPath, &written}})
    if (!ReadClientAccess(fd, *access)) {
      error = "Who may read and write " + *path + " cannot be read (" + QString::fromLocal8Bit(std::strerror(errno)) +
              "), so nothing is copied into " + toPath + ".";
      return false;
    }
  const std::optional<Gain> gain =
      Gained(read, written, client ? *client : written, VouchedFor(recorded, read, written));
  if (!gain) return true;
  const QString gained = gain->Right == ReadRight
                             ? Described(gain->Who) + " may read " + toPath + " and may not read " + fromPath +
                                   ", so they would read what it holds. Use a copy that they may read"
                             : Described(gain->Who) + " may write " + fromPath + " and may not write " + toPath +
                                   ", so they would write into it whatever they put in " + fromPath +
                                   ". Use a copy that nobody may write who may not write " + toPath;
  QString named = OwnedFile(fromPath, read);
  named[0] = named[0].toUpper();
  error = named + " is not copied into " + OwnedFile(toPath, written) + ": " + gained + ", then try again. Nothing " +
          "has been written into " + toPath + ".";
  return false;
}

bool GivesNobodyARight(const QString& from, const QString& to) {
  ClientAccess read, written;
  return ReadClientAccess(from, false, read) && ReadClientAccess(to, false, written) &&
         !Gained(read, written, written, false);
}

bool CopyServesClient(const QString& copy, const QString& client) {
  ClientAccess copied, original;
  if (!ReadClientAccess(copy, false, copied) || !ReadClientAccess(client, true, original)) return false;
  return !FirstRefused(original, ReadRight, copied, ReadRight) && !FirstRefused(original, WriteRight, copied, ReadRight);
}

} // namespace qx

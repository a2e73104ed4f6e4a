#pragma once
// A file the user names at that moment (File > Open, the command line) or a path the program
// recorded (the recent clients), judged by one look at what stands at the name, through one
// descriptor of it that follows no link, in its folder as reached by OpenFolder. A link there
// that the user named just now is their choice where the rule for links on a user's way lets
// it (FollowsLink), and is followed once, to where it leads as read through that very link.
// Anything else is opened at the name without following a link, and the open must find there
// the very file judged: a name another user exchanges between the look and the open is
// refused, never followed.

#include <QString>

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace qx {

// Which file: the device of its disk and its inode.
struct PinnedFile {
  dev_t Device = 0;
  ino_t Inode = 0;
  static PinnedFile Of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
  bool operator==(const PinnedFile&) const = default;
};

// How a link at the name is taken.
enum class ChosenLink {
  Followed, // once, where it is the user's own or root's: the user names it just now
  Refused,  // never: the program recorded the path
};

struct ChosenFile {
  QString Path; // what to open: the name, or where the user's link at it leads
  // What stood at the name, or at the name a link of the user's led to, which the open must
  // find there; none where nothing could be seen (the open then tells why).
  std::optional<PinnedFile> Judged;
};

// Whether a link of status link, in the folder held as folder, is the user's way to follow: it
// is their own or root's, or nobody but its owner may write in that folder (its owner's, with
// no other writer, or with the sticky bit, so that only they may replace the link there): then
// it is that user's own arrangement, which another user cannot change under them. Another
// user's link anywhere else may lead wherever its owner likes by now.
bool FollowsLink(int folder, const struct stat& link);
// Why the link at path, of owner, which leads to target, is not followed on the way to place.
QString OthersLinkText(const QString& path, uid_t owner, const QString& target, const QString& place);

// What stands at path, judged by the one look above, a link there taken as link says.
ChosenFile JudgeChosenFile(const QString& path, ChosenLink link);
// What the link held as fd (opened O_PATH|O_NOFOLLOW) reads, as it stands; empty, with errno
// set, where it cannot be read whole.
QString LinkTextOf(int fd);
// Where the link held as fd (opened O_PATH|O_NOFOLLOW), at path, leads: read through that
// descriptor, resolved from the link's folder. Empty where it cannot be read whole.
QString LinkTargetOf(int fd, const QString& path);

} // namespace qx

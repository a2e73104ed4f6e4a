#include "office/Walk.h"

#include "office/Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <map>

namespace qx::office {

namespace {

// The descriptors a walk holds besides its top's: those of the last Window folders it went
// down through, and at most Marks more on the way down from the top. A folder whose
// descriptor was dropped is reached again, where the walk comes back to it with entries
// still to visit, from the nearest folder above it that is held, one name at a time; the
// marks left on that way keep the next such way short, however deep the folders lie.
constexpr std::size_t Window = 16, Marks = 32;

// What stands at a name where it is not what the walk found there before, and what became of
// a folder after the walk read it.
constexpr int AnotherFolder = -1, AnotherMount = -2, AnotherFile = -3, PutIn = -4, Changed = -5;

std::string Why(int error) {
  if (error == AnotherFolder) return "another folder is at its name now";
  if (error == AnotherFile) return "another file is at its name now";
  if (error == AnotherMount) return "another disk is mounted there now";
  if (error == PutIn) return "something was put in it";
  if (error == Changed) return "its entries or rights were changed";
  return std::strerror(error);
}

// Names path, which changed while the walk went through it (error), as left as it was where
// the step must see it, else as passed over.
void Lost(Outcome& out, const std::string& path, int error, bool mustSee) {
  const std::string why = "it changed while the step went through it (" + Why(error) + ")";
  if (mustSee)
    out.Refused(path, why, "run the step again");
  else
    out.PassedOver(path, why + ", and again when looked at once more; it lies outside the office's folders");
}

// The change time of the folders a walk read, by device and inode, each as it was once the walk
// was done with the folder.
using ChangeTimes = std::map<std::pair<dev_t, ino_t>, struct timespec>;

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameTime(const struct timespec& a, const struct timespec& b) { return !Before(a, b) && !Before(b, a); }

// The change time of the open folder fd once the clock that stamps changes has gone past it: a
// change after the call then shows as another time, however coarse that clock (a change in the
// same tick would not). The call waits for a tick where the folder has just changed; false
// where it goes on changing, or cannot be read.
bool SettledChangeTime(int fd, struct timespec& time) {
  struct timespec tick {};
  if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) return false;
  for (int tries = 0; tries < 4; ++tries) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
    const auto st = StatOf(fd);
    if (!st) return false;
    if (Before(st->st_ctim, now)) {
      time = st->st_ctim;
      return true;
    }
    ::nanosleep(&tick, nullptr); // woken early, the folder is looked at again all the same
  }
  return false;
}

// A folder the walk is in: what it is, its name in the folder above, the length of its path
// (the walk's path cut there), the entries its listing showed and which comes next, its
// descriptor where held (none for the top, which the caller holds), whether the step must
// see it, whether it is one of the marks, and, where the walk looks at it again once done
// with it, its change time when listed (none where it did not settle).
struct Frame {
  Frame(const struct stat& st, const std::string& name, std::size_t pathLength, int fd, bool mustSee)
      : Device(st.st_dev), Inode(st.st_ino), Name(name), PathLength(pathLength), Folder(fd), MustSee(mustSee) {}
  dev_t Device;
  ino_t Inode;
  std::string Name;
  std::size_t PathLength;
  std::vector<Listed> Entries;
  std::size_t Next = 0;
  FileDescriptor Folder;
  bool MustSee;
  bool Mark = false;
  bool LookAgain = false;
  std::optional<struct timespec> ListedAt;
};

class Walker {
public:
  Walker(int top, const std::string& path, std::uint64_t mount, Outcome& out, const Visit& visit,
         const std::function<bool(const Listed&)>& wanted, const FolderIds* office, std::optional<uid_t> user,
         ChangeTimes* read = nullptr)
      : Top(top), Path(path), Mount(mount), Out(out), Visitor(visit), Wanted(wanted), Office(office), User(user),
        Read(read) {}

  void Run();

private:
  bool MustSee(const struct stat& st) const;
  bool Replaced(int folder, const Listed& entry, const struct stat& seen) const;
  int Held(std::size_t frame) const { return frame == 0 ? Top : Frames[frame].Folder.Fd; }
  void Step(int folder, const Listed& entry);
  void Gone(const std::string& path, int error);
  void Enter(int folder, const std::string& name, const std::optional<struct stat>& seen);
  std::size_t Into(const std::string& name);
  void Push(int fd, const struct stat& st, const std::string& name, bool mustSee);
  bool List();
  bool Done();
  bool PutInSince(int folder, const Frame& frame, const std::vector<Listed>& entries) const;
  void Pop();
  int Reach();
  int ReachAgain(std::size_t& failed);
  std::size_t MarkSpacing(std::size_t distance) const;

  int Top;
  std::string Path; // of the innermost folder
  std::uint64_t Mount;
  Outcome& Out;
  const Visit& Visitor;
  const std::function<bool(const Listed&)>& Wanted;
  const FolderIds* Office;
  std::optional<uid_t> User;
  ChangeTimes* Read;
  std::deque<Frame> Frames;
  std::size_t MarksHeld = 0;
};

// Opens the folder name in folder into child, a link not followed: 0 where it is open and is
// the folder seen (where given), else the error, or what stands there instead.
int OpenAsSeen(int folder, const std::string& name, const std::optional<struct stat>& seen, FileDescriptor& child) {
  child.Reset(OpenFolderIn(folder, name));
  const auto st = child.Fd >= 0 ? StatOf(child.Fd) : std::nullopt;
  if (!st) return errno;
  return seen && !SameFile(*st, *seen) ? AnotherFolder : 0;
}

bool Walker::MustSee(const struct stat& st) const {
  const auto ids = std::pair{st.st_dev, st.st_ino};
  return !Office || std::find(Office->begin(), Office->end(), ids) != Office->end() || (User && st.st_uid == *User);
}

// Whether what was seen at the entry's name is another file than its folder's listing showed
// there: where the walk must see the folder, a file that a clerk moves from name to name as
// the walk looks at each is then not missed without a word. The top of another mount at the
// name is none: the listing shows what lies under it.
bool Walker::Replaced(int folder, const Listed& entry, const struct stat& seen) const {
  if (entry.Inode == 0 || seen.st_ino == entry.Inode || seen.st_dev != Frames.back().Device) return false;
  const FileDescriptor there(OpenEntryIn(folder, entry.Name));
  return there.Fd < 0 || MountOf(there.Fd) == Mount;
}

void Walker::Run() {
  const auto st = StatOf(Top);
  if (!st) return Out.Refused(Path, std::string("it cannot be read: ") + std::strerror(errno));
  Frames.emplace_back(*st, std::string(), Path.size(), -1, MustSee(*st));
  if (!List()) return;
  while (!Frames.empty()) {
    if (Frames.back().Next == Frames.back().Entries.size()) {
      if (Done()) Pop();
      continue;
    }
    const int folder = Reach();
    if (folder < 0) continue; // what could not be reached again was named and left
    Frame& frame = Frames.back();
    const Listed entry = std::move(frame.Entries[frame.Next++]);
    Step(folder, entry);
  }
}

void Walker::Step(int folder, const Listed& entry) {
  std::optional<struct stat> seen;
  if (entry.Type == DT_UNKNOWN || !Wanted || Wanted(entry)) {
    seen = EntryIn(folder, entry.Name);
    const int error = seen ? 0 : errno;
    const bool mustSee = Frames.back().MustSee;
    // Where the step need not see the folder, an entry gone from its name is passed by.
    if (!seen && !mustSee) return;
    const std::size_t length = Into(entry.Name);
    bool below = false;
    if (!seen)
      Gone(Path, error);
    else if (mustSee && Replaced(folder, entry, *seen))
      Lost(Out, Path, AnotherFile, true);
    else
      below = Visitor(Found{folder, entry.Name, Path, *seen}) && S_ISDIR(seen->st_mode);
    Path.resize(length);
    if (!below) return;
  } else if (entry.Type != DT_DIR) {
    return;
  }
  Enter(folder, entry.Name, seen);
}

// Names the entry at path, which its folder's listing showed and which the step must see, and
// which is gone from its name when looked at (error): a file moved from folder to folder would
// else be missed without a word.
void Walker::Gone(const std::string& path, int error) {
  if (error == ENOENT)
    Out.Refused(path, "moved or removed meanwhile", "run the step again");
  else
    Lost(Out, path, error, true);
}

void Walker::Enter(int folder, const std::string& name, const std::optional<struct stat>& seen) {
  // A folder the step must see is walked only where it is the one visited; any other is
  // walked as it is found, and opened once more where it cannot be.
  const bool required = Frames.back().MustSee || (seen && MustSee(*seen));
  FileDescriptor child;
  int error = OpenAsSeen(folder, name, required ? seen : std::nullopt, child);
  if (error != 0 && error != ENOENT && !required) error = OpenAsSeen(folder, name, std::nullopt, child);
  if (error == ENOENT && !required) return; // removed meanwhile
  const std::size_t length = Into(name);
  if (error == ENOENT) Gone(Path, error);
  else if (error != 0) Lost(Out, Path, error, required);
  const auto st = error == 0 ? StatOf(child.Fd) : std::nullopt;
  if (!st || MountOf(child.Fd) != Mount) return Path.resize(length);
  Push(child.Release(), *st, name, required || MustSee(*st));
  if (!List()) Pop();
}

// Puts name at the end of the walk's path, for the folder or entry the walk is at; the
// length the path had, to cut it back to.
std::size_t Walker::Into(const std::string& name) {
  const std::size_t length = Path.size();
  if (Path != "/") Path += '/';
  Path += name;
  return length;
}

// Holds the folder open at fd (st), name in the innermost, whose path the walk's path now
// is, as the innermost; drops the descriptor that leaves the window.
void Walker::Push(int fd, const struct stat& st, const std::string& name, bool mustSee) {
  Frames.emplace_back(st, name, Path.size(), fd, mustSee);
  const std::size_t innermost = Frames.size() - 1;
  if (innermost > Window && !Frames[innermost - Window].Mark) Frames[innermost - Window].Folder.Reset();
}

// Reads the innermost folder's entries, once; false where they cannot be read, named in out.
bool Walker::List() {
  Frame& frame = Frames.back();
  const int fd = Held(Frames.size() - 1);
  const auto st = Read && frame.MustSee ? StatOf(fd) : std::nullopt;
  if (st && !OnlyRootWritesIn(*st)) {
    frame.LookAgain = true;
    struct timespec listed {};
    if (SettledChangeTime(fd, listed)) frame.ListedAt = listed;
  }
  auto entries = EntriesIn(fd);
  if (entries) {
    frame.Entries = std::move(*entries);
    return true;
  }
  const std::string why = std::string("its entries cannot be read: ") + std::strerror(errno);
  if (frame.MustSee)
    Out.Refused(Path, why, "the step did not look below it: run it again once the folder can be read");
  else
    Out.PassedOver(Path, why);
  return false;
}

// Done with the innermost folder: where the walk looks at it again, it is named where anything
// was put in it since it was listed (a file put in a folder after its listing, and taken out of
// one before its own, is listed in neither), and else its change time kept for the last look
// (WalkEveryFolder); what was taken out is in some folder the walk lists later, or was put in
// one that it looks at again. False where it cannot be reached again, once named and left.
bool Walker::Done() {
  Frame& frame = Frames.back();
  if (!frame.LookAgain) return true;
  const int folder = Reach();
  if (folder < 0) return false;
  const auto st = StatOf(folder);
  struct timespec now {};
  if (!frame.ListedAt || !st) {
    Lost(Out, Path, !st ? errno : Changed, true);
  } else if (SameTime(st->st_ctim, *frame.ListedAt)) {
    (*Read)[{frame.Device, frame.Inode}] = *frame.ListedAt;
  } else if (!SettledChangeTime(folder, now)) {
    Lost(Out, Path, Changed, true);
  } else if (const auto entries = EntriesIn(folder); !entries) {
    Lost(Out, Path, errno, true);
  } else if (PutInSince(folder, frame, *entries)) {
    Lost(Out, Path, PutIn, true);
  } else {
    (*Read)[{frame.Device, frame.Inode}] = now;
  }
  return true;
}

// Whether the entries of the open folder (frame's), as listed again, hold one that its first
// listing did not: one that stands there still, and is no folder that only root may write in
// (as a step of root's makes one), which no other user can move from another folder.
bool Walker::PutInSince(int folder, const Frame& frame, const std::vector<Listed>& entries) const {
  std::vector<ino_t> listed;
  listed.reserve(frame.Entries.size());
  for (const Listed& entry : frame.Entries) listed.push_back(entry.Inode);
  std::sort(listed.begin(), listed.end());
  for (const Listed& entry : entries) {
    if (std::binary_search(listed.begin(), listed.end(), entry.Inode)) continue;
    const auto st = EntryIn(folder, entry.Name);
    if (st && !(S_ISDIR(st->st_mode) && OnlyRootWritesIn(*st))) return true;
  }
  return false;
}

void Walker::Pop() {
  if (Frames.back().Mark) --MarksHeld;
  Frames.pop_back();
  if (!Frames.empty()) Path.resize(Frames.back().PathLength);
}

// The descriptor of the innermost folder, reached again where it was dropped; -1 where it
// cannot be, once that folder and those above it up to the one that changed are named and
// left.
int Walker::Reach() {
  const std::size_t innermost = Frames.size() - 1;
  if (Held(innermost) >= 0) return Held(innermost);
  std::size_t failed = 0;
  int error = ReachAgain(failed);
  // A folder the step need not see is looked at once more, from where the first way stopped.
  if (error != 0 && !Frames.back().MustSee) error = ReachAgain(failed);
  if (error == 0) return Held(innermost);
  Lost(Out, Path.substr(0, Frames[failed].PathLength), error, Frames.back().MustSee);
  while (Frames.size() > failed) Pop();
  return -1;
}

// Opens again each folder below the nearest held one down to the innermost, each by its
// name in the one above, checking that it is the same folder in the same mount; keeps the
// descriptors of the window and of marks spread over the way. 0, or the error at the folder
// failed.
int Walker::ReachAgain(std::size_t& failed) {
  const std::size_t innermost = Frames.size() - 1;
  std::size_t from = innermost;
  while (Held(from) < 0) --from;
  const std::size_t spacing = MarkSpacing(innermost - from);
  FileDescriptor passed; // the last folder opened on the way and not kept
  int folder = Held(from);
  for (std::size_t frame = from + 1; frame <= innermost; ++frame) {
    Frame& at = Frames[frame];
    FileDescriptor next(OpenFolderIn(folder, at.Name));
    const auto st = next.Fd >= 0 ? StatOf(next.Fd) : std::nullopt;
    const int error = !st ? errno
                      : st->st_dev != at.Device || st->st_ino != at.Inode ? AnotherFolder
                      : MountOf(next.Fd) != Mount ? AnotherMount
                                                   : 0;
    if (error != 0) {
      failed = frame;
      return error;
    }
    const bool inWindow = frame + Window > innermost;
    const bool mark = !inWindow && spacing > 0 && (frame - from) % spacing == 0 && MarksHeld < Marks;
    if (inWindow || mark) {
      at.Folder.Reset(next.Release());
      at.Mark = mark;
      MarksHeld += mark ? 1 : 0;
      folder = at.Folder.Fd;
    } else {
      passed.Reset(next.Release());
      folder = passed.Fd;
    }
  }
  return 0;
}

// How far apart the marks left on a way of distance folders lie: each way takes at most half
// of the marks still free, so that the ways taken later from those marks have marks too; 0
// where the way leaves none.
std::size_t Walker::MarkSpacing(std::size_t distance) const {
  const std::size_t use = (Marks - MarksHeld) / 2;
  if (distance <= Window || use == 0) return 0;
  return (distance + use) / (use + 1);
}

} // namespace

void WalkMount(int top, const std::string& path, std::uint64_t mount, Outcome& out, const Visit& visit,
               const std::function<bool(const Listed&)>& wanted, const FolderIds* office, std::optional<uid_t> user) {
  Walker(top, path, mount, out, visit, wanted, office, user).Run();
}

void WalkEveryFolder(int top, const std::string& path, std::uint64_t mount, Outcome& out, const Visit& visit) {
  ChangeTimes read;
  Walker(top, path, mount, out, visit, nullptr, nullptr, std::nullopt, &read).Run();
  // Each folder is looked at once more, from the top, by a walk through the folders alone: one
  // changed since the walk was done with it may have taken a file that the walk did not list.
  const auto changed = [&](const struct stat& st) {
    const auto done = read.find({st.st_dev, st.st_ino});
    return done != read.end() && !SameTime(done->second, st.st_ctim);
  };
  if (const auto st = StatOf(top); st && changed(*st)) Lost(out, path, Changed, true);
  const Visit look = [&](const Found& found) {
    if (S_ISDIR(found.Seen.st_mode) && changed(found.Seen)) Lost(out, found.Path, Changed, true);
    return true;
  };
  const std::function<bool(const Listed&)> folders = [](const Listed& entry) { return entry.Type == DT_DIR; };
  Walker(top, path, mount, out, look, folders, nullptr, std::nullopt).Run();
}

} // namespace qx::office

/*
 * Builds mutexes, events and shared memory that separate processes can find by name, on lock files
 * and POSIX shared memory. Each name is first hashed into a system name, which every process of
 * the same user and scope computes alike. An event keeps its state in a mapped block guarded by a
 * process-shared mutex, and waiters sleep on the condition variable beside it. A wait for several
 * events cannot sleep on several condition variables, so it sleeps on one counter that Set and
 * Pulse advance after changing their event.
 */
#include "platform/sys/NamedObjects.h"

#include "platform/sys/Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <climits>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace qx {

namespace {

// A system name for a program name: a prefix with the user's id, then a hash, so that any
// characters work. Objects belong to one user, as unprefixed names belong to one session
// on Windows: one user's run never waits for another's, and another user's objects never
// stand in the way. QUILLEX_NAMED_SCOPE, when set, narrows the scope further (tests give
// each test process its own objects).
QByteArray SystemName(const QString& kind, const QString& name) {
  QByteArray prefix = QByteArray("/qx-") + QByteArray::number(::getuid()) + '-';
  if (const QByteArray scope = qgetenv("QUILLEX_NAMED_SCOPE"); !scope.isEmpty()) prefix += scope + '-';
  const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
  // The kind keeps a mutex, an event and a memory section of one name apart. Of the 40 hex digits
  // of the hash 32 are kept, so the length does not depend on the program name.
  return prefix + kind.toLatin1() + '-' + hash.left(32);
}

[[noreturn]] void SystemError(const QString& what) {
  throw EInOutError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

// ---- Mutexes ----

std::shared_ptr<TNamedMutex> OpenNamedMutex(const QString& name) {
  if (name.isEmpty()) return nullptr;
  static std::mutex lock;
  // Weak entries let the last user's release close the file; an expired entry is replaced at the
  // next open. Sharing one object matters because the lock belongs to the open file description: a
  // second open in this process would compete with the first instead of nesting.
  static QMap<QString, std::weak_ptr<TNamedMutex>> open;
  std::lock_guard guard(lock);
  if (auto existing = open.value(name).lock()) return existing;
  // The leading slash is for shared memory names; here the name is a plain file in the temporary
  // folder.
  const QString path = QDir::temp().filePath(QString::fromLatin1(SystemName("mutex", name).mid(1)));
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::shared_ptr<TNamedMutex> mutex(new TNamedMutex);
  mutex->Fd = fd;
  open.insert(name, mutex);
  return mutex;
}

// Tries the lock without blocking and polls every 10 ms until the time is up. A time of 0 still
// makes one attempt.
bool TNamedMutex::WaitFor(int milliseconds) {
  if (Holds > 0) {
    ++Holds;
    return true;
  }
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // Zeroing matters: start and length 0 cover the whole file, and open-file-description locks
    // require the process id field to be 0.
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    if (::fcntl(Fd, F_OFD_SETLK, &request) == 0) {
      Holds = 1;
      return true;
    }
    if (waited.elapsed() >= milliseconds) return false;
    QThread::msleep(10);
  }
}

void TNamedMutex::Release() {
  // Only the release matching the first hold unlocks the file: after two waits, the first Release
  // leaves Holds at 1 and returns here. A release without a hold does nothing.
  if (Holds == 0 || --Holds > 0) return;
  struct flock request {};
  request.l_type = F_UNLCK;
  request.l_whence = SEEK_SET;
  ::fcntl(Fd, F_OFD_SETLK, &request);
}

TNamedMutex::~TNamedMutex() {
  if (Fd >= 0) ::close(Fd);  // closing the descriptor frees a lock still held
}

// ---- Events ----

struct TNamedEvent::Shared {
  // A newly sized memory object is filled with zeros, so this reads 0 until the creator has set up
  // everything below and stores 1.
  std::atomic<int> Ready;
  pthread_mutex_t Lock;
  pthread_cond_t Changed;
  int Signalled;
  int Manual;
  // Counts pulses so that a waiter can tell one happened although Signalled is 0 again; guarded by
  // Lock, as Signalled is.
  unsigned Pulses;
};

// Creates the block or joins the existing one. manualReset counts only for the creator; a later
// opener gets the kind already stored.
std::shared_ptr<TNamedEvent> OpenNamedEvent(const QString& name, bool manualReset) {
  if (name.isEmpty()) return nullptr;
  const QByteArray sysName = SystemName("event", name);
  bool creator = true;
  // O_EXCL lets exactly one process become the creator, so the mutex and condition are not
  // initialised a second time while in use.
  int fd = ::shm_open(sysName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    creator = false;
    fd = ::shm_open(sysName.constData(), O_RDWR | O_CLOEXEC, 0666);
  }
  if (fd < 0) return nullptr;
  if (creator && ::ftruncate(fd, sizeof(TNamedEvent::Shared)) != 0) {
    ::close(fd);
    return nullptr;
  }
  void* view = ::mmap(nullptr, sizeof(TNamedEvent::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (view == MAP_FAILED) return nullptr;
  auto* state = static_cast<TNamedEvent::Shared*>(view);
  if (creator) {
    pthread_mutexattr_t mutexAttr;
    pthread_mutexattr_init(&mutexAttr);
    pthread_mutexattr_setpshared(&mutexAttr, PTHREAD_PROCESS_SHARED);
    // Robust, so that a process dying with the lock held does not block the others for good; the
    // next locker is told and repairs it.
    pthread_mutexattr_setrobust(&mutexAttr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&state->Lock, &mutexAttr);
    pthread_mutexattr_destroy(&mutexAttr);
    pthread_condattr_t condAttr;
    pthread_condattr_init(&condAttr);
    pthread_condattr_setpshared(&condAttr, PTHREAD_PROCESS_SHARED);
    // Must be the clock DeadlineAfter reads, as timed waits compare its deadline with this one.
    pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&state->Changed, &condAttr);
    pthread_condattr_destroy(&condAttr);
    state->Signalled = 0;
    state->Manual = manualReset ? 1 : 0;
    state->Pulses = 0;
    // Stored last, with release order paired with the acquire loads below, so whoever sees 1 also
    // sees the finished fields.
    state->Ready.store(1, std::memory_order_release);
  } else {
    // The creator may still be setting the event up.
    for (int i = 0; i < 500 && state->Ready.load(std::memory_order_acquire) == 0; ++i)
      QThread::msleep(1);
    // Gives up after 500 looks about 1 ms apart, rather than use a mutex that may not be
    // initialised.
    if (state->Ready.load(std::memory_order_acquire) == 0) {
      ::munmap(view, sizeof(TNamedEvent::Shared));
      return nullptr;
    }
  }
  std::shared_ptr<TNamedEvent> event(new TNamedEvent);
  // From here the event owns the mapping, and its destructor unmaps it.
  event->State = state;
  return event;
}

namespace {

// Locks a robust mutex; a holder that died leaves it consistent again.
void LockRobust(pthread_mutex_t* m) {
  if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

// One counter, shared by every process of the scope, that each Set and Pulse advances: a
// wait for several events sleeps on it (a futex) and looks at its events again whenever it
// moves. Null when the counter cannot be made; such waits then poll.
std::atomic<std::uint32_t>* WakeSequence() {
  // Made once per process and kept mapped until it ends. A failure is remembered too, so later
  // waits keep polling.
  static std::atomic<std::uint32_t>* const sequence = []() -> std::atomic<std::uint32_t>* {
    const int fd = ::shm_open(SystemName("wake", QStringLiteral("events")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                              0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    // No creator is needed: growing the object fills it with zeros, a valid start for the counter,
    // and processes sizing it at once ask for the same length.
    const bool sized = ::fstat(fd, &info) == 0 &&
                       (info.st_size >= off_t(sizeof(std::uint32_t)) || ::ftruncate(fd, sizeof(std::uint32_t)) == 0);
    void* view = sized ? ::mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    return view == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint32_t>*>(view);
  }();
  return sequence;
}

void AnnounceChange() {
  if (std::atomic<std::uint32_t>* sequence = WakeSequence()) {
    // Advanced before the wake, so a waiter about to sleep on the old value is turned back by the
    // kernel instead of missing the change.
    sequence->fetch_add(1, std::memory_order_release);
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(sequence), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
  }
}

timespec DeadlineAfter(int milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
  // Carries whole seconds, as nanoseconds must stay below 1000000000: 1500 ms from 700000000 ns
  // gives 1200000000, which becomes one more second and 200000000.
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

// Nanoseconds from now to the deadline, at least 0.
long long RemainingNs(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond difference may be negative: from 11 s 900000000 to 12 s 100000000 is 1000000000
  // - 800000000 = 200000000.
  const long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
  return ns > 0 ? ns : 0;
}

} // namespace

// Signalled stays set until a wait takes it or it is cleared, so a Set with nobody waiting is
// kept. One waiter is woken for an automatic event, since only one can take it, and all for a
// manual one.
void TNamedEvent::Set() {
  LockRobust(&State->Lock);
  State->Signalled = 1;
  if (State->Manual) pthread_cond_broadcast(&State->Changed);
  else pthread_cond_signal(&State->Changed);
  pthread_mutex_unlock(&State->Lock);
  // Comes after the state has changed, so that waiters woken by the counter find the event
  // signalled.
  AnnounceChange();
}

void TNamedEvent::Reset() {
  LockRobust(&State->Lock);
  State->Signalled = 0;
  pthread_mutex_unlock(&State->Lock);
}

void TNamedEvent::Pulse() {
  // Waiters remember the pulse count they started with; a new count releases them.
  LockRobust(&State->Lock);
  ++State->Pulses;
  // Also drops an earlier Set that nobody has taken yet.
  State->Signalled = 0;
  pthread_cond_broadcast(&State->Changed);
  pthread_mutex_unlock(&State->Lock);
  AnnounceChange();
}

// Gives the baseline a wait for several events later hands to TryTake.
unsigned TNamedEvent::PulseCount() const {
  LockRobust(&State->Lock);
  const unsigned pulses = State->Pulses;
  pthread_mutex_unlock(&State->Lock);
  return pulses;
}

bool TNamedEvent::TryTake(unsigned pulses) {
  LockRobust(&State->Lock);
  const bool taken = State->Signalled != 0 || State->Pulses != pulses;
  // Testing and clearing under one lock means a single Set of an automatic event releases one
  // waiter, even across processes.
  if (State->Signalled && !State->Manual) State->Signalled = 0;
  pthread_mutex_unlock(&State->Lock);
  return taken;
}

bool TNamedEvent::WaitFor(int milliseconds) {
  // One absolute deadline for the whole wait, so spurious wake-ups do not lengthen it.
  const timespec deadline = DeadlineAfter(milliseconds);
  LockRobust(&State->Lock);
  const unsigned pulses = State->Pulses;
  int rc = 0;
  while (!State->Signalled && State->Pulses == pulses && rc == 0) {
    rc = pthread_cond_timedwait(&State->Changed, &State->Lock, &deadline);
    // The wait takes the mutex again on waking and may find that its last holder died; after the
    // repair the loop goes on, as this is no timeout.
    if (rc == EOWNERDEAD) {
      pthread_mutex_consistent(&State->Lock);
      rc = 0;
    }
  }
  // Judged by the state, not by rc, so a Set that arrives just as the time runs out still counts.
  const bool signalled = State->Signalled != 0 || State->Pulses != pulses;
  if (State->Signalled && !State->Manual) State->Signalled = 0;
  pthread_mutex_unlock(&State->Lock);
  return signalled;
}

// Looks at the events in list order, so the earliest wins when several are ready, and only that
// one is taken. They are looked at before the time is checked, so a time of 0 polls once.
int WaitForAnyEvent(std::initializer_list<TNamedEvent*> events, int milliseconds) {
  std::vector<unsigned> pulses;
  // Baselines are taken once, before the loop, so a pulse between two looks is still noticed. Null
  // entries get a placeholder to keep positions aligned.
  for (TNamedEvent* event : events) pulses.push_back(event ? event->PulseCount() : 0);
  const timespec deadline = DeadlineAfter(milliseconds);
  std::atomic<std::uint32_t>* sequence = WakeSequence();
  for (;;) {
    // The counter is read before the events are looked at, so a Set in between is not missed.
    const std::uint32_t seen = sequence ? sequence->load(std::memory_order_acquire) : 0;
    int index = 0;
    for (TNamedEvent* event : events) {
      if (event && event->TryTake(pulses[std::size_t(index)])) return index;
      ++index;
    }
    const long long remaining = RemainingNs(deadline);
    if (remaining == 0) return -1;
    if (sequence) {
      // This futex wait takes a relative time, so what remains is worked out anew each round. It
      // returns at once if the counter no longer equals seen.
      const timespec wait{time_t(remaining / 1000000000LL), long(remaining % 1000000000LL)};
      ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(sequence), FUTEX_WAIT, seen, &wait, nullptr, 0);
    } else {
      QThread::msleep(1);
    }
  }
}

TNamedEvent::~TNamedEvent() {
  if (State) ::munmap(State, sizeof(Shared));
}

// ---- Shared memory ----

std::shared_ptr<TSharedMemory> OpenSharedMemory(const QString& name, std::size_t size) {
  const QByteArray sysName = SystemName("memory", name);
  int fd = ::shm_open(sysName.constData(), O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Without O_EXCL, a process that loses the race to create it simply opens the winner's object.
    fd = ::shm_open(sysName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) SystemError(QStringLiteral("Cannot create the shared memory \"%1\"").arg(name));
    if (::ftruncate(fd, off_t(size)) != 0) {
      ::close(fd);
      SystemError(QStringLiteral("Cannot size the shared memory \"%1\"").arg(name));
    }
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    SystemError(QStringLiteral("Cannot open the shared memory \"%1\"").arg(name));
  }
  // The memory outlives its users, so one made smaller by an earlier user is grown.
  if (info.st_size < off_t(size)) {
    if (::ftruncate(fd, off_t(size)) != 0) {
      ::close(fd);
      SystemError(QStringLiteral("Cannot size the shared memory \"%1\"").arg(name));
    }
    info.st_size = off_t(size);
  }
  std::shared_ptr<TSharedMemory> memory(new TSharedMemory);
  memory->Fd = fd;
  // The real size, which may exceed the request: asking for 1000 bytes of an existing 4096-byte
  // section gives 4096. Map and Unmap both rely on it.
  memory->Bytes = std::size_t(info.st_size);
  return memory;
}

void* TSharedMemory::Map() {
  if (View) return View;
  void* view = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (view == MAP_FAILED) SystemError(QStringLiteral("Cannot map shared memory"));
  View = view;
  return View;
}

// Addresses handed out by Map are invalid afterwards; a later Map may answer a different one. The
// contents stay in the memory object.
void TSharedMemory::Unmap() {
  if (!View) return;
  ::munmap(View, Bytes);
  View = nullptr;
}

TSharedMemory::~TSharedMemory() {
  Unmap();
  if (Fd >= 0) ::close(Fd);
}

} // namespace qx

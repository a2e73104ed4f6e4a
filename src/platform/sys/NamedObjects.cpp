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
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
  static QMap<QString, std::weak_ptr<TNamedMutex>> open;
  std::lock_guard guard(lock);
  if (auto existing = open.value(name).lock()) return existing;
  const QString path = QDir::temp().filePath(QString::fromLatin1(SystemName("mutex", name).mid(1)));
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::shared_ptr<TNamedMutex> mutex(new TNamedMutex);
  mutex->Fd = fd;
  open.insert(name, mutex);
  return mutex;
}

bool TNamedMutex::WaitFor(int milliseconds) {
  if (Holds > 0) {
    ++Holds;
    return true;
  }
  QElapsedTimer waited;
  waited.start();
  for (;;) {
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
  std::atomic<int> Ready;
  pthread_mutex_t Lock;
  pthread_cond_t Changed;
  int Signalled;
  int Manual;
};

std::shared_ptr<TNamedEvent> OpenNamedEvent(const QString& name, bool manualReset) {
  if (name.isEmpty()) return nullptr;
  const QByteArray sysName = SystemName("event", name);
  bool creator = true;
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
    pthread_mutexattr_setrobust(&mutexAttr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&state->Lock, &mutexAttr);
    pthread_mutexattr_destroy(&mutexAttr);
    pthread_condattr_t condAttr;
    pthread_condattr_init(&condAttr);
    pthread_condattr_setpshared(&condAttr, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&condAttr, CLOCK_MONOTONIC);
    pthread_cond_init(&state->Changed, &condAttr);
    pthread_condattr_destroy(&condAttr);
    state->Signalled = 0;
    state->Manual = manualReset ? 1 : 0;
    state->Ready.store(1, std::memory_order_release);
  } else {
    // The creator may still be setting the event up.
    for (int i = 0; i < 500 && state->Ready.load(std::memory_order_acquire) == 0; ++i)
      QThread::msleep(1);
    if (state->Ready.load(std::memory_order_acquire) == 0) {
      ::munmap(view, sizeof(TNamedEvent::Shared));
      return nullptr;
    }
  }
  std::shared_ptr<TNamedEvent> event(new TNamedEvent);
  event->State = state;
  return event;
}

namespace {

// Locks a robust mutex; a holder that died leaves it consistent again.
void LockRobust(pthread_mutex_t* m) {
  if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

} // namespace

void TNamedEvent::Set() {
  LockRobust(&State->Lock);
  State->Signalled = 1;
  if (State->Manual) pthread_cond_broadcast(&State->Changed);
  else pthread_cond_signal(&State->Changed);
  pthread_mutex_unlock(&State->Lock);
}

void TNamedEvent::Reset() {
  LockRobust(&State->Lock);
  State->Signalled = 0;
  pthread_mutex_unlock(&State->Lock);
}

bool TNamedEvent::WaitFor(int milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  LockRobust(&State->Lock);
  int rc = 0;
  while (!State->Signalled && rc == 0) {
    rc = pthread_cond_timedwait(&State->Changed, &State->Lock, &deadline);
    if (rc == EOWNERDEAD) {
      pthread_mutex_consistent(&State->Lock);
      rc = 0;
    }
  }
  const bool signalled = State->Signalled != 0;
  if (signalled && !State->Manual) State->Signalled = 0;
  pthread_mutex_unlock(&State->Lock);
  return signalled;
}

TNamedEvent::~TNamedEvent() {
  if (State) ::munmap(State, sizeof(Shared));
}

// ---- Shared memory ----

std::shared_ptr<TSharedMemory> OpenSharedMemory(const QString& name, std::size_t size) {
  const QByteArray sysName = SystemName("memory", name);
  int fd = ::shm_open(sysName.constData(), O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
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
  std::shared_ptr<TSharedMemory> memory(new TSharedMemory);
  memory->Fd = fd;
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

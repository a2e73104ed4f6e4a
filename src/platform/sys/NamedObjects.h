#pragma once
// Named objects shared by every running copy of the program: mutexes (a lock file, so that
// a crashed holder frees it; ownership nests within the process), events (automatic or
// manual reset) and shared memory (POSIX shared memory). Names may hold any characters;
// objects of one name are the same object in every process.

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <memory>

namespace qx {

class TNamedMutex {
public:
  // Waits up to the time for the mutex; true once this process holds it. Holding nests.
  bool WaitFor(int milliseconds);
  void Release();
  int HoldCount() const { return Holds; }
  ~TNamedMutex();

private:
  friend std::shared_ptr<TNamedMutex> OpenNamedMutex(const QString& name);
  TNamedMutex() = default;
  int Fd = -1;
  int Holds = 0;
};

class TNamedEvent {
public:
  void Set();
  void Reset();
  // Releases every thread waiting for the event at this moment and leaves it not
  // signalled; nobody who starts waiting later sees the pulse.
  void Pulse();
  // Waits up to the time for the event; an automatic-reset event is reset by the wait it
  // releases.
  bool WaitFor(int milliseconds);
  ~TNamedEvent();

private:
  friend std::shared_ptr<TNamedEvent> OpenNamedEvent(const QString& name, bool manualReset);
  friend int WaitForAnyEvent(std::initializer_list<TNamedEvent*> events, int milliseconds);
  // Takes the event when it is signalled (or was pulsed since pulses), resetting an
  // automatic-reset one; false otherwise.
  bool TryTake(unsigned pulses);
  unsigned PulseCount() const;
  TNamedEvent() = default;
  struct Shared;
  Shared* State = nullptr;
};

class TSharedMemory {
public:
  std::size_t Size() const { return Bytes; }
  // Maps the whole section for reading and writing; the same address on every call.
  void* Map();
  void Unmap();
  ~TSharedMemory();

private:
  friend std::shared_ptr<TSharedMemory> OpenSharedMemory(const QString& name, std::size_t size);
  TSharedMemory() = default;
  int Fd = -1;
  std::size_t Bytes = 0;
  void* View = nullptr;
};

// The mutex of that name, made when no process has it; null for an empty name. Within a
// process every call with one name answers the same object.
std::shared_ptr<TNamedMutex> OpenNamedMutex(const QString& name);
// The event of that name, made not signalled when no process has it; null for an empty name.
std::shared_ptr<TNamedEvent> OpenNamedEvent(const QString& name, bool manualReset);
// Waits up to the time for the first of the events (null entries are skipped) and takes
// it as WaitFor would; its position in the list, or -1 when the time ran out.
int WaitForAnyEvent(std::initializer_list<TNamedEvent*> events, int milliseconds);
// The shared memory of that name, made with the size when no process has it, and grown to
// the size when it is smaller (those who map it already keep what they mapped). Raises
// EInOutError with the system's reason when neither works.
std::shared_ptr<TSharedMemory> OpenSharedMemory(const QString& name, std::size_t size);

} // namespace qx

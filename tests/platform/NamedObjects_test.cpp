#include "platform/sys/NamedObjects.h"

#include "fixtures/Deadline.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qx {
namespace {

// Pulses the event until the waiter has returned: a pulse sent before the waiter starts
// waiting is not seen, and no sleep can promise the waiter has started.
void PulseUntilReturned(TNamedEvent& event, const std::atomic<bool>& returned) {
  while (!returned) {
    event.Pulse();
    QThread::msleep(10);
  }
}

TEST(NamedEvents, APulseReleasesOnlyThoseAlreadyWaiting) {
  auto event = OpenNamedEvent(QStringLiteral("pulse test"), true);
  ASSERT_TRUE(event);
  bool released = false;
  std::atomic<bool> returned = false;
  std::thread waiter([&] {
    released = event->WaitFor(test::StuckAfterMs);
    returned = true;
  });
  PulseUntilReturned(*event, returned);
  waiter.join();
  EXPECT_TRUE(released); // by a pulse, not by the time running out
  EXPECT_FALSE(event->WaitFor(0)); // nothing is left signalled for later waiters
}

TEST(NamedEvents, AWaitForAnyAnswersTheFirstEventOrTimesOut) {
  auto a = OpenNamedEvent(QStringLiteral("any a"), false);
  auto b = OpenNamedEvent(QStringLiteral("any b"), false);
  auto c = OpenNamedEvent(QStringLiteral("any c"), true);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(WaitForAnyEvent({a.get(), b.get()}, 120), -1);
  EXPECT_GE(waited.elapsed(), 120);

  // Set from another thread while waiting; an automatic-reset event is taken by the wait.
  std::thread setter([&] {
    QThread::msleep(30);
    b->Set();
  });
  EXPECT_EQ(WaitForAnyEvent({a.get(), b.get(), c.get()}, test::StuckAfterMs), 1);
  setter.join();
  EXPECT_FALSE(b->WaitFor(0));

  std::atomic<bool> returned = false;
  std::thread pulser([&] { PulseUntilReturned(*c, returned); });
  EXPECT_EQ(WaitForAnyEvent({nullptr, a.get(), c.get()}, test::StuckAfterMs), 2);
  returned = true;
  pulser.join();
}

} // namespace
} // namespace qx

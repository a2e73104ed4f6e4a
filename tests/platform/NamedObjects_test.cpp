#include "platform/sys/NamedObjects.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace qx {
namespace {

TEST(NamedEvents, APulseReleasesOnlyThoseAlreadyWaiting) {
  auto event = OpenNamedEvent(QStringLiteral("pulse test"), true);
  ASSERT_TRUE(event);
  bool released = false;
  std::thread waiter([&] { released = event->WaitFor(5000); });
  QThread::msleep(50);
  QElapsedTimer waited;
  waited.start();
  event->Pulse();
  waiter.join();
  EXPECT_TRUE(released);
  EXPECT_LT(waited.elapsed(), 1000);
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
  waited.restart();
  EXPECT_EQ(WaitForAnyEvent({a.get(), b.get(), c.get()}, 5000), 1);
  EXPECT_LT(waited.elapsed(), 1000);
  setter.join();
  EXPECT_FALSE(b->WaitFor(0));

  std::thread pulser([&] {
    QThread::msleep(30);
    c->Pulse();
  });
  EXPECT_EQ(WaitForAnyEvent({nullptr, a.get(), c.get()}, 5000), 2);
  pulser.join();
}

} // namespace
} // namespace qx

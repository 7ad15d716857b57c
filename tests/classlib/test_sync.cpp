// Locks and events across real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "classlib/sync.h"

namespace {

// Runs `body` on another thread and waits for it.
template <typename F>
void OnOtherThread(F body) {
  std::thread t(body);
  t.join();
}

TEST(Sync, CriticalSectionSerialisesWriters) {
  CCriticalSection cs;
  long counter = 0;  // plain on purpose: only the lock keeps the sum whole
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        CSingleLock lock(&cs, TRUE);
        long v = counter;
        if ((i & 1023) == 0) Sleep(0);
        counter = v + 1;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(80000, counter);
}

TEST(Sync, CriticalSectionLockWithTimeoutGivesUpWhileHeld) {
  CCriticalSection cs;
  CSingleLock held(&cs, TRUE);
  ASSERT_TRUE(held.IsLocked());
  OnOtherThread([&] {
    CSingleLock other(&cs);
    EXPECT_FALSE(other.Lock(30));
    EXPECT_FALSE(other.IsLocked());
  });
  held.Unlock();
  EXPECT_FALSE(held.IsLocked());
  OnOtherThread([&] {
    CSingleLock other(&cs);
    EXPECT_TRUE(other.Lock(30));
  });
}

TEST(Sync, AutoResetEventServesAsALock) {
  CEvent ev(TRUE, FALSE);  // signalled: free
  {
    CSingleLock lock(&ev, TRUE);
    ASSERT_TRUE(lock.IsLocked());
    OnOtherThread([&] { EXPECT_FALSE(CSingleLock(&ev).Lock(0)); });
  }  // the destructor gives the lock back
  OnOtherThread([&] {
    CSingleLock lock(&ev);
    EXPECT_TRUE(lock.Lock(0));
  });
  // A failed wait must not give back a lock it never took.
  CSingleLock mine(&ev, TRUE);
  {
    CSingleLock failed(&ev);
    EXPECT_FALSE(failed.Lock(0));
  }
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ev, 0));
}

TEST(Sync, ManualResetEventStaysAsSet) {
  CEvent ev(FALSE, TRUE);
  EXPECT_FALSE(ev.Lock(0));
  ASSERT_TRUE(ev.SetEvent());
  EXPECT_TRUE(ev.Lock(0));
  EXPECT_TRUE(ev.Lock(0));
  {
    CSingleLock lock(&ev, TRUE);
    EXPECT_TRUE(lock.IsLocked());
  }
  ASSERT_TRUE(ev.ResetEvent());
  EXPECT_FALSE(ev.Lock(0));
  EXPECT_TRUE(ev.Unlock());
  EXPECT_FALSE(ev.Lock(0));  // Unlock leaves a manual event alone
  ev.PulseEvent();
  EXPECT_FALSE(ev.Lock(0));
}

TEST(Sync, EventWakesAWaitingThread) {
  CEvent ready, done;
  std::atomic<bool> woke{false};
  std::thread t([&] {
    done.SetEvent();
    if (ready.Lock(5000)) woke = true;
  });
  ASSERT_TRUE(done.Lock(5000));
  ready.SetEvent();
  t.join();
  EXPECT_TRUE(woke);
  EXPECT_FALSE(ready.Lock(0));  // auto-reset: consumed by the waiter
}

TEST(Sync, NamedEventsShareOneObject) {
  const TCHAR* name = TEXT("classlib-test-sync-event");
  CEvent a(FALSE, TRUE, name), b(FALSE, TRUE, name);
  ASSERT_NE(nullptr, static_cast<HANDLE>(a));
  a.SetEvent();
  EXPECT_TRUE(b.Lock(0));
}

TEST(Sync, MutexIsOwnedByOneThread) {
  CMutex mutex;
  CSingleLock lock(&mutex, TRUE);
  ASSERT_TRUE(lock.IsLocked());
  EXPECT_TRUE(mutex.Lock(0));  // recursive for its owner
  mutex.Unlock();
  OnOtherThread([&] { EXPECT_FALSE(mutex.Lock(20)); });
  lock.Unlock();
  OnOtherThread([&] {
    EXPECT_TRUE(mutex.Lock(20));
    mutex.Unlock();
  });
}

}  // namespace

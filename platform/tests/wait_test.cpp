// The waits of a parallel region's threads: wait_until's spin and sleep and
// notify_waiters' wake-ups, with more threads than cores. With the recheck
// off a lost wake-up leaves a thread asleep for good: the test would hang,
// and CTest's timeout for this executable (platform/CMakeLists.txt) fails it.

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/threads.hpp"

namespace tavik::platform {
namespace {

class Waits : public ::testing::Test {
 protected:
  void SetUp() override { saved_recheck_ = wait_board.recheck_ns; }
  void TearDown() override { wait_board.recheck_ns = saved_recheck_; }
  int64_t saved_recheck_ = 0;
};

// A token passed round a ring of threads, several per core: each hand-off
// wakes the one thread that waits for it, among many sleeping on the same
// board. Every thread sees the token exactly at its turns.
TEST_F(Waits, TokenRingWithMoreThreadsThanCoresHandsOffEveryTurn) {
  wait_board.recheck_ns = 0;
  const int32_t threads = 3 * cores_available() + 1;
  constexpr int32_t rounds = 150;
  std::atomic<int32_t> token{0};
  std::vector<int32_t> turns(static_cast<size_t>(threads), 0);
  std::vector<std::thread> team;
  for (int32_t i = 0; i < threads; ++i)
    team.emplace_back([&, i] {
      for (int32_t r = 0; r < rounds; ++r) {
        const int32_t mine = r * threads + i;
        wait_until([&] { return token.load(std::memory_order_acquire) == mine; });
        ++turns[static_cast<size_t>(i)];
        token.store(mine + 1, std::memory_order_release);
        notify_waiters();
      }
    });
  for (std::thread& t : team) t.join();
  EXPECT_EQ(token.load(), rounds * threads);
  for (int32_t i = 0; i < threads; ++i)
    EXPECT_EQ(turns[static_cast<size_t>(i)], rounds) << "thread " << i;
}

// Barrier after barrier in an OpenMP team twice the cores, the threads
// arriving in a changing order: none leaves a barrier before every thread
// has arrived, and each then sees what all wrote before arriving.
TEST_F(Waits, RepeatedBarriersOfAnOversubscribedTeamNeverLoseAThread) {
  wait_board.recheck_ns = 0;
  const int32_t team = 2 * cores_available();
  constexpr int32_t barriers = 300;
  std::vector<std::atomic<int32_t>> arrived(barriers);
  for (auto& a : arrived) a.store(0);
  std::vector<std::atomic<int32_t>> written(static_cast<size_t>(team));
  for (auto& w : written) w.store(-1);
  std::atomic<int32_t> stale{0};
  int32_t threads = 0;
#pragma omp parallel num_threads(team)
  {
    const int32_t t = omp_get_thread_num(), n = omp_get_num_threads();
    if (t == 0) threads = n;
    for (int32_t b = 0; b < barriers; ++b) {
      if ((b + t) % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
      written[static_cast<size_t>(t)].store(b, std::memory_order_relaxed);
      arrive_and_wait(arrived[static_cast<size_t>(b)]);
      for (int32_t k = 0; k < n; ++k)
        if (written[static_cast<size_t>(k)].load(std::memory_order_relaxed) < b) stale.fetch_add(1);
    }
  }
  ASSERT_GE(threads, 2);
  EXPECT_EQ(stale.load(), 0);
  for (const auto& a : arrived) EXPECT_EQ(a.load(), threads);
}

// The ring again on the substitution's board, while one thread sleeps on
// the general board for the whole ring: every hand-off reaches its waiter
// on its own board, and none of the ring's notifies calls the kernel for
// the general board.
TEST_F(Waits, AChannelsNotifiesWakeItsOwnWaitersOnly) {
  wait_board.recheck_ns = 0;
  const int32_t threads = 2 * cores_available() + 1;
  constexpr int32_t rounds = 100;
  std::atomic<int32_t> token{0}, done{0};
  std::atomic<bool> bystander_out{false};
  std::thread bystander([&] {
    wait_until([&] { return done.load(std::memory_order_acquire) != 0; });
    bystander_out.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the bystander asleep
  const int64_t general_wakes = wait_board.wakes.load();
  std::vector<std::thread> team;
  for (int32_t i = 0; i < threads; ++i)
    team.emplace_back([&, i] {
      for (int32_t r = 0; r < rounds; ++r) {
        const int32_t mine = r * threads + i;
        wait_until([&] { return token.load(std::memory_order_acquire) == mine; },
                   WaitChannel::substitution);
        token.store(mine + 1, std::memory_order_release);
        notify_waiters(WaitChannel::substitution);
      }
    });
  for (std::thread& t : team) t.join();
  EXPECT_EQ(token.load(), rounds * threads);
  EXPECT_EQ(wait_board.wakes.load(), general_wakes);
  EXPECT_FALSE(bystander_out.load());
  done.store(1, std::memory_order_release);
  notify_waiters();
  bystander.join();
  EXPECT_TRUE(bystander_out.load());
}

// A notify calls the kernel only when a waiter has gone to sleep since the
// last one that did: many notifies with nobody asleep cost none, and a
// sleeper woken once is not woken again while it waits for a core.
TEST_F(Waits, NotifiesCallTheKernelOnlyForNewSleepers) {
  wait_board.recheck_ns = 0;
  const int64_t before = wait_board.wakes.load();
  for (int32_t i = 0; i < 10000; ++i) notify_waiters();
  EXPECT_EQ(wait_board.wakes.load(), before);
  std::atomic<int32_t> flag{0};
  std::thread sleeper(
      [&] { wait_until([&] { return flag.load(std::memory_order_acquire) != 0; }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  flag.store(1, std::memory_order_release);
  for (int32_t i = 0; i < 1000; ++i) notify_waiters();
  sleeper.join();
  EXPECT_LE(wait_board.wakes.load(), before + 1);
}

// A writer that forgets to notify: the sleeper still finds the value when it
// looks again after the recheck time, and the late wake-up is counted.
TEST_F(Waits, AMissedNotifyCostsTheRecheckNotAHang) {
  wait_board.recheck_ns = 1000000;
  const int64_t late_before = wait_board.late_wakeups.load();
  std::atomic<int32_t> flag{0};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flag.store(1, std::memory_order_release);  // no notify_waiters()
  });
  wait_until([&] { return flag.load(std::memory_order_acquire) != 0; });
  writer.join();
  EXPECT_EQ(flag.load(), 1);
  EXPECT_GE(wait_board.late_wakeups.load(), late_before + 1);
}

}  // namespace
}  // namespace tavik::platform

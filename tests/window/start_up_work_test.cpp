// The helper thread of start-up work: jobs run in the order given, a wait
// returns once its own job has run, and work queued after the queue ran dry
// still runs.
#ifndef _WIN32
#include "platform/posix/start_up_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using plat::posix::RunAtStartUp;
using plat::posix::WaitFor;

TEST(StartUpWork, JobsRunInOrderAndAWaitEndsWhenItsJobHasRun) {
  std::mutex m;
  std::vector<int> order;
  std::atomic<bool> release{false};
  // The first job holds the helper until the test lets it go: the second
  // cannot have run before then, whatever the machine's load.
  auto first = RunAtStartUp([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::lock_guard<std::mutex> lock(m);
    order.push_back(1);
  });
  auto second = RunAtStartUp([&] {
    const std::lock_guard<std::mutex> lock(m);
    order.push_back(2);
  });
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    const std::lock_guard<std::mutex> lock(m);
    EXPECT_TRUE(order.empty());
  }
  release = true;
  WaitFor(second);
  {
    const std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
  }
  WaitFor(first);  // long done: returns at once
  WaitFor(nullptr);

  // Work queued when the queue may have run dry, and the helper ended,
  // still runs.
  bool ran = false;
  auto later = RunAtStartUp([&] { ran = true; });
  ASSERT_NE(later, nullptr);
  WaitFor(later);
  EXPECT_TRUE(ran);
}

}  // namespace
#endif

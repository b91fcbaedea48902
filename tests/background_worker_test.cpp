// The worker that screenshots and the journal are written on: jobs in order, off the caller's
// thread and away from the program's signals, results taken back through a descriptor, and at
// the end a job stuck past its deadline left to finish while later jobs still get done.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files/BackgroundWorker.h"

using poplab::platform::BackgroundWorker;
using poplab::platform::WorkerResults;

namespace {

// The results put so far, waiting up to `seconds` for `count` of them through the descriptor.
std::vector<int> waitForResults(WorkerResults<int>& results, std::size_t count, double seconds) {
  std::vector<int> got;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (got.size() < count && std::chrono::steady_clock::now() < giveUp) {
    pollfd ready{static_cast<int>(results.waitable()), POLLIN, 0};
    if (poll(&ready, 1, 100) < 0) break;
    for (const int r : results.take()) got.push_back(r);
  }
  return got;
}

bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 1;
}

TEST(BackgroundWorker, DoesTheJobsInOrderOffTheCallersThreadAwayFromTheProgramsSignals) {
  auto results = std::make_shared<WorkerResults<int>>();
  BackgroundWorker worker;
  const std::thread::id caller = std::this_thread::get_id();
  for (int k = 0; k < 50; ++k) {
    worker.post([results, k, caller] {
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      const bool apart = std::this_thread::get_id() != caller && sigismember(&mask, SIGINT) == 1 &&
                         sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
      results->put(apart ? k : -1);
    });
  }
  std::vector<int> expected(50);
  for (int k = 0; k < 50; ++k) expected[static_cast<std::size_t>(k)] = k;
  EXPECT_EQ(waitForResults(*results, 50, 20), expected);
  EXPECT_FALSE(readable(static_cast<int>(results->waitable())));  // nothing more to take
  // The caller's own signals are as they were.
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0);

  // Finished, it takes jobs again.
  EXPECT_TRUE(worker.finish(10));
  worker.post([results] { results->put(50); });
  EXPECT_TRUE(worker.finish(10));
  EXPECT_EQ(results->take(), std::vector<int>{50});
}

TEST(BackgroundWorker, AJobStuckPastTheDeadlineIsLeftToFinishAndLaterJobsStillGetDone) {
  auto results = std::make_shared<WorkerResults<int>>();
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  {
    BackgroundWorker worker;
    worker.post([results, released] {
      released.wait();  // a disk that stopped taking writes
      results->put(1);
    });
    worker.post([results] { results->put(2); });  // asked behind it
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.finish(0.2));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Asked afterwards: done at once on a thread of its own, and finished in time.
    worker.post([results] { results->put(3); });
    EXPECT_TRUE(worker.finish(10));
    EXPECT_EQ(results->take(), std::vector<int>{3});
  }  // the worker goes; the stuck job does not hold it up
  release->set_value();
  // The stuck job and the one behind it still end, in order, and say so.
  EXPECT_EQ(waitForResults(*results, 2, 20), (std::vector<int>{1, 2}));
}

}  // namespace

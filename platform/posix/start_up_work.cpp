#include "platform/posix/start_up_work.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace plat::posix {

class StartUpJob {
 public:
  explicit StartUpJob(std::function<void()> work) : work_(std::move(work)) {}
  std::function<void()> work_;
  // Set once the job has run, under the helper's lock. Read without it by a
  // wait, which then needs the helper no more: after the program's end has
  // waited for the helper, every job is done.
  std::atomic<bool> done_{false};
};

namespace {

// The helper thread and its queue. The thread ends once the queue is empty
// and is started again by a later job; the program's end waits for it.
class Helper {
 public:
  Helper() = default;
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty(); });
    lock.unlock();
    if (thread_.joinable()) thread_.join();
  }

  std::shared_ptr<StartUpJob> Add(std::function<void()> work) {
    auto job = std::make_shared<StartUpJob>(std::move(work));
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
      if (thread_.joinable()) thread_.join();  // it has ended: its queue ran dry
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return nullptr;
      }
      running_ = true;
    }
    queue_.push_back(job);
    return job;
  }

  void Wait(const StartUpJob& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&job] { return job.done_.load(); });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
      std::shared_ptr<StartUpJob> job = queue_.front();
      lock.unlock();
      job->work_();
      lock.lock();
      job->done_ = true;
      queue_.pop_front();
      idle_.notify_all();
    }
    running_ = false;
  }

  std::mutex mutex_;
  std::condition_variable idle_;  // a job has run
  std::deque<std::shared_ptr<StartUpJob>> queue_;
  std::thread thread_;
  bool running_ = false;
};

Helper& TheHelper() {
  static Helper helper;
  return helper;
}

}  // namespace

std::shared_ptr<StartUpJob> RunAtStartUp(std::function<void()> job) {
  return TheHelper().Add(std::move(job));
}

void WaitFor(const std::shared_ptr<StartUpJob>& job) {
  if (job && !job->done_) TheHelper().Wait(*job);
}

}  // namespace plat::posix

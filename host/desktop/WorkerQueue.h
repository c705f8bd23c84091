// One worker thread running posted tasks in order, for the desktop stand-ins
// that answer the game's Java calls from a thread of their own, as the
// platform's services do. Any thread may post or wait; the tasks run on the
// worker. Declare it as its owner's last member, so that its thread starts
// after the rest of the owner is made, and stop it first in the owner's
// destructor, before what the tasks use goes away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class WorkerQueue {
 public:
  WorkerQueue() : worker_([this] { run(); }) {}
  ~WorkerQueue() { stop(); }
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;

  // Queues task after those before it; dropped once stop has begun.
  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      queue_.push_back(std::move(task));
    }
    wake_.notify_all();
  }

  // Waits until nothing is queued or running; false when timeoutMs passes first.
  bool waitIdle(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return queue_.empty() && !busy_; });
  }

  // Drops the tasks not yet started, lets the running one end and joins the
  // thread. Later calls do nothing.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      task();
      lock.lock();
      busy_ = false;
      wake_.notify_all();
    }
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;  // last: started once the rest is made
};

}  // namespace host

// For tests that hand a FIFO to a reader that must not wait for a writer:
// while a guard lives, the FIFO is opened for writing now and then without
// waiting, so that a reader wrongly waiting in open() is let go (and reads
// an empty file) and the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace vxctest {

class FifoGuard {
 public:
  explicit FifoGuard(std::string path)
      : path_(std::move(path)), thread_([this] {
          while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
          }
        }) {}
  ~FifoGuard() {
    stop_ = true;
    thread_.join();
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vxctest

#include "inbox.h"

#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

namespace lsp {

bool Gate::Enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_ && !farewell_) return false;
  busy_ = true;
  return true;
}

void Gate::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = false;
}

void Gate::Ended(bool farewell) {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  farewell_ = farewell;
  // The check cannot be stopped from outside; the process can. It writes
  // nothing while the check runs, and every message before it was flushed.
  if (busy_ && !farewell_) std::_Exit(1);
}

// Messages read and not yet taken. Shared with the reading thread, which
// may outlive the Inbox until the process ends.
struct Inbox::Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<Message, std::size_t>> messages;  // with the length of its body
  std::size_t bytes = 0;                                 // of the bodies waiting
  bool ended = false;
};

namespace {

// The reader stops while this much waits, so that an editor that sends
// faster than the server answers cannot fill the memory.
constexpr std::size_t kWaitingMax = kMaxBody;

}  // namespace

Inbox::Inbox(std::FILE* in, Gate& gate) : queue_(std::make_shared<Queue>()) {
  std::thread([q = queue_, in, &gate] {
    bool farewell = false;
    for (;;) {
      Frame f = ReadFrame(in);
      if (f.status == Read::End) break;
      Message m;
      m.status = f.status;
      const std::size_t bytes = f.body.size();
      if (f.status == Read::Bad) {
        m.error = std::move(f.error);
      } else {
        try {
          m.json = Json::parse(f.body);
        } catch (const std::exception& e) {
          m.status = Read::Bad;
          m.error = std::string("the message is no JSON: ") + e.what();
        }
        f.body = std::string();
        if (IsExit(m.json)) farewell = true;
      }
      std::unique_lock<std::mutex> lock(q->mutex);
      q->changed.wait(lock, [&] { return q->bytes < kWaitingMax; });
      q->bytes += bytes;
      q->messages.emplace_back(std::move(m), bytes);
      lock.unlock();
      q->changed.notify_all();
    }
    gate.Ended(farewell);
    {
      std::lock_guard<std::mutex> lock(q->mutex);
      q->ended = true;
    }
    q->changed.notify_all();
  }).detach();
}

Inbox::Message Inbox::Next() {
  std::unique_lock<std::mutex> lock(queue_->mutex);
  queue_->changed.wait(lock, [&] { return !queue_->messages.empty() || queue_->ended; });
  if (queue_->messages.empty()) return {};
  Message m = std::move(queue_->messages.front().first);
  queue_->bytes -= queue_->messages.front().second;
  queue_->messages.pop_front();
  lock.unlock();
  queue_->changed.notify_all();
  return m;
}

}  // namespace lsp

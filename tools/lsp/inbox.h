// The editor's messages, read on a thread of their own: the server learns
// that its input has ended while it is busy checking a project, and a
// message is parsed while the one before it is answered.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "protocol.h"
#include "server.h"

namespace lsp {

// Between the checks of the server and the end of its input. An editor that
// has gone wants no more findings: once the input has ended without an exit
// notification, no check starts, and one underway ends the process at once
// with status 1 (nothing of it has been written then). After an exit
// notification the messages before it are all answered.
class Gate {
 public:
  // False once the input has ended without an exit notification; else a
  // check is underway until Leave.
  bool Enter();
  void Leave();
  // The input has ended; `farewell`: an exit notification came before.
  void Ended(bool farewell);

 private:
  std::mutex mutex_;
  bool ended_ = false;
  bool farewell_ = false;
  bool busy_ = false;
};

class Inbox {
 public:
  struct Message {
    Read status = Read::End;  // Ok: `json`; Bad: `error` says why
    Json json;
    std::string error;
  };

  // Starts reading `in`; tells `gate` (which outlives the reading) when
  // the input ends. The reading thread ends with the process.
  Inbox(std::FILE* in, Gate& gate);
  // The next message, waiting for it; End after the last.
  Message Next();

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
};

}  // namespace lsp

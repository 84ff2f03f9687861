// One Modbus connection of the simulator: a LAN controller's TCP link or
// the serial bus (RTU) all serial controllers share. Only the link's poller
// thread sends on it (writes are queued to that thread), and every request
// holds the link's lock from sending to the answer or the time-out, so
// there is never more than one request outstanding on it.
//
// The answer is read and checked here, not by libmodbus: its reader gives a
// time-out to each byte, so a device that sends one byte at a time is never
// late, and it takes a reply from another unit as the answer. Here the
// controller's time-out bounds the whole answer, and an answer counts only
// when it is whole and names the request's unit, transaction (TCP), function
// and, for a write, the address and value written. libmodbus opens the
// serial port and frames what is sent on it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/panel.h"

typedef struct _modbus modbus_t;

namespace sim {

// How a request ended.
struct Answer {
  Link state = Link::Unknown;  // Ok, Timeout, Exception or Error
  std::string detail;          // the error's text; empty when Ok
  // The whole request went out: a write whose answer is then wrong or
  // missing may have been carried out all the same.
  bool sent = false;
};

class Connection {
 public:
  // A TCP link to host:port.
  Connection(std::string host, int port);
  // The serial bus on `device` at `baud` with parity 'N', 'E' or 'O', 8 data
  // bits and 1 stop bit.
  Connection(std::string device, int baud, char parity);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Reads `count` registers (function 3) or flags (function 1) from `start`
  // of slave `slave`; the connection (when it has to be opened) and the
  // answer are each given `timeout_ms`. `out` gets the values (flags 0 or 1).
  Answer Read(int slave, bool flags, int start, int count, int timeout_ms, std::vector<std::uint16_t>& out);
  // Writes one register (function 6) or flag (function 5).
  Answer Write(int slave, bool flag, int address, std::uint16_t value, int timeout_ms);
  // Closes the connection; the next request opens it again.
  void Close();
  // Ends the request under way at once, and fails every later one, until
  // Resume(); may be called from any thread.
  void Cancel();
  void Resume();

  std::string Name() const;  // "host:port" or the device

 private:
  using Clock = std::chrono::steady_clock;
  enum class Wait { Ready, Late, Cancelled, Failed };

  Answer request(int slave, const std::vector<std::uint8_t>& pdu, int timeout_ms, std::vector<std::uint8_t>& reply);
  Answer open_locked(Clock::time_point deadline, int timeout_ms);
  Answer open_tcp_locked(Clock::time_point deadline, int timeout_ms);
  Answer send_locked(int slave, const std::vector<std::uint8_t>& pdu, Clock::time_point deadline);
  Answer receive_locked(int slave, Clock::time_point deadline, int timeout_ms, std::vector<std::uint8_t>& pdu);
  // Appends to `got` until it holds `want` bytes.
  Wait fill_locked(std::vector<std::uint8_t>& got, std::size_t want, Clock::time_point deadline);
  Wait wait_locked(short events, Clock::time_point deadline);
  void close_locked();

  bool tcp_;
  std::string where_;
  int port_ = 0;
  int baud_ = 0;
  char parity_ = 'N';
  std::mutex lock_;
  modbus_t* ctx_ = nullptr;  // the serial port
  int fd_ = -1;              // the TCP socket or the serial port's
  std::uint16_t transaction_ = 0;
  int cancel_fd_ = -1;  // an eventfd, readable while cancelled
  std::atomic<bool> cancelled_{false};
};

}  // namespace sim

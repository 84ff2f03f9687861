// One Modbus connection of the simulator: a LAN controller's TCP link or
// the serial bus (RTU) all serial controllers share, through libmodbus.
// Every request holds the link's lock from sending to the answer or the
// time-out, so there is never more than one request outstanding on it,
// whichever thread (a poller, a touch) asks.
#pragma once

#include <cstdint>
#include <functional>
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
  // of slave `slave`, waiting at most `timeout_ms` for the answer; `out`
  // gets the values (flags 0 or 1).
  Answer Read(int slave, bool flags, int start, int count, int timeout_ms, std::vector<std::uint16_t>& out);
  // Writes one register (function 6) or flag (function 5).
  Answer Write(int slave, bool flag, int address, std::uint16_t value, int timeout_ms);
  // Closes the connection; the next request opens it again.
  void Close();

  std::string Name() const;  // "host:port" or the device

 private:
  Answer request(int slave, int timeout_ms, const std::function<int(modbus_t*)>& call);
  Answer open_locked(int timeout_ms);
  void close_locked();

  bool tcp_;
  std::string where_;
  int port_ = 0;
  int baud_ = 0;
  char parity_ = 'N';
  std::mutex lock_;
  modbus_t* ctx_ = nullptr;
  bool connected_ = false;
};

// The link state of a failed libmodbus call by its errno.
Link StateOfErrno(int err);

}  // namespace sim

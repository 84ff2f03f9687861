#include "sim/link.h"

#include <modbus.h>

#include <cerrno>
#include <utility>

namespace sim {

namespace {

void set_timeout(modbus_t* ctx, int timeout_ms) {
  const int ms = timeout_ms > 0 ? timeout_ms : 1;
  modbus_set_response_timeout(ctx, static_cast<std::uint32_t>(ms / 1000), static_cast<std::uint32_t>(ms % 1000) * 1000);
}

Answer failed(int err) {
  Answer a;
  a.state = StateOfErrno(err);
  a.detail = modbus_strerror(err);
  return a;
}

}  // namespace

Link StateOfErrno(int err) {
  if (err == ETIMEDOUT) return Link::Timeout;
  if (err >= EMBXILFUN && err <= EMBXGTAR) return Link::Exception;
  return Link::Error;
}

Connection::Connection(std::string host, int port) : tcp_(true), where_(std::move(host)), port_(port) {}

Connection::Connection(std::string device, int baud, char parity)
    : tcp_(false), where_(std::move(device)), baud_(baud), parity_(parity) {}

Connection::~Connection() {
  std::lock_guard<std::mutex> hold(lock_);
  close_locked();
}

std::string Connection::Name() const { return tcp_ ? where_ + ":" + std::to_string(port_) : where_; }

void Connection::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  close_locked();
}

void Connection::close_locked() {
  if (!ctx_) return;
  if (connected_) modbus_close(ctx_);
  modbus_free(ctx_);
  ctx_ = nullptr;
  connected_ = false;
}

Answer Connection::open_locked(int timeout_ms) {
  if (connected_) return Answer{Link::Ok, {}};
  if (!ctx_) {
    ctx_ = tcp_ ? modbus_new_tcp_pi(where_.c_str(), std::to_string(port_).c_str())
                : modbus_new_rtu(where_.c_str(), baud_, parity_, 8, 1);
    if (!ctx_) return Answer{Link::Error, Name() + ": " + modbus_strerror(errno)};
  }
  // The connection is given as long as an answer (libmodbus waits the
  // response time-out for a TCP connection too).
  set_timeout(ctx_, timeout_ms);
  if (modbus_connect(ctx_) == -1) {
    const int err = errno;
    modbus_free(ctx_);
    ctx_ = nullptr;
    Answer a = failed(err);
    a.detail = Name() + ": " + a.detail;
    return a;
  }
  connected_ = true;
  return Answer{Link::Ok, {}};
}

Answer Connection::request(int slave, int timeout_ms, const std::function<int(modbus_t*)>& call) {
  std::lock_guard<std::mutex> hold(lock_);
  Answer opened = open_locked(timeout_ms);
  if (opened.state != Link::Ok) return opened;
  set_timeout(ctx_, timeout_ms);
  modbus_set_slave(ctx_, slave);
  errno = 0;
  if (call(ctx_) != -1) return Answer{Link::Ok, {}};
  const Answer a = failed(errno ? errno : EIO);
  if (a.state == Link::Exception) return a;
  // After a time-out a late answer could be taken for the next one's, and
  // after a broken reply the stream is out of step: a TCP link starts a new
  // connection, the serial bus drops what it has received.
  if (tcp_ || a.state == Link::Error) {
    close_locked();
  } else {
    modbus_flush(ctx_);
  }
  return a;
}

Answer Connection::Read(int slave, bool flags, int start, int count, int timeout_ms, std::vector<std::uint16_t>& out) {
  out.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  if (count <= 0) return Answer{Link::Ok, {}};
  if (flags) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(count), 0);
    const Answer a = request(slave, timeout_ms, [&](modbus_t* ctx) { return modbus_read_bits(ctx, start, count, bits.data()); });
    for (std::size_t i = 0; i < bits.size(); ++i) out[i] = bits[i] ? 1 : 0;
    return a;
  }
  return request(slave, timeout_ms, [&](modbus_t* ctx) { return modbus_read_registers(ctx, start, count, out.data()); });
}

Answer Connection::Write(int slave, bool flag, int address, std::uint16_t value, int timeout_ms) {
  return request(slave, timeout_ms, [&](modbus_t* ctx) {
    return flag ? modbus_write_bit(ctx, address, value ? 1 : 0) : modbus_write_register(ctx, address, value);
  });
}

}  // namespace sim

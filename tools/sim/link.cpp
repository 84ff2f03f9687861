/*
 * Sends one Modbus request at a time over TCP or a serial line and accepts only a reply that fits
 * it. Read and Write build a PDU and pass it to request, which under lock_ opens the link if
 * needed, sends the frame, collects the answer and has judge compare it with the request. Every
 * poll goes through wait_locked, which watches both the deadline and the cancel signal. fd_
 * doubles as the mark of an open link: it is -1 when closed, and the next request then opens it
 * again. Methods ending in _locked expect the caller to hold lock_, which is not recursive.
 */
#include "sim/link.h"

#include <modbus.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace sim {

namespace {

// The length field counts the unit byte as well as the PDU, though the unit is the last of these 7
// header bytes. A frame is therefore 6 + length bytes long, not 7 + length.
constexpr std::size_t kTcpHeader = 7;  // transaction, protocol, length, unit
constexpr std::size_t kMaxPdu = 253;

std::string ms(int timeout_ms) { return std::to_string(timeout_ms) + " ms"; }

// `sent` must be true only once the whole request has gone out, because a caller uses it to tell a
// write that cannot have been carried out from one that may have been.
Answer fault(Link state, std::string detail, bool sent) {
  Answer a;
  a.state = state;
  a.detail = std::move(detail);
  a.sent = sent;
  return a;
}

// The CRC of a Modbus RTU frame (polynomial 0xA001, reflected, from 0xFFFF).
std::uint16_t crc16(const std::uint8_t* p, std::size_t n) {
  // Each byte is mixed into the low end and shifted out to the right, so the result goes on the
  // wire low byte first. receive_locked puts the two bytes together in that order.
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = crc & 1 ? static_cast<std::uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// libmodbus numbers its own errors from MODBUS_ENOBASE, with the protocol's exception codes
// directly above it, so code 2 gives its text for an illegal data address. Code 9 is a gap in that
// list and codes from MODBUS_EXCEPTION_MAX up have no text; those are shown by number.
std::string exception_text(int code) {
  const bool named = code >= MODBUS_EXCEPTION_ILLEGAL_FUNCTION && code < MODBUS_EXCEPTION_MAX &&
                     code != MODBUS_EXCEPTION_NOT_DEFINED;
  return named ? modbus_strerror(MODBUS_ENOBASE + code) : "exception code " + std::to_string(code);
}

// What an answer's PDU says about the request `req`: Ok with the data, an
// exception, or a reply that does not answer it.
Answer judge(const std::vector<std::uint8_t>& req, const std::vector<std::uint8_t>& rsp) {
  // `req` must hold a full PDU as Read or Write builds it: the function, then two bytes of address
  // and two of count or value. Both PDUs come without unit, header or CRC, so the same checks
  // serve TCP and RTU.
  const int function = req[0];
  // An exception repeats the function with the top bit set, followed by one code byte: a refused
  // read of registers (3) comes back as 0x83. This test has to come first, since the next one
  // would report 0x83 as a wrong function.
  if (rsp.size() == 2 && rsp[0] == (function | 0x80)) return fault(Link::Exception, exception_text(rsp[1]), true);
  if (rsp.empty() || rsp[0] != function)
    return fault(Link::Error,
                 "the answer is of function " + std::to_string(rsp.empty() ? -1 : rsp[0]) + ", not " +
                     std::to_string(function),
                 true);
  if (function == 1 || function == 3) {
    // The expected size comes from the request, not from the reply's own count byte. Ten flags
    // need (10 + 7) / 8 = 2 data bytes and so a reply of 4 bytes; ten registers need 20 and a
    // reply of 22.
    const int count = req[3] << 8 | req[4];
    const std::size_t bytes = function == 1 ? static_cast<std::size_t>((count + 7) / 8) : 2u * count;
    if (rsp.size() != 2 + bytes || rsp[1] != bytes)
      return fault(Link::Error, "the answer holds " + std::to_string(rsp.size() < 2 ? 0 : rsp[1]) +
                                    " data bytes, not " + std::to_string(bytes), true);
  } else if (rsp != req) {
    // The reply to a write of one flag or register is an exact copy of the request, so comparing
    // the whole PDU covers address and value together.
    return fault(Link::Error, "the answer does not repeat the address and value written", true);
  }
  return Answer{Link::Ok, {}, true};
}

}  // namespace

// Nothing is opened here; the first request does that. Only the eventfd is made now, so that
// Cancel has something to signal before any connection exists. It is non-blocking so that neither
// Cancel nor Resume can hang on it.
Connection::Connection(std::string host, int port)
    : tcp_(true), where_(std::move(host)), port_(port), cancel_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Connection::Connection(std::string device, int baud, char parity)
    : tcp_(false), where_(std::move(device)), baud_(baud), parity_(parity),
      cancel_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Taking the lock waits for a request still under way, which would otherwise lose its descriptor
// in mid-use. Calling Cancel first keeps that wait short.
Connection::~Connection() {
  std::lock_guard<std::mutex> hold(lock_);
  close_locked();
  if (cancel_fd_ >= 0) ::close(cancel_fd_);
}

// Takes no lock, because where_ and port_ do not change after construction. The methods that
// already hold lock_ rely on this when they build their error texts.
std::string Connection::Name() const { return tcp_ ? where_ + ":" + std::to_string(port_) : where_; }

// Waits for the request under way, since that holds the lock until it ends. Cancel is the call
// that cuts a request short.
void Connection::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  close_locked();
}

// Must not take lock_: the request to be ended holds it, and Cancel would then wait for the very
// thing it is meant to stop. The flag is set before the eventfd is written, so a thread woken by
// the eventfd finds the flag set too.
void Connection::Cancel() {
  cancelled_ = true;
  const std::uint64_t one = 1;
  if (cancel_fd_ >= 0 && ::write(cancel_fd_, &one, sizeof one) < 0) {
    // Already signalled (the counter is full) or no eventfd: the flag
    // alone ends the request at its next wait.
  }
}

// One read sets the eventfd's counter back to zero however many times Cancel was called. Without
// it the descriptor would stay readable and every later wait would end as cancelled, even with the
// flag cleared.
void Connection::Resume() {
  cancelled_ = false;
  std::uint64_t n = 0;
  if (cancel_fd_ >= 0 && ::read(cancel_fd_, &n, sizeof n) < 0) {
    // Nothing was signalled.
  }
}

// For a serial port the descriptor belongs to the libmodbus context and fd_ is only a copy of its
// number, so modbus_close closes it and a second close here could hit a descriptor reused
// elsewhere. A TCP socket has no context and is closed directly. Calling this on a closed link
// does nothing.
void Connection::close_locked() {
  if (ctx_) {
    modbus_close(ctx_);
    modbus_free(ctx_);
    ctx_ = nullptr;
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
}

// Ready means that the caller should try its call again, not that it will succeed: poll also
// reports errors and hang-ups, which the next read or send then returns. The flag is looked at
// before each poll, so a Cancel made between two waits is not missed.
Connection::Wait Connection::wait_locked(short events, Clock::time_point deadline) {
  for (;;) {
    if (cancelled_) return Wait::Cancelled;
    // Rounded up so that a remainder below a millisecond still counts: 0.3 ms left becomes 1, not
    // 0, which would end the wait as late before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Wait::Late;
    pollfd p[2] = {{fd_, events, 0}, {cancel_fd_, POLLIN, 0}};
    // Each poll lasts 100 ms at most, so that without an eventfd the cancel flag is still noticed
    // within that time. With 250 ms left the waits are at most 100, 100 and about 50 ms.
    const int n = ::poll(p, cancel_fd_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 100)));
    if (n < 0 && errno != EINTR) return Wait::Failed;
    // Tested before the link's own descriptor, so a cancel wins even when data has arrived in the
    // same poll.
    if (n > 0 && p[1].revents) return Wait::Cancelled;
    if (n > 0 && p[0].revents) return Wait::Ready;
  }
}

// Tries the host's addresses in turn until one connects, and leaves fd_ at -1 if none does. They
// share one deadline, so an address that does not respond uses up the time of those after it.
Answer Connection::open_tcp_locked(Clock::time_point deadline, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int gai = getaddrinfo(where_.c_str(), std::to_string(port_).c_str(), &hints, &found);
  if (gai != 0) return fault(Link::Error, Name() + ": " + gai_strerror(gai), false);
  // Stands only if the loop finds nothing to try. Each failed address replaces it, so the caller
  // is told of the last failure.
  Answer a = fault(Link::Error, Name() + ": no address", false);
  for (addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
    fd_ = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd_ < 0) {
      a = fault(Link::Error, Name() + ": " + std::strerror(errno), false);
      continue;
    }
    // The socket is non-blocking, so connect normally returns EINPROGRESS and the outcome is known
    // only later. That lets the wait obey the deadline and Cancel, which a blocking connect would
    // not.
    int err = ::connect(fd_, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
      // A socket becomes writable when the connection is made and also when it has failed, so
      // SO_ERROR has to be read to tell the two apart: 0 means connected. If the wait itself ended
      // badly, err becomes -1, which closes the socket below but keeps the message already put in
      // `a`.
      const Wait w = wait_locked(POLLOUT, deadline);
      socklen_t len = sizeof err;
      if (w == Wait::Ready) getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
      else if (w == Wait::Late) a = fault(Link::Timeout, Name() + ": no connection within " + ms(timeout_ms), false);
      else a = fault(Link::Error, Name() + ": the link is closing", false);
      if (w != Wait::Ready) err = -1;
    }
    if (err > 0) a = fault(Link::Error, Name() + ": " + std::strerror(err), false);
    if (err != 0) {
      ::close(fd_);
      // Back to -1 both to let the loop go on to the next address and to keep a closed descriptor
      // from passing for an open link.
      fd_ = -1;
    }
  }
  freeaddrinfo(found);
  if (fd_ < 0) return a;
  // A request is one small frame: it goes at once, not after the previous
  // one's acknowledgement.
  const int yes = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return Answer{Link::Ok, {}, false};
}

// An open link is used again as it is; a peer that has closed it meanwhile shows only when the
// request is sent or answered. `sent` stays false in these answers because no request byte has
// gone out yet.
Answer Connection::open_locked(Clock::time_point deadline, int timeout_ms) {
  if (fd_ >= 0) return Answer{Link::Ok, {}, false};
  if (tcp_) return open_tcp_locked(deadline, timeout_ms);
  ctx_ = modbus_new_rtu(where_.c_str(), baud_, parity_, 8, 1);
  if (!ctx_) return fault(Link::Error, Name() + ": " + modbus_strerror(errno), false);
  if (modbus_connect(ctx_) == -1) {
    // errno is kept aside because the calls that follow may change it before its text is made.
    const int err = errno;
    modbus_free(ctx_);
    ctx_ = nullptr;
    return fault(Link::Error, Name() + ": " + modbus_strerror(err), false);
  }
  fd_ = modbus_get_socket(ctx_);
  return Answer{Link::Ok, {}, false};
}

// Ok here means only that the whole frame was handed to the system. `pdu` starts at the function
// code; the unit and the framing are added here.
Answer Connection::send_locked(int slave, const std::vector<std::uint8_t>& pdu, Clock::time_point deadline) {
  std::vector<std::uint8_t> frame;
  if (!tcp_) {
    // What is left of an answer that came too late is not the next one's.
    tcflush(fd_, TCIFLUSH);
    // libmodbus is given unit and PDU and adds the CRC itself, so none is appended here.
    frame.push_back(static_cast<std::uint8_t>(slave));
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    if (modbus_send_raw_request(ctx_, frame.data(), static_cast<int>(frame.size())) == -1)
      return fault(Link::Error, Name() + ": " + modbus_strerror(errno), false);
    return Answer{Link::Ok, {}, true};
  }
  // Wraps from 65535 to 0, which does no harm: the number only has to differ from those of recent
  // requests for an old answer to be recognised.
  ++transaction_;
  const std::size_t length = pdu.size() + 1;
  // Numbers go high byte first, and the two zeros are the protocol number of Modbus. For a read or
  // write the PDU is 5 bytes, so length is 6 and the frame 12 bytes; transaction 258 goes out as
  // 1, 2.
  frame = {static_cast<std::uint8_t>(transaction_ >> 8), static_cast<std::uint8_t>(transaction_), 0, 0,
           static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(slave)};
  frame.insert(frame.end(), pdu.begin(), pdu.end());
  for (std::size_t at = 0; at < frame.size();) {
    // The system may take only part of the frame, so `at` keeps the place. MSG_NOSIGNAL turns a
    // connection closed by the peer into an error return instead of a SIGPIPE that could end the
    // process. If sending stops halfway, request closes the link, so no later frame follows the
    // fragment.
    const ssize_t n = ::send(fd_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      return fault(Link::Error, Name() + ": " + std::strerror(errno), false);
    const Wait w = wait_locked(POLLOUT, deadline);
    if (w == Wait::Late) return fault(Link::Timeout, Name() + ": the request could not be sent in time", false);
    if (w != Wait::Ready) return fault(Link::Error, Name() + ": the link is closing", false);
  }
  return Answer{Link::Ok, {}, true};
}

// `want` is the total size, not the number of bytes to add, so a caller can raise it step by step
// as it learns the frame's length. On any result but Ready, `got` keeps what did arrive, which the
// time-out message counts.
Connection::Wait Connection::fill_locked(std::vector<std::uint8_t>& got, std::size_t want, Clock::time_point deadline) {
  std::uint8_t buf[260];
  while (got.size() < want) {
    // Never reads past `want`, so bytes beyond the frame being collected stay in the system's
    // buffer.
    const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, want - got.size()));
    if (n > 0) {
      got.insert(got.end(), buf, buf + n);
      continue;
    }
    // A TCP peer that has closed reads 0; a serial port with nothing there
    // reads 0 too, and is waited on.
    if (n == 0 && tcp_) return Wait::Failed;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Wait::Failed;
    const Wait w = wait_locked(POLLIN, deadline);
    if (w != Wait::Ready) return w;
  }
  return Wait::Ready;
}

Answer Connection::receive_locked(int slave, Clock::time_point deadline, int timeout_ms,
                                  std::vector<std::uint8_t>& pdu) {
  std::vector<std::uint8_t> got;
  // Turns a wait that failed into an answer. It captures `got` by reference and so tells silence
  // from an answer that broke off. `sent` is true throughout, as receiving starts only after the
  // whole request has gone out.
  const auto ended = [&](Wait w) {
    if (w == Wait::Late)
      return fault(Link::Timeout,
                   got.empty() ? "no answer within " + ms(timeout_ms)
                               : "the answer was not whole within " + ms(timeout_ms) + " (" +
                                     std::to_string(got.size()) + " bytes)",
                   true);
    if (w == Wait::Cancelled) return fault(Link::Error, "the link is closing", true);
    return fault(Link::Error, Name() + ": the connection was lost", true);
  };
  if (tcp_) {
    Wait w = fill_locked(got, kTcpHeader, deadline);
    if (w != Wait::Ready) return ended(w);
    // Both sides of the exchange send these fields high byte first: bytes 1 and 2 give transaction
    // 258.
    const int transaction = got[0] << 8 | got[1], protocol = got[2] << 8 | got[3], length = got[4] << 8 | got[5];
    if (protocol != 0) return fault(Link::Error, "the answer is no Modbus TCP frame (protocol " +
                                                     std::to_string(protocol) + ")", true);
    // The shortest reply has a unit and one PDU byte, the longest a unit and 253. The check comes
    // before the next read so that a nonsense length is not waited for until the deadline.
    if (length < 2 || static_cast<std::size_t>(length) > kMaxPdu + 1)
      return fault(Link::Error, "the answer's length " + std::to_string(length) + " is no Modbus frame's", true);
    // Six bytes come before the part that length counts. An answer with two registers has a PDU of
    // 6 bytes, so length is 7 and the frame 13 bytes, of which 7 are already here.
    w = fill_locked(got, kTcpHeader - 1 + static_cast<std::size_t>(length), deadline);
    if (w != Wait::Ready) return ended(w);
    if (transaction != transaction_)
      return fault(Link::Error, "the answer is to transaction " + std::to_string(transaction) + ", not " +
                                    std::to_string(transaction_), true);
    if (got[6] != slave)
      return fault(Link::Error, "the answer came from unit " + std::to_string(got[6]) + ", not " +
                                    std::to_string(slave), true);
    pdu.assign(got.begin() + kTcpHeader, got.end());
    return Answer{Link::Ok, {}, true};
  }
  // RTU: the length follows from the function, and for a read from the
  // count of data bytes; a CRC ends the frame.
  Wait w = fill_locked(got, 2, deadline);
  if (w != Wait::Ready) return ended(w);
  // The function byte is used here only to find the frame's size; whether it is the function asked
  // for is left to judge, once the CRC has shown that the byte arrived intact.
  const int function = got[1];
  std::size_t whole = 0;
  if (function & 0x80) {
    // Unit, function, exception code and two CRC bytes.
    whole = 5;
  } else if (function == 1 || function == 3) {
    if ((w = fill_locked(got, 3, deadline)) != Wait::Ready) return ended(w);
    // Unit, function, count byte and two CRC bytes surround the data: for ten registers got[2] is
    // 20 and the frame 25 bytes.
    whole = 5u + got[2];
  } else if (function == 5 || function == 6) {
    // A write is echoed: unit, function, two bytes of address, two of value and the CRC.
    whole = 8;
  } else {
    // Without a known function there is no way to tell where the frame ends, so nothing more is
    // read.
    return fault(Link::Error, "the answer is of function " + std::to_string(function), true);
  }
  if ((w = fill_locked(got, whole, deadline)) != Wait::Ready) return ended(w);
  if (crc16(got.data(), whole - 2) != (got[whole - 2] | got[whole - 1] << 8))
    return fault(Link::Error, "the answer's CRC is wrong", true);
  if (got[0] != slave)
    return fault(Link::Error, "the answer came from slave " + std::to_string(got[0]) + ", not " +
                                  std::to_string(slave), true);
  // Drops the unit in front and the CRC behind, leaving the same form of PDU as the TCP branch.
  pdu.assign(got.begin() + 1, got.end() - 2);
  return Answer{Link::Ok, {}, true};
}

// Makes one attempt and never repeats it, so a write whose answer is lost is not carried out
// twice. `reply` is changed only when the result is Ok.
Answer Connection::request(int slave, const std::vector<std::uint8_t>& pdu, int timeout_ms,
                           std::vector<std::uint8_t>& reply) {
  std::lock_guard<std::mutex> hold(lock_);
  if (timeout_ms <= 0) timeout_ms = 1;
  const auto tout = std::chrono::milliseconds(timeout_ms);
  if (cancelled_) return fault(Link::Error, "the link is closing", false);
  // Opening has a deadline of its own, and a new one is set afterwards for sending and receiving
  // together. With 500 ms, a link that takes 400 ms to connect still leaves the controller its
  // full 500 ms to answer.
  const Answer opened = open_locked(Clock::now() + tout, timeout_ms);
  if (opened.state != Link::Ok) return opened;
  const Clock::time_point deadline = Clock::now() + tout;
  Answer a = send_locked(slave, pdu, deadline);
  std::vector<std::uint8_t> rsp;
  if (a.state == Link::Ok) a = receive_locked(slave, deadline, timeout_ms, rsp);
  if (a.state == Link::Ok) a = judge(pdu, rsp);
  if (a.state == Link::Ok) {
    reply = std::move(rsp);
    return a;
  }
  // After a time-out a late answer could be taken for the next one's, and
  // after a broken answer the stream is out of step: a TCP link starts a new
  // connection (the serial bus drops what it holds before each request).
  if (tcp_ && a.state != Link::Exception) close_locked();
  return a;
}

// The PDU is the function, then start and count, high byte first: ten registers from 300 are 3, 1,
// 44, 0, 10.
Answer Connection::Read(int slave, bool flags, int start, int count, int timeout_ms, std::vector<std::uint16_t>& out) {
  // Filled before anything can fail, so after an error the caller finds `count` zeros rather than
  // older values; only the returned state tells them from real ones.
  out.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  // Ok without any traffic, so this result does not show that the controller can be reached.
  if (count <= 0) return Answer{Link::Ok, {}, false};
  const std::vector<std::uint8_t> pdu = {static_cast<std::uint8_t>(flags ? 1 : 3), static_cast<std::uint8_t>(start >> 8),
                                         static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(count >> 8),
                                         static_cast<std::uint8_t>(count)};
  std::vector<std::uint8_t> rsp;
  const Answer a = request(slave, pdu, timeout_ms, rsp);
  if (a.state != Link::Ok) return a;
  // Data starts at rsp[2], after the function and the count byte. Flags are packed from the lowest
  // bit up, so flag 10 is bit 2 of rsp[3]; registers come high byte first, so register 1 is made
  // of rsp[4] and rsp[5].
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = flags ? rsp[2 + i / 8] >> (i % 8) & 1 : static_cast<std::uint16_t>(rsp[2 + 2 * i] << 8 | rsp[3 + 2 * i]);
  return a;
}

Answer Connection::Write(int slave, bool flag, int address, std::uint16_t value, int timeout_ms) {
  // On the wire a flag is set by 0xFF00 and cleared by 0, so any value but 0 counts as on; a
  // register's value goes out unchanged.
  const std::uint16_t v = flag ? (value ? 0xFF00 : 0x0000) : value;
  const std::vector<std::uint8_t> pdu = {static_cast<std::uint8_t>(flag ? 5 : 6), static_cast<std::uint8_t>(address >> 8),
                                         static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v)};
  std::vector<std::uint8_t> rsp;
  return request(slave, pdu, timeout_ms, rsp);
}

}  // namespace sim

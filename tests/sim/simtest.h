// Helpers of the vxc-sim tests: small projects written and compiled in the
// test's own folder, Modbus servers on 127.0.0.1 (libmodbus) that record
// every request they see, and a serial line made of two pseudo-terminals
// (socat).
#pragma once

#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dump/decode.h"
#include "dump/image.h"
#include "dump/dumptest.h"
#include "sim/panel.h"

namespace simtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether a test that needs an outside program may skip when it is missing:
// everywhere but on CI.
inline bool may_skip() { return std::getenv("CI") == nullptr; }

// One controller file.
struct Ster {
  int slave = 1;
  bool lan = true;
  int tout = 300;
  int dadr = 0, dsize = 200, fadr = 1000, fsize = 64, status = 0;
  std::string dformat = "u2";
};

// Writes projekt.txt and ster<N>.txt for `controllers`, and ekran<N>.txt
// for each of `screens`, into `dir`.
inline void write_project(const fs::path& dir, const std::vector<Ster>& controllers,
                          const std::vector<std::string>& screens, const char* com_v = "9600") {
  vxctest::write_file(dir / "projekt.txt",
                      "ID=1\nNAZWA=Sim\nWERSJA=1.0\nPASS1=1111\nPASS2=2222\nPASS3=3333\nKOLOR_TLO=0,0,0\n"
                      "KOLOR_SYS=255,255,255\nEKRANY=" +
                          std::to_string(screens.size()) + "\nSTER=" + std::to_string(controllers.size()) +
                          "\nCOM_DATA=8n1\nCOM_V=" + com_v + "\n");
  for (std::size_t i = 0; i < controllers.size(); ++i) {
    const Ster& s = controllers[i];
    vxctest::write_file(dir / ("ster" + std::to_string(i) + ".txt"),
                        "SL_ADR=" + std::to_string(s.slave) + "\nSL_DFORMAT=" + s.dformat +
                            "\nSL_DADR=" + std::to_string(s.dadr) + "\nSL_DSIZE=" + std::to_string(s.dsize) +
                            "\nSL_FADR=" + std::to_string(s.fadr) + "\nSL_FSIZE=" + std::to_string(s.fsize) +
                            "\nADR_STATUS=" + std::to_string(s.status) + "\nMAG=" + (s.lan ? "lan" : "com") +
                            "\nTOUT=" + std::to_string(s.tout) + "\nIP=127.0.0.1\n");
  }
  for (std::size_t i = 0; i < screens.size(); ++i)
    vxctest::write_file(dir / ("ekran" + std::to_string(i) + ".txt"), screens[i]);
}

// A numeric field showing register or flag `adr` of controller `ster`.
inline std::string var16(const std::string& name, int ster, int adr, const char* akcja = "brak", int min = -99,
                         int max = 999, const std::string& enable = "") {
  return "<" + name + ">\nTYP=VAR16\nNAZWA=" + name + "\nX=10\nY=10\nROWNAJ=do lewej\nMIN=" + std::to_string(min) +
         "\nMAX=" + std::to_string(max) + "\nFORMAT=fx3\nFONT=16\nKOLOR=255,255,255\nAKCJA=" + akcja +
         "\nSTER=" + std::to_string(ster) + "\nADR=" + std::to_string(adr) + "\n" +
         (enable.empty() ? "" : "ENABLE=" + enable + "\n") + "</>\n";
}

// The compiled image of the project in `dir`, decoded.
struct Compiled {
  dump::Image img;
  dump::Dump d;
};
inline std::unique_ptr<Compiled> compile_and_load(const fs::path& dir) {
  if (!vxctest::compile(dir)) return nullptr;
  auto c = std::make_unique<Compiled>();
  c->img = dump::ReadFlashFile(dir / "kavon.bin");
  c->d = dump::Decode(c->img, nullptr);
  return c;
}

// Polls `done` every 10 ms for at most `limit`.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// A request a server saw.
struct Seen {
  int function = 0;
  int address = 0;
  int count = 0;  // reads: the count; writes: the value
  bool operator==(const Seen&) const = default;
};

// A Modbus server on 127.0.0.1: Modbus TCP on a free port, or RTU on a
// serial device. It answers as `mode` says and records every request.
class Server {
 public:
  enum class Mode { Answer, Exception, Silent, Junk };

  // TCP; `port` 0 takes a free one.
  explicit Server(Mode mode = Mode::Answer, int port = 0) : mode_(mode) {
    map_ = modbus_mapping_new(10000, 0, 10000, 0);
    ctx_ = modbus_new_tcp("127.0.0.1", port);
    listen_ = modbus_tcp_listen(ctx_, 4);
    if (listen_ < 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port << ": " << modbus_strerror(errno);
      return;
    }
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve_tcp(); });
  }
  // RTU on `device` as slave `slave`.
  Server(const std::string& device, int slave, int baud) : mode_(Mode::Answer) {
    map_ = modbus_mapping_new(10000, 0, 10000, 0);
    ctx_ = modbus_new_rtu(device.c_str(), baud, 'N', 8, 1);
    modbus_set_slave(ctx_, slave);
    if (!ctx_ || modbus_connect(ctx_) == -1) {
      ADD_FAILURE() << "cannot open " << device << ": " << modbus_strerror(errno);
      return;
    }
    thread_ = std::thread([this] { serve_rtu(); });
  }
  ~Server() {
    Stop();
    if (ctx_) modbus_free(ctx_);
    if (map_) modbus_mapping_free(map_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : clients_) ::close(fd);
    clients_.clear();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
    if (ctx_ && rtu_open_) modbus_close(ctx_);
    rtu_open_ = false;
  }

  void set_register(int address, std::uint16_t value) {
    std::lock_guard<std::mutex> hold(lock_);
    map_->tab_registers[address] = value;
  }
  std::uint16_t register_at(int address) {
    std::lock_guard<std::mutex> hold(lock_);
    return map_->tab_registers[address];
  }
  void set_flag(int address, bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    map_->tab_bits[address] = on ? 1 : 0;
  }
  bool flag_at(int address) {
    std::lock_guard<std::mutex> hold(lock_);
    return map_->tab_bits[address] != 0;
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  void forget() {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
  }
  // The most requests that were waiting for an answer at one time.
  int most_outstanding() const { return most_outstanding_; }

 private:
  // Handles one request waiting on the context's socket; false when the
  // peer is gone.
  bool one(int header) {
    std::uint8_t q[MODBUS_TCP_MAX_ADU_LENGTH];
    const int n = modbus_receive(ctx_, q);
    if (n == -1) return false;
    if (n == 0) return true;  // for another slave
    std::lock_guard<std::mutex> hold(lock_);
    seen_.push_back(Seen{q[header], q[header + 1] << 8 | q[header + 2], q[header + 3] << 8 | q[header + 4]});
    switch (mode_) {
      case Mode::Answer: modbus_reply(ctx_, q, n, map_); break;
      case Mode::Exception: modbus_reply_exception(ctx_, q, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS); break;
      case Mode::Silent:
        ++outstanding_[modbus_get_socket(ctx_)];
        for (const auto& [fd, waiting] : outstanding_) most_outstanding_ = std::max(most_outstanding_.load(), waiting);
        break;
      case Mode::Junk: {
        const std::uint8_t junk[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x05, 0x09, 0x99, 0x42, 0x42, 0x42};
        if (::send(modbus_get_socket(ctx_), junk, sizeof junk, MSG_NOSIGNAL) < 0) return false;
        break;
      }
    }
    return true;
  }

  void serve_tcp() {
    while (!stop_) {
      fd_set r;
      FD_ZERO(&r);
      FD_SET(listen_, &r);
      int top = listen_;
      for (int fd : clients_) {
        FD_SET(fd, &r);
        top = std::max(top, fd);
      }
      timeval tv{0, 20000};
      if (select(top + 1, &r, nullptr, nullptr, &tv) <= 0) continue;
      if (FD_ISSET(listen_, &r)) {
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd >= 0) clients_.push_back(fd);
      }
      for (std::size_t i = 0; i < clients_.size();) {
        const int fd = clients_[i];
        if (FD_ISSET(fd, &r)) {
          modbus_set_socket(ctx_, fd);
          if (!one(MODBUS_TCP_HEADER_LENGTH)) {
            ::close(fd);
            {
              std::lock_guard<std::mutex> hold(lock_);
              outstanding_.erase(fd);
            }
            clients_.erase(clients_.begin() + static_cast<long>(i));
            continue;
          }
        }
        ++i;
      }
    }
  }

  void serve_rtu() {
    rtu_open_ = true;
    const int fd = modbus_get_socket(ctx_);
    while (!stop_) {
      fd_set r;
      FD_ZERO(&r);
      FD_SET(fd, &r);
      timeval tv{0, 20000};
      if (select(fd + 1, &r, nullptr, nullptr, &tv) <= 0) continue;
      one(1);
    }
  }

  static constexpr int MODBUS_TCP_HEADER_LENGTH = 7;
  Mode mode_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* map_ = nullptr;
  int listen_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> rtu_open_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<Seen> seen_;
  std::map<int, int> outstanding_;
  std::atomic<int> most_outstanding_{0};
};

// A Modbus TCP device of the test's own on 127.0.0.1 (a free port), for
// answers libmodbus's server never gives: `answer` turns each request frame
// (MBAP header and PDU) into the bytes sent back, each after `gap` (0: all
// at once). Every wait is bounded; the destructor ends it.
class FakeDevice {
 public:
  using Frame = std::vector<std::uint8_t>;
  explicit FakeDevice(std::function<Frame(const Frame&)> answer, std::chrono::milliseconds gap = 0ms)
      : answer_(std::move(answer)), gap_(gap) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "the fake device cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;
  int port() const { return port_; }
  int requests() const { return requests_; }

  // A well-formed answer to `req`: its header with the length of `pdu`.
  static Frame reply(const Frame& req, const Frame& pdu, int unit = -1, int transaction = -1) {
    Frame f(req.begin(), req.begin() + 7);
    if (transaction >= 0) {
      f[0] = static_cast<std::uint8_t>(transaction >> 8);
      f[1] = static_cast<std::uint8_t>(transaction);
    }
    f[4] = static_cast<std::uint8_t>((pdu.size() + 1) >> 8);
    f[5] = static_cast<std::uint8_t>(pdu.size() + 1);
    if (unit >= 0) f[6] = static_cast<std::uint8_t>(unit);
    for (const std::uint8_t b : pdu) f.push_back(b);
    return f;
  }
  // The PDU answering a read of registers with `value` in each.
  static Frame registers(const Frame& req, std::uint16_t value) {
    const int count = req[10] << 8 | req[11];
    Frame pdu{req[7], static_cast<std::uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) {
      pdu.push_back(static_cast<std::uint8_t>(value >> 8));
      pdu.push_back(static_cast<std::uint8_t>(value));
    }
    return pdu;
  }

 private:
  // Reads until `f` holds `n` bytes; false when the peer is gone or the
  // device stops.
  bool fill(int fd, Frame& f, std::size_t n) {
    while (f.size() < n && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::uint8_t b[260];
      const ssize_t got = ::recv(fd, b, std::min(sizeof b, n - f.size()), 0);
      if (got <= 0) return false;
      f.insert(f.end(), b, b + got);
    }
    return f.size() == n;
  }
  void serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      for (Frame req; fill(fd, req, 7) && fill(fd, req, 6u + (req[4] << 8 | req[5])); req.clear()) {
        ++requests_;
        const Frame out = answer_(req);
        for (std::size_t at = 0; at < out.size() && !stop_;) {
          const std::size_t n = gap_.count() ? 1 : out.size();
          if (gap_.count()) std::this_thread::sleep_for(gap_);
          if (::send(fd, out.data() + at, n, MSG_NOSIGNAL) <= 0) break;
          at += n;
        }
      }
      ::close(fd);
    }
  }
  std::function<Frame(const Frame&)> answer_;
  std::chrono::milliseconds gap_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Two pseudo-terminals joined by socat, as links `a` and `b` in `dir`;
// `ok()` false when socat is missing or did not start.
class SerialPair {
 public:
  explicit SerialPair(const fs::path& dir) : a_(dir / "tty_a"), b_(dir / "tty_b") {
    if (std::system("command -v socat >/dev/null 2>&1") != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const std::string left = "pty,raw,echo=0,link=" + a_.string();
      const std::string right = "pty,raw,echo=0,link=" + b_.string();
      std::freopen("/dev/null", "w", stderr);
      execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ok_ = pid_ > 0 && eventually([&] { return fs::exists(a_) && fs::exists(b_); }, 5000ms);
  }
  ~SerialPair() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }
  std::string a() const { return a_.string(); }
  std::string b() const { return b_.string(); }

 private:
  fs::path a_, b_;
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace simtest

#include "sim/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "dump/json.h"
#include "preview/pngfile.h"
#include "preview/render.h"
#include "sim/page.h"
#include "sim/touch.h"

namespace sim {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// The simulated memory's side table shows at most this many registers and
// flags of the shown screen.
constexpr std::size_t kMemoryRows = 1024;
// An event stream ends after this long (the page's EventSource opens the
// next one at once), so that no stream holds a thread for ever; between two
// events there is at least kEventGap, and a comment keeps an idle stream open.
constexpr auto kStreamLife = std::chrono::seconds(60);
constexpr auto kEventGap = std::chrono::milliseconds(100);
constexpr auto kHeartbeat = std::chrono::seconds(10);
constexpr auto kWaitStep = std::chrono::milliseconds(200);

// The method each path is served for; HEAD is served with GET (but for the
// event stream).
const std::map<std::string, std::string>& Routes() {
  static const std::map<std::string, std::string> routes = {
      {"/", "GET"},      {"/screen.png", "GET"}, {"/state", "GET"},   {"/events", "GET"},
      {"/touch", "POST"}, {"/enter", "POST"},     {"/memory", "POST"},
  };
  return routes;
}

// An error's body, as every error is answered.
std::string ErrorBody(const std::string& message) {
  const Json j = {{"ok", false}, {"message", message}};
  return j.dump(-1, ' ', true, Json::error_handler_t::replace) + "\n";
}

void Reply(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(ErrorBody(message), "application/json");
}

void ReplyJson(httplib::Response& res, const Json& j) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  res.set_content(j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", "application/json");
}

// The body of a POST as a JSON object, or nullopt with the reply 400 given.
std::optional<Json> BodyObject(const httplib::Request& req, httplib::Response& res) {
  Json j = Json::parse(req.body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Reply(res, 400, "the body is no JSON object");
    return std::nullopt;
  }
  return j;
}

// Member `key` of `j` as a whole number from `lo` to `hi`; a missing one is
// `fallback` when given, else (like any other bad one) the reply 400.
std::optional<long long> Member(const Json& j, const char* key, long long lo, long long hi, httplib::Response& res,
                                std::optional<long long> fallback = std::nullopt) {
  const auto it = j.find(key);
  if (it == j.end()) {
    if (fallback) return fallback;
    Reply(res, 400, std::string("\"") + key + "\" is missing");
    return std::nullopt;
  }
  long long v = 0;
  if (it->is_number_integer()) {
    v = it->get<long long>();
  } else if (it->is_number_unsigned()) {
    const auto u = it->get<unsigned long long>();
    v = u > static_cast<unsigned long long>(hi) ? hi + 1 : static_cast<long long>(u);
  } else {
    Reply(res, 400, std::string("\"") + key + "\" is no whole number");
    return std::nullopt;
  }
  if (v < lo || v > hi) {
    Reply(res, 400, std::string("\"") + key + "\" is out of its range " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    return std::nullopt;
  }
  return v;
}

// A Host header or an Origin's authority (host and port), lower case.
std::string Authority(std::string s) {
  const std::size_t scheme = s.find("://");
  if (scheme != std::string::npos) s.erase(0, scheme + 3);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The host part of a Host header or an Origin, lower case, without the port.
std::string HostName(std::string s) {
  s = Authority(s);
  if (!s.empty() && s.front() == '[') {
    const std::size_t end = s.find(']');
    s = end == std::string::npos ? s : s.substr(0, end + 1);
  } else {
    const std::size_t colon = s.find(':');
    if (colon != std::string::npos) s.erase(colon);
  }
  return s;
}


// A field of an object's record by its key, or nullptr.
const dump::Field* FieldOf(const dump::Object& o, const std::string& key) {
  for (const dump::Field& f : o.fields)
    if (f.key == key) return &f;
  return nullptr;
}

// A field's number: a number's value, a word's code.
long long FieldNumber(const dump::Field* f, long long fallback) {
  if (!f) return fallback;
  const Json& v = f->value.is_object() && f->value.contains("code") ? f->value["code"] : f->value;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_unsigned()) return static_cast<long long>(v.get<unsigned long long>());
  return fallback;
}

// How the page passes a click on an object to the panel: "edit" opens an
// input for a value (a numeric field or a list with AKCJA=edit, the password
// object), "touch" is a touch (action areas, keys, a title bar's icons),
// "none" shows what the panel says when it is touched all the same.
Json InputOf(const dump::Object& o) {
  if (!o.decoded) return {{"kind", "none"}};
  if (FieldNumber(FieldOf(o, "AKCJA"), 0) != 0) {
    Json j = {{"kind", "edit"}};
    if (const dump::Field* f = FieldOf(o, "MIN")) j["min"] = FieldNumber(f, -32768);
    if (const dump::Field* f = FieldOf(o, "MAX")) j["max"] = FieldNumber(f, 32767);
    return j;
  }
  const std::string& t = o.type;
  if (t == "PASS") return {{"kind", "edit"}};
  if (t.rfind("AKCJA_", 0) == 0 || t.rfind("KLAWISZ_", 0) == 0 || t == "NAGLOWEK")
    return {{"kind", "touch"}};
  return {{"kind", "none"}};
}

// The bytes a request may take on the wire besides its head: the body and,
// sent in chunks, their size lines (a body of one-byte chunks is six times
// its size).
constexpr std::size_t kMaxRequestBytes = MAX_HEAD_BYTES + 8 * MAX_BODY;

// A raw answer for a connection that is refused before cpp-httplib has it.
std::string RawAnswer(int status, const char* reason, const std::string& message) {
  const std::string body = ErrorBody(message);
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n" +
         (status == 503 ? "Retry-After: 1\r\n" : "") + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The numeric address of a socket's peer (`peer`) or its own end.
std::string AddressOf(int fd, bool peer, int* port = nullptr) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
                     : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
  if (r != 0 || getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, serv, sizeof serv,
                            NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  if (port) *port = std::atoi(serv);
  return host;
}

// Whether a header line (its start, lower case) announces a body over
// MAX_BODY bytes.
bool AnnouncesTooMuch(const std::string& line) {
  const std::string key = "content-length:";
  if (line.rfind(key, 0) != 0) return false;
  const std::size_t digits = line.find_first_not_of(" \t", key.size());
  if (digits == std::string::npos) return false;
  const std::size_t end = line.find_first_not_of("0123456789", digits);
  return end == std::string::npos || end - digits > 9 || std::strtoull(line.c_str() + digits, nullptr, 10) > MAX_BODY;
}

// One connection as cpp-httplib reads and writes it: every byte of a
// request passes here, counted against the limits of its head and its
// size and read by its deadline. A request over a limit is answered here
// (431, 413 or 408) and the connection ends: every later read and write
// fails, so cpp-httplib answers nothing more on it.
class Guard : public httplib::Stream {
 public:
  Guard(int fd, int stop_fd, const Limits& limits, std::string peer, int peer_port)
      : fd_(fd), stop_(stop_fd), limits_(limits), peer_(std::move(peer)), peer_port_(peer_port) {}

  // The next request begins; it must be in by `deadline`.
  void Begin(Clock::time_point deadline) {
    deadline_ = deadline;
    request_bytes_ = head_bytes_ = lines_ = line_ = 0;
    text_.clear();
    in_head_ = true;
    request_line_ = true;
  }
  // Whether the next request begins before `until`.
  bool Await(Clock::time_point until) { return !failed_ && (at_ < buf_.size() || Poll(POLLIN, until) == 1); }
  // The connection cannot go on: it failed, or a body was left unread.
  bool Failed() const { return failed_ || unread_; }
  // Answered before its request was read whole: what the client still
  // sends is taken for a moment before the connection closes.
  bool Lingers() const { return refused_ || unread_; }

  bool is_readable() const override { return at_ < buf_.size() || Poll(POLLIN, deadline_) == 1; }
  bool is_writable() const override { return !failed_ && Poll(POLLOUT, Clock::now() + limits_.write) == 1; }

  ssize_t read(char* ptr, size_t size) override {
    if (failed_ || size == 0) return -1;
    if (at_ == buf_.size() && !Fill()) return -1;
    const std::size_t n = std::min(size, buf_.size() - at_);
    std::size_t i = 0;
    for (; i < n && !(unread_ && !in_head_); ++i)
      if (!Count(buf_[at_ + i])) return -1;
    // The body of a request whose length is over the limit is not read: the
    // reader gives up at once and answers 413.
    if (i == 0) return -1;
    std::memcpy(ptr, buf_.data() + at_, i);
    at_ += i;
    return static_cast<ssize_t>(i);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (failed_ || !Send(ptr, size, Clock::now() + limits_.write)) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_;
    port = peer_port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = AddressOf(fd_, false, &port); }
  socket_t socket() const override { return fd_; }

 private:
  // 1 ready, 0 the time is up, -1 stopping or failed.
  int Poll(short events, Clock::time_point until) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return 0;
      pollfd p[2] = {{fd_, events, 0}, {stop_, POLLIN, 0}};
      const int n = ::poll(p, 2, static_cast<int>(std::min<long long>(left, 1000)));
      if (n < 0 && errno != EINTR) return -1;
      if (n > 0 && p[1].revents) return -1;
      if (n > 0 && p[0].revents) return 1;
    }
  }

  bool Send(const char* ptr, std::size_t size, Clock::time_point until) const {
    for (std::size_t at = 0; at < size;) {
      const ssize_t n = ::send(fd_, ptr + at, size - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return false;
      } else if (Poll(POLLOUT, until) != 1) {
        return false;
      }
    }
    return true;
  }

  bool Fill() {
    at_ = 0;
    buf_.clear();
    char tmp[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, tmp, sizeof tmp, MSG_DONTWAIT);
      if (n > 0) {
        buf_.assign(tmp, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return End();
      const int ready = Poll(POLLIN, deadline_);
      if (ready == 0 && request_bytes_ > 0)
        return Refuse(408, "Request Timeout",
                      "the request was not in within " + std::to_string(limits_.request.count()) + " ms");
      if (ready != 1) return End();
    }
  }

  // One byte of the request handed on; false when it breaks a limit.
  bool Count(char c) {
    if (++request_bytes_ > kMaxRequestBytes)
      return Refuse(413, "Payload Too Large", "the request is over " + std::to_string(kMaxRequestBytes) + " bytes");
    if (!in_head_) return true;
    ++line_;
    if (text_.size() < 64) text_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (++head_bytes_ > MAX_HEAD_BYTES)
      return Refuse(431, "Request Header Fields Too Large",
                    "the request's head is over " + std::to_string(MAX_HEAD_BYTES) + " bytes");
    if (c == '\n') {
      // A blank line ends the head, with or without its CR; either way the
      // request's size bounds what a reader that thinks otherwise takes.
      const bool blank = line_ == 1 || (line_ == 2 && last_ == '\r');
      if (request_line_) {
        request_line_ = false;
      } else if (blank) {
        in_head_ = false;
      } else if (++lines_ > MAX_HEADER_LINES) {
        return Refuse(431, "Request Header Fields Too Large",
                      "the request has over " + std::to_string(MAX_HEADER_LINES) + " header lines");
      } else if (AnnouncesTooMuch(text_)) {
        unread_ = true;
      }
      text_.clear();
      line_ = 0;
    }
    last_ = c;
    return true;
  }

  bool Refuse(int status, const char* reason, const std::string& message) {
    const std::string answer = RawAnswer(status, reason, message);
    Send(answer.data(), answer.size(), Clock::now() + limits_.write);
    refused_ = true;
    return End();
  }
  bool End() {
    failed_ = true;
    return false;
  }

  int fd_, stop_;
  const Limits& limits_;
  std::string peer_;
  int peer_port_;
  std::string buf_;  // read from the socket, handed on from `at_`
  std::size_t at_ = 0;
  Clock::time_point deadline_;
  std::size_t request_bytes_ = 0, head_bytes_ = 0, lines_ = 0, line_ = 0;
  bool in_head_ = true, request_line_ = true;
  std::string text_;  // the start of the head's line, lower case
  char last_ = 0;
  bool failed_ = false, refused_ = false, unread_ = false;
};

// cpp-httplib's parsing, routing and answering of one request, on a
// stream of this server's own; `svr_sock_` tells its event streams whether
// the server is still running.
class Engine : public httplib::Server {
 public:
  bool Serve(httplib::Stream& s, bool last, bool& closed) { return process_request(s, last, closed, nullptr); }
  void Running(socket_t fd) { svr_sock_ = fd; }
};

}  // namespace

Json OutcomeToJson(const dump::Dump& d, const Outcome& o) {
  Json writes = Json::array();
  for (const Write& w : o.writes)
    writes.push_back({{"id", w.id},
                      {"controller", w.controller},
                      {"flag", w.flag},
                      {"address", w.address},
                      {"value", w.flag ? w.value : RegisterNumber(d, w.controller, w.value)},
                      {"bits", w.value},
                      {"sent", w.sent},
                      {"result", w.result}});
  return {{"ok", o.ok}, {"message", o.message}, {"screen", o.screen}, {"writes", std::move(writes)}};
}

bool IsLoopback(const std::string& address) {
  std::string a = address;
  if (a.size() > 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
  std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (a == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, a.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, a.c_str(), &v6) == 1)
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
  return false;
}

struct Server::Impl {
  Panel& panel;
  const dump::Image& img;
  const dump::Dump& d;
  const Limits limits;
  Engine http;
  std::string address;
  int listener = -1;
  int port = -1;
  int stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once stopping
  std::atomic<bool> stopping{false};
  std::atomic<int> streams{0};

  std::mutex open_mutex;  // the open connections, by client address
  std::map<std::string, int> open;
  int open_total = 0;

  std::mutex png_mutex;  // the last picture drawn, by version and screen
  std::uint64_t png_version = 0;
  int png_screen = -1;
  std::string png;

  Impl(Panel& p, const dump::Image& i, const dump::Dump& dd, Limits l) : panel(p), img(i), d(dd), limits(l) {}
  ~Impl() {
    if (listener >= 0) ::close(listener);
    if (stop_fd >= 0) ::close(stop_fd);
  }

  Json State(bool objects) const;
  bool Admit(const std::string& client);
  void Leave(const std::string& client);
  void Connection(int fd, const std::string& client, int client_port, Clock::time_point opened);
  Json Memory(int screen, const preview::Values& values) const;
  bool Screenshot(std::string& bytes, std::string& why);
  bool Trusted(const httplib::Request& req, httplib::Response& res) const;
  void Routes();
};

// The registers and flags the shown screen reads: those of its poll list,
// and those its objects name by STER= and ADR= (the panel's own area is
// never polled).
Json Server::Impl::Memory(int screen, const preview::Values& values) const {
  std::set<std::tuple<int, bool, int>> cells;  // controller, flag, address
  const dump::Screen& s = d.screens.at(static_cast<std::size_t>(screen));
  for (const dump::Command& c : s.commands)
    for (int k = 0; k < c.count && cells.size() < kMemoryRows; ++k)
      cells.emplace(c.controller, c.function == dump::READ_FLAGS, c.start + k);
  for (const dump::Object& o : s.objects) {
    const long long ster = FieldNumber(FieldOf(o, "STER"), -1), adr = FieldNumber(FieldOf(o, "ADR"), -1);
    if (ster < 0 || adr < 0 || adr > 0xFFFF || cells.size() >= kMemoryRows) continue;
    bool flag = false;
    for (const dump::Controller& c : d.controllers)
      if (c.index == ster) flag = adr >= c.fadr && adr < c.fadr + c.fsize;
    cells.emplace(static_cast<int>(ster), flag, static_cast<int>(adr));
  }
  Json rows = Json::array();
  for (const auto& [controller, flag, address] : cells) {
    const std::uint16_t bits = values.at(controller, address);
    rows.push_back({{"controller", controller},
                    {"flag", flag},
                    {"address", address},
                    {"value", flag ? bits : RegisterNumber(d, controller, bits)},
                    {"bits", bits}});
  }
  return rows;
}

Json Server::Impl::State(bool objects) const {
  const preview::Values values = panel.Values();
  Json j = panel.State();
  const int screen = j.contains("screen") && j["screen"].is_number_integer() ? j["screen"].get<int>() : panel.Screen();
  j["screen"] = screen;
  j["screens"] = d.screens.size();
  j["image"] = d.image_file;
  if (screen < 0 || static_cast<std::size_t>(screen) >= d.screens.size()) return j;
  Json areas = Json::array();
  int previous = -1, icon = 0;
  for (const preview::Area& a : preview::ScreenAreas(d, screen, &values)) {
    // A title bar's areas: the bar, then its icons from the left, as the
    // parts 0 and 1 the panel counts (the only icon is part 0).
    icon = a.object == previous ? icon + 1 : -1;
    previous = a.object;
    const int part = icon;
    areas.push_back({{"object", a.object},
                     {"part", part},
                     {"x", a.x},
                     {"y", a.y},
                     {"w", a.w},
                     {"h", a.h},
                     {"target", a.target},
                     {"hidden", a.hidden}});
  }
  j["areas"] = std::move(areas);
  const dump::Screen& s = d.screens[static_cast<std::size_t>(screen)];
  Json inputs = Json::array();
  for (const dump::Object& o : s.objects) inputs.push_back(InputOf(o));
  j["inputs"] = std::move(inputs);
  if (panel.Settings().simulate) j["memory"] = Memory(screen, values);
  if (objects) {
    Json list = Json::array();
    for (const dump::Object& o : s.objects) list.push_back(dump::ObjectToJson(o));
    j["objects"] = std::move(list);
  }
  return j;
}

bool Server::Impl::Screenshot(std::string& bytes, std::string& why) {
  const std::lock_guard<std::mutex> lock(png_mutex);
  // The version is read first: a change while drawing draws again next time.
  const std::uint64_t version = panel.Version();
  const int screen = panel.Screen();
  if (png.empty() || version != png_version || screen != png_screen) {
    if (screen < 0 || static_cast<std::size_t>(screen) >= d.screens.size()) {
      why = "no screen is shown";
      return false;
    }
    const preview::Values values = panel.Values();
    std::string fresh;
    why = preview::EncodePng(preview::RenderScreen(img, d, screen, &values), fresh);
    if (!why.empty()) return false;
    png = std::move(fresh);
    png_version = version;
    png_screen = screen;
  }
  bytes = png;
  return true;
}

// A page of another site may make the browser send a request here (a form
// posting to 127.0.0.1): a request whose Origin is not this server's (an
// opaque origin, "null", included) is refused, and a POST must say its
// body is JSON (which a browser sends across sites only after a preflight
// this server never grants). A request that reached it on a loopback
// address must name a loopback host (localhost or a loopback address), so
// that no name of another site that resolves to one can reach it. An event
// stream holds a thread: one a browser asks for from another page
// without an Origin (an <img> or <script> naming it) is told by its
// Sec-Fetch-Site, and refused.
bool Server::Impl::Trusted(const httplib::Request& req, httplib::Response& res) const {
  const std::string host = HostName(req.get_header_value("Host"));
  if ((IsLoopback(address) || IsLoopback(req.local_addr)) && !host.empty() && !IsLoopback(host)) {
    Reply(res, 403, "this server answers to localhost and loopback addresses only");
    return false;
  }
  const std::string origin = req.get_header_value("Origin");
  if (!origin.empty() && Authority(origin) != Authority(req.get_header_value("Host"))) {
    Reply(res, 403, "requests from other sites are refused");
    return false;
  }
  const std::string site = req.get_header_value("Sec-Fetch-Site");
  if (req.path == "/events" && !site.empty() && site != "same-origin" && site != "none") {
    Reply(res, 403, "event streams for other sites are refused");
    return false;
  }
  if (req.method == "POST" && req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
    Reply(res, 415, "the body must be application/json");
    return false;
  }
  return true;
}

void Server::Impl::Routes() {
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const auto route = sim::Routes().find(req.path);
    if (route == sim::Routes().end()) {
      Reply(res, 404, "no such page");
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool head = req.method == "HEAD" && route->second == "GET" && req.path != "/events";
    if (req.method != route->second && !head) {
      res.set_header("Allow", route->second);
      Reply(res, 405, req.path + " takes " + route->second + " only");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!Trusted(req, res)) return httplib::Server::HandlerResponse::Handled;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) Reply(res, res.status, "the request cannot be served");
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "internal error";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what += std::string(": ") + e.what();
    } catch (...) {
    }
    Reply(res, 500, what);
  });

  http.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; img-src 'self'; connect-src 'self'; style-src 'unsafe-inline'; "
                   "script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    res.set_content(Page(), "text/html; charset=utf-8");
  });
  http.Get("/screen.png", [this](const httplib::Request&, httplib::Response& res) {
    std::string bytes, why;
    if (!Screenshot(bytes, why)) return Reply(res, 500, "the screen cannot be drawn: " + why);
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(bytes), "image/png");
  });
  http.Get("/state", [this](const httplib::Request&, httplib::Response& res) { ReplyJson(res, State(true)); });
  http.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    if (++streams > MAX_EVENT_STREAMS) {
      --streams;
      res.set_header("Retry-After", "5");
      return Reply(res, 503, "too many event streams are open");
    }
    struct Stream {
      bool started = false;
      std::uint64_t seen = 0;
      Clock::time_point opened = Clock::now(), sent = Clock::now();
    };
    auto st = std::make_shared<Stream>();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, st](std::size_t, httplib::DataSink& sink) {
          const Clock::time_point now = Clock::now();
          if (stopping || now - st->opened > kStreamLife) {
            sink.done();
            return true;
          }
          std::string text;
          if (!st->started) {
            st->started = true;
            st->seen = panel.Version();
            text = "retry: 500\n";
          } else {
            if (now - st->sent < kEventGap) std::this_thread::sleep_for(kEventGap - (now - st->sent));
            const std::uint64_t v = panel.WaitChange(st->seen, kWaitStep);
            if (v == st->seen) {
              if (Clock::now() - st->sent < kHeartbeat) return true;
              st->sent = Clock::now();
              const std::string beat = ": idle\n\n";
              return sink.write(beat.data(), beat.size());
            }
            st->seen = v;
          }
          text += "data: " + State(false).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
          st->sent = Clock::now();
          return sink.write(text.data(), text.size());
        },
        [this](bool) { --streams; });
  });

  // A touch or an entered value: `object` of the shown screen, and the
  // argument named `what` (part or value); `screen`, when given, is the
  // screen the click was meant for, and the panel refuses it (409) when
  // another is shown by then.
  const auto input = [this](const httplib::Request& req, httplib::Response& res, const char* what, long long lo,
                        long long hi, std::optional<long long> absent, auto act) {
    const auto j = BodyObject(req, res);
    if (!j) return;
    const auto object = Member(*j, "object", 0, 0xFFFF, res);
    if (!object) return;
    const auto arg = Member(*j, what, lo, hi, res, absent);
    if (!arg) return;
    const auto screen = Member(*j, "screen", -1, 0xFFFF, res, -1);
    if (!screen) return;
    const Outcome out = act(static_cast<int>(*object), static_cast<int>(*arg), static_cast<int>(*screen));
    if (out.stale) return Reply(res, 409, out.message);
    ReplyJson(res, OutcomeToJson(d, out));
  };
  http.Post("/touch", [this, input](const httplib::Request& req, httplib::Response& res) {
    input(req, res, "part", -1, 255, -1, [this](int object, int part, int screen) {
      return panel.Touch(object, part, screen);
    });
  });
  http.Post("/enter", [this, input](const httplib::Request& req, httplib::Response& res) {
    input(req, res, "value", -32768, 65535, std::nullopt, [this](int object, int value, int screen) {
      return panel.Enter(object, value, screen);
    });
  });
  http.Post("/memory", [this](const httplib::Request& req, httplib::Response& res) {
    if (!panel.Settings().simulate) return Reply(res, 409, "the memory is a real device's: start with --simulate");
    const auto j = BodyObject(req, res);
    if (!j) return;
    const auto controller = Member(*j, "controller", 0, 8, res);
    if (!controller) return;
    const auto address = Member(*j, "address", 0, 0xFFFF, res);
    if (!address) return;
    const auto value = Member(*j, "value", -32768, 65535, res);
    if (!value) return;
    ReplyJson(res, OutcomeToJson(d, panel.SetMemory(static_cast<int>(*controller), static_cast<int>(*address),
                                                 static_cast<int>(*value))));
  });
}

bool Server::Impl::Admit(const std::string& client) {
  const std::lock_guard<std::mutex> hold(open_mutex);
  if (open_total >= HTTP_THREADS || open[client] >= MAX_CLIENT_CONNECTIONS) return false;
  ++open_total;
  ++open[client];
  return true;
}

void Server::Impl::Leave(const std::string& client) {
  const std::lock_guard<std::mutex> hold(open_mutex);
  --open_total;
  if (--open[client] <= 0) open.erase(client);
}

// The requests of one connection, one after another: the first must be in
// within the request time of the connection's opening, a later one must
// begin within the idle time and be in within the request time of that.
void Server::Impl::Connection(int fd, const std::string& client, int client_port, Clock::time_point opened) {
  Guard g(fd, stop_fd, limits, client, client_port);
  g.Begin(opened + limits.request);
  for (int n = 1; !stopping; ++n) {
    bool closed = false;
    if (!http.Serve(g, n == REQUESTS_PER_CONNECTION, closed) || closed || g.Failed() ||
        n == REQUESTS_PER_CONNECTION)
      break;
    if (!g.Await(Clock::now() + limits.idle)) break;
    g.Begin(Clock::now() + limits.request);
  }
  if (g.Lingers()) {
    // The answer is read before the connection goes: what the client is
    // still sending is taken (for a moment, and only so much) rather than
    // answered by a reset that could destroy it.
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    std::size_t drained = 0;
    for (const auto end = Clock::now() + std::chrono::milliseconds(500);
         drained < 256 * 1024 && Clock::now() < end && !stopping;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
      if (got <= 0) break;
      drained += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
}

Server::Server(Panel& panel, const dump::Image& img, const dump::Dump& d, Limits limits)
    : impl_(std::make_unique<Impl>(panel, img, d, limits)) {
  httplib::Server& h = impl_->http;
  h.set_payload_max_length(MAX_BODY);
  // Only what cpp-httplib tells the client in its Keep-Alive header: the
  // connections keep these limits themselves.
  h.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
  h.set_keep_alive_max_count(REQUESTS_PER_CONNECTION);
  impl_->Routes();
}

Server::~Server() { Stop(); }

int Server::Bind(const std::string& address, int port) {
  Impl& s = *impl_;
  s.address = address;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (s.listener >= 0 || getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  for (addrinfo* ai = found; ai && s.listener < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    // SO_REUSEADDR only, never SO_REUSEPORT, with which a second vxc-sim on
    // the same port would share it silently.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 64) == 0) s.listener = fd;
    else ::close(fd);
  }
  freeaddrinfo(found);
  if (s.listener < 0) return -1;
  AddressOf(s.listener, false, &s.port);
  return s.port;
}

// Accepts connections until Stop(): each gets a thread of the pool at once,
// as there are never more open than threads; one over the limits (of all
// and of its client address) is answered 503 and closed.
bool Server::Run() {
  Impl& s = *impl_;
  if (s.listener < 0 || s.stop_fd < 0) return false;
  s.http.Running(s.listener);
  httplib::ThreadPool pool(HTTP_THREADS);
  while (!s.stopping) {
    pollfd p[2] = {{s.listener, POLLIN, 0}, {s.stop_fd, POLLIN, 0}};
    if (::poll(p, 2, 1000) <= 0 || p[1].revents) continue;
    const int fd = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors: a moment for the open connections to end.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    int client_port = 0;
    const std::string client = AddressOf(fd, true, &client_port);
    if (!s.Admit(client)) {
      const std::string busy = RawAnswer(503, "Service Unavailable", "too many connections are open");
      if (::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        // The client is gone or its window is full: it is closed all the same.
      }
      ::close(fd);
      continue;
    }
    const Clock::time_point opened = Clock::now();
    pool.enqueue([&s, fd, client, client_port, opened] {
      s.Connection(fd, client, client_port, opened);
      s.Leave(client);
    });
  }
  s.http.Running(INVALID_SOCKET);
  pool.shutdown();
  return true;
}

void Server::Stop() {
  Impl& s = *impl_;
  s.stopping = true;
  s.http.Running(INVALID_SOCKET);
  const std::uint64_t one = 1;
  if (s.stop_fd >= 0 && ::write(s.stop_fd, &one, sizeof one) < 0) {
    // Already signalled.
  }
}

Json Server::State(bool objects) const { return impl_->State(objects); }

}  // namespace sim

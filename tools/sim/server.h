// The HTTP side of vxc-sim: one page that shows the panel's current screen
// with the live values and passes touches and entered values to the Panel.
//
// Endpoints (nothing else is served; there is no file serving at all):
//   GET  /             the page (self-contained: nothing is fetched from elsewhere)
//   GET  /screen.png   the shown screen drawn with the current values (any query ignored)
//   GET  /state        the Panel's state, the shown screen's areas and objects
//   GET  /events       server-sent events: the state whenever it changes
//   POST /touch        {"object": i, "part": p, "screen": s}  -> Panel::Touch
//   POST /enter        {"object": i, "value": v, "screen": s} -> Panel::Enter
//   POST /memory       {"controller": c, "address": a, "value": v} -> Panel::SetMemory
// A known path asked with another method is 405, an unknown path 404, a
// body that is no JSON object of the right members 400, a body over
// MAX_BODY bytes 413.
//
// The server accepts and reads its connections itself and lets
// cpp-httplib parse and answer each request: so that a client can hold no
// more than its share of the threads, and no thread for longer than a
// request's deadline, however slowly it sends or however many header lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "dump/image.h"
#include "dump/model.h"
#include "sim/panel.h"

namespace sim {

inline constexpr std::size_t MAX_BODY = 4096;          // bytes of a POST body
inline constexpr std::size_t MAX_HEADER_LINES = 100;   // header lines of a request; more are 431
inline constexpr std::size_t MAX_HEAD_BYTES = 65536;   // request line, header lines and blank line; more are 431
inline constexpr int HTTP_THREADS = 32;                // connections served at once, each on a thread
inline constexpr int MAX_CLIENT_CONNECTIONS = 16;      // open connections of one client address; more are 503
inline constexpr int MAX_EVENT_STREAMS = 4;            // open /events streams; more are 503
inline constexpr int REQUESTS_PER_CONNECTION = 100;    // then the connection is closed

// The times a connection is given.
struct Limits {
  // To send a whole request, head and body: from the connection's opening
  // for its first request, from the first byte for a later one (408, and
  // the connection closed, when it is not in by then).
  std::chrono::milliseconds request{5000};
  // A kept-alive connection's wait for its next request.
  std::chrono::milliseconds idle{2000};
  // To take one piece of an answer (an event, a picture).
  std::chrono::milliseconds write{5000};
};

// Whether `address` (a name or an IPv4 or IPv6 address, with or without
// brackets) is on loopback: localhost, 127.0.0.0/8, ::1, or an IPv4-mapped
// 127.x.y.z.
bool IsLoopback(const std::string& address);

class Server {
 public:
  // `panel`, `img` and `d` must outlive the Server.
  Server(Panel& panel, const dump::Image& img, const dump::Dump& d, Limits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds `address`:`port` (port 0: any free port). Returns the port bound,
  // or -1 when the address cannot be bound.
  int Bind(const std::string& address, int port);
  // Serves until Stop(); false when it could not serve at all.
  bool Run();
  // Ends Run(), every open connection and event stream; may be called from
  // any thread. Run() returns once the requests under way have ended (a
  // touch waits at most Options::write_answer for its writes, less when the
  // Panel is stopped too).
  void Stop();

  // The documents of /state and of one event, for the tests.
  nlohmann::ordered_json State(bool objects) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An Outcome as the page reads it.
nlohmann::ordered_json OutcomeToJson(const dump::Dump& d, const Outcome& o);

}  // namespace sim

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
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "dump/image.h"
#include "dump/model.h"
#include "sim/panel.h"

namespace sim {

inline constexpr std::size_t MAX_BODY = 4096;  // bytes of a POST body
inline constexpr int HTTP_THREADS = 8;         // requests served at once
inline constexpr int MAX_EVENT_STREAMS = 4;    // open /events streams; more are 503

class Server {
 public:
  // `panel`, `img` and `d` must outlive the Server.
  Server(Panel& panel, const dump::Image& img, const dump::Dump& d);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds `address`:`port` (port 0: any free port). Returns the port bound,
  // or -1 when the address cannot be bound.
  int Bind(const std::string& address, int port);
  // Serves until Stop(); false when it could not serve at all.
  bool Run();
  // Ends Run() and every open event stream; may be called from any thread.
  void Stop();

  // The documents of /state and of one event, for the tests.
  nlohmann::ordered_json State(bool objects) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An Outcome as the page reads it.
nlohmann::ordered_json OutcomeToJson(const Outcome& o);

}  // namespace sim

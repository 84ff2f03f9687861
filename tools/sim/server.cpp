#include "sim/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

void Reply(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  Json j = {{"ok", false}, {"message", message}};
  res.set_content(j.dump(-1, ' ', true, Json::error_handler_t::replace) + "\n", "application/json");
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

bool LoopbackName(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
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

}  // namespace

Json OutcomeToJson(const Outcome& o) {
  Json writes = Json::array();
  for (const Write& w : o.writes)
    writes.push_back({{"controller", w.controller},
                      {"flag", w.flag},
                      {"address", w.address},
                      {"value", w.value},
                      {"sent", w.sent},
                      {"result", w.result}});
  return {{"ok", o.ok}, {"message", o.message}, {"screen", o.screen}, {"writes", std::move(writes)}};
}

struct Server::Impl {
  Panel& panel;
  const dump::Image& img;
  const dump::Dump& d;
  httplib::Server http;
  std::string address;
  int port = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> streams{0};

  std::mutex png_mutex;  // the last picture drawn, by version and screen
  std::uint64_t png_version = 0;
  int png_screen = -1;
  std::string png;

  Impl(Panel& p, const dump::Image& i, const dump::Dump& dd) : panel(p), img(i), d(dd) {}

  Json State(bool objects) const;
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
  for (const auto& [controller, flag, address] : cells)
    rows.push_back({{"controller", controller},
                    {"flag", flag},
                    {"address", address},
                    {"value", values.at(controller, address)}});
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
// opaque origin, "null", included), or
// that names a host other than the loopback names while the server listens
// on loopback, is refused, and a POST must say its body is JSON (which a
// browser sends across sites only after a preflight this server never
// grants).
bool Server::Impl::Trusted(const httplib::Request& req, httplib::Response& res) const {
  const std::string host = HostName(req.get_header_value("Host"));
  if ((address == "127.0.0.1" || address == "::1") && !host.empty() && !LoopbackName(host)) {
    Reply(res, 403, "this server answers to 127.0.0.1 and localhost only");
    return false;
  }
  const std::string origin = req.get_header_value("Origin");
  if (!origin.empty() && Authority(origin) != Authority(req.get_header_value("Host"))) {
    Reply(res, 403, "requests from other sites are refused");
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
  const auto input = [](const httplib::Request& req, httplib::Response& res, const char* what, long long lo,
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
    ReplyJson(res, OutcomeToJson(out));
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
    ReplyJson(res, OutcomeToJson(panel.SetMemory(static_cast<int>(*controller), static_cast<int>(*address),
                                                 static_cast<int>(*value))));
  });
}

Server::Server(Panel& panel, const dump::Image& img, const dump::Dump& d)
    : impl_(std::make_unique<Impl>(panel, img, d)) {
  httplib::Server& h = impl_->http;
  h.new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, with
  // which a second vxc-sim on the same port would share it silently.
  h.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  h.set_payload_max_length(MAX_BODY);
  h.set_read_timeout(5, 0);
  h.set_write_timeout(5, 0);
  h.set_keep_alive_timeout(2);
  h.set_keep_alive_max_count(100);
  impl_->Routes();
}

Server::~Server() { Stop(); }

int Server::Bind(const std::string& address, int port) {
  impl_->address = address;
  if (port == 0) impl_->port = impl_->http.bind_to_any_port(address);
  else impl_->port = impl_->http.bind_to_port(address, port) ? port : -1;
  return impl_->port;
}

bool Server::Run() { return impl_->port >= 0 && impl_->http.listen_after_bind(); }

void Server::Stop() {
  impl_->stopping = true;
  impl_->http.stop();
}

Json Server::State(bool objects) const { return impl_->State(objects); }

}  // namespace sim

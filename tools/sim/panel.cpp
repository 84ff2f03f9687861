#include "sim/panel.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "image/flashimage.h"
#include "sim/assumptions.h"
#include "sim/link.h"
#include "sim/touch.h"
#include "source/projekt.h"
#include "source/sterownik.h"

namespace sim {

const char* LinkName(Link link) {
  switch (link) {
    case Link::Unknown: return "unknown";
    case Link::Ok: return "ok";
    case Link::Timeout: return "timeout";
    case Link::Exception: return "exception";
    case Link::Error: return "error";
    case Link::Simulated: return "simulated";
  }
  return "unknown";
}

namespace {

constexpr std::size_t kWritesKept = 50;

// A controller of the project as its table entry describes it.
struct Controller {
  int index = 0;
  int slave = 0;
  int tout_ms = 0;
  bool lan = false;
  Endpoint endpoint;  // lan
  std::uint16_t dadr = 0, dsize = 0, fadr = 0, fsize = 0;
};

bool in(int address, int start, int size) { return address >= start && address < start + size; }

}  // namespace

// The controllers one connection serves, polled by one thread.
struct Poller {
  std::vector<int> controllers;
  std::unique_ptr<Connection> connection;
  std::thread thread;
};

struct Panel::Impl {
  const dump::Image& img;
  const dump::Dump& d;
  Options options;
  std::vector<Controller> controllers;  // by number
  std::vector<std::unique_ptr<Poller>> pollers;
  std::map<int, Poller*> poller_of;  // controller -> its link

  mutable std::mutex m;                    // everything below
  mutable std::condition_variable changed; // `version` moved
  std::condition_variable wake;            // a poller's wait: stopping or another screen
  bool running = false;
  bool stopping = false;
  int screen = 0;
  std::uint64_t screen_epoch = 0;  // counts screen changes
  std::uint64_t version = 1;
  preview::Values values;
  std::map<int, LinkStatus> links;
  std::deque<Write> writes;

  std::mutex touching;  // one touch or entry at a time

  Impl(const dump::Image& i, const dump::Dump& dd, Options o) : img(i), d(dd), options(std::move(o)) {}

  void bump_locked() {
    ++version;
    changed.notify_all();
  }

  // --simulate: every register and flag the screen polls is in the memory
  // (0 until written), so that the page lists them.
  void fill_memory_locked(int index) {
    for (const dump::Command& c : d.screens[static_cast<std::size_t>(index)].commands)
      for (int i = 0; i < c.count; ++i) values.given.emplace(std::make_pair(int{c.controller}, c.start + i), 0);
  }

  void set_screen_locked(int index) {
    if (index == screen) return;
    screen = index;
    ++screen_epoch;
    if (options.simulate) fill_memory_locked(index);
    wake.notify_all();
    bump_locked();
  }

  void note_link_locked(int controller, const Answer& a, bool counted) {
    LinkStatus& s = links[controller];
    s.controller = controller;
    if (counted) {
      ++s.requests;
      if (a.state != Link::Ok) ++s.failures;
    }
    if (s.state != a.state || s.detail != a.detail) {
      s.state = a.state;
      s.detail = a.detail;
      bump_locked();
    }
  }

  void poll(Poller& p) {
    std::unique_lock<std::mutex> lk(m);
    while (!stopping) {
      const auto start = std::chrono::steady_clock::now();
      const std::uint64_t epoch = screen_epoch;
      std::vector<dump::Command> list;
      for (const dump::Command& c : d.screens[static_cast<std::size_t>(screen)].commands)
        if (std::find(p.controllers.begin(), p.controllers.end(), c.controller) != p.controllers.end() &&
            (c.function == dump::READ_REGISTERS || c.function == dump::READ_FLAGS))
          list.push_back(c);
      lk.unlock();
      for (const dump::Command& c : list) {
        const Controller& ctl = controllers[c.controller];
        std::vector<std::uint16_t> read;
        const Answer a =
            p.connection->Read(ctl.slave, c.function == dump::READ_FLAGS, c.start, c.count, ctl.tout_ms, read);
        lk.lock();
        if (a.state == Link::Ok) {
          bool moved = false;
          for (std::size_t i = 0; i < read.size(); ++i) {
            const auto key = std::make_pair(ctl.index, c.start + static_cast<int>(i));
            const auto old = values.given.find(key);
            if (old == values.given.end() || old->second != read[i]) {
              values.given[key] = read[i];
              moved = true;
            }
          }
          if (moved) bump_locked();
        }
        note_link_locked(ctl.index, a, true);
        const bool leave = stopping || epoch != screen_epoch;
        lk.unlock();
        if (leave) break;
      }
      lk.lock();
      wake.wait_until(lk, start + options.cycle, [&] { return stopping || epoch != screen_epoch; });
    }
  }

  Write carry_out(const WriteRequest& r) {
    Write w{r.controller, r.flag, r.address, r.value, false, {}};
    const bool memory = options.simulate || r.controller == STER_PANEL;
    if (!memory && !options.allow_writes) {
      w.result = "not sent: writes are off";
      return w;
    }
    if (!memory) {
      const auto p = poller_of.find(r.controller);
      if (p == poller_of.end()) {
        w.result = "controller " + std::to_string(r.controller) + " has no link";
        return w;
      }
      const Controller& ctl = controllers[static_cast<std::size_t>(r.controller)];
      const Answer a = p->second->connection->Write(ctl.slave, r.flag, r.address, r.value, ctl.tout_ms);
      std::lock_guard<std::mutex> hold(m);
      note_link_locked(r.controller, a, true);
      if (a.state != Link::Ok) {
        w.result = a.detail;
        return w;
      }
    }
    w.sent = true;
    w.result = "ok";
    std::lock_guard<std::mutex> hold(m);
    values.given[{r.controller, r.address}] = r.value;
    bump_locked();
    return w;
  }

  void keep_locked(const Write& w) {
    writes.push_back(w);
    while (writes.size() > kWritesKept) writes.pop_front();
    bump_locked();
  }

  Outcome apply(const Decision& dec) {
    Outcome out;
    out.ok = dec.ok;
    out.message = dec.message;
    for (const WriteRequest& r : dec.writes) {
      const Write w = carry_out(r);
      std::lock_guard<std::mutex> hold(m);
      keep_locked(w);
      out.writes.push_back(w);
    }
    std::lock_guard<std::mutex> hold(m);
    if (dec.screen >= 0) set_screen_locked(dec.screen);
    out.screen = screen;
    return out;
  }

  std::pair<int, preview::Values> view() const {
    std::lock_guard<std::mutex> hold(m);
    return {screen, values};
  }
};

Panel::Panel(const dump::Image& img, const dump::Dump& d, Options options)
    : impl_(std::make_unique<Impl>(img, d, std::move(options))) {
  Impl& p = *impl_;
  const Options& o = p.options;
  if (d.screens.empty()) throw dump::BadInput(img.file + ": the image has no screen to show");
  if (o.cycle.count() <= 0) throw dump::BadInput("the poll cycle must be longer than 0 ms");
  const int count = static_cast<int>(d.controllers.size());
  std::vector<int> serial;
  for (int i = 0; i < count; ++i) {
    const auto r = img.record<MySterownikRec>(d.controller_table + static_cast<std::uint32_t>(i) * sizeof(MySterownikRec),
                                              "the controller table");
    Controller c;
    c.index = i;
    c.slave = r.sl_adr;
    c.tout_ms = r.tout > 0 ? r.tout : ZALOZENIA.tout_domyslny;
    c.lan = r.mag == 1;
    c.endpoint.host = std::to_string(r.ip[0]) + "." + std::to_string(r.ip[1]) + "." + std::to_string(r.ip[2]) + "." +
                      std::to_string(r.ip[3]);
    c.dadr = r.sl_dadr;
    c.dsize = r.sl_dsize;
    c.fadr = r.sl_fadr;
    c.fsize = r.sl_fsize;
    if (!c.lan) serial.push_back(i);
    p.controllers.push_back(c);
  }
  for (const auto& [n, where] : o.ster) {
    if (n < 0 || n >= count)
      throw dump::BadInput("--ster " + std::to_string(n) + ": the project has no controller " + std::to_string(n) +
                           (count ? " (controllers 0 to " + std::to_string(count - 1) + ")" : " (it has none)"));
    if (!p.controllers[static_cast<std::size_t>(n)].lan)
      throw dump::BadInput("--ster " + std::to_string(n) + ": controller " + std::to_string(n) +
                           " is on the serial bus (MAG=com), not on the network");
    if (where.host.empty() || where.port < 1 || where.port > 65535)
      throw dump::BadInput("--ster " + std::to_string(n) + ": no host and port 1 to 65535");
    p.controllers[static_cast<std::size_t>(n)].endpoint = where;
  }
  for (const Controller& c : p.controllers) {
    LinkStatus s;
    s.controller = c.index;
    s.state = o.simulate ? Link::Simulated : Link::Unknown;
    s.where = o.simulate ? "memory"
              : c.lan    ? c.endpoint.host + ":" + std::to_string(c.endpoint.port)
                         : o.serial;
    p.links[c.index] = s;
  }
  if (o.simulate) {
    p.fill_memory_locked(0);
    return;
  }
  if (!serial.empty() && o.serial.empty())
    throw dump::BadInput("controller " + std::to_string(serial.front()) +
                         " is on the serial bus (MAG=com): name its device with --serial, or run with --simulate");
  for (const Controller& c : p.controllers) {
    if (!c.lan) continue;
    auto poller = std::make_unique<Poller>();
    poller->controllers = {c.index};
    poller->connection = std::make_unique<Connection>(c.endpoint.host, c.endpoint.port);
    p.poller_of[c.index] = poller.get();
    p.pollers.push_back(std::move(poller));
  }
  if (!serial.empty()) {
    const auto project = img.record<MyProjektRec>(FLASH_START, "the project record");
    const int baud = project.com_v < std::size(PROJEKT_PREDKOSCI) ? PROJEKT_PREDKOSCI[project.com_v] : 9600;
    const char parity = project.com_data == 1 ? 'E' : project.com_data == 2 ? 'O' : 'N';
    auto poller = std::make_unique<Poller>();
    poller->controllers = serial;
    poller->connection = std::make_unique<Connection>(o.serial, baud, parity);
    for (int n : serial) p.poller_of[n] = poller.get();
    p.pollers.push_back(std::move(poller));
  }
}

Panel::~Panel() { Stop(); }

void Panel::Start() {
  Impl& p = *impl_;
  std::lock_guard<std::mutex> hold(p.m);
  if (p.running) return;
  p.running = true;
  p.stopping = false;
  for (auto& poller : p.pollers) {
    Poller* raw = poller.get();
    poller->thread = std::thread([&p, raw] { p.poll(*raw); });
  }
}

void Panel::Stop() {
  Impl& p = *impl_;
  {
    std::lock_guard<std::mutex> hold(p.m);
    if (!p.running) return;
    p.stopping = true;
    p.wake.notify_all();
  }
  for (auto& poller : p.pollers)
    if (poller->thread.joinable()) poller->thread.join();
  for (auto& poller : p.pollers) poller->connection->Close();
  std::lock_guard<std::mutex> hold(p.m);
  p.running = false;
}

int Panel::Screen() const {
  std::lock_guard<std::mutex> hold(impl_->m);
  return impl_->screen;
}

preview::Values Panel::Values() const {
  std::lock_guard<std::mutex> hold(impl_->m);
  preview::Values v = impl_->values;
  for (const auto& [n, s] : impl_->links) {
    if (s.state == Link::Ok || s.state == Link::Simulated) v.link_ok[n] = true;
    if (s.state == Link::Timeout || s.state == Link::Exception || s.state == Link::Error) v.link_ok[n] = false;
  }
  return v;
}

std::vector<LinkStatus> Panel::Links() const {
  std::lock_guard<std::mutex> hold(impl_->m);
  std::vector<LinkStatus> out;
  for (const auto& [n, s] : impl_->links) out.push_back(s);
  return out;
}

const Options& Panel::Settings() const { return impl_->options; }

std::uint64_t Panel::Version() const {
  std::lock_guard<std::mutex> hold(impl_->m);
  return impl_->version;
}

std::uint64_t Panel::WaitChange(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lk(impl_->m);
  impl_->changed.wait_for(lk, timeout, [&] { return impl_->version != seen; });
  return impl_->version;
}

namespace {

Outcome Stale(int screen) {
  Outcome out;
  out.stale = true;
  out.message = "the screen has changed";
  out.screen = screen;
  return out;
}

}  // namespace

Outcome Panel::Touch(int object, int part, int shown) {
  std::lock_guard<std::mutex> one(impl_->touching);
  const auto [screen, values] = impl_->view();
  if (shown >= 0 && shown != screen) return Stale(screen);
  return impl_->apply(DecideTouch(impl_->img, impl_->d, screen, object, part, values));
}

Outcome Panel::Enter(int object, int value, int shown) {
  std::lock_guard<std::mutex> one(impl_->touching);
  const auto [screen, values] = impl_->view();
  if (shown >= 0 && shown != screen) return Stale(screen);
  return impl_->apply(DecideEnter(impl_->img, impl_->d, screen, object, value, values));
}

Outcome Panel::SetMemory(int controller, int address, int value) {
  Impl& p = *impl_;
  Outcome out;
  out.screen = Screen();
  if (!p.options.simulate) {
    out.message = "the memory is edited only with --simulate";
    return out;
  }
  bool flag = false;
  if (controller == STER_PANEL) {
    if (in(address, STER_PANEL_FADR, STER_MAX_FSIZE)) {
      flag = true;
    } else if (!in(address, 0, STER_MAX_DSIZE)) {
      out.message = "controller 8 (the panel) has registers 0 to 4094 and flags 7000 to 8022, not " +
                    std::to_string(address);
      return out;
    }
  } else if (controller >= 0 && controller < static_cast<int>(p.controllers.size())) {
    const Controller& c = p.controllers[static_cast<std::size_t>(controller)];
    if (in(address, c.fadr, c.fsize)) {
      flag = true;
    } else if (!in(address, c.dadr, c.dsize)) {
      out.message = "controller " + std::to_string(controller) + " has no register or flag " + std::to_string(address);
      return out;
    }
  } else {
    out.message = "no controller " + std::to_string(controller);
    return out;
  }
  if (flag ? value != 0 && value != 1 : value < -32768 || value > 65535) {
    out.message = flag ? "a flag is 0 or 1" : "a register holds -32768 to 65535";
    return out;
  }
  std::lock_guard<std::mutex> one(p.touching);
  const Write w = p.carry_out(WriteRequest{controller, flag, static_cast<std::uint16_t>(address),
                                           static_cast<std::uint16_t>(value)});
  std::lock_guard<std::mutex> hold(p.m);
  p.keep_locked(w);
  out.ok = true;
  out.message = std::string(flag ? "flag " : "register ") + std::to_string(controller) + "," + std::to_string(address) +
                " = " + std::to_string(value);
  out.writes.push_back(w);
  return out;
}

nlohmann::ordered_json Panel::State() const {
  const Impl& p = *impl_;
  std::lock_guard<std::mutex> hold(p.m);
  nlohmann::ordered_json j;
  j["screen"] = p.screen;
  j["simulate"] = p.options.simulate;
  j["allow_writes"] = p.options.allow_writes;
  j["version"] = p.version;
  j["links"] = nlohmann::ordered_json::array();
  for (const auto& [n, s] : p.links)
    j["links"].push_back({{"controller", n},
                          {"state", LinkName(s.state)},
                          {"detail", s.detail},
                          {"requests", s.requests},
                          {"failures", s.failures},
                          {"where", s.where}});
  j["values"] = nlohmann::ordered_json::array();
  for (const auto& [key, v] : p.values.given) j["values"].push_back({key.first, key.second, v});
  j["writes"] = nlohmann::ordered_json::array();
  for (const Write& w : p.writes)
    j["writes"].push_back({{"controller", w.controller},
                           {"flag", w.flag},
                           {"address", w.address},
                           {"value", w.value},
                           {"sent", w.sent},
                           {"result", w.result}});
  return j;
}

}  // namespace sim

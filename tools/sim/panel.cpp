/*
 * Runs a decoded panel image against its controllers. One thread per connection reads what the
 * shown screen polls into a shared value map and sends the device writes queued for it. A touch or
 * an entered value is decided on a snapshot of screen and values; its writes then go to memory at
 * once or to a poller's queue, its screen is shown, and the caller waits a limited time for the
 * outcomes. The screen, values, link states, write list and queues share the mutex `m`, and each
 * change made known through `version` wakes those waiting on `changed`. Where `lifetime` or
 * `touching` is needed too, it is locked before `m`.
 */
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

// These strings go into the state's JSON. The switch has no default, so a compiler that warns of
// unhandled enumerators points at a Link added without a name; the return after it covers values
// outside the enumeration.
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
// A link takes at most this many writes waiting for it; more are not sent.
constexpr std::size_t kQueuedWrites = 8;
// A write that waited this long for its link (behind requests to a device
// that does not answer) is not sent: the click is long past.
constexpr auto kQueueLife = std::chrono::seconds(5);
using Clock = std::chrono::steady_clock;

// A controller of the project as its table entry describes it.
struct Controller {
  // Position in the controller table, and the number by which commands, writes and `values` name
  // the controller. It is not the address used on the link, which is `slave`.
  int index = 0;
  int slave = 0;
  int tout_ms = 0;
  bool lan = false;
  Endpoint endpoint;  // lan
  // Start and size of the registers (dadr, dsize) and of the flags (fadr, fsize). SetMemory checks
  // addresses against them; polling does not.
  std::uint16_t dadr = 0, dsize = 0, fadr = 0, fsize = 0;
};

// The end is exclusive: start 100 and size 10 take 100 to 109, and size 0 takes nothing. The sum
// is made in int, so 16-bit starts and sizes cannot wrap.
bool in(int address, int start, int size) { return address >= start && address < start + size; }

}  // namespace

// A device write waiting for its link's poller, and its outcome.
struct Job {
  WriteRequest request;
  Write write;  // "pending" until done
  // Compared with kQueueLife when the job's turn comes, not while it waits.
  Clock::time_point queued;
  bool done = false;
};

// The controllers one connection serves, polled by one thread, which alone
// talks to them: the writes touches ask for wait in `queue` (under
// Panel::Impl::m) and are sent between two reads.
struct Poller {
  std::vector<int> controllers;
  // The poller's thread uses it without holding Panel::Impl::m, so that a slow device does not
  // block the rest of the panel.
  std::unique_ptr<Connection> connection;
  std::thread thread;
  // Each job is shared with the touch that asked for it. The touch may stop waiting and return
  // while the poller still has the job, and whoever lets go last frees it.
  std::deque<std::shared_ptr<Job>> queue;
};

// Methods named _locked expect the caller to hold `m`. `controllers`, `pollers` and `poller_of`
// get their entries in the constructor and keep them, so they are looked up without a lock of
// their own.
struct Panel::Impl {
  const dump::Image& img;
  const dump::Dump& d;
  Options options;
  std::vector<Controller> controllers;  // by number
  std::vector<std::unique_ptr<Poller>> pollers;
  // The pointers stay valid when `pollers` grows, because each Poller is allocated on its own.
  std::map<int, Poller*> poller_of;  // controller -> its link

  mutable std::mutex m;                    // everything below
  // Stop notifies it as well, to end the wait in apply. It is mutable because the const WaitChange
  // waits on it.
  mutable std::condition_variable changed; // `version` moved
  std::condition_variable wake;            // a poller's wait: stopping or another screen
  bool running = false;
  bool stopping = false;
  int screen = 0;
  // Lets a poller that was reading without the lock notice a change from screen 1 to 2 and back to
  // 1, which comparing screen numbers would miss.
  std::uint64_t screen_epoch = 0;  // counts screen changes
  // Starts at 1, so a caller of WaitChange that has seen nothing can pass 0 and get an answer at
  // once.
  std::uint64_t version = 1;
  preview::Values values;
  std::map<int, LinkStatus> links;
  std::deque<Write> writes;
  std::uint64_t last_write = 0;

  std::mutex touching;  // one touch or entry at a time
  std::mutex lifetime;  // Start and Stop

  Impl(const dump::Image& i, const dump::Dump& dd, Options o) : img(i), d(dd), options(std::move(o)) {}

  void bump_locked() {
    ++version;
    changed.notify_all();
  }

  // --simulate: every register and flag the screen polls is in the memory
  // (0 until written), so that the page lists them.
  void fill_memory_locked(int index) {
    // A command with start 10 and count 3 gives addresses 10, 11 and 12. emplace leaves an
    // existing entry alone, so values already written survive a return to the screen.
    for (const dump::Command& c : d.screens[static_cast<std::size_t>(index)].commands)
      for (int i = 0; i < c.count; ++i) values.given.emplace(std::make_pair(int{c.controller}, c.start + i), 0);
  }

  void set_screen_locked(int index) {
    // Reopening the shown screen must not count as a change, or the pollers would break off their
    // cycle for nothing.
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
    // Counters alone do not move the version, so a link that answers steadily does not wake the
    // page on every request. The new counts are seen with the next state that is fetched.
    if (s.state != a.state || s.detail != a.detail) {
      s.state = a.state;
      s.detail = a.detail;
      bump_locked();
    }
  }

  // Body of a poller's thread. It holds `m` except during a read, a write or a wait, so `stopping`
  // and the epoch must be checked again after each of these. On leaving it finishes the jobs still
  // queued as not sent, so that no touch waits for them in vain.
  void poll(Poller& p) {
    std::unique_lock<std::mutex> lk(m);
    while (!stopping) {
      const auto start = std::chrono::steady_clock::now();
      // Taken under the same hold of `m` as the list below, so the two belong to the same screen.
      const std::uint64_t epoch = screen_epoch;
      std::vector<dump::Command> list;
      for (const dump::Command& c : d.screens[static_cast<std::size_t>(screen)].commands)
        if (std::find(p.controllers.begin(), p.controllers.end(), c.controller) != p.controllers.end() &&
            (c.function == dump::READ_REGISTERS || c.function == dump::READ_FLAGS))
          list.push_back(c);
      for (const dump::Command& c : list) {
        // Writes go out before each read, not once per cycle, so a touch waits behind the read
        // under way and not behind the whole list.
        run_writes_locked(p, lk);
        if (stopping || epoch != screen_epoch) break;
        // The exchange may last as long as the controller's timeout; without this, touches and
        // State would be blocked for that time.
        lk.unlock();
        const Controller& ctl = controllers[c.controller];
        std::vector<std::uint16_t> read;
        const Answer a =
            p.connection->Read(ctl.slave, c.function == dump::READ_FLAGS, c.start, c.count, ctl.tout_ms, read);
        lk.lock();
        if (stopping) break;  // broken off: says nothing of the link
        if (a.state == Link::Ok) {
          bool moved = false;
          for (std::size_t i = 0; i < read.size(); ++i) {
            // Values come back in address order from the command's start: with start 100, the
            // third one read belongs to address 102.
            const auto key = std::make_pair(ctl.index, c.start + static_cast<int>(i));
            const auto old = values.given.find(key);
            if (old == values.given.end() || old->second != read[i]) {
              values.given[key] = read[i];
              moved = true;
            }
          }
          // One version step for the whole answer, and none when each value is as before.
          if (moved) bump_locked();
        }
        note_link_locked(ctl.index, a, true);
        // What was read stays in `values` even if the screen changed meanwhile, since the keys
        // name a controller and an address, not a screen.
        if (stopping || epoch != screen_epoch) break;
      }
      // Until the next cycle: the writes that come meanwhile.
      while (!stopping && epoch == screen_epoch) {
        // A screen with nothing to read on this link also gets here, so its writes are still sent.
        run_writes_locked(p, lk);
        // The deadline counts from the start of the cycle: with a 100 ms cycle and 30 ms of
        // reading, 70 ms are left. If reading took longer, the next cycle begins at once. A write
        // that arrives is sent, and the wait goes on to the same deadline.
        if (!wake.wait_until(lk, start + options.cycle,
                             [&] { return stopping || epoch != screen_epoch || !p.queue.empty(); }))
          break;
      }
    }
    for (const auto& job : p.queue) finish_locked(*job, false, "not sent: vxc-sim is stopping");
    p.queue.clear();
  }

  // The outcome of a write, in the touch's answer and in the state's list.
  void finish_locked(Job& job, bool sent, std::string result) {
    job.write.sent = sent;
    job.write.result = std::move(result);
    job.done = true;
    // The list holds a copy of its own, matched by id. If newer writes have pushed it out, nothing
    // matches and only the job carries the outcome.
    for (Write& w : writes)
      if (w.id == job.write.id) w = job.write;
    bump_locked();
  }

  // Sends the writes waiting for `p`, each as its device answers it.
  void run_writes_locked(Poller& p, std::unique_lock<std::mutex>& lk) {
    while (!p.queue.empty() && !stopping) {
      // This copy of the pointer keeps the job, and `r` with it, alive after the pop and while the
      // lock is released.
      const std::shared_ptr<Job> job = p.queue.front();
      p.queue.pop_front();
      const WriteRequest& r = job->request;
      if (Clock::now() - job->queued > kQueueLife) {
        finish_locked(*job, false, "not sent: the link was busy for too long");
        continue;
      }
      const Controller& ctl = controllers[static_cast<std::size_t>(r.controller)];
      lk.unlock();
      const Answer a = p.connection->Write(ctl.slave, r.flag, r.address, r.value, ctl.tout_ms);
      lk.lock();
      note_link_locked(r.controller, a, true);
      if (a.state == Link::Ok) {
        // Stored without waiting for the next read, so that a touch decided right after this one
        // already sees the new value.
        values.given[{r.controller, r.address}] = r.value;
        finish_locked(*job, true, "ok");
      } else if (a.state == Link::Exception) {
        // A refusal counts as sent, because the device had the request in order to answer it.
        finish_locked(*job, true, "refused: " + a.detail);
      } else {
        finish_locked(*job, a.sent, (a.sent ? "sent, unconfirmed: " : "not sent: ") + a.detail);
      }
    }
  }

  // Starts the write `r`: one to memory is done at once, one to a device
  // is queued for its link's poller (its job added to `waiting`), or is
  // refused. The Write as it stands.
  Write start_write_locked(const WriteRequest& r, std::vector<std::shared_ptr<Job>>& waiting) {
    // The id is used up even when the write is then refused, so refused writes can be listed and
    // matched too.
    Write w{++last_write, r.controller, r.flag, r.address, r.value, false, {}};
    // The panel's own area is in memory even when real devices are polled, so writes to it succeed
    // without --allow-writes.
    const bool memory = options.simulate || r.controller == STER_PANEL;
    if (!memory && !options.allow_writes) {
      w.result = "not sent: writes are off";
      return w;
    }
    if (memory) {
      w.sent = true;
      w.result = "ok";
      values.given[{r.controller, r.address}] = r.value;
      bump_locked();
      return w;
    }
    const auto p = poller_of.find(r.controller);
    if (p == poller_of.end()) {
      w.result = "not sent: controller " + std::to_string(r.controller) + " has no link";
    } else if (!running || stopping) {
      // Without a running poller nobody would take the job from the queue.
      w.result = "not sent: the links are not polled";
    } else if (p->second->queue.size() >= kQueuedWrites) {
      // The job being sent has already left the queue, so 8 can wait behind the one under way.
      w.result = "not sent: " + std::to_string(kQueuedWrites) + " writes are already waiting for this link";
    } else {
      auto job = std::make_shared<Job>();
      job->request = r;
      w.result = "pending";
      job->write = w;
      job->queued = Clock::now();
      p->second->queue.push_back(job);
      waiting.push_back(job);
      // All pollers share this condition, and only the one whose queue was filled has a reason to
      // go on; notify_one could wake a different one.
      wake.notify_all();
    }
    return w;
  }

  void keep_locked(const Write& w) {
    writes.push_back(w);
    while (writes.size() > kWritesKept) writes.pop_front();
    bump_locked();
  }

  // Carries out a decision taken under `touch` (the lock that orders
  // touches): its writes started and its screen shown before `touch` is
  // let go, so the next touch is decided on this one's screen; then waits,
  // without holding it, for the device's answers.
  Outcome apply(const Decision& dec, std::unique_lock<std::mutex>& touch) {
    Outcome out;
    out.ok = dec.ok;
    out.message = dec.message;
    std::vector<std::shared_ptr<Job>> waiting;
    std::unique_lock<std::mutex> lk(m);
    for (const WriteRequest& r : dec.writes) {
      const Write w = start_write_locked(r, waiting);
      // Listed under the same hold of `m` that queued it, so the poller cannot finish the job
      // before finish_locked can find it in the list.
      keep_locked(w);
      out.writes.push_back(w);
    }
    // A negative screen means that the decision opens none.
    if (dec.screen >= 0) set_screen_locked(dec.screen);
    out.screen = screen;
    // `m` is still held here, so the next touch gets past `touching` but cannot take its snapshot
    // until the wait below releases `m`, with the new screen in place.
    touch.unlock();
    const auto all_done = [&] {
      return std::all_of(waiting.begin(), waiting.end(), [](const auto& j) { return j->done; });
    };
    // With no device write, all_of over the empty list is true and the wait ends at once.
    // Otherwise it ends when all jobs are done, at the time limit or on Stop.
    changed.wait_for(lk, options.write_answer, [&] { return stopping || all_done(); });
    // Takes over each job's latest state. After a timeout that may still be "pending", and the
    // poller will finish the job later.
    for (const auto& job : waiting)
      for (Write& w : out.writes)
        if (w.id == job->write.id) w = job->write;
    return out;
  }

  // Screen and values are copied under one lock, so a decision never mixes one screen with values
  // taken at another moment.
  std::pair<int, preview::Values> view() const {
    std::lock_guard<std::mutex> hold(m);
    return {screen, values};
  }
};

// Builds the controller table, applies the --ster overrides, then makes one poller for each LAN
// controller and a single one for all serial controllers. No thread runs before Start, and a bad
// option throws before that.
Panel::Panel(const dump::Image& img, const dump::Dump& d, Options options)
    : impl_(std::make_unique<Impl>(img, d, std::move(options))) {
  Impl& p = *impl_;
  const Options& o = p.options;
  if (d.screens.empty()) throw dump::BadInput(img.file + ": the image has no screen to show");
  if (o.cycle.count() <= 0) throw dump::BadInput("the poll cycle must be longer than 0 ms");
  const int count = static_cast<int>(d.controllers.size());
  std::vector<int> serial;
  for (int i = 0; i < count; ++i) {
    // The records lie back to back, so record i starts i times the record size after the table's
    // start.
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
    // Replaces host and port together; the address from the image is no longer used for this
    // controller.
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
    // Called without `m`, which is fine here because no other thread can know the object yet.
    p.fill_memory_locked(0);
    // Simulation makes no pollers, so Start launches no threads and --serial is not required.
    return;
  }
  if (!serial.empty() && o.serial.empty())
    throw dump::BadInput("controller " + std::to_string(serial.front()) +
                         " is on the serial bus (MAG=com): name its device with --serial, or run with --simulate");
  for (const Controller& c : p.controllers) {
    if (!c.lan) continue;
    auto poller = std::make_unique<Poller>();
    // A thread per LAN controller means that one that does not answer delays only its own reads
    // and writes.
    poller->controllers = {c.index};
    poller->connection = std::make_unique<Connection>(c.endpoint.host, c.endpoint.port);
    p.poller_of[c.index] = poller.get();
    p.pollers.push_back(std::move(poller));
  }
  if (!serial.empty()) {
    const auto project = img.record<MyProjektRec>(FLASH_START, "the project record");
    // com_v is an index into the table of speeds; an index beyond its end gives 9600.
    const int baud = project.com_v < std::size(PROJEKT_PREDKOSCI) ? PROJEKT_PREDKOSCI[project.com_v] : 9600;
    const char parity = project.com_data == 1 ? 'E' : project.com_data == 2 ? 'O' : 'N';
    auto poller = std::make_unique<Poller>();
    poller->controllers = serial;
    poller->connection = std::make_unique<Connection>(o.serial, baud, parity);
    // Serial controllers share one line, so they share one poller, which talks to them in turn.
    for (int n : serial) p.poller_of[n] = poller.get();
    p.pollers.push_back(std::move(poller));
  }
}

// The threads must be joined before impl_ goes: they use its members, and destroying a std::thread
// that is still joinable ends the program.
Panel::~Panel() { Stop(); }

void Panel::Start() {
  Impl& p = *impl_;
  std::lock_guard<std::mutex> life(p.lifetime);
  std::lock_guard<std::mutex> hold(p.m);
  if (p.running) return;
  p.running = true;
  p.stopping = false;
  for (auto& poller : p.pollers) {
    poller->connection->Resume();
    Poller* raw = poller.get();
    // The pointer is captured by value because the loop variable changes. The new thread first
    // blocks on `m`, which is held until Start returns.
    poller->thread = std::thread([&p, raw] { p.poll(*raw); });
  }
}

// The order matters: `stopping` is set first so that no poller begins new work, requests are then
// cancelled, threads joined, and connections closed only when no thread uses them. `m` is free
// during the join, since the pollers need it to finish.
void Panel::Stop() {
  Impl& p = *impl_;
  std::lock_guard<std::mutex> life(p.lifetime);
  {
    std::lock_guard<std::mutex> hold(p.m);
    if (!p.running) return;
    p.stopping = true;
    p.wake.notify_all();
    p.changed.notify_all();
  }
  // All are cancelled before the first join, so the links break off side by side and not one after
  // another.
  for (auto& poller : p.pollers) poller->connection->Cancel();
  for (auto& poller : p.pollers)
    if (poller->thread.joinable()) poller->thread.join();
  for (auto& poller : p.pollers) poller->connection->Close();
  std::lock_guard<std::mutex> hold(p.m);
  // Cleared only after the join. Until then `stopping` makes start_write_locked refuse device
  // writes, and a Start from another thread waits on `lifetime`.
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
    // Only the copy is marked. A link not polled yet gets no entry, and an exception reply counts
    // as not ok although the device answered.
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

// Needs no lock, as the options do not change after construction. The reference is valid as long
// as the Panel.
const Options& Panel::Settings() const { return impl_->options; }

std::uint64_t Panel::Version() const {
  std::lock_guard<std::mutex> hold(impl_->m);
  return impl_->version;
}

std::uint64_t Panel::WaitChange(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lk(impl_->m);
  // Tests for a difference, so a change made before the call is not missed: the wait then returns
  // at once.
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

// Screens change only in apply, under `touching`, so the screen checked here is still shown when
// the decision is carried out. Values may move on meanwhile, as the pollers do not take that lock.
// apply releases `one` itself before it waits for devices.
Outcome Panel::Touch(int object, int part, int shown) {
  std::unique_lock<std::mutex> one(impl_->touching);
  const auto [screen, values] = impl_->view();
  if (shown >= 0 && shown != screen) return Stale(screen);
  return impl_->apply(DecideTouch(impl_->img, impl_->d, screen, object, part, values), one);
}

// Takes the same path as Touch, with the entered value passed to DecideEnter, so entries and
// touches are ordered among themselves.
Outcome Panel::Enter(int object, int value, int shown) {
  std::unique_lock<std::mutex> one(impl_->touching);
  const auto [screen, values] = impl_->view();
  if (shown >= 0 && shown != screen) return Stale(screen);
  return impl_->apply(DecideEnter(impl_->img, impl_->d, screen, object, value, values), one);
}

Outcome Panel::SetMemory(int controller, int address, int value) {
  Impl& p = *impl_;
  Outcome out;
  // Screen() locks `m` itself, so it has to be called before this method takes that lock:
  // std::mutex cannot be locked twice by one thread.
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
    // Flags are looked up first, so an address lying in both ranges is treated as a flag.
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
  // Registers may be given signed or unsigned: by the plain cast below, -1 and 65535 are the same
  // 16 bits.
  if (flag ? value != 0 && value != 1 : value < -32768 || value > 65535) {
    out.message = flag ? "a flag is 0 or 1" : "a register holds -32768 to 65535";
    return out;
  }
  // A register's number goes in as its controller holds numbers.
  std::uint16_t bits = static_cast<std::uint16_t>(value);
  // A number within the range above can still be refused here: 40000 passes that check but does
  // not fit a controller that holds sign and magnitude.
  if (!flag && !RegisterBits(p.d, controller, value, bits)) {
    out.message = std::to_string(value) + " has no 16 bits on controller " + std::to_string(controller) +
                  " (sign and magnitude holds -32767 to 32767)";
    return out;
  }
  // Only with --simulate: the write goes into memory at once.
  std::lock_guard<std::mutex> one(p.touching);
  // Locked after `touching`, as in Touch and Enter; the reverse order could deadlock with them.
  // Holding both keeps the edit from falling between a touch's decision and its writes.
  std::lock_guard<std::mutex> hold(p.m);
  // Stays empty, since a simulated write is done at once and leaves no job to wait for.
  std::vector<std::shared_ptr<Job>> none;
  const Write w =
      p.start_write_locked(WriteRequest{controller, flag, static_cast<std::uint16_t>(address), bits}, none);
  p.keep_locked(w);
  out.ok = true;
  out.message = std::string(flag ? "flag " : "register ") + std::to_string(controller) + "," + std::to_string(address) +
                " = " + std::to_string(value);
  out.writes.push_back(w);
  return out;
}

nlohmann::ordered_json Panel::State() const {
  const Impl& p = *impl_;
  // One hold for the whole document, so the version in it matches its contents and can be passed
  // to WaitChange without missing a change in between.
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
  // Oldest first. For a register, "value" is the number as its controller holds numbers and "bits"
  // the raw 16 bits; for a flag both are the same.
  for (const Write& w : p.writes)
    j["writes"].push_back({{"id", w.id},
                           {"controller", w.controller},
                           {"flag", w.flag},
                           {"address", w.address},
                           {"value", w.flag ? w.value : RegisterNumber(p.d, w.controller, w.value)},
                           {"bits", w.value},
                           {"sent", w.sent},
                           {"result", w.result}});
  return j;
}

}  // namespace sim

// The panel as vxc-sim runs it: a compiled image decoded by vxc-dump's
// decoder, the screen shown, the shown screen's poll list executed against
// the controllers (Modbus TCP or RTU through libmodbus, or an in-process
// memory with --simulate), and what a touch on an object does.
//
// One Panel per run. Its poller runs on threads of its own; every public
// function may be called from any thread (the HTTP server's).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dump/image.h"
#include "dump/model.h"
#include "preview/values.h"

namespace sim {

// Where a LAN controller is reached (--ster N=HOST:PORT overrides the IP=
// of its controller file and port 502).
struct Endpoint {
  std::string host;
  int port = 502;
};

struct Options {
  bool simulate = false;       // --simulate: no device, the memory of each controller in-process
  bool allow_writes = false;   // --allow-writes: key presses reach a real device
  std::map<int, Endpoint> ster;  // --ster N=HOST:PORT, by controller number
  std::string serial;          // --serial DEVICE, the bus of the serial controllers
  // The time between the starts of two poll cycles of the shown screen
  // (the panel's own period is not in the image; see docs/sim.md).
  std::chrono::milliseconds cycle{100};
  // How long a touch waits for the answers to the device writes it asked
  // for before it is answered with those still "pending" (their outcome
  // shows in the state when it comes).
  std::chrono::milliseconds write_answer{2000};
};

// The state of a controller's link, as the status indicator shows it.
enum class Link : std::uint8_t {
  Unknown,    // not polled yet
  Ok,         // the last command was answered
  Timeout,    // no answer within the controller's TOUT=
  Exception,  // a Modbus exception reply
  Error,      // a broken reply, a refused or lost connection, a bus that cannot be opened
  Simulated,  // --simulate: always answering
};
const char* LinkName(Link link);  // "unknown", "ok", "timeout", "exception", "error", "simulated"

struct LinkStatus {
  int controller = 0;
  Link state = Link::Unknown;
  std::string detail;          // for the page: the last error's text, empty when Ok
  std::uint64_t requests = 0;  // commands sent
  std::uint64_t failures = 0;  // commands not answered properly
  // Added with the engine: where the controller is reached, "HOST:PORT" of
  // a LAN controller, the --serial device of a serial one, "memory" with
  // --simulate.
  std::string where;
};

// A write a touch or an entered value asked for: sent (with --allow-writes
// or --simulate), or only shown (without). A device write is carried out by
// the poller of the controller's link, never by the thread that asked.
struct Write {
  std::uint64_t id = 0;        // counts the writes of the run, from 1
  int controller = 0;
  bool flag = false;           // function 5 (flag) or 6 (register)
  std::uint16_t address = 0;
  std::uint16_t value = 0;     // the 16 bits written; a flag: 0 or 1
  // true once the request has gone to the device (or into the simulated
  // memory or the panel's own, controller 8), whatever the device answered.
  bool sent = false;
  // "ok": done (the device confirmed it, or it is in memory);
  // "pending": queued for the link or under way;
  // "sent, unconfirmed: WHY": sent, but the answer was missing or wrong, so
  //   the device may have carried it out;
  // "refused: WHY": the device answered with a Modbus exception;
  // "not sent: WHY": never sent ("not sent: writes are off" without
  //   --allow-writes).
  std::string result;
};

// What a touch or an entered value did.
struct Outcome {
  bool ok = false;             // false: the object takes no touch or value (message says why)
  bool stale = false;          // refused: the screen it was meant for is no longer shown
  std::string message;
  int screen = -1;             // the screen shown after it
  std::vector<Write> writes;   // what it wrote or would have written
};

class Panel {
 public:
  // `img` and `d` must outlive the Panel. Throws dump::BadInput for options
  // that do not fit the image (a --ster number the project has not, a
  // serial controller without --serial when not simulating, ...).
  Panel(const dump::Image& img, const dump::Dump& d, Options options);
  ~Panel();  // stops the poller and closes every link
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  void Start();  // starts polling screen 0
  // Stops polling at once (a request under way is broken off), and answers
  // every touch still waiting for its writes; may be called from any thread.
  void Stop();

  int Screen() const;
  // A copy of every value read (or held by the simulated memory), keyed by
  // (controller, address) as the renderer reads them; controller 8 is the
  // panel's own area.
  preview::Values Values() const;
  std::vector<LinkStatus> Links() const;
  const Options& Settings() const;

  // Increases whenever anything the page shows changes (a value, a link
  // state, the screen, a write); WaitChange returns the new count, or
  // `seen` when `timeout` passed without a change.
  std::uint64_t Version() const;
  std::uint64_t WaitChange(std::uint64_t seen, std::chrono::milliseconds timeout) const;

  // A touch on object `object` (index into the shown screen's objects);
  // `part` selects a title bar's icon (from 0), -1 otherwise. The icons are
  // counted as the bar has them, from the left: a bar with only a right
  // icon has it as 0 (the order of preview::ScreenAreas). A touch is
  // refused (ok false) on an object hidden by its condition, on one that
  // takes no touch and on an index the screen has not. With `shown` 0 or
  // more, the touch was meant for that screen: when another is shown it is
  // refused as stale, checked under the same lock that applies touches, so
  // a touch never lands on the screen a concurrent one has just opened.
  Outcome Touch(int object, int part = -1, int shown = -1);
  // A value entered into an editable field or list of the shown screen
  // (AKCJA=edit or cedit): a field takes MIN= to MAX=, a list the value of
  // one of its entries (a text list: of its LISTA_EDIT= table); the
  // password object (PASS) takes a number and says which of PASS1= to
  // PASS3= it is (tools/sim/assumptions.h). `shown` as for Touch.
  Outcome Enter(int object, int value, int shown = -1);
  // --simulate only: the side table's edit of a register or flag.
  Outcome SetMemory(int controller, int address, int value);

  // Everything above as one JSON document (GET /state):
  // {"screen", "simulate", "allow_writes", "version", "links":[...],
  //  "values":[[controller, address, value], ...], "writes":[...last 50]}
  // A link is {"controller", "state" (LinkName), "detail", "requests",
  // "failures", "where"}; a value is the 16 bits held, 0 to 65535; a write
  // is {"id", "controller", "flag", "address", "value", "sent", "result"}.
  nlohmann::ordered_json State() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim

// The engine of vxc-sim against real Modbus servers on 127.0.0.1 and in its
// simulated memory: what it polls, what a touch writes, how faults of a
// link show and that no fault stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "sim/link.h"
#include "sim/simtest.h"
#include "objects/metryki.h"
#include "preview/render.h"

namespace {

using namespace simtest;
using sim::Link;

// Screen 0: a touch object of every mode, a title bar, an editable field,
// a field only shown, an editable text list, an object hidden while
// register 28 is not 1 and one writing the panel's own memory. Screens 1
// and 2 each show registers and a flag of their own.
std::string action(const std::string& name, const std::string& typ, const std::string& value, int ster,
                   const std::string& adr = "", const std::string& enable = "") {
  return "<" + name + ">\nTYP=" + typ + "\nX=0\nY=40\nW=20\nH=20\nROWNAJ=do lewej\n" + value + "\nSTER=" +
         std::to_string(ster) + "\n" + (adr.empty() ? "" : "ADR=" + adr + "\n") +
         (enable.empty() ? "" : "ENABLE=" + enable + "\n") + "</>\n";
}
std::string key(const std::string& name, const std::string& typ, const std::string& value, int ster,
                const std::string& adr = "") {
  return "<" + name + ">\nTYP=" + typ + "\nNAZWA=" + name +
         "\nX=100\nY=40\nW=60\nH=30\nROWNAJ=centralnie\nKOLOR=0,0,255\nKOLOR_ON=0,255,0\n" + value + "\nSTER=" +
         std::to_string(ster) + "\n" + (adr.empty() ? "" : "ADR=" + adr + "\n") + "</>\n";
}

enum Obj {
  kPole, kASet, kAInc, kADec, kAEkran, kAFlag, kANc, kKSet, kKInc, kKDec, kKEkran, kKFlag, kKNc,
  kNaglowek, kLista, kUkryty, kPokaz, kPanel, kStatus
};

std::string screen0() {
  return var16("Pole", 0, 10, "edit", -5, 50) + action("ASet", "AKCJA_SET", "SET=7", 0, "20") +
         action("AInc", "AKCJA_INC", "MAX=5", 0, "21") + action("ADec", "AKCJA_DEC", "MIN=-3", 0, "22") +
         action("AEkran", "AKCJA_EKRAN", "EKRAN=1", 0) + action("AFlag", "AKCJA_FLAG_SET", "SET=1", 0, "1005") +
         action("ANc", "AKCJA_NC_EKRAN", "EKRAN=2", 0) + key("KSet", "KLAWISZ_SET", "SET=-2", 0, "23") +
         key("KInc", "KLAWISZ_INC", "MAX=100", 0, "24") + key("KDec", "KLAWISZ_DEC", "MIN=0", 0, "25") +
         key("KEkran", "KLAWISZ_EKRAN", "EKRAN=2", 0) + key("KFlag", "KLAWISZ_FLAG_SET", "SET=0", 0, "1006") +
         key("KNc", "KLAWISZ_NC_EKRAN", "EKRAN=1", 0) +
         "<Naglowek>\nTYP=NAGLOWEK\nTXT=Start\nKOLOR=0,0,128\nL_ICON=1\nP_ICON=2\n</>\n"
         "<Lista>\nTYP=LISTA_TXT\nNAZWA=Tryb\nX=200\nY=100\nROWNAJ=do lewej\nFONT=16\nKOLOR=255,255,255\n"
         "AKCJA=edit\nLISTA=stany\nLISTA_EDIT=stany\nSTER=0\nADR=26\n</>\n" +
         action("Ukryty", "AKCJA_SET", "SET=9", 0, "27", "0,28=1") + var16("Pokaz", 0, 29) +
         action("Panel", "AKCJA_SET", "SET=33", 8, "100") +
         "<Status>\nTYP=STATUS_COM\nX=300\nY=200\nSTER=0\n</>\n";
}

class SimPanel : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    write_project(dir_, {Ster{}}, {screen0(), var16("Temp", 0, 50) + var16("Alarm", 0, 1010), var16("Inna", 0, 60)});
    vxctest::write_file(dir_ / "stany.txt", "0;Stop\n1;Start\n5;Auto\n");
    image_ = compile_and_load(dir_);
    ASSERT_TRUE(image_);
    ASSERT_EQ(image_->d.screens.size(), 3u);
    ASSERT_EQ(image_->d.screens[0].objects.size(), static_cast<std::size_t>(kStatus + 1));
  }

  std::unique_ptr<sim::Panel> panel(sim::Options o) {
    o.cycle = 30ms;
    return std::make_unique<sim::Panel>(image_->img, image_->d, o);
  }
  std::unique_ptr<sim::Panel> lan(int port, bool writes = false) {
    sim::Options o;
    o.ster[0] = sim::Endpoint{"127.0.0.1", port};
    o.allow_writes = writes;
    return panel(o);
  }

  std::set<std::tuple<int, int, int>> commands(int screen) const {
    std::set<std::tuple<int, int, int>> out;
    for (const dump::Command& c : image_->d.screens[static_cast<std::size_t>(screen)].commands)
      out.insert({c.function, c.start, c.count});
    return out;
  }

  static Link state(const sim::Panel& p, int controller) {
    for (const sim::LinkStatus& s : p.Links())
      if (s.controller == controller) return s.state;
    return Link::Unknown;
  }

  std::unique_ptr<Compiled> image_;
};

// ---- Touches and entries, in the simulated memory.

struct W {
  int controller;
  bool flag;
  int address;
  int value;
};

TEST_F(SimPanel, EveryKindOfTouchAndEntry) {
  struct Case {
    const char* label;
    std::vector<std::tuple<int, int, int>> memory;  // before: controller, address, value
    int object;
    int part;                  // a touch on a title bar's icon
    std::optional<int> enter;  // a value entered instead of a touch
    bool ok;
    int screen;  // after
    std::vector<W> writes;
  };
  const std::vector<Case> cases = {
      {"action SET", {}, kASet, -1, {}, true, 0, {{0, false, 20, 7}}},
      {"action INC below MAX", {{0, 21, 4}}, kAInc, -1, {}, true, 0, {{0, false, 21, 5}}},
      {"action INC at MAX", {{0, 21, 5}}, kAInc, -1, {}, true, 0, {}},
      {"action INC past MAX", {{0, 21, 6}}, kAInc, -1, {}, true, 0, {}},
      {"action DEC above MIN", {{0, 22, -2}}, kADec, -1, {}, true, 0, {{0, false, 22, 0xFFFD}}},
      {"action DEC at MIN", {{0, 22, -3}}, kADec, -1, {}, true, 0, {}},
      {"action EKRAN", {}, kAEkran, -1, {}, true, 1, {}},
      {"action FLAG_SET", {}, kAFlag, -1, {}, true, 0, {{0, true, 1005, 1}}},
      {"action NC_EKRAN", {}, kANc, -1, {}, true, 2, {}},
      {"key SET of a negative value", {}, kKSet, -1, {}, true, 0, {{0, false, 23, 0xFFFE}}},
      {"key INC below MAX", {{0, 24, 99}}, kKInc, -1, {}, true, 0, {{0, false, 24, 100}}},
      {"key INC at MAX", {{0, 24, 100}}, kKInc, -1, {}, true, 0, {}},
      {"key DEC above MIN", {{0, 25, 1}}, kKDec, -1, {}, true, 0, {{0, false, 25, 0}}},
      {"key DEC at MIN", {{0, 25, 0}}, kKDec, -1, {}, true, 0, {}},
      {"key EKRAN", {}, kKEkran, -1, {}, true, 2, {}},
      {"key FLAG_SET 0", {{0, 1006, 1}}, kKFlag, -1, {}, true, 0, {{0, true, 1006, 0}}},
      {"key NC_EKRAN", {}, kKNc, -1, {}, true, 1, {}},
      {"title bar left icon", {}, kNaglowek, 0, {}, true, 1, {}},
      {"title bar right icon", {}, kNaglowek, 1, {}, true, 2, {}},
      {"title bar, no third icon", {}, kNaglowek, 2, {}, false, 0, {}},
      {"title bar, not on an icon", {}, kNaglowek, -1, {}, false, 0, {}},
      {"editable field touched", {}, kPole, -1, {}, true, 0, {}},
      {"editable field at MAX", {}, kPole, -1, 50, true, 0, {{0, false, 10, 50}}},
      {"editable field past MAX", {}, kPole, -1, 51, false, 0, {}},
      {"editable field at MIN", {}, kPole, -1, -5, true, 0, {{0, false, 10, 0xFFFB}}},
      {"editable field below MIN", {}, kPole, -1, -6, false, 0, {}},
      {"field only shown, touched", {}, kPokaz, -1, {}, false, 0, {}},
      {"field only shown, entered", {}, kPokaz, -1, 1, false, 0, {}},
      {"list, an entry's value", {}, kLista, -1, 5, true, 0, {{0, false, 26, 5}}},
      {"list, no entry's value", {}, kLista, -1, 2, false, 0, {}},
      {"hidden by its condition", {{0, 28, 0}}, kUkryty, -1, {}, false, 0, {}},
      {"shown by its condition", {{0, 28, 1}}, kUkryty, -1, {}, true, 0, {{0, false, 27, 9}}},
      {"the panel's own memory", {}, kPanel, -1, {}, true, 0, {{8, false, 100, 33}}},
      {"status indicator", {}, kStatus, -1, {}, false, 0, {}},
      {"no such object", {}, 99, -1, {}, false, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    sim::Options o;
    o.simulate = true;
    auto p = panel(o);
    for (const auto& [c, a, v] : k.memory) ASSERT_TRUE(p->SetMemory(c, a, v).ok);
    const sim::Outcome r = k.enter ? p->Enter(k.object, *k.enter) : p->Touch(k.object, k.part);
    EXPECT_EQ(r.ok, k.ok) << r.message;
    EXPECT_EQ(r.screen, k.screen);
    EXPECT_EQ(p->Screen(), k.screen);
    ASSERT_EQ(r.writes.size(), k.writes.size()) << r.message;
    for (std::size_t i = 0; i < k.writes.size(); ++i) {
      const W& w = k.writes[i];
      EXPECT_EQ(r.writes[i].controller, w.controller);
      EXPECT_EQ(r.writes[i].flag, w.flag);
      EXPECT_EQ(r.writes[i].address, w.address);
      EXPECT_EQ(r.writes[i].value, w.value);
      EXPECT_TRUE(r.writes[i].sent);
      EXPECT_EQ(p->Values().at(w.controller, w.address), w.value);
    }
  }
}

// A click carries the screen it was meant for: once another screen is
// shown, the same object index names another object, and the click must do
// nothing rather than touch that one.
TEST_F(SimPanel, ATouchMeantForAnotherScreenDoesNothing) {
  sim::Options o;
  o.simulate = true;
  auto p = panel(o);
  for (const int meant : {1, 2}) {
    const sim::Outcome touched = p->Touch(kASet, -1, meant);
    const sim::Outcome entered = p->Enter(kPole, 12, meant);
    for (const sim::Outcome* r : {&touched, &entered}) {
      EXPECT_TRUE(r->stale);
      EXPECT_FALSE(r->ok);
      EXPECT_TRUE(r->writes.empty());
      EXPECT_EQ(r->screen, 0);
    }
  }
  EXPECT_EQ(p->Values().at(0, 20), 0);
  EXPECT_EQ(p->Values().at(0, 10), 0);
  EXPECT_FALSE(p->Touch(kASet, -1, 0).stale);
  EXPECT_EQ(p->Values().at(0, 20), 7);
  EXPECT_TRUE(p->Enter(kPole, 12, 0).ok);
  ASSERT_TRUE(p->Touch(kAEkran, -1, 0).ok);
  ASSERT_EQ(p->Screen(), 1);
  const sim::Outcome late = p->Touch(kASet, -1, 0);
  EXPECT_TRUE(late.stale);
  EXPECT_EQ(late.screen, 1);
  EXPECT_EQ(p->Screen(), 1);
}

TEST_F(SimPanel, SimulatedMemoryAndState) {
  sim::Options o;
  o.simulate = true;
  auto p = panel(o);
  p->Start();
  const std::uint64_t before = p->Version();
  EXPECT_TRUE(p->SetMemory(0, 10, -7).ok);
  EXPECT_GT(p->WaitChange(before, 1000ms), before);
  EXPECT_EQ(p->Values().at(0, 10), 0xFFF9);
  // Areas: registers and flags of controller 0, the panel's own of 8.
  EXPECT_TRUE(p->SetMemory(0, 1063, 1).ok);
  EXPECT_FALSE(p->SetMemory(0, 1064, 1).ok);
  EXPECT_FALSE(p->SetMemory(0, 200, 1).ok);
  EXPECT_FALSE(p->SetMemory(0, 1005, 2).ok);
  EXPECT_TRUE(p->SetMemory(8, 4094, 65535).ok);
  EXPECT_FALSE(p->SetMemory(8, 4095, 1).ok);
  EXPECT_TRUE(p->SetMemory(8, 8022, 1).ok);
  EXPECT_FALSE(p->SetMemory(8, 8023, 1).ok);
  EXPECT_FALSE(p->SetMemory(1, 10, 1).ok);
  EXPECT_FALSE(p->SetMemory(0, 10, 65536).ok);
  EXPECT_FALSE(p->SetMemory(0, 10, -32769).ok);

  const auto j = p->State();
  EXPECT_EQ(j["screen"], 0);
  EXPECT_EQ(j["simulate"], true);
  EXPECT_EQ(j["allow_writes"], false);
  EXPECT_EQ(j["version"], p->Version());
  ASSERT_EQ(j["links"].size(), 1u);
  EXPECT_EQ(j["links"][0]["state"], "simulated");
  EXPECT_NE(std::find(j["values"].begin(), j["values"].end(), nlohmann::ordered_json({0, 10, 0xFFF9})),
            j["values"].end());
  // The screen's polled registers are in the memory from the start.
  EXPECT_NE(std::find(j["values"].begin(), j["values"].end(), nlohmann::ordered_json({0, 29, 0})), j["values"].end());
  EXPECT_EQ(j["writes"].size(), 4u);
  p->Stop();
}

TEST_F(SimPanel, OptionsThatDoNotFitTheImage) {
  sim::Options o;
  o.ster[1] = sim::Endpoint{"127.0.0.1", 502};
  EXPECT_THROW(panel(o), dump::BadInput);
  o.ster.clear();
  o.ster[0] = sim::Endpoint{"127.0.0.1", 0};
  EXPECT_THROW(panel(o), dump::BadInput);
  o.ster.clear();
  o.cycle = 0ms;
  EXPECT_THROW(sim::Panel(image_->img, image_->d, o), dump::BadInput);
}

// ---- Against a Modbus TCP server.

TEST_F(SimPanel, ValuesFollowTheServerAndTheScreen) {
  Server server;
  server.set_register(10, 1234);
  auto p = lan(server.port());
  p->Start();
  EXPECT_TRUE(eventually([&] { return p->Values().at(0, 10) == 1234; }));
  server.set_register(10, 4321);
  EXPECT_TRUE(eventually([&] { return p->Values().at(0, 10) == 4321; }));
  EXPECT_EQ(state(*p, 0), Link::Ok);
  EXPECT_TRUE(p->Values().link_ok.at(0));

  // The shown screen's list, and only it, is polled: all of it each cycle.
  std::set<std::tuple<int, int, int>> seen;
  const auto collect = [&] {
    seen.clear();
    for (const Seen& s : server.seen()) seen.insert({s.function, s.address, s.count});
  };
  collect();
  EXPECT_EQ(seen, commands(0));
  ASSERT_TRUE(p->Touch(kAEkran).ok);
  EXPECT_EQ(p->Screen(), 1);
  std::this_thread::sleep_for(100ms);  // a request of screen 0 may still be answered
  server.forget();
  server.set_flag(1010, true);
  EXPECT_TRUE(eventually([&] { return p->Values().at(0, 1010) == 1; }));
  std::this_thread::sleep_for(150ms);
  collect();
  EXPECT_EQ(seen, commands(1));
  p->Stop();
}

TEST_F(SimPanel, KeysWriteOnlyWhenWritesAreOn) {
  Server server;
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "writes on" : "writes off");
    server.forget();
    server.set_register(20, 0);
    server.set_register(10, 0);
    server.set_flag(1005, false);
    auto p = lan(server.port(), allowed);
    p->Start();
    const sim::Outcome reg = p->Touch(kASet);
    const sim::Outcome flag = p->Touch(kAFlag);
    const sim::Outcome entered = p->Enter(kPole, 12);
    const sim::Outcome own = p->Touch(kPanel);
    for (const sim::Outcome* r : {&reg, &flag, &entered}) {
      ASSERT_EQ(r->writes.size(), 1u);
      EXPECT_EQ(r->writes[0].sent, allowed);
      EXPECT_EQ(r->writes[0].result, allowed ? "ok" : "not sent: writes are off");
    }
    // The panel's own memory is no device.
    ASSERT_EQ(own.writes.size(), 1u);
    EXPECT_TRUE(own.writes[0].sent);
    EXPECT_EQ(p->Values().at(8, 100), 33);
    std::this_thread::sleep_for(100ms);
    p->Stop();
    EXPECT_EQ(server.register_at(20), allowed ? 7 : 0);
    EXPECT_EQ(server.flag_at(1005), allowed);
    EXPECT_EQ(server.register_at(10), allowed ? 12 : 0);
    std::set<int> functions;
    for (const Seen& s : server.seen()) functions.insert(s.function);
    EXPECT_EQ(functions.count(5), allowed ? 1u : 0u);
    EXPECT_EQ(functions.count(6), allowed ? 1u : 0u);
    EXPECT_EQ(p->State()["writes"].size(), 4u);
  }
}

// A controller whose registers hold sign and magnitude (SL_DFORMAT=zm):
// what is entered, set and stepped reaches the device in its bits, read
// from it in them, and shown as the number it holds.
TEST_F(SimPanel, ASignAndMagnitudeDeviceGetsItsOwnBits) {
  Ster zm;
  zm.dformat = "zm";
  write_project(dir_, {zm}, {screen0(), var16("Temp", 0, 50) + var16("Alarm", 0, 1010), var16("Inna", 0, 60)});
  image_ = compile_and_load(dir_);
  ASSERT_TRUE(image_);
  struct Case {
    const char* label;
    int address;
    std::uint16_t before;  // the device's bits
    int object;
    std::optional<int> enter;
    std::uint16_t after;
  };
  const Case cases[] = {
      {"entered -5 (MIN=)", 10, 0, kPole, -5, 0x8005},
      {"entered 50 (MAX=)", 10, 0, kPole, 50, 50},
      {"DEC from -2 (0x8002) to -3", 22, 0x8002, kADec, {}, 0x8003},
      {"DEC from 0 to -1", 22, 0, kADec, {}, 0x8001},
      {"DEC from the negative zero to -1", 22, 0x8000, kADec, {}, 0x8001},
      {"INC from -1 (0x8001) to 0", 21, 0x8001, kAInc, {}, 0x0000},
      {"key SET of -2", 23, 0, kKSet, {}, 0x8002},
  };
  Server server;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    server.forget();
    server.set_register(k.address, k.before);
    auto p = lan(server.port(), true);
    p->Start();
    // A step goes from the value read: wait until the first cycle read it.
    for (int i = 0; i < 200 && !p->Values().given.count({0, k.address}); ++i) std::this_thread::sleep_for(10ms);
    const sim::Outcome r = k.enter ? p->Enter(k.object, *k.enter) : p->Touch(k.object);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.writes.size(), 1u) << r.message;
    EXPECT_EQ(r.writes[0].result, "ok");
    p->Stop();
    EXPECT_EQ(server.register_at(k.address), k.after);
  }
  // The page's tables show the number the register holds, with its bits.
  sim::Options o;
  o.simulate = true;
  auto p = panel(o);
  ASSERT_TRUE(p->SetMemory(0, 10, -5).ok);
  EXPECT_EQ(p->Values().at(0, 10), 0x8005);
  const auto state = p->State();
  ASSERT_FALSE(state["writes"].empty());
  EXPECT_EQ(state["writes"].back()["value"], -5);
  EXPECT_EQ(state["writes"].back()["bits"], 0x8005);
  const sim::Outcome none = p->SetMemory(0, 10, -32768);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.message, "-32768 has no 16 bits on controller 0 (sign and magnitude holds -32767 to 32767)");
}

TEST_F(SimPanel, StepsOnlyFromAValueRead) {
  int port = 0;
  {
    Server gone;
    port = gone.port();
  }
  auto p = lan(port, true);
  for (const Obj object : {kAInc, kKDec}) {
    const sim::Outcome r = p->Touch(object);
    EXPECT_FALSE(r.ok) << r.message;
    EXPECT_TRUE(r.writes.empty());
  }
  EXPECT_TRUE(p->State()["writes"].empty());
}

// ---- Faults of a link.

TEST_F(SimPanel, AStoppedServerTimesOutAndARestartedOneAnswers) {
  auto server = std::make_unique<Server>();
  const int port = server->port();
  server->set_register(10, 5);
  auto p = lan(port);
  p->Start();
  ASSERT_TRUE(eventually([&] { return state(*p, 0) == Link::Ok; }));
  server.reset();
  // TOUT=300 and a cycle: well within a second.
  EXPECT_TRUE(eventually([&] { return state(*p, 0) == Link::Timeout || state(*p, 0) == Link::Error; }, 1000ms));
  EXPECT_FALSE(p->Values().link_ok.at(0));
  // The panel goes on: screens change, values stay.
  EXPECT_TRUE(p->Touch(kKEkran).ok);
  EXPECT_EQ(p->Screen(), 2);
  EXPECT_FALSE(p->Touch(0).ok);  // screen 2's only object is a field shown only
  EXPECT_EQ(p->Values().at(0, 10), 5);
  server = std::make_unique<Server>(Server::Mode::Answer, port);
  server->set_register(60, 66);
  EXPECT_TRUE(eventually([&] { return state(*p, 0) == Link::Ok && p->Values().at(0, 60) == 66; }));
  p->Stop();
}

TEST_F(SimPanel, BrokenAnswersShowAsFaults) {
  struct Case {
    const char* label;
    Server::Mode mode;
    Link expected;
  };
  for (const Case& k : {Case{"exception reply", Server::Mode::Exception, Link::Exception},
                        Case{"garbage bytes", Server::Mode::Junk, Link::Error}}) {
    SCOPED_TRACE(k.label);
    Server server(k.mode);
    auto p = lan(server.port());
    p->Start();
    EXPECT_TRUE(eventually([&] { return state(*p, 0) == k.expected; }, 2000ms)) << sim::LinkName(state(*p, 0));
    for (const sim::LinkStatus& s : p->Links()) {
      EXPECT_GT(s.failures, 0u);
      EXPECT_NE(s.detail, "");
    }
    const auto start = std::chrono::steady_clock::now();
    p->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  }
}

TEST_F(SimPanel, ASilentServerHasOneRequestAtATime) {
  Server server(Server::Mode::Silent);
  auto p = lan(server.port(), true);  // TOUT=300, a cycle of 30 ms
  const auto began = std::chrono::steady_clock::now();
  p->Start();
  // A key pressed meanwhile waits for the poll's request to end.
  std::this_thread::sleep_for(100ms);
  const sim::Outcome pressed = p->Touch(kASet);
  ASSERT_EQ(pressed.writes.size(), 1u);
  EXPECT_TRUE(pressed.writes[0].sent);
  EXPECT_EQ(pressed.writes[0].result, "sent, unconfirmed: no answer within 300 ms");
  std::this_thread::sleep_for(700ms);
  const auto start = std::chrono::steady_clock::now();
  p->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
  // Each request (the key's write among them) waits its 300 ms: one after
  // another, never one each 30 ms cycle.
  const std::size_t requests = server.seen().size();
  const auto most = static_cast<std::size_t>((start - began) / 300ms) + 2;
  EXPECT_GE(requests, 3u);
  EXPECT_LE(requests, most);
  EXPECT_EQ(server.most_outstanding(), 1);
  EXPECT_EQ(state(*p, 0), Link::Timeout);
  EXPECT_EQ(p->State()["links"][0]["where"], "127.0.0.1:" + std::to_string(server.port()));
}

// A write to a device that does not answer is queued for the link's poller:
// the touch is answered at once as "pending", the state then shows what the
// device said, and Stop breaks off the request under way.
TEST_F(SimPanel, AClickOnASilentDeviceIsAnsweredPendingAndStopIsPrompt) {
  Ster slow;
  slow.tout = 5000;
  write_project(dir_, {slow}, {screen0(), var16("Temp", 0, 50), var16("Inna", 0, 60)});
  vxctest::write_file(dir_ / "stany.txt", "0;Stop\n1;Start\n5;Auto\n");
  image_ = compile_and_load(dir_);
  ASSERT_TRUE(image_);
  Server server(Server::Mode::Silent);
  sim::Options o;
  o.ster[0] = sim::Endpoint{"127.0.0.1", server.port()};
  o.allow_writes = true;
  o.write_answer = 100ms;
  auto p = panel(o);
  p->Start();
  ASSERT_TRUE(eventually([&] { return !server.seen().empty(); }));  // a read the device never answers
  const auto touched = std::chrono::steady_clock::now();
  const sim::Outcome pressed = p->Touch(kASet);
  EXPECT_LT(std::chrono::steady_clock::now() - touched, 1000ms);
  ASSERT_EQ(pressed.writes.size(), 1u);
  EXPECT_EQ(pressed.writes[0].result, "pending");
  EXPECT_FALSE(pressed.writes[0].sent);
  // Another touch is not held up by the first one's write.
  const auto again = std::chrono::steady_clock::now();
  EXPECT_TRUE(p->Touch(kAEkran).ok);
  EXPECT_LT(std::chrono::steady_clock::now() - again, 1000ms);
  const auto stopping = std::chrono::steady_clock::now();
  p->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1000ms);
  const auto writes = p->State()["writes"];
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]["id"], pressed.writes[0].id);
  EXPECT_EQ(writes[0]["result"], "not sent: vxc-sim is stopping");
}

// The link's reading of answers, against a device of the test's own that
// answers a read of register 10 of unit 1 (and a write of 7 to register
// 20) rightly or in one of the ways a device or the line can get it wrong.
TEST_F(SimPanel, TheLinkTakesOnlyAWholeAnswerToItsOwnRequest) {
  using Frame = FakeDevice::Frame;
  struct Case {
    const char* label;
    std::function<Frame(const Frame&)> answer;
    std::chrono::milliseconds gap;  // between two bytes
    Link state;
    std::string detail;  // a part of it
  };
  const auto good = [](const Frame& q) { return FakeDevice::reply(q, FakeDevice::registers(q, 0x1234)); };
  const std::vector<Case> cases = {
      {"a whole answer", good, 0ms, Link::Ok, ""},
      {"one byte each 10 ms, whole in 110 ms of 300", good, 10ms, Link::Ok, ""},
      {"one byte each 60 ms, whole only in 660 ms", good, 60ms, Link::Timeout, "not whole within 300 ms"},
      {"no answer", [](const Frame&) { return Frame{}; }, 0ms, Link::Timeout, "no answer within 300 ms"},
      {"another unit's answer",
       [](const Frame& q) { return FakeDevice::reply(q, FakeDevice::registers(q, 0x1234), 2); }, 0ms, Link::Error,
       "from unit 2, not 1"},
      {"another transaction's answer",
       [](const Frame& q) { return FakeDevice::reply(q, FakeDevice::registers(q, 0x1234), -1, (q[0] << 8 | q[1]) + 1); },
       0ms, Link::Error, "transaction"},
      {"no Modbus TCP frame",
       [](const Frame& q) {
         Frame f = FakeDevice::reply(q, FakeDevice::registers(q, 0x1234));
         f[3] = 1;
         return f;
       },
       0ms, Link::Error, "protocol 1"},
      {"another function", [](const Frame& q) { return FakeDevice::reply(q, {4, 2, 0x12, 0x34}); }, 0ms, Link::Error,
       "function 4, not 3"},
      {"too few data bytes", [](const Frame& q) { return FakeDevice::reply(q, {3, 1, 0x12}); }, 0ms, Link::Error,
       "1 data bytes, not 2"},
      {"an exception", [](const Frame& q) { return FakeDevice::reply(q, {0x83, 2}); }, 0ms, Link::Exception,
       "Illegal data address"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    FakeDevice device(k.answer, k.gap);
    sim::Connection link("127.0.0.1", device.port());
    std::vector<std::uint16_t> got;
    const auto asked = std::chrono::steady_clock::now();
    const sim::Answer a = link.Read(1, false, 10, 1, 300, got);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 600ms);
    EXPECT_EQ(a.state, k.state) << a.detail;
    EXPECT_NE(a.detail.find(k.detail), std::string::npos) << a.detail;
    EXPECT_TRUE(a.sent);
    if (k.state == Link::Ok) {
      EXPECT_EQ(got, std::vector<std::uint16_t>{0x1234});
    }
  }

  // A write's answer repeats the address and the value.
  const auto echo = [](const Frame& q) { return FakeDevice::reply(q, Frame(q.begin() + 7, q.end())); };
  const auto other = [](const Frame& q) {
    Frame pdu(q.begin() + 7, q.end());
    pdu[4] ^= 1;
    return FakeDevice::reply(q, pdu);
  };
  for (const auto& [answer, state] : std::vector<std::pair<std::function<Frame(const Frame&)>, Link>>{
           {echo, Link::Ok}, {other, Link::Error}}) {
    FakeDevice device(answer);
    sim::Connection link("127.0.0.1", device.port());
    const sim::Answer a = link.Write(1, false, 20, 7, 300);
    EXPECT_EQ(a.state, state) << a.detail;
    EXPECT_TRUE(a.sent);
  }
  // Nothing listening: nothing sent.
  int port = 0;
  {
    FakeDevice gone([](const Frame&) { return Frame{}; });
    port = gone.port();
  }
  sim::Connection link("127.0.0.1", port);
  const sim::Answer a = link.Write(1, false, 20, 7, 300);
  EXPECT_EQ(a.state, Link::Error);
  EXPECT_FALSE(a.sent);
}

// What the panel makes of such answers: a register read from another unit
// is no value (an INC steps from nothing), and a write the device may have
// carried out but whose answer is wrong is "sent, unconfirmed", never "not
// sent".
TEST_F(SimPanel, AnswersFromTheWrongUnitOrTransactionAreNotTakenAsTheDevicesWord) {
  using Frame = FakeDevice::Frame;
  std::atomic<int> writes{0};
  FakeDevice device([&](const Frame& q) {
    if (q[7] == 6) {
      ++writes;
      return FakeDevice::reply(q, Frame(q.begin() + 7, q.end()), -1, (q[0] << 8 | q[1]) + 1);
    }
    return FakeDevice::reply(q, FakeDevice::registers(q, 4), 2);
  });
  auto p = lan(device.port(), true);  // SL_ADR=1
  p->Start();
  ASSERT_TRUE(eventually([&] { return state(*p, 0) == Link::Error; }));
  EXPECT_EQ(p->Links()[0].detail, "the answer came from unit 2, not 1");
  const sim::Outcome inc = p->Touch(kAInc);
  EXPECT_FALSE(inc.ok) << inc.message;
  EXPECT_TRUE(inc.writes.empty());
  EXPECT_EQ(writes, 0);

  const sim::Outcome set = p->Touch(kASet);
  ASSERT_EQ(set.writes.size(), 1u);
  EXPECT_TRUE(set.writes[0].sent);
  EXPECT_EQ(set.writes[0].result.rfind("sent, unconfirmed: the answer is to transaction", 0), 0u)
      << set.writes[0].result;
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(p->Values().at(0, 20), 0);  // not taken as written
  p->Stop();
}

// ---- The serial bus.

TEST_F(SimPanel, ReadsThroughTheSerialBus) {
  Ster serial;
  serial.lan = false;
  serial.slave = 7;
  write_project(dir_, {serial}, {var16("Temp", 0, 10)}, "19200");
  image_ = compile_and_load(dir_);
  ASSERT_TRUE(image_);
  SerialPair line(dir_);
  if (!line.ok()) {
    if (may_skip()) GTEST_SKIP() << "socat is missing";
    FAIL() << "socat did not start";
  }
  Server server(line.a(), 7, 19200);
  server.set_register(10, 777);
  sim::Options o;
  EXPECT_THROW(panel(o), dump::BadInput);  // a serial controller needs --serial
  {
    // A device that cannot be opened is a fault of the bus, not of the run.
    o.serial = (dir_ / "no-such-tty").string();
    auto missing = panel(o);
    missing->Start();
    EXPECT_TRUE(eventually([&] { return state(*missing, 0) == Link::Error; }));
    EXPECT_NE(missing->Links()[0].detail.find("no-such-tty"), std::string::npos);
  }
  o.serial = line.b();
  auto p = panel(o);
  p->Start();
  EXPECT_TRUE(eventually([&] { return p->Values().at(0, 10) == 777; }, 5000ms));
  EXPECT_EQ(state(*p, 0), Link::Ok);
  p->Stop();
}

// ---- Many controllers.

TEST_F(SimPanel, EightControllersAndFiftySixCommandsAllPolled) {
  // Registers 10, 20, ... 60 of each controller and its status register 0,
  // each a command of its own: 7 commands for each of 8 controllers.
  std::string screen;
  for (int c = 0; c < 8; ++c)
    for (int k = 1; k <= 6; ++k) screen += var16("V" + std::to_string(c) + "_" + std::to_string(k), c, 10 * k);
  write_project(dir_, std::vector<Ster>(8), {screen});
  image_ = compile_and_load(dir_);
  ASSERT_TRUE(image_);
  ASSERT_EQ(image_->d.screens[0].commands.size(), 56u);
  std::vector<std::unique_ptr<Server>> servers;
  sim::Options o;
  for (int c = 0; c < 8; ++c) {
    servers.push_back(std::make_unique<Server>());
    servers.back()->set_register(60, static_cast<std::uint16_t>(100 + c));
    o.ster[c] = sim::Endpoint{"127.0.0.1", servers.back()->port()};
  }
  auto p = panel(o);
  p->Start();
  const auto every_one_thrice = [&] {
    for (const auto& s : servers) {
      std::map<int, int> times;
      for (const Seen& r : s->seen()) ++times[r.address];
      if (times.size() != 7) return false;
      for (const auto& [adr, n] : times)
        if (n < 3) return false;
    }
    return true;
  };
  EXPECT_TRUE(eventually(every_one_thrice, 5000ms));
  p->Stop();
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(p->Values().at(c, 60), 100 + c);
    // Whole cycles: no command is polled much more often than another.
    std::map<int, int> times;
    for (const Seen& r : servers[static_cast<std::size_t>(c)]->seen()) ++times[r.address];
    int most = 0, least = 1 << 30;
    for (const auto& [adr, n] : times) {
      most = std::max(most, n);
      least = std::min(least, n);
    }
    EXPECT_LE(most - least, 1) << c;
  }
}

// ---- The status indicator.

TEST_F(SimPanel, TheStatusIndicatorShowsAFailingLink) {
  preview::Values v;
  const auto colour_at = [&](const preview::Values* values) {
    return preview::RenderScreen(image_->img, image_->d, 0, values).at(305, 205);
  };
  const preview::Rgb ok{METRYKI.status_ok.r, METRYKI.status_ok.g, METRYKI.status_ok.b};
  const preview::Rgb fault{METRYKI.status_fault.r, METRYKI.status_fault.g, METRYKI.status_fault.b};
  EXPECT_EQ(colour_at(nullptr), ok);
  EXPECT_EQ(colour_at(&v), ok);
  v.link_ok[0] = true;
  EXPECT_EQ(colour_at(&v), ok);
  v.link_ok[0] = false;
  EXPECT_EQ(colour_at(&v), fault);
  v.link_ok = {{1, false}};
  EXPECT_EQ(colour_at(&v), ok);
}

}  // namespace

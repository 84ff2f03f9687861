// vxc-sim's HTTP side, served in-process on 127.0.0.1 (a free port) over a
// compiled copy of the demo project with simulated controllers: what the
// page reads (/state, /screen.png, /events), what a touch and an entered
// value do, and hostile requests, each of which gets its 4xx while the
// server goes on answering.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dump/decode.h"
#include "dump/dumptest.h"
#include "dump/json.h"
#include "dump/names.h"
#include "gen/projectgen.h"
#include "objects/typy.h"
#include "preview/pngfile.h"
#include "preview/render.h"
#include "sim/panel.h"
#include "sim/server.h"
#include "sim/simtest.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// One request as raw bytes; the status of the answer, or 0 when none came
// within 5 s (a closed connection without an answer is 0 too).
int RawStatus(int port, const std::string& request, std::string* answer = nullptr) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return 0;
  }
  // The server may answer (and close) before it has read everything.
  for (std::size_t at = 0; at < request.size();) {
    const ssize_t n = send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  std::string got;
  char buf[4096];
  while (got.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  if (answer) *answer = got;
  if (got.rfind("HTTP/1.1 ", 0) != 0 || got.size() < 12) return 0;
  return std::stoi(got.substr(9, 3));
}

std::string Post(const std::string& path, const std::string& body, const std::string& type = "application/json",
                 const std::string& headers = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Content-Type: " + type +
         "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
std::string Get(const std::string& path, const std::string& headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\n\r\n";
}

// A link between screens: a touch on `object` (part `part`) of `from`
// changes to `to`.
struct Jump {
  int from, object, part, to;
};

class SimHttp : public vxctest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy(fs::path(VXC_EXAMPLES) / "demo", dir_, fs::copy_options::recursive);
    ASSERT_TRUE(vxctest::compile(dir_));
    img_ = dump::ReadFlashFile(dir_ / "kavon.bin");
    names_ = dump::ReadNamesIfThere(dir_ / "adresy.h");
    d_ = dump::Decode(img_, names_ ? &*names_ : nullptr);
    sim::Options o;
    o.simulate = true;
    panel_ = std::make_unique<sim::Panel>(img_, d_, o);
    panel_->Start();
    server_ = std::make_unique<sim::Server>(*panel_, img_, d_);
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(5, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!client_->Get("/state") && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    if (panel_) panel_->Stop();
    panel_.reset();
    TempDirTest::TearDown();
  }

  Json GetJson(const std::string& path) {
    const auto r = client_->Get(path.c_str());
    if (!r || r->status != 200) {
      ADD_FAILURE() << path << ": " << (r ? r->status : -1);
      return Json::object();
    }
    return Json::parse(r->body);
  }
  Json PostJson(const std::string& path, const Json& body, int status = 200) {
    const auto r = client_->Post(path.c_str(), body.dump(), "application/json");
    if (!r || r->status != status) {
      ADD_FAILURE() << path << " " << body.dump() << ": " << (r ? r->status : -1) << " " << (r ? r->body : "");
      return Json::object();
    }
    return Json::parse(r->body);
  }

  // Every jump of the project, as the areas of the screens give them.
  std::vector<Jump> Jumps() const {
    std::vector<Jump> out;
    const preview::Values none;
    for (std::size_t s = 0; s < d_.screens.size(); ++s) {
      int previous = -1, part = -1;
      for (const preview::Area& a : preview::ScreenAreas(d_, static_cast<int>(s), &none)) {
        part = a.object == previous ? part + 1 : -1;
        previous = a.object;
        if (a.target >= 0 && a.target != static_cast<int>(s))
          out.push_back(Jump{static_cast<int>(s), a.object, part, a.target});
      }
    }
    return out;
  }

  // Touches its way from the shown screen to screen `to`, the shortest way.
  void GoTo(int to) {
    const std::vector<Jump> jumps = Jumps();
    std::map<int, Jump> via;  // screen -> the jump that reaches it first
    std::deque<int> queue{panel_->Screen()};
    std::set<int> seen{panel_->Screen()};
    while (!queue.empty()) {
      const int s = queue.front();
      queue.pop_front();
      for (const Jump& j : jumps)
        if (j.from == s && seen.insert(j.to).second) {
          via[j.to] = j;
          queue.push_back(j.to);
        }
    }
    ASSERT_TRUE(seen.count(to)) << "no way to screen " << to;
    std::vector<Jump> path;
    for (int s = to; s != panel_->Screen(); s = via.at(s).from) path.insert(path.begin(), via.at(s));
    for (const Jump& j : path) {
      const Json r = PostJson("/touch", {{"object", j.object}, {"part", j.part}, {"screen", j.from}});
      ASSERT_EQ(r.value("screen", -2), j.to) << r.dump();
      ASSERT_EQ(GetJson("/state")["screen"], j.to);
    }
  }

  dump::Image img_;
  std::optional<dump::Names> names_;
  dump::Dump d_;
  std::unique_ptr<sim::Panel> panel_;
  std::unique_ptr<sim::Server> server_;
  int port_ = -1;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(SimHttp, StateHoldsThePanelTheAreasAndTheObjectsOfTheShownScreen) {
  const Json s = GetJson("/state");
  for (const char* key : {"screen", "simulate", "allow_writes", "version", "links", "values", "writes", "screens",
                          "areas", "inputs", "memory", "objects"})
    EXPECT_TRUE(s.contains(key)) << key;
  ASSERT_EQ(s["screen"], 0);
  EXPECT_EQ(s["simulate"], true);
  EXPECT_EQ(s["allow_writes"], false);
  EXPECT_EQ(s["screens"], d_.screens.size());
  const dump::Screen& screen = d_.screens[0];
  ASSERT_EQ(s["objects"].size(), screen.objects.size());
  for (std::size_t i = 0; i < screen.objects.size(); ++i)
    EXPECT_EQ(s["objects"][i], dump::ObjectToJson(screen.objects[i])) << i;
  const preview::Values values = panel_->Values();
  const std::vector<preview::Area> areas = preview::ScreenAreas(d_, 0, &values);
  ASSERT_EQ(s["areas"].size(), areas.size());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    EXPECT_EQ(s["areas"][i]["object"], areas[i].object);
    EXPECT_EQ(s["areas"][i]["x"], areas[i].x);
    EXPECT_EQ(s["areas"][i]["w"], areas[i].w);
    EXPECT_EQ(s["areas"][i]["target"], areas[i].target);
  }
  EXPECT_EQ(s["inputs"].size(), screen.objects.size());
  // The side table: every register and flag the screen's poll list reads.
  std::set<std::pair<int, int>> rows;
  for (const Json& m : s["memory"]) rows.emplace(m["controller"].get<int>(), m["address"].get<int>());
  for (const dump::Command& c : screen.commands)
    for (int k = 0; k < c.count; ++k) EXPECT_TRUE(rows.count({c.controller, c.start + k})) << c.start + k;

  // An event carries the same state, without the objects.
  std::string answer;
  EXPECT_EQ(RawStatus(port_, Get("/events"), &answer), 200);
  EXPECT_NE(answer.find("text/event-stream"), std::string::npos);
}

TEST_F(SimHttp, ScreenPictureIsTheShownScreenDrawnWithTheValues) {
  const auto r = client_->Get("/screen.png?v=1");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  ASSERT_GT(r->body.size(), 24u);
  EXPECT_EQ(r->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto be32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(r->body.data() + at);
    return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  EXPECT_EQ(be32(16), 480);
  EXPECT_EQ(be32(20), 320);
  vxctest::write_file(dir_ / "got.png", r->body);
  preview::Canvas got;
  ASSERT_EQ(preview::ReadPng(dir_ / "got.png", got), "");
  const preview::Values values = panel_->Values();
  EXPECT_TRUE(got.rgb() == preview::RenderScreen(img_, d_, panel_->Screen(), &values).rgb());

  // Every screen of the demo (every object type is on one of them) is drawn
  // with the simulated values as the server draws the shown one.
  std::set<std::string> types;
  for (std::size_t i = 0; i < d_.screens.size(); ++i) {
    for (const dump::Object& o : d_.screens[i].objects) types.insert(o.type);
    std::string png;
    EXPECT_EQ(preview::EncodePng(preview::RenderScreen(img_, d_, static_cast<int>(i), &values), png), "") << i;
  }
  std::set<std::string> written;  // the TYP= lines of the demo's screen files
  for (std::size_t i = 0; i < d_.screens.size(); ++i) {
    const std::string text = vxctest::read_file(dir_ / ("ekran" + std::to_string(i) + ".txt"));
    for (std::size_t at = text.find("TYP="); at != std::string::npos; at = text.find("TYP=", at + 1))
      written.insert(text.substr(at + 4, text.find_first_of("\r\n", at) - at - 4));
  }
  EXPECT_EQ(types, written);
}

TEST_F(SimHttp, TouchesChangeScreensAndAnEnteredValueReachesTheMemory) {
  // Every screen of the demo is reached from screen 0 by touches alone
  // (the title bars, keys and action areas), each landing where its area
  // says; and back to screen 0.
  std::set<int> reachable{0};
  for (bool grown = true; grown;) {
    grown = false;
    for (const Jump& j : Jumps())
      if (reachable.count(j.from) && reachable.insert(j.to).second) grown = true;
  }
  EXPECT_EQ(reachable.size(), 4u);
  for (const int s : reachable) {
    SCOPED_TRACE("screen " + std::to_string(s));
    GoTo(s);
    const auto png = client_->Get("/screen.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
  }
  GoTo(0);

  // A touch asked for another screen than the shown one is refused.
  PostJson("/touch", {{"object", 0}, {"part", -1}, {"screen", 1}}, 409);

  // The field "Zadana" of screen 2 takes a value (200 to 900): it goes to
  // its register, which the side table and the values show.
  GoTo(2);
  Json s = GetJson("/state");
  int field = -1;
  for (std::size_t i = 0; i < s["objects"].size(); ++i)
    if (s["objects"][i]["name"].is_string() && s["objects"][i]["name"].get<std::string>().find("Zadana") != std::string::npos)
      field = static_cast<int>(i);
  ASSERT_GE(field, 0);
  EXPECT_EQ(s["inputs"][field]["kind"], "edit");
  EXPECT_EQ(s["inputs"][field]["min"], 200);
  EXPECT_EQ(s["inputs"][field]["max"], 900);
  const dump::Object& o = d_.screens[2].objects[static_cast<std::size_t>(field)];
  int ster = -1, adr = -1;
  for (const dump::Field& f : o.fields) {
    if (f.key == "STER") ster = f.value.get<int>();
    if (f.key == "ADR") adr = f.value.get<int>();
  }
  const Json out = PostJson("/enter", {{"object", field}, {"value", 512}, {"screen", 2}});
  EXPECT_EQ(out["ok"], true) << out.dump();
  s = GetJson("/state");
  bool in_values = false, in_memory = false;
  for (const Json& v : s["values"])
    in_values = in_values || (v[0] == ster && v[1] == adr && v[2] == 512);
  for (const Json& m : s["memory"])
    in_memory = in_memory || (m["controller"] == ster && m["address"] == adr && m["value"] == 512);
  EXPECT_TRUE(in_values) << s["values"].dump();
  EXPECT_TRUE(in_memory);

  // The side table's edit: a register set through /memory is in the next
  // state and changes the picture.
  const std::string before = client_->Get("/screen.png")->body;
  const Json set = PostJson("/memory", {{"controller", ster}, {"address", adr}, {"value", 345}});
  EXPECT_EQ(set["ok"], true) << set.dump();
  EXPECT_EQ(panel_->Values().at(ster, adr), 345);
  EXPECT_NE(client_->Get("/screen.png")->body, before);
}

TEST_F(SimHttp, HostileRequestsGetTheirErrorAndTheServerGoesOn) {
  const std::string huge(20000, 'a');
  // A body of exactly the limit is read; one byte more is refused unread.
  std::string at_limit = R"({"object":0,"part":-1})";
  at_limit.resize(sim::MAX_BODY, ' ');
  struct Case {
    const char* what;
    std::string request;
    std::set<int> status;
  };
  const std::vector<Case> cases = {
      {"unknown path", Get("/nope"), {404}},
      {"a path out of the root", Get("/../etc/passwd"), {400, 404}},
      {"an encoded one", Get("/%2e%2e/%2e%2e/etc/passwd"), {400, 404}},
      {"a file name", Get("/index.html"), {404}},
      {"a body of the limit", Post("/touch", at_limit), {200}},
      {"a body over the limit", Post("/touch", at_limit + " "), {413}},
      {"a length over the limit announced", "POST /touch HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                            "application/json\r\nContent-Length: 99999999999\r\n\r\n{}", {413}},
      {"malformed JSON", Post("/touch", "{\"object\": "), {400}},
      {"JSON that is no object", Post("/touch", "[1, 2]"), {400}},
      {"a member of the wrong type", Post("/touch", R"({"object": "0"})"), {400}},
      {"a member missing", Post("/enter", R"({"object": 0})"), {400}},
      {"a number too large", Post("/touch", R"({"object": 18446744073709551616})"), {400}},
      {"a value out of 16 bits", Post("/memory", R"({"controller": 0, "address": 0, "value": 65536})"), {400}},
      {"a controller out of range", Post("/memory", R"({"controller": 9, "address": 0, "value": 1})"), {400}},
      {"not JSON", Post("/touch", "object=0", "application/x-www-form-urlencoded"), {415}},
      {"GET of a POST path", Get("/touch"), {405}},
      {"POST of a GET path", Post("/state", "{}"), {405}},
      {"another method", "DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", {400, 405}},
      {"a huge header", Get("/state", "X-Big: " + huge + "\r\n"), {400, 431}},
      {"a huge path", Get("/" + huge), {400, 404, 414}},
      {"another site's page", Post("/touch", "{}", "application/json", "Origin: http://evil.example\r\n"), {403}},
      {"another port's page", Post("/touch", "{}", "application/json", "Origin: http://127.0.0.1:1\r\n"), {403}},
      {"an opaque origin", Post("/touch", "{}", "application/json", "Origin: null\r\n"), {403}},
      {"another host name", "GET /state HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n", {403}},
      {"no HTTP at all", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n", {0, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer;
    const int status = RawStatus(port_, c.request, &answer);
    EXPECT_TRUE(c.status.count(status)) << status << "\n" << answer.substr(0, 300);
    const auto after = client_->Get("/state");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
  }
}

TEST_F(SimHttp, APortInUseIsNotShared) {
  sim::Server second(*panel_, img_, d_);
  EXPECT_EQ(second.Bind("127.0.0.1", port_), -1);
  EXPECT_EQ(GetJson("/state")["screen"], 0);
}

TEST_F(SimHttp, StopEndsTheServerWithAnEventStreamOpen) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string req = Get("/events");
  ASSERT_EQ(send(fd, req.data(), req.size(), MSG_NOSIGNAL), static_cast<ssize_t>(req.size()));
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[4096];
  while (got.find("data: ") == std::string::npos || got.find("\n\n", got.find("data: ")) == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  const std::size_t data = got.find("data: ");
  ASSERT_NE(data, std::string::npos) << got;
  const Json event = Json::parse(got.substr(data + 6, got.find('\n', data) - data - 6));
  EXPECT_EQ(event["screen"], 0);
  EXPECT_FALSE(event.contains("objects"));

  const auto start = std::chrono::steady_clock::now();
  server_->Stop();
  thread_.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  close(fd);
}

// Every object type the generator makes, live under simulated controllers:
// each screen of each generated project drawn with the panel's values and
// served as the page's state, without an error.
class SimGenerated : public vxctest::TempDirTest {};

TEST_F(SimGenerated, EveryScreenOfGeneratedProjectsIsDrawnLive) {
  const auto types = vxctest::each_generated(dir_, 24, [](const fs::path&, const dump::Image& img, const dump::Dump& d) {
    if (d.screens.empty()) return;
    sim::Options o;
    o.simulate = true;
    sim::Panel panel(img, d, o);
    panel.Start();
    panel.WaitChange(0, std::chrono::milliseconds(500));
    sim::Server server(panel, img, d);
    const Json state = server.State(true);
    EXPECT_EQ(state["objects"].size(), d.screens[static_cast<std::size_t>(panel.Screen())].objects.size());
    const preview::Values values = panel.Values();
    for (std::size_t i = 0; i < d.screens.size(); ++i) {
      std::string png;
      EXPECT_EQ(preview::EncodePng(preview::RenderScreen(img, d, static_cast<int>(i), &values), png), "") << i;
      EXPECT_FALSE(png.empty());
    }
    panel.Stop();
  });
  for (const TypObiektu& t : TYPY_OBIEKTOW) EXPECT_EQ(types.count(t.nazwa), 1u) << t.nazwa;
}

// ---- Against a Modbus TCP server of the test's own (libmodbus, 127.0.0.1).

class SimHttpDevice : public vxctest::TempDirTest {};

// The page's state follows a register the device changes; a key pressed
// through the page while writes are off reaches the page's answer as not
// sent and never the device; a device that stops shows as a fault of its
// link within its time-out while the page goes on answering.
TEST_F(SimHttpDevice, TheStateFollowsTheDeviceAndWritesStayOff) {
  simtest::write_project(dir_, {simtest::Ster{}},
                         {simtest::var16("Pole", 0, 10) +
                          "<Zapisz>\nTYP=KLAWISZ_SET\nNAZWA=Zapisz\nX=100\nY=40\nW=60\nH=30\nROWNAJ=centralnie\n"
                          "KOLOR=0,0,255\nKOLOR_ON=0,255,0\nSET=7\nSTER=0\nADR=20\n</>\n"});
  const auto image = simtest::compile_and_load(dir_);
  ASSERT_TRUE(image);
  auto device = std::make_unique<simtest::Server>();
  ASSERT_GT(device->port(), 0);
  device->set_register(10, 1234);

  sim::Options o;
  o.ster[0] = sim::Endpoint{"127.0.0.1", device->port()};
  o.cycle = std::chrono::milliseconds(30);
  sim::Panel panel(image->img, image->d, o);
  panel.Start();
  sim::Server server(panel, image->img, image->d);
  const int port = server.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.Run(); });
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);
  const auto state = [&] {
    const auto r = client.Get("/state");
    return r && r->status == 200 ? Json::parse(r->body) : Json::object();
  };
  const auto value = [&](int address) {
    const Json s = state();
    if (s.contains("values"))
      for (const Json& v : s["values"])
        if (v[0] == 0 && v[1] == address) return v[2].get<int>();
    return -1;
  };
  const auto link = [&] {
    const Json s = state();
    return s.contains("links") && !s["links"].empty() ? s["links"][0]["state"].get<std::string>() : std::string();
  };

  EXPECT_TRUE(simtest::eventually([&] { return value(10) == 1234; }));
  device->set_register(10, 4321);
  EXPECT_TRUE(simtest::eventually([&] { return value(10) == 4321; }));
  EXPECT_EQ(link(), "ok");

  const auto touched = client.Post("/touch", Json{{"object", 1}, {"part", -1}}.dump(), "application/json");
  ASSERT_TRUE(touched);
  ASSERT_EQ(touched->status, 200) << touched->body;
  const Json answer = Json::parse(touched->body);
  ASSERT_EQ(answer["writes"].size(), 1u);
  EXPECT_EQ(answer["writes"][0]["sent"], false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const simtest::Seen& seen : device->seen()) EXPECT_NE(seen.function, 6) << "a write reached the device";
  EXPECT_EQ(device->register_at(20), 0);

  // TOUT=300 ms: the fault shows well within a second, and the page answers.
  device->Stop();
  device.reset();
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_TRUE(simtest::eventually([&] { const std::string l = link(); return l == "timeout" || l == "error"; },
                                  std::chrono::milliseconds(1500)));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));

  server.Stop();
  serving.join();
  panel.Stop();
}

}  // namespace

// vxc-sim's HTTP side, served in-process on 127.0.0.1 (a free port) over a
// compiled copy of the demo project with simulated controllers: what the
// page reads (/state, /screen.png, /events), what a touch and an entered
// value do, and hostile requests, each of which gets its 4xx while the
// server goes on answering.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
using namespace std::chrono_literals;

// A connection to `address`:`port` from `source` (any when empty) whose
// reads and writes give up after 5 s; -1 when it cannot be made.
int Dial(const std::string& address, int port, const std::string& source = "") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (!source.empty()) {
    inet_pton(AF_INET, source.c_str(), &a.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
  }
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The head of the answer on `fd` (up to its blank line), or what came
// before the connection ended or 5 s passed.
std::string ReadHead(int fd) {
  std::string got;
  char buf[4096];
  while (got.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

// One request as raw bytes; the status of the answer, or 0 when none came
// within 5 s (a closed connection without an answer is 0 too).
int RawStatus(int port, const std::string& request, std::string* answer = nullptr,
              const std::string& address = "127.0.0.1") {
  const int fd = Dial(address, port);
  if (fd < 0) return 0;
  // The server may answer (and close) before it has read everything.
  for (std::size_t at = 0; at < request.size();) {
    const ssize_t n = send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  const std::string got = ReadHead(fd);
  close(fd);
  if (answer) *answer = got;
  return StatusOf(got);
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

// A request's head: at most 100 header lines and 65536 bytes (request line,
// header lines and the blank line), each limit tried on both sides.
TEST_F(SimHttp, TheHeadOfARequestIsBounded) {
  const auto lines = [](std::size_t n) {
    std::string h;
    for (std::size_t i = 0; i < n; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
    return h;
  };
  // "GET /state HTTP/1.1\r\n" (21), "Host: 127.0.0.1\r\n" (17), the filler
  // lines, "Connection: close\r\n" (19) and "\r\n" (2).
  const auto of_bytes = [](std::size_t total) {
    std::string h;
    std::size_t left = total - 21 - 17 - 19 - 2;
    while (left > 0) {
      const std::size_t line = std::min<std::size_t>(left, 4000);
      h += "X-Pad: " + std::string(line - 9, 'a') + "\r\n";
      left -= line;
    }
    return h;
  };
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"100 header lines", lines(98), 200},
      {"101 header lines", lines(99), 431},
      {"a head of 65536 bytes", of_bytes(65536), 200},
      {"a head of 65537 bytes", of_bytes(65537), 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string request = Get("/state", c.headers);
    if (c.status == 200 && c.headers.size() > 1000) {
      ASSERT_EQ(request.size(), sim::MAX_HEAD_BYTES);
    }
    std::string answer;
    EXPECT_EQ(RawStatus(port_, request, &answer), c.status) << answer.substr(0, 300);
  }
}

// Slow clients: each request must be in within its deadline (408 and
// closed after it), and while they dribble, others are served at once; one
// client address holds at most MAX_CLIENT_CONNECTIONS connections.
TEST_F(SimHttp, SlowClientsAreCutAtTheDeadlineAndStarveNoOne) {
  sim::Limits limits;
  limits.request = std::chrono::milliseconds(1000);
  sim::Server server(*panel_, img_, d_, limits);
  const int port = server.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.Run(); });
  std::vector<int> slow;
  for (int i = 0; i < sim::MAX_CLIENT_CONNECTIONS; ++i) {
    const int fd = Dial("127.0.0.1", port, "127.0.0.2");
    ASSERT_GE(fd, 0) << i;
    slow.push_back(fd);
  }
  const auto opened = std::chrono::steady_clock::now();
  // One connection more from the same address is refused at once.
  const int over = Dial("127.0.0.1", port, "127.0.0.2");
  ASSERT_GE(over, 0);
  EXPECT_EQ(StatusOf(ReadHead(over)), 503);
  close(over);
  // The slow ones send a byte every 100 ms, far within any time-out for a
  // single read, while real requests are answered at once.
  std::atomic<bool> dribbling{true};
  std::thread dribble([&] {
    const std::string head = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (std::size_t k = 0; dribbling && k < 100; ++k) {
      for (const int fd : slow) send(fd, head.data() + std::min(k, head.size() - 1), 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  for (int i = 0; i < 3; ++i) {
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(RawStatus(port, Get("/state")), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
  }
  for (const int fd : slow) {
    EXPECT_EQ(StatusOf(ReadHead(fd)), 408);
    close(fd);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(2500));
  dribbling = false;
  dribble.join();
  server.Stop();
  serving.join();
}

// An event stream holds a thread: one asked for by another site's page,
// with its Origin or (an <img> or <script> naming it) without one but told
// by the browser's Sec-Fetch-Site, is refused; the page's own is served.
TEST_F(SimHttp, EventStreamsOfOtherSitesAreRefused) {
  const std::string self = "http://127.0.0.1:" + std::to_string(port_);
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"another site's Origin", "Origin: http://evil.example\r\n", 403},
      {"another site, no Origin", "Sec-Fetch-Site: cross-site\r\n", 403},
      {"another port of this host, no Origin", "Sec-Fetch-Site: same-site\r\n", 403},
      {"the page's own, with its Origin", "Origin: " + self + "\r\nSec-Fetch-Site: same-origin\r\n", 200},
      {"typed into the address bar", "Sec-Fetch-Site: none\r\n", 200},
      {"no browser", "", 200},
  };
  // (The streams served stay open: at most MAX_EVENT_STREAMS of them.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RawStatus(port_, "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" +
                                   c.headers + "\r\n"),
              c.status);
  }
}

// Every address of 127.0.0.0/8 is loopback: served there, the Host check
// against names of other sites applies.
TEST_F(SimHttp, AnyLoopbackAddressChecksTheHost) {
  struct Address {
    const char* address;
    bool loopback;
  };
  for (const Address& a : std::vector<Address>{{"127.0.0.1", true},
                                               {"127.0.0.2", true},
                                               {"127.255.255.254", true},
                                               {"localhost", true},
                                               {"LocalHost", true},
                                               {"::1", true},
                                               {"[::1]", true},
                                               {"::ffff:127.0.0.3", true},
                                               {"0.0.0.0", false},
                                               {"::", false},
                                               {"128.0.0.1", false},
                                               {"192.168.1.5", false},
                                               {"::ffff:10.0.0.1", false},
                                               {"evil.example", false},
                                               {"127.0.0.1.evil.example", false}})
    EXPECT_EQ(sim::IsLoopback(a.address), a.loopback) << a.address;

  sim::Server server(*panel_, img_, d_);
  const int port = server.Bind("127.0.0.2", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.Run(); });
  const std::string p = ":" + std::to_string(port);
  for (const auto& [host, status] : std::vector<std::pair<std::string, int>>{{"127.0.0.2" + p, 200},
                                                                             {"localhost" + p, 200},
                                                                             {"127.0.0.1" + p, 200},
                                                                             {"evil.example" + p, 403},
                                                                             {"127.0.0.2.evil.example" + p, 403}}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(RawStatus(port, "GET /state HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", nullptr,
                        "127.0.0.2"),
              status);
  }
  server.Stop();
  serving.join();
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


// vxc-sim itself, run in the background: its standard output and error go
// to files of `dir`; the destructor kills it if it still runs.
class SimRun {
 public:
  SimRun(const fs::path& dir, const std::vector<std::string>& args) : out_(dir / "sim.out"), err_(dir / "sim.err") {
    std::vector<std::string> words{VXC_SIM_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = out_.string(), err = err_.string();
    pid_ = fork();
    if (pid_ == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~SimRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The port of the first line's address, once printed (10 s at most).
  int Port() {
    std::string line;
    simtest::eventually([&] { return (line = vxctest::read_file(out_)).find('\n') != std::string::npos; }, 10000ms);
    const std::size_t at = line.find("http://");
    const std::size_t colon = at == std::string::npos ? at : line.find(':', at + 7);  // an IPv4 address
    return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
  }
  std::string Err() const { return vxctest::read_file(err_); }
  // SIGTERM: the exit status (-1 not ended by `limit`, then killed) and the
  // time it took.
  std::pair<int, std::chrono::milliseconds> Term(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    kill(pid_, SIGTERM);
    int status = -1, st = 0;
    while (std::chrono::steady_clock::now() - start < limit) {
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return {status, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
  }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
};

// The worst the clients and the device can do at once: with writes on, a
// device that takes requests and never answers (TOUT=10000), slow HTTP
// clients, an event stream, and a click on a key. The click is answered
// while the device is silent ("pending"), and SIGTERM ends vxc-sim within
// 2 s with status 0. It listens on 127.0.0.2, loopback, without a warning.
TEST_F(SimHttpDevice, SigtermEndsItWhateverClientsAndDevicesDo) {
  const fs::path project = dir_ / "project";
  fs::create_directory(project);
  simtest::Ster ster;
  ster.tout = 10000;
  simtest::write_project(project, {ster},
                         {simtest::var16("Pole", 0, 10) +
                          "<Zapisz>\nTYP=KLAWISZ_SET\nNAZWA=Zapisz\nX=100\nY=40\nW=60\nH=30\nROWNAJ=centralnie\n"
                          "KOLOR=0,0,255\nKOLOR_ON=0,255,0\nSET=7\nSTER=0\nADR=20\n</>\n"});
  ASSERT_TRUE(vxctest::compile(project));
  simtest::Server device(simtest::Server::Mode::Silent);
  ASSERT_GT(device.port(), 0);
  SimRun sim(dir_, {project.string(), "--port", "0", "--listen", "127.0.0.2", "--allow-writes", "--ster",
                    "0=127.0.0.1:" + std::to_string(device.port())});
  const int port = sim.Port();
  ASSERT_GT(port, 0) << sim.Err();
  EXPECT_EQ(sim.Err().find("not on loopback"), std::string::npos) << sim.Err();

  const std::string host = "Host: 127.0.0.2:" + std::to_string(port) + "\r\n";
  std::vector<int> held;
  for (int i = 0; i < 8; ++i) {
    const int fd = Dial("127.0.0.2", port);
    ASSERT_GE(fd, 0);
    const std::string part = "GET /state HTTP/1.1\r\n" + host + "X-Slow: ";
    send(fd, part.data(), part.size(), MSG_NOSIGNAL);
    held.push_back(fd);
  }
  const int events = Dial("127.0.0.2", port);
  ASSERT_GE(events, 0);
  const std::string stream = "GET /events HTTP/1.1\r\n" + host + "\r\n";
  send(events, stream.data(), stream.size(), MSG_NOSIGNAL);
  EXPECT_EQ(StatusOf(ReadHead(events)), 200);
  ASSERT_TRUE(simtest::eventually([&] { return !device.seen().empty(); }));  // the poll's read, never answered

  const auto clicked = std::chrono::steady_clock::now();
  std::string answer;
  const std::string body = R"({"object": 1, "part": -1, "screen": 0})";
  EXPECT_EQ(RawStatus(port,
                      "POST /touch HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nConnection: close\r\n"
                      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                      &answer, "127.0.0.2"),
            200);
  EXPECT_LT(std::chrono::steady_clock::now() - clicked, 3000ms);
  const int fd = Dial("127.0.0.2", port);
  ASSERT_GE(fd, 0);
  const std::string ask = "GET /state HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
  send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
  std::string state;
  char buf[4096];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) state.append(buf, static_cast<std::size_t>(n));
  close(fd);
  const std::size_t json = state.find("\r\n\r\n");
  ASSERT_NE(json, std::string::npos);
  const Json writes = Json::parse(state.substr(json + 4))["writes"];
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]["result"], "pending");
  EXPECT_EQ(writes[0]["sent"], false);

  const auto [status, took] = sim.Term(10000ms);
  EXPECT_EQ(status, 0) << sim.Err();
  EXPECT_LT(took, 2000ms);
  for (const int h : held) close(h);
  close(events);
}

}  // namespace

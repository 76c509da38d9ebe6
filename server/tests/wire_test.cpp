// The wire behaviour of the listener, spoken over a raw socket: pipelining, requests that arrive
// in pieces, 100-continue, the refusals of the HTTP layer itself, and what a hostile client can
// and cannot make the server hold (connections, time, memory, password hashes).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/harness.h"

using namespace tw::test;

namespace {

using namespace std::chrono_literals;

// A client socket; `from` picks the source address (127.0.0.x are all this machine), so a test
// can play several clients' addresses against the per-address caps.
class Raw {
public:
  // `rcvbuf`: a small receive buffer makes a client that never reads hold the server's answer.
  explicit Raw(int port, const char* from = nullptr, int rcvbuf = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (rcvbuf > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    if (from) {
      sockaddr_in src{};
      src.sin_family = AF_INET;
      inet_pton(AF_INET, from, &src.sin_addr);
      ::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Generous: a wrong password's answer waits for its argon2id check, which under the
    // sanitizers on a loaded machine can take several seconds.
    timeval tv{60, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Raw() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void send(const std::string& s) { ASSERT_EQ(::send(fd_, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }
  // Reads until `count` answers have fully arrived (by Content-Length) or the peer closes.
  std::string read_answers(int count) {
    std::string got;
    char buf[8192];
    while (complete_answers(got) < count) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    return got;
  }
  bool closed_by_peer() {
    char c;
    return ::recv(fd_, &c, 1, 0) == 0;
  }
  // Sends without failing the test: the server may have closed already.
  bool try_send(const std::string& s) { return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size()); }
  // True when the server closes (or resets) the connection within `limit`; what it sends before
  // is appended to `got`.
  bool closed_within(std::chrono::milliseconds limit, std::string* got = nullptr) {
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) continue;
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
      if (n > 0 && got) got->append(buf, size_t(n));
    }
  }
  // Closes with a reset (SO_LINGER 0) instead of a FIN.
  void reset() {
    linger l{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
  }

private:
  static int complete_answers(const std::string& s) {
    int n = 0;
    size_t pos = 0;
    while (true) {
      size_t head = s.find("\r\n\r\n", pos);
      if (head == std::string::npos) return n;
      size_t cl = s.find("Content-Length: ", pos);
      size_t len = (cl != std::string::npos && cl < head) ? std::stoul(s.substr(cl + 16)) : 0;
      if (s.size() < head + 4 + len) return n;
      pos = head + 4 + len;
      ++n;
    }
  }
  int fd_;
  bool connected_ = false;
};

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(Wire, PipelinedAndPiecemealRequestsAreAnsweredInOrder) {
  TestServer server;
  Raw raw(server.port());
  ASSERT_TRUE(raw.connected());
  raw.send(
      "GET /nada HTTP/1.1\r\nHost: x\r\n\r\nOPTIONS /api/Pedidos/v1 HTTP/1.1\r\nHost: x\r\n"
      "Origin: tidewell://localhost\r\n\r\n");
  std::string two = raw.read_answers(2);
  size_t first = two.find("HTTP/1.1 404"), second = two.find("HTTP/1.1 204");
  ASSERT_NE(first, std::string::npos) << two;
  ASSERT_NE(second, std::string::npos) << two;
  EXPECT_LT(first, second);
  EXPECT_NE(two.find("Recurso não encontrado."), std::string::npos);

  // A login body arriving in three pieces, the last after a pause.
  std::string body = R"({"codigoEmpresa":"DEMO","username":"admin","password":"errada-123"})";
  raw.send("POST /api/Auth/v1/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n");
  raw.send("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  raw.send(body.substr(10));
  std::string login = raw.read_answers(1);
  EXPECT_NE(login.find("HTTP/1.1 401"), std::string::npos) << login;
}

TEST(Wire, ContinueThenBodyAndRefusalsOfTheProtocolLayer) {
  TestServer server;
  {
    Raw raw(server.port());
    std::string body = R"({"codigoEmpresa":"DEMO","username":"admin","password":"errada-123"})";
    raw.send(
        "POST /api/Auth/v1/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    std::string interim = raw.read_answers(1);
    EXPECT_EQ(interim.rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u) << interim;
    raw.send(body);
    std::string answer = raw.read_answers(1);
    EXPECT_NE(answer.find("HTTP/1.1 401"), std::string::npos) << answer;
  }
  struct Case {
    std::string request;
    std::string status_line;
    std::string message;
  };
  const Case cases[] = {
      {"BOGUS\r\n\r\n", "HTTP/1.1 400", "Requisição malformada."},
      {"POST /api/Auth/v1/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 411", "Content-Length"},
      {"POST /api/Auth/v1/login HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "HTTP/1.1 413", "6 MB"},
      {"GET /" + std::string(70 * 1024, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 431", "Cabeçalhos"},
  };
  for (auto& c : cases) {
    Raw raw(server.port());
    raw.send(c.request);
    std::string answer = raw.read_answers(1);
    EXPECT_EQ(answer.rfind(c.status_line, 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find(c.message), std::string::npos) << answer.substr(0, 300);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(raw.closed_by_peer());
  }
  // The server still answers after all that.
  // Refusals are logged too (the log arrives through a pipe: give it a moment).
  for (int i = 0; i < 40 && count(server.log(), " 400 ") == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(count(server.log(), " 400 "), 1) << server.log();
  EXPECT_EQ(server.client().get("/api/Usuarios/v1/me").status, 401);
}

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string login_request(const std::string& user, const std::string& password, const std::string& company = "DEMO") {
  std::string body =
      R"({"codigoEmpresa":")" + company + R"(","username":")" + user + R"(","password":")" + password + "\"}";
  return "POST /api/Auth/v1/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends one byte every `every` until the server closes; true when that happens within `limit`.
bool drip_until_closed(Raw& raw, char byte, std::chrono::milliseconds every, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (!raw.try_send(std::string(1, byte))) return true;
    if (raw.closed_within(every)) return true;
  }
  return false;
}

TEST(Wire, ResetsMidRequestAndMidAnswerUnderLoadLeaveTheServerServing) {
  TestServer server;
  Client admin = server.login_admin();
  std::string cookie = "Cookie: tw_session=" + admin.cookies["tw_session"] + "\r\n";
  std::string list = "GET /api/Clientes/v1?itemsPerPage=1000 HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n";
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::vector<std::thread> attackers;
  for (int t = 0; t < 6; ++t)
    attackers.emplace_back([&, t] {
      for (int k = t; !stop; ++k) {
        Raw raw(server.port());
        switch (k % 5) {
          case 0:
            raw.try_send(list);
            break;  // reset while the answer is written
          case 1:
            raw.try_send(list.substr(0, list.size() / 2));
            break;  // mid-head
          case 2:
            raw.try_send(login_request("admin", "errada").substr(0, 150));
            break;  // mid-body
          case 3:
            raw.try_send(list + list + list);
            std::this_thread::sleep_for(1ms);
            break;  // pipelined, unread
          case 4:
            raw.try_send(login_request("admin", "errada"));
            break;  // gone while a worker has it
        }
        if (k % 2) raw.reset();  // else closed with a FIN (a reset anyway when answers lie unread)
        ++rounds;
      }
    });
  int served = 0, failed = 0;
  auto end = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < end) {
    int status = admin.get("/api/Usuarios/v1/me").status;
    (status == 200 ? served : failed)++;
  }
  stop = true;
  for (auto& t : attackers) t.join();
  EXPECT_GT(rounds.load(), 100);
  EXPECT_EQ(failed, 0);
  EXPECT_GT(served, 0);
  EXPECT_EQ(admin.get("/api/Clientes/v1").status, 200);
  EXPECT_EQ(server.stop(), 0) << "the server must survive and drain cleanly";
}

TEST(Wire, IdleSlowAndCrowdingClientsMeetDeadlinesAndCaps) {
  TestServer server(
      {"--idle-seconds", "2", "--header-seconds", "1", "--body-seconds", "1", "--max-connections-per-address", "8"});
  Client admin = server.login_admin();
  {
    // Eight idle connections from one address fill its share; the ninth is closed at once while
    // another address is still served.
    std::vector<std::unique_ptr<Raw>> crowd;
    for (int i = 0; i < 8; ++i) crowd.push_back(std::make_unique<Raw>(server.port(), "127.0.0.2"));
    Raw ninth(server.port(), "127.0.0.2");
    ASSERT_TRUE(ninth.connected());
    EXPECT_TRUE(ninth.closed_within(1500ms));
    EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
    // The idle ones are closed by the idle deadline.
    for (auto& r : crowd) EXPECT_TRUE(r->closed_within(5s));
    Raw again(server.port(), "127.0.0.2");
    again.send("GET /nada HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(status_line(again.read_answers(1)), "HTTP/1.1 404 Not Found");
  }
  {
    // A head dripped a byte at a time is cut at its deadline however busy the line looks.
    Raw raw(server.port());
    raw.send("GET /api/Usuarios/v1/me HTTP/1.1\r\n");
    EXPECT_TRUE(drip_until_closed(raw, 'X', 100ms, 6s));
  }
  {
    // So is a body.
    Raw raw(server.port());
    raw.send("POST /api/Auth/v1/login HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
    EXPECT_TRUE(drip_until_closed(raw, ' ', 100ms, 6s));
  }
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
}

TEST(Wire, RefusedBodiesAreNotReadAndTheBodyBudgetHolds) {
  TestServer server({"--max-body-buffer-mb", "1"});
  Client admin = server.login_admin();
  {
    // Refused before its body: the answer comes at once, and a body dripped for ever after it
    // does not keep the connection.
    Raw raw(server.port());
    raw.send("POST /api/Produtos/v1 HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
    std::string answer = raw.read_answers(1);
    EXPECT_EQ(status_line(answer), "HTTP/1.1 415 Unsupported Media Type");
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(drip_until_closed(raw, 'a', 100ms, 6s));
  }
  {
    // Bodies announced and not sent hold the budget; past it, 503 with Retry-After.
    auto big = [](size_t n) {
      return "POST /api/Auth/v1/login HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " +
             std::to_string(n) + "\r\n\r\n";
    };
    Raw first(server.port());
    first.send(big(900000));
    std::this_thread::sleep_for(200ms);
    Raw second(server.port());
    second.send(big(900000));
    std::string refused = second.read_answers(1);
    EXPECT_EQ(status_line(refused), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
    first.reset();  // its share comes back with it
    std::this_thread::sleep_for(300ms);
    std::string body = R"({"codigoEmpresa":"DEMO","username":"x","password":"y"})";
    body += std::string(900000 - body.size(), ' ');
    Raw third(server.port());
    third.send(big(900000) + body);
    EXPECT_EQ(status_line(third.read_answers(1)), "HTTP/1.1 401 Unauthorized");
  }
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
}

TEST(Wire, ControlCharactersInHeadersAndNonJsonBodiesAreRefused) {
  TestServer server;
  Client admin = server.login_admin();
  const std::string heads[] = {
      std::string("GET /api/Usuarios/v1/me HTTP/1.1\r\nX-Nota: a\rb\r\n\r\n"),
      std::string("GET /api/Usuarios/v1/me HTTP/1.1\r\nX-Nota: a") + '\0' + "b\r\n\r\n",
      std::string("OPTIONS /api/Pedidos/v1 HTTP/1.1\r\nOrigin: tidewell://localhost\r\n"
                  "Access-Control-Request-Headers: x") +
          '\0' + "Set-Cookie: a=b\r\n\r\n",
  };
  for (auto& h : heads) {
    Raw raw(server.port());
    raw.send(h);
    std::string answer = raw.read_answers(1);
    EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request") << h;
    EXPECT_EQ(answer.find("Set-Cookie: a=b"), std::string::npos);
  }

  // A form of another site can post text/plain, urlencoded or multipart without a preflight.
  std::string produto = R"({"desProduto":"Forjado"})";
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    const char* type;
    int status;
  };
  const Case cases[] = {
      {"POST", "/api/Produtos/v1", produto, "text/plain", 415},
      {"POST", "/api/Produtos/v1", "desProduto=Forjado", "application/x-www-form-urlencoded", 415},
      {"POST", "/api/Produtos/v1", "--b\r\n\r\nx\r\n--b--", "multipart/form-data; boundary=b", 415},
      {"PUT", "/api/Usuarios/v1/1", produto, "text/plain;charset=UTF-8", 415},
      {"DELETE", "/api/Produtos/v1/1", produto, "text/plain", 415},
      {"POST", "/api/Storage/upload", produto, "application/json", 415},
      {"POST", "/api/Produtos/v1", R"({"desProduto":"Legítimo"})", "Application/JSON; charset=utf-8", 201},
  };
  for (auto& c : cases) {
    auto r = admin.send(c.method, c.path, c.body, c.type);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.type << ": " << r.text;
    if (c.status == 415) {
      ASSERT_TRUE(r.body.is_object()) << r.text;
      EXPECT_NE(r.body.value("processMessage", "").find("Tipo de conteúdo"), std::string::npos);
    }
  }
  auto lista = admin.get("/api/Produtos/v1?defFilter=Forjado");
  EXPECT_EQ(lista.body["pagination"]["totalRecords"], 0) << lista.text;
}

TEST(Logins, CountedBeforeTheCheckWithShortDelaysNotALock) {
  TestServer server;
  UserRef ana = server.create_user("ana", {{"Clientes", 'Q'}});
  // 40 wrong passwords at once: only the first five are hashed; the rest are told to wait (429),
  // or, past the logins' own queue, that the server is busy (503).
  std::atomic<int> wrong{0}, throttled{0}, other{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < 40; ++i)
    ts.emplace_back([&] {
      Client c = server.client();
      auto r = c.post("/api/Auth/v1/login", {{"codigoEmpresa", "DEMO"}, {"username", "ana"}, {"password", "errada"}});
      if (r.status == 401)
        ++wrong;
      else if ((r.status == 429 || r.status == 503) && !r.header("Retry-After").empty())
        ++throttled;
      else
        ++other;
    });
  for (auto& t : ts) t.join();
  EXPECT_LE(wrong.load(), 5);
  EXPECT_GE(throttled.load(), 30);
  EXPECT_EQ(other.load(), 0);
  // The real user waits seconds, not a quarter of an hour.
  int status = 0;
  for (int i = 0; i < 40 && status != 200; ++i) {
    Client c = server.client();
    status = c.post("/api/Auth/v1/login", {{"codigoEmpresa", "DEMO"}, {"username", "ana"}, {"password", ana.password}})
                 .status;
    if (status != 200) std::this_thread::sleep_for(250ms);
  }
  EXPECT_EQ(status, 200);

  // Names that never repeat are throttled by their address, before any hash; another address
  // is not.
  int refused = 0;
  for (int i = 0; i < 26; ++i) {
    Raw raw(server.port(), "127.0.0.4");
    raw.send(login_request("inventado" + std::to_string(i), "x"));
    std::string answer = raw.read_answers(1);
    if (status_line(answer) == "HTTP/1.1 429 Too Many Requests")
      ++refused;
    else
      EXPECT_EQ(status_line(answer), "HTTP/1.1 401 Unauthorized");
  }
  EXPECT_GE(refused, 5);
  Raw elsewhere(server.port(), "127.0.0.5");
  elsewhere.send(login_request("admin", TestServer::kAdminPassword));
  EXPECT_EQ(status_line(elsewhere.read_answers(1)), "HTTP/1.1 200 OK");
}

TEST(Logins, AFloodWaitsInItsOwnLaneWhileLoggedInClientsAreServed) {
  // Eight handler threads (the harness's), one password check at a time: logins waiting for
  // their check must not hold the handlers.
  TestServer server({"--max-hashes", "1"});
  Client admin = server.login_admin();
  // Wrong logins from addresses that never repeat, all sent at once; each costs a hash, and the
  // server checks one at a time.
  constexpr int kFlood = 24;
  std::vector<std::unique_ptr<Raw>> flood;
  for (int i = 0; i < kFlood; ++i) {
    std::string from = "127.0.1." + std::to_string(i + 1);
    flood.push_back(std::make_unique<Raw>(server.port(), from.c_str()));
    flood.back()->send(login_request("intruso" + std::to_string(i), "errada"));
  }
  // The logged-in client is answered while the checks are still under way; waiting behind the
  // flood, it would have been answered only after nearly every one of them.
  EXPECT_EQ(admin.get("/api/Clientes/v1").status, 200);
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
  std::vector<std::string> lines(kFlood);
  int checked_before = 0;
  for (int i = 0; i < kFlood; ++i) {
    pollfd p{flood[i]->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) continue;
    lines[i] = status_line(flood[i]->read_answers(1));
    if (lines[i] == "HTTP/1.1 401 Unauthorized") ++checked_before;
  }
  EXPECT_LE(checked_before, kFlood / 4);
  // Every one of them gets an answer in the end: the check, or the busy refusal.
  for (int i = 0; i < kFlood; ++i) {
    if (lines[i].empty()) lines[i] = status_line(flood[i]->read_answers(1));
    EXPECT_TRUE(lines[i] == "HTTP/1.1 401 Unauthorized" || lines[i] == "HTTP/1.1 503 Service Unavailable") << lines[i];
  }
}
TEST(Wire, SigtermLetsTheAnswerUnderWayFinishThenExits) {
  TestServer server;
  Raw idle(server.port());
  Raw busy(server.port());
  std::string login = login_request("admin", "errada");
  size_t head_end = login.find("\r\n\r\n") + 4;
  busy.send(login.substr(0, head_end - 2) + "Expect: 100-continue\r\n\r\n");
  EXPECT_EQ(status_line(busy.read_answers(1)), "HTTP/1.1 100 Continue");
  std::atomic<int> exit_status{-1};
  std::thread stopper([&] { exit_status = server.stop(); });
  EXPECT_TRUE(idle.closed_within(3s));  // nothing under way: closed at once
  busy.send(login.substr(head_end));
  std::string answer = busy.read_answers(1);
  stopper.join();
  EXPECT_EQ(status_line(answer), "HTTP/1.1 401 Unauthorized");
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  EXPECT_EQ(exit_status.load(), 0);
}

long rss_kib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

std::string get_request(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

TEST(Wire, DeepHugeAndLongJsonIsAnsweredAndTheServerLives) {
  TestServer server;
  Client admin = server.login_admin();
  auto refused_as_deep = [](const Response& r) {
    return r.status == 400 && r.body.value("processMessage", "").find("aninhamento") != std::string::npos;
  };
  // 60,000 levels: once copied level by level on the stack until the process died.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  const std::string in_object = R"({"nome":)" + deep + "}";
  EXPECT_TRUE(refused_as_deep(server.client().send("POST", "/api/Auth/v1/login", deep)));
  EXPECT_TRUE(refused_as_deep(server.client().send("POST", "/api/Auth/v1/login", in_object)));
  EXPECT_TRUE(refused_as_deep(admin.send("PUT", "/api/Usuarios/v1/me", in_object)));
  EXPECT_TRUE(refused_as_deep(admin.send("POST", "/api/PedidoDrafts/v1", in_object)));
  EXPECT_TRUE(refused_as_deep(admin.send("POST", "/api/Pedidos/v1", R"({"produtos":[)" + deep + "]}")));
  // 64 levels are taken, 65 are not; brackets inside text are text.
  auto nested = [](int levels) {
    json v = "x";
    for (int i = 1; i < levels; ++i) v = json::array({v});
    return json{{"obs", v}};
  };
  EXPECT_EQ(admin.post("/api/PedidoDrafts/v1", nested(64)).status, 201);
  EXPECT_TRUE(refused_as_deep(admin.post("/api/PedidoDrafts/v1", nested(65))));
  EXPECT_EQ(admin.post("/api/PedidoDrafts/v1", {{"obs", std::string(100000, '[') + "\"{"}}).status, 201);
  // A huge array and a long text get their ordinary answers.
  json many = json::array();
  for (int i = 0; i < 300000; ++i) many.push_back(i);
  EXPECT_EQ(admin.post("/api/PedidoDrafts/v1", {{"itens", many}}).status, 413);
  EXPECT_EQ(admin.put("/api/Usuarios/v1/me", {{"nome", std::string(3'000'000, 'a')}}).status, 400);
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
}

TEST(Wire, SlowReadersOfAPictureHoldLittleMemory) {
  TestServer server;
  Client admin = server.login_admin();
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
  for (size_t i = 0; png.size() < 5'000'000; ++i) png += char('a' + i % 26);
  auto up = admin.upload("/api/Storage/upload", png);
  ASSERT_EQ(up.status, 200) << up.text;
  std::string url = up.body["data"][0]["url"];
  const std::string path = url.substr(url.find("/api/"));
  const long before = rss_kib(server.pid());

  // 400 clients ask for it and never read: each answer waits on its socket.
  constexpr int kReaders = 400;
  std::vector<std::unique_ptr<Raw>> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(std::make_unique<Raw>(server.port(), "127.0.0.2", 4096));
    ASSERT_TRUE(readers.back()->connected());
    readers.back()->send(get_request(path));
  }
  // Sampled until every one has its answer begun, then a moment more.
  long peak = before;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  size_t started = 0;
  while (started < readers.size() && std::chrono::steady_clock::now() < deadline) {
    peak = std::max(peak, rss_kib(server.pid()));
    pollfd p{readers[started]->fd(), POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) ++started;
  }
  EXPECT_EQ(started, readers.size());
  for (int i = 0; i < 10; ++i) {
    peak = std::max(peak, rss_kib(server.pid()));
    std::this_thread::sleep_for(100ms);
  }
  // A copy of the picture per reader would be 2 GB.
  EXPECT_LT(peak - before, 300 * 1024) << "RSS " << before << " -> " << peak << " KiB";
  std::printf("RSS with %d slow readers of a 5 MB picture: %ld -> %ld KiB\n", kReaders, before, peak);

  // One that reads gets every byte; HEAD tells the length only.
  auto got = server.client().get(path);
  EXPECT_EQ(got.status, 200);
  EXPECT_TRUE(got.text == png);
  EXPECT_EQ(got.header("Content-Type"), "image/png");
  Raw head(server.port());
  head.send("HEAD " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::string answer;
  EXPECT_TRUE(head.closed_within(5s, &answer));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("Content-Length: " + std::to_string(png.size())), std::string::npos);
  EXPECT_EQ(answer.size(), answer.find("\r\n\r\n") + 4);
  readers.clear();
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);
}

TEST(Wire, SilentSocketsCannotKeepANewClientOut) {
  // Room for 100 connections; a silent one is closed after the head's 3 s, not the idle 30.
  TestServer server({"--max-connections", "100", "--header-seconds", "3", "--idle-seconds", "30"});
  auto served = [&](const char* from) {
    Raw raw(server.port(), from);
    if (!raw.connected()) return false;
    raw.send(get_request("/api/health"));
    return status_line(raw.read_answers(1)) == "HTTP/1.1 200 OK";
  };
  {
    // Every place taken by connections from 20 addresses that say nothing.
    std::vector<std::unique_ptr<Raw>> silent;
    for (int i = 0; i < 100; ++i)
      silent.push_back(std::make_unique<Raw>(server.port(), ("127.0.0." + std::to_string(2 + i % 20)).c_str()));
    std::this_thread::sleep_for(300ms);
    // A new client takes the place of the one silent the longest, however often it comes.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(served("127.0.1.1")) << i;
    EXPECT_TRUE(served("127.0.0.2"));
    auto t0 = std::chrono::steady_clock::now();
    int closed = 0;
    for (auto& r : silent) closed += r->closed_within(5s);
    EXPECT_EQ(closed, 100);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 6s);
  }
  {
    // Every place taken by heads under way (none idle), all from one network: another address
    // of that network is refused, a client of another network takes the place of one of them.
    std::vector<std::unique_ptr<Raw>> heads;
    for (int i = 0; i < 100; ++i) {
      heads.push_back(std::make_unique<Raw>(server.port(), ("127.0.0." + std::to_string(2 + i % 20)).c_str()));
      heads.back()->send("GET /api/health HTTP/1.1\r\n");
      if (i >= 85) std::this_thread::sleep_for(30ms);  // each read before the next comes near the cap
    }
    std::this_thread::sleep_for(200ms);
    Raw same(server.port(), "127.0.0.40");
    EXPECT_TRUE(same.closed_within(1500ms));
    EXPECT_TRUE(served("127.0.1.1"));
  }
  std::this_thread::sleep_for(3500ms);
  EXPECT_TRUE(served("127.0.0.2"));
}

TEST(Logins, AFloodFromFailedAddressesNeverAnswersTheRealUserBusy) {
  // One check at a time; the flood claims 24 addresses through a trusted proxy's header.
  TestServer server({"--max-hashes", "1", "--trust-proxy"});
  auto wrong = [&](int address, int n) {
    Client c = server.client();
    return c
        .send(
            "POST", "/api/Auth/v1/login",
            json{{"codigoEmpresa", "DEMO"}, {"username", "intruso" + std::to_string(n)}, {"password", "errada"}}.dump(),
            "application/json", {{"X-Forwarded-For", "10.1.0." + std::to_string(address)}})
        .status;
  };
  constexpr int kAddresses = 24;
  for (int a = 1; a <= kAddresses; ++a) ASSERT_EQ(wrong(a, a), 401);
  std::atomic<bool> stop{false};
  std::atomic<int> busy{0}, sent{0};
  std::vector<std::thread> flood;
  for (int t = 0; t < 24; ++t)
    flood.emplace_back([&, t] {
      for (int n = 0; !stop; ++n) {
        int s = wrong(1 + (t + n) % kAddresses, 1000 * t + n);
        ++sent;
        busy += s == 503;
      }
    });
  std::this_thread::sleep_for(500ms);
  std::vector<int> real;
  for (int i = 0; i < 4; ++i)
    real.push_back(
        server.client()
            .post("/api/Auth/v1/login",
                  {{"codigoEmpresa", "DEMO"}, {"username", "admin"}, {"password", TestServer::kAdminPassword}})
            .status);
  stop = true;
  for (auto& t : flood) t.join();
  for (int s : real) EXPECT_EQ(s, 200);
  // The flood itself was turned away busy: the contest was real.
  EXPECT_GT(busy.load(), 0) << sent.load() << " wrong logins";
}

}  // namespace

// The wire behaviour of the listener, spoken over a raw socket: pipelining, requests that arrive
// in pieces, 100-continue, and the refusals of the HTTP layer itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/harness.h"

using namespace tw::test;

namespace {

class Raw {
public:
  explicit Raw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Raw() { ::close(fd_); }
  bool connected() const { return connected_; }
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
  raw.send("GET /nada HTTP/1.1\r\nHost: x\r\n\r\nOPTIONS /api/Pedidos/v1 HTTP/1.1\r\nHost: x\r\n"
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
    raw.send("POST /api/Auth/v1/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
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
  EXPECT_EQ(count(server.log(), " 400 "), 1);
  EXPECT_EQ(server.client().get("/api/Usuarios/v1/me").status, 401);
}

}  // namespace

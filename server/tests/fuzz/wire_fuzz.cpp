// Mutation fuzzer of the server's wire: valid requests (logged in and not, JSON, multipart,
// pipelined, 100-continue) sent with flipped, cut, repeated and inserted bytes, in pieces, and
// closed or reset at random points, from a few threads at once. Meanwhile a logged-in probe must
// keep getting answers (no hang); at the end the server's descriptors and memory must come back
// near where they started, and it must exit cleanly on SIGTERM (a sanitizer report fails it).
//
//   TIDEWELL_SERVER_BIN=... tidewell_wire_fuzz [--seconds N] [--seed S]
//   (or TIDEWELL_FUZZ_SECONDS=N)
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

using namespace tw::test;
using namespace std::chrono_literals;

namespace {

// Counts the entries of the process's descriptor directory in /proc, skipping the names that begin
// with a dot, since "." and ".." are not descriptors. A directory that cannot be opened gives 0.
int open_fds(int pid) {
  int n = 0;
  if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// Resident memory in KiB, taken from the VmRSS line of the process's status file; atol skips the
// blanks after the label and stops at the unit. It gives -1 when no such line can be read.
long rss_kib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection becomes -1, which play() takes as a client that never lived, not as a
  // failure of the run.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads whatever comes within `ms`, stopping at a close.
void drain(int fd, int ms) {
  char buf[8192];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // Under one millisecond left truncates to 0 and ends here, so poll never gets a negative
    // time-out, which would wait forever.
    if (left <= 0) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, int(left)) <= 0) return;
    // MSG_DONTWAIT keeps a wake-up with nothing to read from blocking past the deadline; a close
    // (0) and an error such as a reset (-1) both end the reading.
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return;
  }
}

std::vector<std::string> seeds(const std::string& cookie) {
  // Content-Length is counted from the body's bytes, so a seed is framed correctly until mutate()
  // touches it. The cookie and `extra` go in as whole header lines and must bring their own CRLF.
  auto with_body = [&](const std::string& method, const std::string& path, const std::string& type,
                       const std::string& body, const std::string& extra = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: x\r\nOrigin: tidewell://localhost\r\n" + cookie + extra +
           "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // The length is given because the bytes contain NULs: built from the literal alone, the string
  // would end at the first of them instead of holding all 33.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  std::string form =
      "--xYz\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
      "Content-Type: image/png\r\n\r\n" +
      png + "\r\n--xYz--\r\n";
  std::string list =
      "GET /api/Pedidos/v1?pageNum=1&itemsPerPage=20&defFilter=Jo%C3%A3o HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n";
  // Bodies at the edges of what JSON can say: nesting far past any limit, just at it and just
  // past it, a huge array, long text (with brackets and escapes inside).
  auto nested = [](size_t levels, const char* open, const char* close, const std::string& inner) {
    std::string out;
    for (size_t i = 0; i < levels; ++i) out += open;
    out += inner;
    for (size_t i = 0; i < levels; ++i) out += close;
    return out;
  };
  std::string huge_array = "[";
  // Only the first element goes without a comma, giving 100,000 zeros in about 200 KB.
  for (int i = 0; i < 100000; ++i) huge_array += (i ? ",0" : "0");
  huge_array += "]";
  // The quote in the middle reaches the JSON escaped, so the string stays open and the 300,000
  // brackets after it are text, not nesting.
  std::string long_text = std::string(300000, 'a') + "[{\\\"\\u00e7" + std::string(300000, '[');
  return {
      list,
      list + list + "GET /api/Usuarios/v1/me HTTP/1.1\r\n" + cookie + "\r\n",
      "HEAD /api/Clientes/v1 HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n",
      "GET /api/Auth/v1/validate HTTP/1.0\r\nConnection: keep-alive\r\n" + cookie + "\r\n",
      "OPTIONS /api/Pedidos/v1 HTTP/1.1\r\nOrigin: tidewell://localhost\r\nAccess-Control-Request-Headers: content-type\r\n\r\n",
      with_body("POST", "/api/Auth/v1/login", "application/json",
                R"({"codigoEmpresa":"DEMO","username":"fuzz","password":"errada"})"),
      with_body("POST", "/api/Produtos/v1", "application/json; charset=utf-8",
                R"({"desProduto":"Camisa \u00e7","precoPadrao":"12,50","isActive":"Y"})"),
      with_body("PUT", "/api/Produtos/v1/1", "application/json", R"({"desProduto":"Calça","precoPadrao":9.9})",
                "Expect: 100-continue\r\n"),
      with_body("POST", "/api/Storage/upload", "multipart/form-data; boundary=xYz", form),
      with_body("POST", "/api/Clientes/v1", "text/plain", R"({"nome":"x"})"),
      "GET /api/Storage/arquivos/1/abcdefgh.png HTTP/1.1\r\nHost: x\r\nCookie: a=b; tw_session=\r\n\r\n",
      with_body("POST", "/api/Auth/v1/login", "application/json", nested(60000, "[", "]", "")),
      with_body("PUT", "/api/Usuarios/v1/me", "application/json",
                R"({"nome":)" + nested(20000, "{\"a\":", "}", "1") + "}"),
      with_body("POST", "/api/PedidoDrafts/v1", "application/json", R"({"obs":)" + nested(63, "[", "]", "1") + "}"),
      with_body("POST", "/api/PedidoDrafts/v1", "application/json", R"({"obs":)" + nested(64, "[", "]", "1") + "}"),
      with_body("POST", "/api/PedidoDrafts/v1", "application/json", R"({"itens":)" + huge_array + "}"),
      with_body("PUT", "/api/Usuarios/v1/me", "application/json", R"({"nome":")" + long_text + "\"}"),
      with_body("POST", "/api/Pagamentos/v1/estornar/1", "application/json", "", "Origin: https://outro.example\r\n"),
  };
}

// Applies one to four random edits to its own copy of the message, so the corpus shared by the
// threads is never changed. Each edit works on the result of the one before.
std::string mutate(std::string s, std::mt19937& rng) {
  // The zero case is needed because n - 1 would wrap around to the largest size_t.
  auto pick = [&](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // Fragments that matter to an HTTP parser: line ends, separators, a second body length or
  // framing, bad escapes and a huge number. The NUL is built by count, since a plain literal would
  // give an empty string.
  static const std::string specials[] = {"\r",
                                         "\n",
                                         std::string(1, '\0'),
                                         ":",
                                         " ",
                                         "\r\n",
                                         "\r\n\r\n",
                                         "Content-Length: 7\r\n",
                                         "Transfer-Encoding: chunked\r\n",
                                         "999999999999",
                                         "%",
                                         "%00",
                                         "\xff\xfe",
                                         "-1",
                                         "?a=%ZZ&&=&"};
  int edits = 1 + int(pick(4));
  // A cut at position 0 leaves nothing, and the later edits index into the string, so an empty
  // message ends the loop.
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = pick(s.size());
    switch (pick(6)) {
      case 0:
        s[at] = char(s[at] ^ (1 << pick(8)));
        break;  // flip a bit
      case 1:
        s.resize(at);
        break;   // cut
      case 2: {  // repeat a slice
        // `at` is below the size, so the slice has at least one byte; the minimum keeps it from
        // running past the end.
        size_t len = std::min<size_t>(1 + pick(64), s.size() - at);
        std::string slice = s.substr(at, len);
        // The copies go in before the original: "abc" with the slice "b" and two times becomes
        // "abbbc". One edit adds at most 50 times 64 bytes, 3,200 in all.
        for (size_t k = 0, times = 1 + pick(50); k < times; ++k) s.insert(at, slice);
        break;
      }
      case 3:
        s.insert(at, specials[pick(std::size(specials))]);
        break;
      case 4:
        // erase() stops at the end of the string, so a count larger than what is left is fine.
        s.erase(at, 1 + pick(8));
        break;
      case 5:
        s[at] = char(pick(256));
        break;
    }
  }
  return s;
}

// One client's life: a few requests, in pieces or whole, then read, close or reset.
void play(int port, const std::vector<std::string>& corpus, std::mt19937& rng) {
  int fd = connect_to(port);
  if (fd < 0) return;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // One to three requests share the connection, so bytes left over from a broken one may be read
  // as the start of the next.
  for (size_t r = 0, n = 1 + pick(3); r < n; ++r) {
    std::string msg = corpus[pick(corpus.size())];
    // About one message in five goes out intact, which keeps the handlers behind the parser busy
    // too.
    if (pick(5) != 0) msg = mutate(std::move(msg), rng);
    if (pick(4) == 0) {
      size_t off = 0;
      while (off < msg.size()) {
        size_t len = std::min(msg.size() - off, 1 + pick(200));
        // Without MSG_NOSIGNAL, writing to a connection the server has already closed would raise
        // SIGPIPE and kill the fuzzer.
        if (::send(fd, msg.data() + off, len, MSG_NOSIGNAL) <= 0) break;
        off += len;
        if (pick(8) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(pick(20)));
      }
    } else if (::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) <= 0) {
      break;
    }
    // Two times in three the answers are left unread, so the next request arrives while earlier
    // answers may still be pending.
    if (pick(3) == 0) drain(fd, 30);
  }
  switch (pick(3)) {
    case 0: {
      // Linger on with a time of zero makes close() drop unsent data and send a reset instead of
      // the normal ending.
      linger l{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);  // reset
      break;
    }
    case 1:
      drain(fd, 200);
      break;
    default:
      break;  // close with whatever is unread
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  // The environment replaces the default of 60 seconds, and --seconds, read afterwards, replaces
  // both.
  if (const char* e = std::getenv("TIDEWELL_FUZZ_SECONDS"); e && *e) seconds = std::atoi(e);
  unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  // Arguments are taken in name and value pairs; an unknown name is skipped with its value, and a
  // last name without one is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seed")) seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
  }
  std::printf("wire fuzz: %d s, seed %u\n", seconds, seed);
  // Flushed so that the seed is already in a redirected log if the run hangs or is killed. The
  // same seed repeats the random draws, but not the timing between threads.
  std::fflush(stdout);

  int failures = 0;
  {
    // The limits of 2, 3 and 5 seconds are shorter than the 10 seconds waited at the end, so
    // connections left half sent or idle can expire before descriptors are judged.
    TestServer server({"--quiet", "--header-seconds", "2", "--body-seconds", "3", "--idle-seconds", "5"});
    Client admin = server.login_admin();
    // The corpus and the probe use the same session: a seed that ended it would make every later
    // probe fail.
    std::string cookie = "Cookie: tw_session=" + admin.cookies["tw_session"] + "\r\n";
    auto corpus = seeds(cookie);
    int pid = server.pid();

    // Warm-up with the unmutated corpus, then the baseline.
    std::mt19937 warm(seed);
    // These clients run one after another through the same play(), mutations included, so what the
    // server allocates on first use is already in the baseline.
    for (int i = 0; i < 30; ++i) play(server.port(), corpus, warm);
    std::this_thread::sleep_for(1s);
    int fds0 = open_fds(pid);
    long rss0 = rss_kib(pid);

    std::atomic<bool> stop{false};
    std::atomic<long> clients{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
      ts.emplace_back([&, t] {
        // Each thread has its own generator, as std::mt19937 may not be shared without a lock.
        // With seed 10 the four start from 10, 7929, 15848 and 23767.
        std::mt19937 rng(seed + unsigned(t) * 7919u);
        // The flag is looked at only between clients, so the join below waits for each thread's
        // current client to finish.
        while (!stop) {
          play(server.port(), corpus, rng);
          ++clients;
        }
      });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int probes = 0, probe_failures = 0;
    while (std::chrono::steady_clock::now() < end) {
      auto r = admin.get("/api/Usuarios/v1/me");
      ++probes;
      if (r.status != 200) {
        ++probe_failures;
        std::fprintf(stderr, "probe answered %d\n", r.status);
      }
      std::this_thread::sleep_for(500ms);
    }
    stop = true;
    // Joined before measuring, because a live client would hold descriptors open in the server,
    // and before the corpus and counters the threads refer to go away.
    for (auto& t : ts) t.join();

    // Descriptors and memory back near the start once the last time-outs have passed.
    int fds = 0;
    long rss = 0;
    for (int i = 0; i < 40; ++i) {
      fds = open_fds(pid);
      rss = rss_kib(pid);
      // Only descriptors decide when to stop waiting, for at most 40 looks 250 ms apart; memory is
      // whatever was read in that same look. A baseline of 12 accepts 14 and refuses 15.
      if (fds <= fds0 + 2) break;
      std::this_thread::sleep_for(250ms);
    }
    std::printf("clients %ld, probes %d (%d failed), descriptors %d -> %d, RSS %ld -> %ld KiB\n", clients.load(),
                probes, probe_failures, fds0, fds, rss0, rss);
    if (probe_failures) ++failures;
    if (fds > fds0 + 2) {
      std::fprintf(stderr, "descriptors did not come back: %d -> %d\n", fds0, fds);
      ++failures;
    }
    // Growth up to 96 MiB is accepted, as an allocator may keep freed pages: from 40,000 KiB the
    // limit is 138,304.
    if (rss > rss0 + 96 * 1024) {
      std::fprintf(stderr, "memory did not come back: %ld -> %ld KiB\n", rss0, rss);
      ++failures;
    }
    // One more request after the clients are gone, while the server still runs: it must come
    // before stop().
    if (admin.get("/api/Usuarios/v1/me").status != 200) ++failures;
    int status = server.stop();
    if (status != 0) {
      std::fprintf(stderr, "tidewell-server exited with %d\n", status);
      ++failures;
    }
  }
  std::printf(failures ? "wire fuzz: FAILED (seed %u)\n" : "wire fuzz: ok (seed %u)\n", seed);
  return failures ? 1 : 0;
}

// kill -9 while clients create orders: after a restart every order answered 2xx is there and
// whole, and the numbering continues without a duplicate.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "pedidos_test.h"

// posix_spawn takes the environment as an argument; passing environ gives the child server the
// same variables as the test process.
extern char** environ;

using namespace tw::test;
using namespace tw::test::pedidos;

namespace {

// Asks the kernel for an unused loopback port by binding to port 0 and reading back the number it
// picked. The socket is closed so that the server can bind the port itself; nothing reserves the
// number afterwards, so callers hand it straight to a Processo.
int porta_livre() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// A second server process on the test server's database, which this test may kill.
struct Processo {
  pid_t pid = -1;
  int porta = 0;
  Processo(const std::string& db, int p) : porta(p) {
    const char* bin = std::getenv("TIDEWELL_SERVER_BIN");
    std::vector<std::string> args = {
        bin ? bin : "tidewell-server", "--listen", "127.0.0.1:" + std::to_string(p), "--db", db, "--quiet"};
    // posix_spawn wants a null-terminated array of mutable char pointers. They point into the
    // strings of args, so args must stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, so argv[0] is taken as a file path. On failure pid goes
    // back to -1, the value that matar and the test's ASSERT_GT check.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    Client c("127.0.0.1", porta);
    // Status 0 means that no HTTP answer came; any other status, even a refusal, proves the server
    // is listening. The pauses add up to at most 15 s (300 x 50 ms), after which the constructor
    // returns anyway.
    for (int i = 0; i < 300 && c.get("/api/Auth/v1/validate").status == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Waits for the child to end, so no process is left once this returns. Resetting pid makes a
  // second call do nothing, which lets the destructor run after an explicit kill.
  void matar(int sinal) {
    if (pid <= 0) return;
    ::kill(pid, sinal);
    int st;
    ::waitpid(pid, &st, 0);
    pid = -1;
  }
  ~Processo() { matar(SIGTERM); }
};

// What the client knows about an answered order: the number and total from the 201 response, and
// the count of lines it sent.
struct Criado {
  int64_t rol;
  size_t linhas;
  double total;
};

}  // namespace

TEST(Crash, KillDuringConcurrentCreatesLosesNoAnsweredOrder) {
  TestServer srv;
  Client admin = srv.login_admin();
  auto d = demo(admin);
  auto p1 = std::make_unique<Processo>(srv.db_url(), porta_livre());
  ASSERT_GT(p1->pid, 0);

  std::mutex mu;
  std::vector<Criado> criados;
  std::atomic<bool> parar{false};
  std::atomic<int> respostas{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&, t] {
      Client c("127.0.0.1", p1->porta);
      c.post("/api/Auth/v1/login",
             {{"codigoEmpresa", "DEMO"}, {"username", "admin"}, {"password", TestServer::kAdminPassword}});
      for (int k = 0; !parar; ++k) {
        std::vector<Linha> linhas = {{d.produtos[0], 10.5}};
        // Varies the order size: 0 to 3 middle lines plus the first and last give 2 to 5. For t =
        // 3 and k = 2, 5 % 4 = 1, so three lines are sent.
        for (int j = 0; j < (t + k) % 4; ++j) linhas.push_back({d.produtos[1], 2.25});
        linhas.push_back({0, 22.25, "LS", 2.5, 8.9});
        auto r = c.post("/api/Pedidos/v1", corpo(d.cliente, linhas));
        if (r.status == 0) break;  // the server is gone
        if (r.status == 201) {
          // Eight threads append to the same vector. The main thread reads it without the lock,
          // but only after joining them all.
          std::lock_guard lk(mu);
          criados.push_back({r.body["data"]["rol"], linhas.size(), r.body["data"]["valorTotal"]});
          ++respostas;
        }
      }
    });
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Lets at least 40 orders be answered so that the kill lands in the middle of steady traffic;
  // the time limit keeps a slow or stuck server from hanging the test.
  while (respostas < 40 && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The kill comes before parar is set, so clients are still posting when the process dies. In the
  // opposite order they could finish their requests first and nothing would be interrupted.
  p1->matar(SIGKILL);
  parar = true;
  for (auto& t : ts) t.join();
  ASSERT_FALSE(criados.empty());

  // After the restart: every answered order is there, whole.
  Processo p2(srv.db_url(), porta_livre());
  Client c("127.0.0.1", p2.porta);
  ASSERT_EQ(c.post("/api/Auth/v1/login",
                   {{"codigoEmpresa", "DEMO"}, {"username", "admin"}, {"password", TestServer::kAdminPassword}})
                .status,
            200);
  for (auto& k : criados) {
    auto p = pedido(c, k.rol);
    EXPECT_EQ(p["lstProdutos"].size(), k.linhas) << k.rol;
    EXPECT_EQ(p["valorTotal"], k.total) << k.rol;
    auto h = c.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(k.rol));
    // The history is checked as well as the lines: an order stored without its four initial
    // entries would not be whole.
    EXPECT_EQ(h.body["data"].size(), 4u) << k.rol;
  }
  // Stored orders carry consecutive numbers (answered or not), and the next one follows.
  auto lista = c.get("/api/Pedidos/v1?itemsPerPage=1000&newOrderBy=rol%20asc");
  std::vector<int64_t> rols;
  for (auto& p : lista.body["data"]) rols.push_back(p["rol"]);
  // More orders than answers is fine: one may have been committed just before the kill, with its
  // response lost.
  ASSERT_GE(rols.size(), criados.size());
  EXPECT_EQ(rols.front(), 1);
  EXPECT_EQ(rols.back(), static_cast<int64_t>(rols.size())) << "hole or duplicate in the numbering";
  // With the ascending sort, the three checks prove the numbers are exactly 1 to n. {1, 2, 4}
  // fails because the last is 4 and not 3; {1, 1, 3} passes that check but has only two distinct
  // values.
  EXPECT_EQ(std::set<int64_t>(rols.begin(), rols.end()).size(), rols.size());
  EXPECT_EQ(criar(c, corpo(d.cliente, {{d.produtos[0], 10}})), rols.back() + 1);
}

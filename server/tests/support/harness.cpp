/*
 * Starts a server process for a test, learns its port from its own output, and talks to it over
 * HTTP. Building a TestServer makes a temporary folder, picks a database and forks the server; a
 * reader thread then gathers its stdout and publishes the port, which every Client needs. That
 * thread and the test share the gathered output under a mutex. Teardown has a fixed order: stop
 * and reap the process, join the reader, close the pipe, delete the folder. PostgreSQL runs share
 * a cluster that lives until the test process exits.
 */
#include "support/harness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace tw::test {

namespace {

// An empty variable counts as unset: there is no default path, so a test binary started by hand
// stops here with a message.
std::string server_bin() {
  const char* b = std::getenv("TIDEWELL_SERVER_BIN");
  if (!b || !*b) throw std::runtime_error("TIDEWELL_SERVER_BIN não definido (rode pelo ctest)");
  return b;
}

std::string make_temp_dir(const char* prefix) {
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer; the
  // folder it creates has mode 0700.
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp falhou");
  return tmpl;
}

// Runs argv, waits, returns the exit status; stdout+stderr captured into *out when given.
int run_process(const std::vector<std::string>& args, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe falhou");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit skips the static destructors: a plain exit in this child would run the one that stops
    // the parent's PostgreSQL cluster. 127 is the shell's status for a command that could not be
    // run.
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // not finish.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child that prints more than the pipe holds would
  // block on its write and never exit.
  waitpid(pid, &status, 0);
  if (out) *out = text;
  // -1 stands for a child ended by a signal, so callers comparing with 0 treat it as a failure
  // too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------- throwaway PostgreSQL cluster, one per test process ----------
class PostgresCluster {
public:
  static PostgresCluster& get() {
    // Built on the first call, so a run on SQLite never starts a cluster. Initialisation is
    // thread-safe, and a constructor that throws is tried again on the next call.
    static PostgresCluster c;
    return c;
  }
  std::string new_database() {
    std::lock_guard lock(mu_);
    // The third database of process 4321 is tw_4321_3. Letters, digits and underscores only, so
    // the name goes unquoted into the SQL below.
    std::string name = "tw_" + std::to_string(getpid()) + "_" + std::to_string(++count_);
    PGconn* conn = PQconnectdb(conninfo("postgres").c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      // Copied before PQfinish, which frees the text PQerrorMessage points to; the result's
      // message further down is copied before PQclear for the same reason.
      std::string e = PQerrorMessage(conn);
      PQfinish(conn);
      throw std::runtime_error("PostgreSQL de teste inacessível: " + e);
    }
    // template0 accepts an encoding other than its own, which template1 may refuse.
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'").c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string err = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!ok) throw std::runtime_error("CREATE DATABASE falhou: " + err);
    return conninfo(name);
  }
  ~PostgresCluster() {
    if (!dir_.empty()) {
      // An immediate stop skips the shutdown checkpoint, as the data is about to be deleted; -w
      // waits for the end, so the folder is not removed under a running server.
      as_postgres({bin("pg_ctl"), "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, nullptr);
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }

private:
  PostgresCluster() {
    dir_ = make_temp_dir("tw-pg-");
    if (geteuid() == 0) {
      // initdb refuses root: the cluster belongs to the postgres system user.
      std::string chown_out;
      if (run_process({"chown", "postgres:postgres", dir_}, &chown_out) != 0)
        throw std::runtime_error("chown do diretório do PostgreSQL falhou: " + chown_out);
    }
    // Owner-only access is what limits who can reach the socket in this folder, since the cluster
    // is set up with trust authentication and asks for no password.
    fs::permissions(dir_, fs::perms::owner_all);
    std::string out;
    if (as_postgres({bin("initdb"), "-D", dir_ + "/data", "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
                     "--no-sync"},
                    &out) != 0)
      throw std::runtime_error("initdb falhou: " + out);
    // With no TCP address listened on, the port only names the socket file inside the folder.
    // Process 45678 gets 20000 + 5678 = 25678.
    port_ = 20000 + static_cast<int>(getpid() % 20000);
    // The durability settings are off because nothing here has to outlive a crash. The connection
    // limit is shared by all the servers this test process runs, each started with a pool of 4.
    std::string opts = "-k " + dir_ + " -c listen_addresses='' -p " + std::to_string(port_) +
                       " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200";
    // -w returns once the cluster accepts connections, up to 60 s, so new_database can connect
    // straight away.
    if (as_postgres(
            {bin("pg_ctl"), "-D", dir_ + "/data", "-o", opts, "-l", dir_ + "/pg.log", "-w", "-t", "60", "start"},
            &out) != 0)
      throw std::runtime_error("pg_ctl start falhou: " + out);
  }
  static std::string bin(const std::string& tool) {
    const char* d = std::getenv("TIDEWELL_PG_BINDIR");
    return std::string(d && *d ? d : "/usr/lib/postgresql/15/bin") + "/" + tool;
  }
  static int as_postgres(std::vector<std::string> args, std::string* out) {
    // Matches the chown in the constructor: a cluster owned by postgres must also be started and
    // stopped as postgres. The arguments are taken by value, so the prefix stays local.
    if (geteuid() == 0) args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
    return run_process(args, out);
  }
  std::string conninfo(const std::string& db) const {
    // A host that begins with a slash is a socket folder to libpq; the folder and port must be the
    // ones given to pg_ctl as -k and -p.
    return "host=" + dir_ + " port=" + std::to_string(port_) + " dbname=" + db + " user=postgres";
  }
  std::mutex mu_;
  std::string dir_;
  int port_ = 0;
  int count_ = 0;
};

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 may be; hence the cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---------- Response ----------
std::string Response::header(const std::string& name) const {
  // The map orders its keys case-sensitively, so a find for "content-type" would miss
  // "Content-Type"; each key is compared in lower case instead. An absent header gives an empty
  // string, and has_header tells it from an empty one.
  for (auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return {};
}
bool Response::has_header(const std::string& name) const {
  for (auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}
std::vector<std::string> Response::header_values(const std::string& name) const {
  std::vector<std::string> out;
  for (auto& [k, v] : headers)
    if (lower(k) == lower(name)) out.push_back(v);
  return out;
}

// ---------- Client ----------
Client::Client(std::string host, int port) : host_(std::move(host)), port_(port) {}

std::map<std::string, std::string> Client::with_cookies(std::map<std::string, std::string> h) const {
  std::string c;
  for (auto& [k, v] : cookies) c += (c.empty() ? "" : "; ") + k + "=" + v;
  // Stored cookies replace a Cookie header the caller passed; with none stored, the caller's
  // stays. Two cookies a=1 and b=2 become "a=1; b=2".
  if (!c.empty()) h["Cookie"] = c;
  return h;
}

Response Client::finish(int status, std::string body, const std::multimap<std::string, std::string>& headers) {
  Response r;
  r.status = status;
  r.text = std::move(body);
  r.headers = headers;
  // Parsing with exceptions off gives a discarded value for text that is not JSON; it is turned
  // into null below, and the raw text stays in r.text.
  r.body = json::parse(r.text, nullptr, false);
  if (r.body.is_discarded()) r.body = nullptr;
  for (auto& sc : r.header_values("Set-Cookie")) {
    // For "tw_session=abc; Path=/" eq is 10 and semi 14, so the value is 14 - 10 - 1 = 3
    // characters. Without a semicolon the value runs to the end. Path, domain and expiry date are
    // not looked at: a stored cookie goes with every later request.
    auto eq = sc.find('='), semi = sc.find(';');
    if (eq == std::string::npos) continue;
    std::string name = sc.substr(0, eq), value = sc.substr(eq + 1, semi == std::string::npos ? semi : semi - eq - 1);
    if (sc.find("Max-Age=0") != std::string::npos || value.empty())
      cookies.erase(name);
    else
      cookies[name] = value;
  }
  return r;
}

Response Client::send(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& content_type, const std::map<std::string, std::string>& extra) {
  // Each request opens its own connection, so only the cookies carry over from one to the next.
  httplib::Client cli(host_, port_);
  cli.set_read_timeout(60, 0);
  cli.set_write_timeout(60, 0);
  httplib::Headers h;
  for (auto& [k, v] : with_cookies(extra)) h.emplace(k, v);
  auto call = [&]() -> httplib::Result {
    if (method == "GET") return cli.Get(path, h);
    if (method == "DELETE") return cli.Delete(path, h, body, content_type);
    if (method == "POST") return cli.Post(path, h, body, content_type);
    if (method == "PUT") return cli.Put(path, h, body, content_type);
    if (method == "PATCH") return cli.Patch(path, h, body, content_type);
    if (method == "OPTIONS") return cli.Options(path, h);
    throw std::invalid_argument("método não suportado: " + method);
  };
  auto res = call();
  // No answer at all becomes status 0 instead of an exception, so a test's status check fails with
  // the reason in the text. The cookies stay as they were.
  if (!res) return Response{0, "sem resposta: " + httplib::to_string(res.error()), nullptr, {}};
  std::multimap<std::string, std::string> headers(res->headers.begin(), res->headers.end());
  return finish(res->status, res->body, headers);
}

Response Client::get(const std::string& path, const std::map<std::string, std::string>& headers) {
  return send("GET", path, "", "application/json", headers);
}
Response Client::del(const std::string& path) { return send("DELETE", path, "", "application/json"); }
Response Client::post(const std::string& path, const json& body) { return send("POST", path, body.dump()); }
Response Client::put(const std::string& path, const json& body) { return send("PUT", path, body.dump()); }
Response Client::patch(const std::string& path, const json& body) { return send("PATCH", path, body.dump()); }

Response Client::upload(const std::string& path, const std::string& content, const std::string& filename,
                        const std::string& field, const std::map<std::string, std::string>& extra) {
  httplib::Client cli(host_, port_);
  cli.set_read_timeout(60, 0);
  cli.set_write_timeout(60, 0);
  httplib::Headers h;
  for (auto& [k, v] : with_cookies(extra)) h.emplace(k, v);
  // The part is declared application/octet-stream whatever its content or file name; httplib
  // writes the boundary and the multipart Content-Type.
  httplib::MultipartFormDataItems items = {{field, content, filename, "application/octet-stream"}};
  auto res = cli.Post(path, h, items);
  if (!res) return Response{0, "sem resposta: " + httplib::to_string(res.error()), nullptr, {}};
  std::multimap<std::string, std::string> headers(res->headers.begin(), res->headers.end());
  return finish(res->status, res->body, headers);
}

// ---------- TestServer ----------
struct TestServer::Impl {
  std::string dir;
  // -1 before the start and again once the process has been reaped; its number may then belong to
  // another process and must not be signalled.
  pid_t pid = -1;
  int out_fd = -1;
  std::thread reader;
  mutable std::mutex mu;
  std::string output;
  int companies = 0;
  bool keeps = true;  // answers kept in memory (--cache-seconds not 0): the commands' notice is watched
  // 0 until the reader thread finds the announced port; start polls it.
  std::atomic<int> port{0};
  int exit_status = 0;
  std::unique_ptr<Client> admin;  // reused: every login costs an argon2id verification
};

bool TestServer::postgres() {
  const char* v = std::getenv("TIDEWELL_TEST_DB");
  return v && std::string(v) == "postgresql";
}

TestServer::TestServer(std::vector<std::string> extra, std::vector<std::string> launcher)
    : impl_(std::make_unique<Impl>()) {
  impl_->dir = make_temp_dir("tw-it-");
  storage_dir_ = impl_->dir + "/storage";
  // A launcher's server may not reach the cluster's socket (another mount or user namespace): it
  // keeps a SQLite file in its folder, on whatever disk the launcher gives that folder.
  db_url_ = launcher.empty() ? fresh_database(impl_->dir) : "sqlite:" + impl_->dir + "/tidewell.db";
  start(std::move(extra), std::move(launcher));
}

TestServer::TestServer(Existing, std::string db_url, std::string storage_dir, std::vector<std::string> extra)
    : impl_(std::make_unique<Impl>()), db_url_(std::move(db_url)), storage_dir_(std::move(storage_dir)) {
  // Even here a new folder is made, and it is the one the destructor deletes; the given database
  // and pictures are not placed in it.
  impl_->dir = make_temp_dir("tw-it-");
  start(std::move(extra), {});
}

std::string TestServer::fresh_database(const std::string& folder) {
  // The SQLite name is fixed, so two calls with one folder give the same file, while PostgreSQL
  // gives a new database each time.
  return postgres() ? PostgresCluster::get().new_database() : "sqlite:" + folder + "/tidewell.db";
}

void TestServer::start(std::vector<std::string> extra, std::vector<std::string> launcher) {
  // Port 0 lets the kernel choose a free one, so tests can run side by side.
  std::vector<std::string> args = {server_bin(),   "--listen",  "127.0.0.1:0",      "--db",
                                   db_url_,        "--storage", storage_dir_,       "--seed-demo",
                                   "--admin-user", "admin",     "--admin-password", kAdminPassword,
                                   "--threads",    "8",         "--db-pool",        "4"};
  args.insert(args.end(), extra.begin(), extra.end());
  for (auto& a : launcher)
    if (a == "{dir}") a = impl_->dir;
  // The launcher's words come first and the server's command line follows as their arguments. Only
  // a word that is exactly "{dir}" was replaced, not one that contains it.
  args.insert(args.begin(), launcher.begin(), launcher.end());
  for (size_t i = 0; i + 1 < extra.size(); ++i)
    if (extra[i] == "--cache-seconds") impl_->keeps = extra[i + 1] != "0";

  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe falhou");
  // On Linux the death signal set in the child fires when the thread that forked ends, not only
  // the whole process: the thread that builds a TestServer must outlive it.
  pid_t pid = fork();
  if (pid == 0) {
    // A crashed test binary must not leave its servers running (and holding CTest's pipes).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Only stdout goes into the pipe; stderr stays the test's own, so log() does not hold it.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  impl_->pid = pid;
  impl_->out_fd = fds[0];
  std::atomic<int>& port = impl_->port;
  impl_->reader = std::thread([this] {
    std::atomic<int>& port = impl_->port;
    char buf[4096];
    ssize_t n;
    const std::string marker = "ouvindo em http://127.0.0.1:";
    // Reads on for the server's whole life, not just until the port is known: with nobody draining
    // the pipe, the server would block once it filled.
    while ((n = read(impl_->out_fd, buf, sizeof buf)) > 0) {
      std::lock_guard lock(impl_->mu);
      impl_->output.append(buf, static_cast<size_t>(n));
      if (port == 0) {
        auto p = impl_->output.find(marker);
        if (p != std::string::npos && impl_->output.find('\n', p) != std::string::npos)
          port = std::atoi(impl_->output.c_str() + p + marker.size());
      }
    }
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (port == 0 && std::chrono::steady_clock::now() < deadline) {
    int status;
    // A server that exits before announcing its port ends the wait at once instead of after 60 s.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      impl_->pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  port_ = port;
  if (port_ == 0) {
    std::string out = log();
    throw std::runtime_error("tidewell-server não iniciou: " + out);
  }
}

int TestServer::stop() {
  if (impl_->pid <= 0) return impl_->exit_status;
  kill(impl_->pid, SIGTERM);
  int status = 0;
  pid_t got = 0;
  // 1000 rounds of 20 ms give the server about 20 s to drain before it is killed.
  for (int i = 0; i < 1000 && (got = waitpid(impl_->pid, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (got == 0) {
    kill(impl_->pid, SIGKILL);
    waitpid(impl_->pid, &status, 0);
  }
  impl_->pid = -1;
  // A server that had to be killed reports 128 + 9 = 137. The status is kept for later calls,
  // which return it without signalling again.
  impl_->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return impl_->exit_status;
}

int TestServer::pid() const { return impl_->pid; }

TestServer::~TestServer() {
  // Noted before stop: a test that already stopped the server has seen its status, and a non-zero
  // one is not reported a second time.
  bool running = impl_->pid > 0;
  int status = stop();
  if (running && status != 0) ADD_FAILURE() << "tidewell-server terminou com " << status << " depois de SIGTERM";
  // The reader leaves its loop at end of file, which comes when the server's end of the pipe
  // closes; joining before stop would hang. The descriptor is closed only after that, as the
  // reader uses it.
  if (impl_->reader.joinable()) impl_->reader.join();
  if (impl_->out_fd >= 0) close(impl_->out_fd);
  std::error_code ec;
  fs::remove_all(impl_->dir, ec);
}

std::string TestServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string TestServer::log() const {
  std::lock_guard lock(impl_->mu);
  return impl_->output;
}

Client TestServer::login(const std::string& company, const std::string& username, const std::string& password) {
  Client c = client();
  auto r = c.post("/api/Auth/v1/login", {{"codigoEmpresa", company}, {"username", username}, {"password", password}});
  // A login that found no free password check in time (a slow machine, a sanitizer build) is
  // told to come back, as a client would.
  for (int i = 0; i < 30 && r.status == 503 && !r.header("Retry-After").empty(); ++i) {
    // A fixed second, whatever number Retry-After carries, for at most 30 rounds; any other
    // refusal ends the loop and throws below.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    r = c.post("/api/Auth/v1/login", {{"codigoEmpresa", company}, {"username", username}, {"password", password}});
  }
  if (r.status != 200)
    throw std::runtime_error("login de " + username + " falhou: " + std::to_string(r.status) + " " + r.text);
  return c;
}

Client TestServer::login_admin() { return login("DEMO", "admin", kAdminPassword); }

UserRef TestServer::create_user(const std::string& username, const std::map<std::string, char>& flags,
                                const std::string& password) {
  // Made at the first user and kept without a lock, so create_user is for one thread at a time.
  if (!impl_->admin) impl_->admin = std::make_unique<Client>(login_admin());
  Client& admin = *impl_->admin;
  auto r = admin.post("/api/Usuarios/v1", {{"nome", "Usuário " + username},
                                           {"email", username + "@exemplo.com.br"},
                                           {"username", username},
                                           {"desSenha", password},
                                           {"isActive", "Y"}});
  if (r.status != 201) throw std::runtime_error("criar usuário falhou: " + r.text);
  UserRef u{r.body["data"]["idUsuario"].get<int64_t>(), username, password, "DEMO"};
  // The caller gives page names but the update wants page codes; the new user's own permission
  // rows pair the two. Pages not named in the flags are left out of the update.
  auto rows = admin.get("/api/Permissoes/v1?IdUsuario=" + std::to_string(u.id)).body["data"];
  json changes = json::array();
  for (auto& row : rows) {
    auto it = flags.find(row["desPagina"].get<std::string>());
    if (it != flags.end())
      changes.push_back({{"codPagina", row["codPagina"]}, {"flgAcesso", std::string(1, it->second)}});
  }
  // A misspelt name matches no row: asking for "Produtos" and "Cliente" when only the first exists
  // gives one change for two flags, and throws rather than leave a test with fewer rights than it
  // asked for.
  if (changes.size() != flags.size()) throw std::runtime_error("página desconhecida em create_user");
  if (!changes.empty()) {
    auto p = admin.put("/api/Permissoes/v1/" + std::to_string(u.id), changes);
    if (p.status != 200) throw std::runtime_error("permissões falharam: " + p.text);
  }
  return u;
}

int TestServer::run_cli(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> full{server_bin()};
  full.insert(full.end(), args.begin(), args.end());
  return run_process(full, out);
}

UserRef TestServer::create_company(const std::string& code) {
  // The server forgets what it keeps once it sees the command's notice, up to a quarter of a
  // second later: a test that keeps answers right after must not see that happen under it.
  auto notices = [&] {
    const std::string out = log();
    size_t n = 0;
    for (size_t at = 0; (at = out.find(kOutsideChangeLine, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // Counted before the command runs: the notice may appear before the command returns, and a later
  // count would include it and wait for another.
  const size_t before = notices();
  std::string out;
  int rc = run_cli({"company", "add", "--db", db_url_, "--code", code, "--name", "Empresa " + code, "--admin-user",
                    "chefe", "--admin-password", "chefe-senha-1"},
                   &out);
  if (rc != 0) throw std::runtime_error("company add falhou: " + out);
  // Up to 400 rounds of 25 ms, about 10 s. With --cache-seconds 0 nothing is kept in memory, so
  // the wait is skipped.
  for (int i = 0; impl_->keeps && notices() == before; ++i) {
    if (i == 400) throw std::runtime_error("o servidor não viu o aviso de company add");
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The id is left at 0 because the command's output is not parsed; logging in needs only the
  // company, name and password.
  return UserRef{0, "chefe", "chefe-senha-1", code};
}

Client TestServer::login_other_company() {
  // The counter gives OUTRA1, OUTRA2 and so on, so one server can have several other companies.
  std::string code = "OUTRA" + std::to_string(++impl_->companies);
  return login_as(create_company(code));
}

}  // namespace tw::test

namespace tw::test {

std::string TestServer::seen_path(const std::string& path) const {
  // /proc/PID/root shows the file system as that process sees it, so this works only while the
  // server runs. A launcher has to exec the server, not fork it, for the recorded pid to be the
  // server's.
  return "/proc/" + std::to_string(pid()) + "/root" + path;
}

const std::string& TestServer::dir() const { return impl_->dir; }

}  // namespace tw::test

// Integration harness: runs the real tidewell-server binary on a free loopback port with a fresh
// database (SQLite file, or a database in a throwaway PostgreSQL cluster when
// TIDEWELL_TEST_DB=postgresql), and an HTTP client that keeps cookies like a browser.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw::test {

using json = nlohmann::json;

struct Response {
  int status = 0;
  std::string text;
  json body;  // parsed JSON, null when the body is not JSON
  std::multimap<std::string, std::string> headers;
  std::string header(const std::string& name) const;  // first value, case-insensitive
  bool has_header(const std::string& name) const;
  std::vector<std::string> header_values(const std::string& name) const;
};

class Client {
public:
  Client(std::string host, int port);
  Response get(const std::string& path, const std::map<std::string, std::string>& headers = {});
  Response del(const std::string& path);
  Response post(const std::string& path, const json& body);
  Response put(const std::string& path, const json& body);
  Response patch(const std::string& path, const json& body);
  // Any method with a raw body and content type (malformed JSON, wrong types...).
  Response send(const std::string& method, const std::string& path, const std::string& body,
                const std::string& content_type = "application/json",
                const std::map<std::string, std::string>& headers = {});
  Response upload(const std::string& path, const std::string& content, const std::string& filename = "foto.png",
                  const std::string& field = "file", const std::map<std::string, std::string>& headers = {});
  std::map<std::string, std::string> cookies;  // name -> value, as stored from Set-Cookie

private:
  Response finish(int status, std::string body, const std::multimap<std::string, std::string>& headers);
  std::map<std::string, std::string> with_cookies(std::map<std::string, std::string> h) const;
  std::string host_;
  int port_;
};

struct UserRef {
  int64_t id = 0;
  std::string username;
  std::string password;
  std::string company = "DEMO";
};

class TestServer {
public:
  // Starts the server (company DEMO seeded, admin "admin" / kAdminPassword). Extra CLI flags allowed.
  // `launcher`, when given, runs the server (its command line appended); "{dir}" in it stands
  // for the folder that holds the SQLite file and the storage.
  explicit TestServer(std::vector<std::string> extra_args = {}, std::vector<std::string> launcher = {});
  // A server on a database and picture folder that already hold data (a restored backup).
  struct Existing {};
  static constexpr Existing kExisting{};
  TestServer(Existing, std::string db_url, std::string storage_dir, std::vector<std::string> extra_args = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  static constexpr const char* kAdminPassword = "admin-senha-1";
  // What the server prints when it sees that an administration command changed the database.
  static constexpr const char* kOutsideChangeLine = "alterações feitas fora do servidor";

  int port() const { return port_; }
  std::string base_url() const;
  const std::string& db_url() const { return db_url_; }
  const std::string& storage_dir() const { return storage_dir_; }
  std::string log() const;  // everything the server printed on stdout so far
  // SIGTERM, then waits for the drain; the exit status (128 + signal when killed). The destructor
  // does the same and fails the test unless the server exited with 0 (a sanitizer report, a crash).
  int stop();
  int pid() const;  // of the server process (-1 once stopped)
  // `path` as the server sees it (through its mount namespace, when its launcher made one).
  std::string seen_path(const std::string& path) const;
  const std::string& dir() const;  // the folder "{dir}" names
  Client client() const { return Client("127.0.0.1", port_); }

  Client login(const std::string& company, const std::string& username, const std::string& password);
  Client login_admin();
  Client login_as(const UserRef& u) { return login(u.company, u.username, u.password); }
  // Creates a user in DEMO through the API with flags per page name ("Produtos" -> 'Q').
  UserRef create_user(const std::string& username, const std::map<std::string, char>& flags,
                      const std::string& password = "senha-123");
  // A second company through `tidewell-server company add`; returns its admin.
  UserRef create_company(const std::string& code);
  Client login_other_company();

  // Runs the server binary with arguments (for CLI tests); returns exit status, output in `out`.
  static int run_cli(const std::vector<std::string>& args, std::string* out = nullptr);
  static bool postgres();  // TIDEWELL_TEST_DB=postgresql
  // A database no server has used: a SQLite file in `folder`, or a new database of the
  // throwaway PostgreSQL cluster.
  static std::string fresh_database(const std::string& folder);

private:
  void start(std::vector<std::string> extra, std::vector<std::string> launcher);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string db_url_;
  std::string storage_dir_;
};

}  // namespace tw::test

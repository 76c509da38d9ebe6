/*
 * Shared support for the command line: command registration, Portuguese help and errors, a port
 * check, and database access for administration commands. Modules put their commands in the two
 * registries before main runs. A command then opens its database through open_migrated, whose pool
 * migrates at once and, when destroyed, tells a running server about any write. Error texts reach
 * the user through failure, which translates what CLI11 reports.
 */
#include "cli.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <utility>

#include "store/alteracoes_repo.h"
#include "store/company_data.h"
#include "store/migrations.h"

namespace tw::cli {

std::vector<std::function<void(CLI::App&)>>& company_command_registry() {
  // A local static is built on the first call, so CompanyCommand objects in other source files can
  // register during static initialisation, whatever order those files are initialised in.
  static std::vector<std::function<void(CLI::App&)>> all;
  return all;
}

std::vector<std::function<void(CLI::App&)>>& server_command_registry() {
  static std::vector<std::function<void(CLI::App&)>> all;
  return all;
}

namespace {

constexpr const char* kHelpFlag = "-h,--help";
constexpr const char* kHelpText = "Mostra esta ajuda e sai";

// CLI11's own parse errors, reworded; anything not listed (our own messages) passes as it is.
std::string translated(const std::string& msg) {
  // The first full match wins, so order matters: "A subcommand is required" must stand before the
  // general "(.+) is required", which would turn it into "a opção A subcommand é obrigatória". The
  // expressions are compiled once, on the first error.
  static const std::vector<std::pair<std::regex, std::string>> table = {
      {std::regex(R"(^A subcommand is required$)"), "informe um subcomando"},
      {std::regex(R"(^(.+) is required$)"), "a opção $1 é obrigatória"},
      {std::regex(R"(^Requires at least (\d+) subcommands?$)"), "informe um subcomando"},
      {std::regex(R"(^The following arguments? (were|was) not expected: (.*)$)"), "argumento não esperado: $2"},
      {std::regex(R"(^Could not convert: (.+) = (.*)$)"), "valor inválido para $1: $2"},
      {std::regex(R"(^The value (.+) is not an allowed value for (.+)$)"), "valor não permitido para $2: $1"},
      {std::regex(R"(^(.+): too many inputs for a flag$)"), "$1 não recebe valor"},
      {std::regex(R"(^(.+): Should be true/false or a number$)"), "$1 deve ser verdadeiro/falso ou um número"},
      {std::regex(R"(^Expected exactly (\d+) arguments? to (.+), got (\d+)$)"), "$2 espera $1 valor(es), recebeu $3"},
      {std::regex(R"(^(.+): (\d+) required (.+) missing$)"), "$1: falta o valor"},
      {std::regex(R"(^(.+) requires (.+)$)"), "$1 exige $2"},
      {std::regex(R"(^(.+) excludes (.+)$)"), "$1 não pode ser usado com $2"},
      {std::regex(R"(^(.+) was not readable \(missing\?\)$)"), "não foi possível ler $1"},
  };
  for (auto& [re, fmt] : table)
    if (std::regex_match(msg, re)) return std::regex_replace(msg, re, fmt);
  return msg;
}

// For example, "--db is required" comes out as "erro: a opção --db é obrigatória", followed by the
// hint when the app has a help flag.
std::string failure(const CLI::App* app, const CLI::Error& e) {
  std::string out = "erro: " + translated(e.what()) + "\n";
  if (app->get_help_ptr() != nullptr) out += "Use --help para mais informações.\n";
  return out;
}

void name_groups(CLI::App& app) {
  // The empty filter asks CLI11 for all subcommands; the call without an argument would give just
  // those that were parsed.
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->group("Subcomandos");
    // a subcommand's help flag is made before the inherited defaults apply
    if (CLI::Option* help = sub->get_option_no_throw("--help")) help->group("Opções");
    name_groups(*sub);
  }
}

}  // namespace

void portuguese(CLI::App& app) {
  // Existing subcommands are what marks the second call. If the first call came after one was
  // added, it would end here and the labels, error texts and help flag would stay in English.
  if (!app.get_subcommands({}).empty()) {
    name_groups(app);
    return;
  }
  auto fmt = std::make_shared<CLI::Formatter>();
  for (auto& [key, label] : std::vector<std::pair<const char*, const char*>>{{"Usage", "Uso"},
                                                                             {"OPTIONS", "OPÇÕES"},
                                                                             {"SUBCOMMAND", "SUBCOMANDO"},
                                                                             {"SUBCOMMANDS", "SUBCOMANDOS"},
                                                                             {"Positionals", "Argumentos"},
                                                                             {"REQUIRED", "OBRIGATÓRIO"},
                                                                             {"Env", "Variável"},
                                                                             {"Needs", "Requer"},
                                                                             {"Excludes", "Exclui"},
                                                                             {"TEXT", "TEXTO"},
                                                                             {"INT", "INTEIRO"},
                                                                             {"UINT", "NATURAL"},
                                                                             {"FLOAT", "DECIMAL"}})
    fmt->label(key, label);
  fmt->column_width(34);
  app.formatter(fmt);
  app.failure_message(failure);
  // Options and subcommands added later copy these defaults, which is why this must run before
  // them.
  app.option_defaults()->group("Opções");
  // Comes after the defaults, so the help flag made here takes the "Opções" group too.
  app.set_help_flag(kHelpFlag, kHelpText);
}

// Joins each run of whitespace into one space and drops it at both ends: " a\n\tb \n" becomes "a
// b".
std::string one_line(std::string text) {
  std::string out;
  bool space = false;
  for (char ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ') {
      // The space is only noted here and written before the next visible character, so a run at
      // the end is never written; with nothing written yet it is not noted at all.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += ch;
  }
  return out;
}

std::string bind_failure_reason(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  // A null host together with AI_PASSIVE means the wildcard address, so an empty host tests the
  // port on all interfaces.
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    return "endereço desconhecido: " + host;
  int err = 0;
  // A name can resolve to several addresses; the first bind that fails ends the search and gives
  // the reason.
  for (addrinfo* a = found; a && err == 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    // A family this machine cannot open a socket for, such as IPv6 when it is disabled, is passed
    // over and does not count as a failure.
    if (fd < 0) continue;
    int one = 1;
    // Keeps connections of an earlier run that linger in TIME_WAIT from making the port look
    // taken.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // errno is copied at once, because the close that follows may overwrite it.
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0) err = errno;
    ::close(fd);
  }
  freeaddrinfo(found);
  switch (err) {
    case EADDRINUSE:
      return "a porta " + service + " já está em uso por outro programa";
    case EACCES:
      return "sem permissão para usar a porta " + service;
    case EADDRNOTAVAIL:
      return "o endereço " + host + " não pertence a esta máquina";
    case 0:
      return "";
    default:
      return std::strerror(err);
  }
}

namespace {

// The pool of one administration command. Once the command is done with it, if anything was
// written, a server running on the same database is told (store/alteracoes_repo.h), so the
// sessions and answers it keeps in memory do not outlive the change.
class AnnouncingPool : public store::Pool {
public:
  explicit AnnouncingPool(std::unique_ptr<store::Pool> inner) : inner_(std::move(inner)) {
    auto db = inner_->lease();
    migrated_ = store::migrate(*db) > 0;  // a newer schema under a running server counts too
    // Read after the migration, so from here on the counter shows just the command's own writes;
    // the migration is remembered in migrated_.
    start_ = store::writes_noted();
  }
  ~AnnouncingPool() override {
    if (!migrated_ && store::writes_noted() == start_) return;
    // An exception must not leave a destructor, and the command's change is already made by now,
    // so a failed announcement becomes a warning.
    try {
      auto db = inner_->lease();
      store::alteracoes::anunciar(*db);
    } catch (const std::exception& e) {
      std::fprintf(stderr,
                   "aviso: um servidor em execução neste banco pode levar até --cache-seconds para ver esta "
                   "mudança (%s)\n",
                   one_line(e.what()).c_str());
    }
  }
  Lease lease() override { return inner_->lease(); }
  store::Dialect dialect() const override { return inner_->dialect(); }
  void give_back(std::unique_ptr<store::Db> db) override { inner_->give_back(std::move(db)); }

private:
  std::unique_ptr<store::Pool> inner_;
  bool migrated_ = false;
  uint64_t start_ = 0;
};

}  // namespace

// The announcement is sent when this pool is destroyed, so the caller must hold it until its last
// write. It has a single connection, which the command must have given back by then for the
// announcement to use.
std::unique_ptr<store::Pool> open_migrated(const std::string& db_url) {
  return std::make_unique<AnnouncingPool>(store::open_pool(db_url, 1));
}

int64_t require_company(store::Db& db, const std::string& code) {
  auto id = store::find_company(db, code);
  // Thrown as a CLI11 error, so it is reported like a bad option and, matching no pattern, keeps
  // its text.
  if (!id) throw CLI::ValidationError("--code", "empresa não encontrada: " + code);
  return *id;
}

}  // namespace tw::cli

// tidewell-server: the back-end service, and `company` / `user` administration subcommands.
#include <CLI/CLI.hpp>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "api/storage.h"
#include "app/auth.h"
#include "app/empresas.h"
#include "app/pagamentos.h"
#include "cli.h"
#include "cli_backup.h"
#include "cli_pagamentos.h"
#include "domain/auth.h"
#include "http/server.h"
#include "store/migrations.h"

namespace {
// Range checks whose English names would otherwise follow the type in --help.
const CLI::Validator kPositivo = CLI::Validator(CLI::PositiveNumber).description("");
const CLI::Validator kNaoNegativo = CLI::Validator(CLI::NonNegativeNumber).description("");

std::mutex g_housekeeping_mu;
std::condition_variable g_housekeeping_cv;
bool g_housekeeping_stop = false;

// Removes expired sessions at start and then once a minute.
std::thread start_housekeeping(tw::store::Pool& pool) {
  return std::thread([&pool] {
    std::unique_lock lock(g_housekeeping_mu);
    do {
      lock.unlock();
      try {
        auto db = pool.lease();
        tw::app::auth::limpar_sessoes(*db);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "erro ao remover sessões expiradas: %s\n", e.what());
      }
      lock.lock();
    } while (!g_housekeeping_cv.wait_for(lock, std::chrono::seconds(60), [] { return g_housekeeping_stop; }));
  });
}

void stop_housekeeping(std::thread& t) {
  {
    std::lock_guard lock(g_housekeeping_mu);
    g_housekeeping_stop = true;
  }
  g_housekeeping_cv.notify_all();
  if (t.joinable()) t.join();
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Tidewell: serviço de retaguarda da lavanderia"};
  tw::cli::portuguese(app);
  app.require_subcommand(0, 1);
  // `backup` and `restore` read the service's own options, also when given after the command.
  app.fallthrough();
  app.set_version_flag("--version", std::string("tidewell-server ") + tw::cli::backups::version(),
                       "Mostra a versão e sai");
  app.set_config("--config", "", "Arquivo de configuração: uma opção longa por linha (db = \"sqlite:...\")");

  tw::http::AppConfig cfg;
  std::string listen = "127.0.0.1:5013";
  std::string db_url;
  std::string admin_user = env_or("TIDEWELL_ADMIN_USER", "");
  std::string admin_password = env_or("TIDEWELL_ADMIN_PASSWORD", "");
  bool seed_demo = false;
  std::vector<std::string> origins;
  size_t pool_size = 8;
  std::string backup_dir;
  bool no_daily_backup = false;

  app.add_option("--listen", listen, "Endereço e porta (HOST:PORTA; porta 0 escolhe uma livre)")->capture_default_str();
  app.add_option("--db", db_url, "sqlite:CAMINHO ou postgresql://usuario:senha@host/banco");
  app.add_option("--storage", cfg.storage_dir, "Pasta dos arquivos enviados (imagens)");
  app.add_option("--backup-dir", backup_dir,
                 "Pasta dos backups diários (padrão: backups ao lado do arquivo SQLite; com PostgreSQL, nenhuma)");
  app.add_flag("--no-daily-backup", no_daily_backup,
               "Sem o backup diário (o de antes das migrações continua); para medições e testes");
  app.add_option("--public-url", cfg.public_url, "Endereço público do serviço (padrão: http://LISTEN)");
  app.add_option("--allow-origin", origins, "Origem extra aceita por CORS (repetível)");
  app.add_flag("--trust-proxy", cfg.trust_proxy, "Confiar em X-Forwarded-Proto/For de um proxy reverso local");
  app.add_flag("--seed-demo", seed_demo, "Com banco vazio, cria a empresa DEMO com dados de exemplo");
  app.add_option("--admin-user", admin_user, "Usuário administrador da empresa DEMO (ou TIDEWELL_ADMIN_USER)");
  app.add_option("--admin-password", admin_password, "Senha do administrador (ou TIDEWELL_ADMIN_PASSWORD)");
  app.add_option("--threads", cfg.threads, "Linhas de execução que atendem as requisições")->capture_default_str();
  app.add_option("--io-threads", cfg.io_threads, "Laços de rede (0 = um por processador)")->capture_default_str();
  app.add_option("--db-pool", pool_size, "Conexões de banco")->capture_default_str();
  app.add_option("--cache-seconds", cfg.cache_seconds,
                 "Segundos que listas e sessões já verificadas ficam em memória (0 = nunca; use 0 com "
                 "vários servidores no mesmo banco)")
      ->capture_default_str();
  app.add_flag("--quiet", cfg.quiet, "Sem registro por requisição");
  app.add_option("--max-connections", cfg.max_connections, "Conexões abertas ao mesmo tempo, no total")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--max-connections-per-address", cfg.max_connections_per_address,
                 "Conexões abertas ao mesmo tempo por endereço de origem")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--max-body-buffer-mb", cfg.max_body_buffer_mb,
                 "MiB de corpos de requisição em memória ao mesmo tempo, somando todos os clientes")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--max-queue", cfg.max_queue, "Requisições à espera de uma linha de execução (além disso, 503)")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--idle-seconds", cfg.idle_seconds, "Segundos de uma conexão parada antes de ser fechada")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--header-seconds", cfg.head_seconds, "Segundos para receber os cabeçalhos inteiros de uma requisição")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--body-seconds", cfg.body_seconds, "Segundos para receber o corpo inteiro de uma requisição")
      ->capture_default_str()
      ->check(kPositivo);
  app.add_option("--storage-quota-mb", cfg.storage_quota_mb, "Espaço de imagens por empresa, em MB (0: sem limite)")
      ->capture_default_str();
  app.add_option("--storage-orphan-seconds", cfg.storage_orphan_seconds,
                 "Segundos até uma imagem que nenhum registro usa ser removida (0: nunca)")
      ->capture_default_str();
  app.add_option("--max-hashes", cfg.max_hashes,
                 "Verificações de senha ao mesmo tempo (0 = metade dos processadores, de 1 a 4)")
      ->capture_default_str()
      ->check(kNaoNegativo);
  tw::cli::pagamentos::adicionarOpcoes(app);

  auto* company = app.add_subcommand("company", "Administra empresas (inquilinos)");
  company->require_subcommand(1);
  auto* add = company->add_subcommand("add", "Cria uma empresa com um administrador");
  std::string c_db, c_code, c_name, c_user, c_pass;
  add->add_option("--db", c_db, "Banco (como em --db)")->required();
  add->add_option("--code", c_code, "Código da empresa (usado no login)")->required();
  add->add_option("--name", c_name, "Nome da empresa")->required();
  add->add_option("--admin-user", c_user, "Usuário administrador")->required();
  add->add_option("--admin-password", c_pass, "Senha do administrador (mínimo 6)")->required();
  add->callback([&] {
    auto pool = tw::cli::open_migrated(c_db);
    auto db = pool->lease();
    auto id = tw::app::empresas::criar(*db, {c_code, c_name, c_user, c_pass});
    if (auto* no = tw::domain::recusa_de(id)) throw CLI::ValidationError("company add", no->mensagem);
    std::cout << "Empresa criada (id " << std::get<int64_t>(id) << ")." << std::endl;
  });
  for (auto& extend : tw::cli::company_command_registry()) extend(*company);
  for (auto& extend : tw::cli::server_command_registry()) extend(app);
  tw::cli::backups::add_commands(app, db_url, cfg.storage_dir, backup_dir);
  tw::cli::portuguese(app);

  try {
    app.parse(argc, argv);
    tw::cli::pagamentos::aplicarOpcoes();
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "erro: %s\n", e.what());
    return 1;
  }
  if (!app.get_subcommands().empty()) return 0;  // an administration command ran

  if (db_url.empty()) {
    std::fprintf(stderr, "erro: informe --db (sqlite:CAMINHO ou postgresql://...)\n");
    return 2;
  }
  auto colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "erro: --listen deve ser HOST:PORTA\n");
    return 2;
  }
  cfg.host = listen.substr(0, colon);
  try {
    cfg.port = std::stoi(listen.substr(colon + 1));
  } catch (...) {
    std::fprintf(stderr, "erro: porta inválida em --listen\n");
    return 2;
  }
  for (auto& o : origins) cfg.allowed_origins.push_back(o);
  if (cfg.storage_dir.empty()) cfg.storage_dir = "storage";

  auto faults = tw::http::route_faults();
  if (!faults.empty()) {
    for (auto& r : faults) std::fprintf(stderr, "rota com permissão inválida: %s\n", r.c_str());
    return 3;
  }

  // A port already taken is refused before the database is touched (a first start would
  // otherwise seed it, and show its password, for a server that cannot run).
  if (cfg.port != 0) {
    std::string why = tw::cli::bind_failure_reason(cfg.host, cfg.port);
    if (!why.empty()) {
      std::fprintf(stderr, "erro: não foi possível escutar em %s: %s\n", listen.c_str(), why.c_str());
      return 1;
    }
  }

  std::unique_ptr<tw::store::Pool> pool;
  try {
    tw::domain::crypto_init();
    pool = tw::store::open_pool(db_url, pool_size);
    auto db = pool->lease();
    tw::cli::backups::before_migrations(*db, db_url, cfg.storage_dir, backup_dir);
    int ran = tw::store::migrate(*db);
    if (ran) std::printf("migrações aplicadas: %d\n", ran);
    if (seed_demo) {
      bool generated = admin_password.empty();
      std::string user = admin_user.empty() ? "admin" : admin_user;
      std::string pass = generated ? tw::domain::random_password() : admin_password;
      auto semeada = tw::app::empresas::semear_demo_se_vazio(*db, user, pass);
      if (auto* no = tw::domain::recusa_de(semeada)) throw std::invalid_argument(no->mensagem);
      if (std::get<bool>(semeada)) {
        std::printf("empresa DEMO criada; usuário administrador: %s\n", user.c_str());
        // Shown once, on the console (standard error) of the first start, so the shop can log in;
        // standard output is the request log and never holds it.
        if (generated) {
          std::fflush(stdout);
          std::fprintf(stderr, "senha gerada do administrador %s (anote, não será mostrada de novo): %s\n",
                       user.c_str(), pass.c_str());
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "erro ao preparar o banco: %s\n", tw::cli::one_line(e.what()).c_str());
    return 1;
  }

  tw::http::Server server(cfg, *pool);
  server.set_sweep([&server, &pool] { return tw::api::storage::varrer(server.config(), *pool); });
  int port = server.bind();
  if (port <= 0) {
    std::string why = tw::cli::bind_failure_reason(cfg.host, cfg.port);
    std::fprintf(stderr, "erro: não foi possível escutar em %s: %s\n", listen.c_str(),
                 why.empty() ? "o endereço não aceitou conexões" : why.c_str());
    return 1;
  }
  std::printf("tidewell-server ouvindo em http://%s:%d\n", cfg.host.c_str(), port);
  std::fflush(stdout);
  tw::app::pagamentos::iniciarLiquidacao(*pool);
  std::thread faxina = start_housekeeping(*pool);
  tw::cli::backups::Daily daily;
  if (!no_daily_backup) daily.start(db_url, cfg.storage_dir, backup_dir);
  // SIGINT and SIGTERM are caught inside run(): it stops accepting, finishes the answers under
  // way and returns.
  server.run();
  tw::app::pagamentos::pararLiquidacao();
  stop_housekeeping(faxina);
  daily.stop();
  return 0;
}

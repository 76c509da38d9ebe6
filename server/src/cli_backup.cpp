/*
 * Connects the backup store to the server: the backup and restore commands, a backup ahead of
 * pending migrations, and a daily one on a background thread. They share the same rules for the
 * storage and backup folders. Without a backup folder the command refuses to run unless --out is
 * given, while the two automatic backups print a warning and let the server go on. Daily::stop
 * must run before its object is destroyed, since the thread uses its members.
 */
#include "cli_backup.h"

#include <cstdio>
#include <memory>

#include "cli.h"
#include "store/backup.h"
#include "store/migrations.h"

#ifndef TIDEWELL_VERSION
#define TIDEWELL_VERSION "desconhecida"
#endif

namespace tw::cli::backups {

namespace fs = std::filesystem;
namespace bk = store::backup;

namespace {

// From 1 MB up it shows one decimal: 1572864 bytes give "1,5 MB". Below that, the added half
// pushes small sizes up, so 100 bytes (about 0.1 KB) show as "1 KB" and not "0 KB".
std::string size_text(uint64_t bytes) {
  char buf[32];
  if (bytes >= 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else
    std::snprintf(buf, sizeof buf, "%.0f KB", static_cast<double>(bytes) / 1024.0 + 0.5);
  std::string s = buf;
  // The decimal point becomes the comma used in Portuguese.
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

void require_db(const std::string& db_url) {
  if (db_url.empty()) throw CLI::ValidationError("--db", "informe --db (sqlite:CAMINHO ou postgresql://...)");
}

std::string storage_or_default(const std::string& storage_dir) { return storage_dir.empty() ? "storage" : storage_dir; }

}  // namespace

const char* version() { return TIDEWELL_VERSION; }

// An explicit folder wins over the one derived from the database URL. The result can be empty, so
// each caller tests it before use.
fs::path folder_for(const std::string& db_url, const std::string& backup_dir) {
  if (!backup_dir.empty()) return backup_dir;
  return bk::default_folder(db_url);
}

void add_commands(CLI::App& app, const std::string& db_url, const std::string& storage_dir,
                  const std::string& backup_dir) {
  auto* backup = app.add_subcommand(
      "backup",
      "Grava um backup do banco e das imagens enquanto o servidor roda (usa --db, --storage e --backup-dir do "
      "serviço)");
  // CLI11 writes to this string during parsing, after add_commands has returned; the copy held by
  // the callback keeps it alive.
  auto out = std::make_shared<std::string>();
  backup->add_option("--out", *out,
                     "Arquivo do backup (sem ela: um arquivo datado na pasta de backups, que guarda 7 diários e 4 "
                     "semanais)");
  // The three settings are captured by reference and read when the command runs, so they may be
  // filled in by parsing but must outlive it.
  backup->callback([&, out] {
    require_db(db_url);
    const std::string storage = storage_or_default(storage_dir);
    // A named file is written as asked; the dated name and the removal of old backups belong to
    // the folder path below.
    if (!out->empty()) {
      auto w = bk::write(db_url, storage, *out, version());
      std::printf("backup gravado: %s (%s, %llu imagens, esquema %lld)\n", out->c_str(), size_text(w.bytes).c_str(),
                  static_cast<unsigned long long>(w.pictures), static_cast<long long>(w.manifest.schema));
      return;
    }
    fs::path folder = folder_for(db_url, backup_dir);
    if (folder.empty())
      throw CLI::ValidationError("--backup-dir", "informe --backup-dir (pasta dos backups) ou --out (arquivo)");
    auto t = bk::into_folder(db_url, storage, folder, version());
    std::printf("backup gravado: %s (%s, %llu imagens, esquema %lld)\n", t.file.c_str(),
                size_text(t.written.bytes).c_str(), static_cast<unsigned long long>(t.written.pictures),
                static_cast<long long>(t.written.manifest.schema));
    // The pruned entries are joined to the folder to print full paths.
    for (auto& p : t.pruned) std::printf("backup antigo removido: %s\n", (folder / p).c_str());
  });

  auto* restore = app.add_subcommand(
      "restore", "Restaura um backup no banco de --db e na pasta de --storage, com o servidor parado");
  auto file = std::make_shared<std::string>();
  auto replace = std::make_shared<bool>(false);
  restore->add_option("arquivo", *file, "Arquivo de backup (.tar.gz)")->required();
  restore->add_flag("--replace", *replace, "Substitui os dados que o banco e a pasta de imagens já têm");
  restore->callback([&, file, replace] {
    require_db(db_url);
    const std::string storage = storage_or_default(storage_dir);
    auto w = bk::restore(*file, db_url, storage, *replace);
    std::printf("backup restaurado: %s (de %s, esquema %lld, %llu imagens); já pode iniciar o servidor\n",
                file->c_str(), w.manifest.created.c_str(), static_cast<long long>(w.manifest.schema),
                static_cast<unsigned long long>(w.pictures));
  });
}

void before_migrations(store::Db& db, const std::string& db_url, const std::string& storage_dir,
                       const std::string& backup_dir) {
  const int64_t applied = store::applied_version(db);
  // Version 0 is a database with no migration applied yet, so there is nothing to save.
  if (applied == 0 || store::pending(db) == 0) return;
  fs::path folder = folder_for(db_url, backup_dir);
  if (folder.empty()) {
    std::printf("aviso: migrações pendentes sem backup antes delas (informe --backup-dir)\n");
    std::fflush(stdout);
    return;
  }
  try {
    // The label carries the version being left: at schema 12 it is "antes-da-migracao-12".
    auto t = bk::into_folder(db_url, storage_or_default(storage_dir), folder, version(),
                             "antes-da-migracao-" + std::to_string(applied));
    std::printf("backup antes das migrações: %s\n", t.file.c_str());
    std::fflush(stdout);
  } catch (const std::exception& e) {
    // Unlike a missing folder, a failed backup is passed on as an exception, so a caller that
    // migrates after this call does not get that far.
    throw std::runtime_error(std::string("o backup antes das migrações falhou: ") + e.what());
  }
}

void Daily::start(const std::string& db_url, const std::string& storage_dir, const std::string& backup_dir) {
  fs::path folder = folder_for(db_url, backup_dir);
  if (folder.empty()) {
    std::printf("aviso: sem backups automáticos (informe --backup-dir)\n");
    return;
  }
  std::string storage = storage_or_default(storage_dir);
  // The strings are copied because the thread outlives this call.
  thread_ = std::thread([this, db_url, storage, folder] {
    std::unique_lock lock(mu_);
    // Half an hour after the start (a short run, a benchmark, is left alone), then every hour.
    auto wait = std::chrono::minutes(30);
    // The wait ends early with true once stopping_ is set and gives false on a timeout, so the
    // body runs only when the time is up.
    while (!cv_.wait_for(lock, wait, [this] { return stopping_; })) {
      wait = std::chrono::hours(1);
      // Released during the backup so that stop can set its flag meanwhile; stop then waits in
      // join until the backup ends.
      lock.unlock();
      try {
        // What is due is judged from the files in the folder, not from memory, so a restart does
        // not lose track, and a failure is looked at again an hour later.
        if (bk::due(bk::list_folder(folder), bk::Clock::now())) {
          auto t = bk::into_folder(db_url, storage, folder, version());
          std::printf("backup diário gravado: %s\n", t.file.c_str());
          std::fflush(stdout);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "aviso: o backup diário falhou: %s\n", one_line(e.what()).c_str());
      }
      lock.lock();
    }
  });
}

void Daily::stop() {
  {
    // Set under the lock, so the change cannot fall between the thread's test of the flag and its
    // sleep, where the notification would be missed.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  // Not joinable when start found no folder or an earlier stop already joined, so calling stop
  // then is harmless.
  if (thread_.joinable()) thread_.join();
}

}  // namespace tw::cli::backups

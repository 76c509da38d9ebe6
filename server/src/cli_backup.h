// `tidewell-server backup` and `restore`, the daily backup the server takes by itself, and the one
// taken before a migration changes the schema.
#pragma once

#include <CLI/CLI.hpp>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "store/db.h"

namespace tw::cli::backups {

// The program's version, as `--version`, /api/health and the backups name it.
const char* version();

// Adds `backup` and `restore`. They use the service's own --db, --storage and --backup-dir (given
// before or after the command, or in --config), so they find what the service uses.
void add_commands(CLI::App& app, const std::string& db_url, const std::string& storage_dir,
                  const std::string& backup_dir);

// The folder automatic backups go to: --backup-dir, or `backups` beside a SQLite file (empty for
// PostgreSQL without --backup-dir: no automatic backups).
std::filesystem::path folder_for(const std::string& db_url, const std::string& backup_dir);

// Before migrations run on a database that already has data: a backup of it as it is, noted
// "antes-da-migracao", kept through the daily pruning. Throws when it cannot be written (the
// server then does not migrate); prints a warning when there is no folder for it.
void before_migrations(store::Db& db, const std::string& db_url, const std::string& storage_dir,
                       const std::string& backup_dir);

// A backup a day into folder_for(...), with the pruning: a thread checks half an hour after the
// start and then every hour whether the newest backup is nearly a day old.
class Daily {
public:
  void start(const std::string& db_url, const std::string& storage_dir, const std::string& backup_dir);
  void stop();
  ~Daily() { stop(); }

private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tw::cli::backups

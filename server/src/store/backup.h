// Backups of a shop's data: the database, copied consistently while the server runs and writes
// (SQLite's online backup API; pg_dump for PostgreSQL), and the uploaded pictures, in one archive
// (store/backup_archive.h) whose first entry, the manifest, names the format and the schema
// version, so a restore knows a Tidewell backup, and one newer than itself, before touching data.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::store::backup {

// A refusal or a failure, with a message for the console.
class BackupError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kFormatVersion = 1;

struct Manifest {
  int format_version = kFormatVersion;
  std::string database;  // "sqlite" | "postgresql"
  int64_t schema = 0;    // newest migration applied to the copied database
  std::string program;   // version of the program that wrote it
  std::string created;   // UTC, ISO 8601
};

struct Written {
  Manifest manifest;
  uint64_t pictures = 0;
  uint64_t bytes = 0;
};

// Writes the backup of `db_url` and of the pictures under `storage_dir` (none when the folder does
// not exist) into `out`. The file is written under a temporary name beside it, synced, then
// renamed: `out` is never a partial backup.
Written write(const std::string& db_url, const std::filesystem::path& storage_dir, const std::filesystem::path& out,
              const std::string& program);

// The manifest of `file`, once checked to be a backup this program can restore.
Manifest inspect(const std::filesystem::path& file);

// Puts the backup `file` back into `db_url` and `storage_dir`, with the server stopped (a database
// in use is refused). A database or a picture folder that already holds data is replaced only
// with `replace`. Everything is read and checked before anything in place changes.
Written restore(const std::filesystem::path& file, const std::string& db_url, const std::filesystem::path& storage_dir,
                bool replace);

// ---------- a folder of dated backups (the daily ones and those taken before a migration) ----------

using Clock = std::chrono::system_clock;

// "tidewell-2026-03-10T031500Z.tar.gz", or with a note: "tidewell-2026-03-10T031500Z-antes-da-migracao.tar.gz".
std::string dated_name(Clock::time_point at, std::string_view note = {});

struct Dated {
  Clock::time_point at;
  bool noted = false;
};
// The moment in a dated name; nullopt for any other file.
std::optional<Dated> parse_name(std::string_view name);

// The plain dated backups to delete so that the newest of each of the `daily` latest days and
// of each of the `weekly` latest weeks (Monday to Sunday, UTC) remain. Backups with a note are
// never deleted, other files never considered.
std::vector<std::string> to_prune(const std::vector<std::string>& names, int daily = 7, int weekly = 4);

// True when the newest dated backup (noted or not) is older than 20 hours, or there is none.
bool due(const std::vector<std::string>& names, Clock::time_point now);

// Where the automatic backups go when no folder is given: `backups` beside a SQLite file; none
// (empty) for PostgreSQL, whose data does not live on this machine.
std::filesystem::path default_folder(const std::string& db_url);

struct Taken {
  std::filesystem::path file;
  Written written;
  std::vector<std::string> pruned;
};
// A backup named by the moment (and `note`) in `folder` (created, owner only), then the pruning.
Taken into_folder(const std::string& db_url, const std::filesystem::path& storage_dir,
                  const std::filesystem::path& folder, const std::string& program, std::string_view note = {});

// Names of the files in `folder` (none when it does not exist).
std::vector<std::string> list_folder(const std::filesystem::path& folder);

}  // namespace tw::store::backup

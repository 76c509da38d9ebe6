#include "store/backup.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "store/backup_archive.h"
#include "store/db.h"
#include "store/migrations.h"

extern char** environ;

namespace tw::store::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestName = "tidewell-backup.json";
constexpr const char* kFormatName = "tidewell-backup";
constexpr const char* kSqliteEntry = "banco/tidewell.db";
constexpr const char* kPostgresEntry = "banco/tidewell.pgdump";
constexpr const char* kStoragePrefix = "storage/";

bool is_sqlite(const std::string& db_url) { return db_url.rfind("sqlite:", 0) == 0; }

std::string sqlite_path(const std::string& db_url) {
  std::string path = db_url.substr(7);
  if (path.empty() || path == ":memory:") throw BackupError("um banco SQLite em memória não tem backup");
  return path;
}

std::string now_iso() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// A folder removed with everything in it when the scope ends (a failed backup or restore leaves
// no half-written copy behind).
class WorkFolder {
public:
  explicit WorkFolder(const fs::path& beside, const char* prefix) {
    std::error_code ec;
    fs::create_directories(beside, ec);
    std::string tmpl = (beside / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
      throw BackupError("não foi possível criar uma pasta de trabalho em " + beside.string() + ": " +
                        std::strerror(errno));
    path_ = tmpl;
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// ---------- SQLite ----------

struct SqliteHandle {
  sqlite3* db = nullptr;
  ~SqliteHandle() { sqlite3_close(db); }
};

void sqlite_open(SqliteHandle& h, const std::string& path, int flags) {
  if (sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr) != SQLITE_OK)
    throw BackupError("não foi possível abrir o banco SQLite " + path + ": " +
                      (h.db ? sqlite3_errmsg(h.db) : "sem memória"));
}

// First column of the first row as text ("" when none); throws with SQLite's message.
std::string sqlite_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw BackupError(sqlite3_errmsg(db));
  std::string out;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    throw BackupError(msg);
  }
  sqlite3_finalize(st);
  return out;
}

// Schema version of a database copy, after checking its pages.
int64_t check_sqlite_copy(sqlite3* db, const std::string& what) {
  std::string check;
  try {
    check = sqlite_text(db, "PRAGMA quick_check");
  } catch (const BackupError& e) {
    throw BackupError(what + " não é um banco SQLite legível: " + e.what());
  }
  if (check != "ok") throw BackupError(what + " está danificado: " + check);
  if (sqlite_text(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'") == "0")
    return 0;
  return std::atoll(sqlite_text(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations").c_str());
}

// One consistent copy: a single backup step reads the whole database inside one read transaction,
// which in WAL mode the server's writes go on beside.
int64_t copy_sqlite(const std::string& source, const fs::path& dest) {
  if (!fs::exists(source)) throw BackupError("o banco SQLite " + source + " não existe");
  SqliteHandle src, dst;
  sqlite_open(src, source, SQLITE_OPEN_READWRITE);
  sqlite3_busy_timeout(src.db, 10000);
  sqlite_open(dst, dest.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
  if (!b) throw BackupError(std::string("não foi possível iniciar a cópia do banco: ") + sqlite3_errmsg(dst.db));
  int rc;
  for (int tries = 0;; ++tries) {
    rc = sqlite3_backup_step(b, -1);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 200) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    break;
  }
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE)
    throw BackupError(std::string("a cópia do banco falhou: ") + sqlite3_errstr(rc) + " (" + sqlite3_errmsg(dst.db) +
                      ")");
  // One file, no write-ahead log beside it.
  if (sqlite3_exec(dst.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw BackupError(std::string("a cópia do banco falhou: ") + sqlite3_errmsg(dst.db));
  return check_sqlite_copy(dst.db, "a cópia do banco");
}

// Refuses a database some connection still has open (the server running on it): leaving WAL mode
// needs every other connection gone, and the file is about to be replaced anyway.
void ensure_sqlite_unused(const std::string& path) {
  SqliteHandle h;
  sqlite_open(h, path, SQLITE_OPEN_READWRITE);
  std::string mode;
  try {
    mode = sqlite_text(h.db, "PRAGMA journal_mode=DELETE");
  } catch (const BackupError&) {
    mode = "wal";
  }
  if (mode != "delete")
    throw BackupError("o banco " + path +
                      " está em uso: pare o servidor (systemctl stop tidewell-server) antes de restaurar");
}

// ---------- PostgreSQL (its own tools) ----------

// libpq's environment variables for a connection string (URL or key=value), so the tools get the
// password through their environment, never on a command line that `ps` shows.
std::vector<std::string> pg_environment(const std::string& conninfo) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
  if (!opts) {
    std::string msg = err ? err : "sem memória";
    if (err) PQfreemem(err);
    throw BackupError("endereço PostgreSQL inválido: " + msg);
  }
  std::vector<std::string> vars;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val && o->envvar) vars.push_back(std::string(o->envvar) + "=" + o->val);
  PQconninfoFree(opts);
  return vars;
}

std::string pg_tool(const std::string& name) {
  const char* dir = std::getenv("TIDEWELL_PG_BINDIR");
  return dir && *dir ? std::string(dir) + "/" + name : name;
}

std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  auto nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Runs a tool with `env` added to this process's environment, its standard output into `out`
// (none: discarded); throws with the last line of its standard error when it fails.
void run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out = {}) {
  std::set<std::string> replaced;
  for (auto& e : env) replaced.insert(e.substr(0, e.find('=')));
  std::vector<std::string> envs = env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (!replaced.count(kv.substr(0, kv.find('=')))) envs.push_back(kv);
  }
  std::vector<char*> cenv, cargv;
  for (auto& e : envs) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);
  for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);

  int errpipe[2];
  if (pipe2(errpipe, O_CLOEXEC) != 0) throw BackupError(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::string out_path = out.empty() ? "/dev/null" : out.string();
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, errpipe[1], 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(errpipe[1]);
  if (rc != 0) {
    ::close(errpipe[0]);
    if (rc == ENOENT)
      throw BackupError(argv[0] + " não encontrado: instale o pacote postgresql-client (o do servidor PostgreSQL)");
    throw BackupError("não foi possível executar " + argv[0] + ": " + std::strerror(rc));
  }
  std::string err;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(errpipe[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) err.append(buf, static_cast<size_t>(n));
  ::close(errpipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string why = last_line(err);
    throw BackupError(fs::path(argv[0]).filename().string() + " falhou" + (why.empty() ? "" : ": " + why));
  }
}

struct PgTarget {
  int64_t others = 0;  // other sessions on the database (a running server keeps its pool open)
  int64_t tables = 0;  // tables in its schema
};

PgTarget pg_target(const std::string& conninfo) {
  auto db = open_postgres(conninfo);
  PgTarget t;
  t.others = db->scalar_i64(
      "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
  t.tables = db->scalar_i64("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'");
  return t;
}

// ---------- manifest ----------

std::string manifest_json(const Manifest& m) {
  nlohmann::json j = {{"formato", kFormatName}, {"versaoFormato", m.format_version},
                      {"banco", m.database},    {"versaoEsquema", m.schema},
                      {"programa", m.program},  {"criadoEm", m.created}};
  return j.dump(2) + "\n";
}

const char* kNotABackup = "não é um backup do Tidewell";

Manifest parse_manifest(const std::string& text, const fs::path& file) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || j.value("formato", "") != kFormatName || !j.contains("versaoFormato") ||
      !j["versaoFormato"].is_number_integer() || !j.contains("versaoEsquema") ||
      !j["versaoEsquema"].is_number_integer())
    throw BackupError(file.string() + " " + kNotABackup);
  Manifest m;
  m.format_version = j["versaoFormato"].get<int>();
  m.database = j.value("banco", "");
  m.schema = j["versaoEsquema"].get<int64_t>();
  m.program = j.value("programa", "");
  m.created = j.value("criadoEm", "");
  const std::string made_by = m.program.empty() ? "" : " (feito pelo Tidewell " + m.program + ")";
  if (m.format_version > kFormatVersion)
    throw BackupError(file.string() + " é um backup de uma versão mais nova do Tidewell" + made_by +
                      ": atualize este programa antes de restaurá-lo");
  if (m.schema > latest_version())
    throw BackupError(file.string() + " é um backup de uma versão mais nova do Tidewell" + made_by + ": esquema " +
                      std::to_string(m.schema) + ", este programa conhece até o " + std::to_string(latest_version()) +
                      "; atualize-o antes de restaurar");
  if (m.database != "sqlite" && m.database != "postgresql") throw BackupError(file.string() + " " + kNotABackup);
  return m;
}

// The archive's entries, checked, handed to `on_entry` after the manifest.
Manifest open_manifest(archive::Reader& r, const fs::path& file) {
  std::optional<archive::Reader::Entry> first;
  try {
    first = r.next();
  } catch (const archive::ArchiveError&) {
    throw BackupError(file.string() + " " + kNotABackup);
  }
  if (!first || first->name != kManifestName || first->type != '0' || first->size > 64 * 1024)
    throw BackupError(file.string() + " " + kNotABackup);
  return parse_manifest(r.read_all(64 * 1024), file);
}

// A picture's path inside the archive, refused when it could leave the picture folder.
fs::path safe_relative(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();  // a folder's entry
  if (name.size() <= std::strlen(kStoragePrefix)) return {};
  fs::path rel(name.substr(std::strlen(kStoragePrefix)));
  if (rel.empty() || rel.is_absolute()) return {};
  for (auto& part : rel) {
    std::string s = part.string();
    if (s.empty() || s == "." || s == ".." || s.find('\\') != std::string::npos) return {};
  }
  return rel;
}

// When root restores for a service that runs as another user, what is put back belongs to the
// owner of the folder it goes into.
void give_to_owner_of(const fs::path& folder, const fs::path& what) {
  if (geteuid() != 0) return;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || st.st_uid == 0) return;
  auto own = [&](const fs::path& p) { (void)::lchown(p.c_str(), st.st_uid, st.st_gid); };
  own(what);
  std::error_code ec;
  if (fs::is_directory(what, ec))
    for (auto it = fs::recursive_directory_iterator(what, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      own(it->path());
}

bool has_entries(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && !fs::is_empty(folder, ec);
}

fs::path parent_of(const fs::path& p) {
  fs::path abs = fs::absolute(p);
  return abs.has_parent_path() ? abs.parent_path() : fs::path(".");
}

}  // namespace

// ---------- write ----------

Written write(const std::string& db_url, const fs::path& storage_dir, const fs::path& out, const std::string& program) {
  const fs::path out_abs = fs::absolute(out);
  std::error_code ec;
  fs::create_directories(out_abs.parent_path(), ec);
  WorkFolder work(out_abs.parent_path(), ".tidewell-backup-");
  const fs::path partial = work.path() / "backup.tar.gz";

  Written w;
  w.manifest.program = program;
  w.manifest.created = now_iso();
  fs::path copy;
  if (is_sqlite(db_url)) {
    w.manifest.database = "sqlite";
    copy = work.path() / "tidewell.db";
    w.manifest.schema = copy_sqlite(sqlite_path(db_url), copy);
  } else {
    w.manifest.database = "postgresql";
    {
      auto db = open_pool(db_url, 1);
      auto lease = db->lease();
      w.manifest.schema = applied_version(*lease);
    }
    copy = work.path() / "tidewell.pgdump";
    run_tool({pg_tool("pg_dump"), "--format=custom", "--no-owner", "--no-privileges", "--file=" + copy.string()},
             pg_environment(db_url));
  }
  if (w.manifest.schema == 0) throw BackupError("o banco ainda não tem as tabelas do Tidewell: nada a guardar");

  // The pictures after the database: a picture a row of the copy names was stored before that
  // row, so it is in the folder by now.
  std::vector<fs::path> folders, files;
  if (fs::is_directory(storage_dir, ec)) {
    for (auto it = fs::recursive_directory_iterator(storage_dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      auto rel = fs::relative(it->path(), storage_dir);
      if (it->is_directory() && !it->is_symlink())
        folders.push_back(rel);
      else if (it->is_regular_file() && !it->is_symlink())
        files.push_back(rel);
    }
    if (ec) throw BackupError("não foi possível ler a pasta de imagens " + storage_dir.string() + ": " + ec.message());
  }

  try {
    archive::Writer a(partial);
    a.add_bytes(kManifestName, manifest_json(w.manifest));
    a.add_file(w.manifest.database == "sqlite" ? kSqliteEntry : kPostgresEntry, copy);
    a.add_folder("storage/");
    for (auto& f : folders) a.add_folder(kStoragePrefix + f.generic_string());
    for (auto& f : files) {
      if (!fs::exists(storage_dir / f, ec)) continue;  // removed since the listing
      a.add_file(kStoragePrefix + f.generic_string(), storage_dir / f);
      ++w.pictures;
    }
    a.finish();
  } catch (const archive::ArchiveError& e) {
    throw BackupError(e.what());
  }
  w.bytes = fs::file_size(partial);
  fs::rename(partial, out_abs, ec);
  if (ec) throw BackupError("não foi possível gravar " + out_abs.string() + ": " + ec.message());
  // The new name must survive a power cut too.
  int dfd = ::open(out_abs.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return w;
}

// ---------- inspect and restore ----------

Manifest inspect(const fs::path& file) {
  try {
    archive::Reader r(file);
    return open_manifest(r, file);
  } catch (const archive::ArchiveError& e) {
    if (!fs::exists(file)) throw BackupError("arquivo não encontrado: " + file.string());
    throw BackupError(file.string() + " " + kNotABackup);
  }
}

Written restore(const fs::path& file, const std::string& db_url, const fs::path& storage_dir, bool replace) {
  if (!fs::exists(file)) throw BackupError("arquivo não encontrado: " + file.string());
  const bool sqlite = is_sqlite(db_url);
  const std::string db_path = sqlite ? sqlite_path(db_url) : "";
  const char* use_replace = "; use --replace para substituí-los pelo backup";

  // What is there now, before the long part.
  std::error_code ec;
  if (sqlite) {
    if (fs::exists(db_path, ec) && fs::file_size(db_path, ec) > 0) {
      if (!replace) throw BackupError("o banco " + db_path + " já tem dados" + use_replace);
      ensure_sqlite_unused(db_path);
    }
  } else {
    PgTarget t = pg_target(db_url);
    if (t.tables > 0 && !replace) throw BackupError("o banco PostgreSQL já tem tabelas" + std::string(use_replace));
    if (t.others > 0)
      throw BackupError("o banco PostgreSQL está em uso por " + std::to_string(t.others) +
                        " conexão(ões): pare o servidor (systemctl stop tidewell-server) antes de restaurar");
  }
  if (has_entries(storage_dir) && !replace)
    throw BackupError("a pasta de imagens " + storage_dir.string() + " já tem arquivos" + use_replace);

  const fs::path storage_parent = parent_of(storage_dir);
  WorkFolder pictures_work(storage_parent, ".tidewell-restauracao-");
  std::optional<WorkFolder> db_work;
  if (sqlite) db_work.emplace(parent_of(db_path), ".tidewell-restauracao-");
  const fs::path db_copy = sqlite ? db_work->path() / "tidewell.db" : pictures_work.path() / "tidewell.pgdump";
  const fs::path new_storage = pictures_work.path() / "storage";
  fs::create_directory(new_storage);
  ::chmod(new_storage.c_str(), 0700);

  Written w;
  bool have_db = false;
  try {
    archive::Reader r(file);
    w.manifest = open_manifest(r, file);
    if (w.manifest.database != (sqlite ? "sqlite" : "postgresql"))
      throw BackupError("o backup é de um banco " +
                        std::string(w.manifest.database == "sqlite" ? "SQLite" : "PostgreSQL") +
                        " e --db aponta para " + (sqlite ? "SQLite" : "PostgreSQL"));
    const std::string db_entry = sqlite ? kSqliteEntry : kPostgresEntry;
    while (auto e = r.next()) {
      if (e->name == db_entry && e->type == '0' && !have_db) {
        r.extract_to(db_copy);
        have_db = true;
      } else if (e->name.rfind(kStoragePrefix, 0) == 0 && (e->type == '0' || e->type == '5')) {
        if (e->name == kStoragePrefix) continue;
        fs::path rel = safe_relative(e->name);
        if (rel.empty()) throw BackupError(file.string() + " tem um caminho inválido: " + e->name);
        fs::path to = new_storage / rel;
        fs::create_directories(e->type == '5' ? to : to.parent_path());
        if (e->type == '0') {
          r.extract_to(to);
          ++w.pictures;
        }
      } else {
        throw BackupError(file.string() + " tem um item inesperado: " + e->name);
      }
    }
  } catch (const archive::ArchiveError& e) {
    throw BackupError(file.string() + ": " + e.what());
  }
  if (!have_db) throw BackupError(file.string() + " está incompleto: falta o banco");

  if (sqlite) {
    SqliteHandle h;
    sqlite_open(h, db_copy.string(), SQLITE_OPEN_READWRITE);
    int64_t schema = check_sqlite_copy(h.db, "o banco do backup");
    if (schema != w.manifest.schema) throw BackupError(file.string() + " está danificado: versão do esquema diferente");
  }

  // Everything is read and checked: now the data in place changes.
  if (sqlite) {
    if (fs::exists(db_path, ec)) ensure_sqlite_unused(db_path);
    // A log or index left by the old file would be applied to the new one.
    fs::remove(db_path + "-wal", ec);
    fs::remove(db_path + "-shm", ec);
    ::chmod(db_copy.c_str(), 0600);
    fs::rename(db_copy, db_path, ec);
    if (ec) throw BackupError("não foi possível colocar o banco em " + db_path + ": " + ec.message());
    give_to_owner_of(parent_of(db_path), db_path);
  } else {
    PgTarget t = pg_target(db_url);
    if (t.others > 0)
      throw BackupError(
          "o banco PostgreSQL está em uso: pare o servidor (systemctl stop tidewell-server) antes de restaurar");
    // One transaction for all: the old schema goes only if the backup's goes in.
    const fs::path script = pictures_work.path() / "restaurar.sql";
    run_tool({pg_tool("pg_restore"), "--no-owner", "--no-privileges", "--file=" + script.string(), db_copy.string()},
             {});
    const fs::path prefix = pictures_work.path() / "antes.sql";
    {
      std::FILE* f = std::fopen(prefix.c_str(), "w");
      if (!f) throw BackupError("não foi possível preparar a restauração: " + std::string(std::strerror(errno)));
      if (t.tables > 0) std::fputs("DROP SCHEMA public CASCADE;\nCREATE SCHEMA public;\n", f);
      std::fclose(f);
    }
    run_tool({pg_tool("psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "--single-transaction", "-f", prefix.string(), "-f",
              script.string()},
             pg_environment(db_url));
    auto db = open_postgres(db_url);
    if (applied_version(*db) != w.manifest.schema)
      throw BackupError("a restauração no PostgreSQL não conferiu: versão do esquema diferente");
  }

  // The pictures: the new folder takes the old one's place, which goes once that is done.
  fs::path old_storage;
  if (fs::exists(storage_dir, ec)) {
    old_storage = pictures_work.path() / "storage-anterior";
    fs::rename(storage_dir, old_storage, ec);
    if (ec)
      throw BackupError("não foi possível substituir a pasta de imagens " + storage_dir.string() + ": " + ec.message());
  }
  fs::rename(new_storage, storage_dir, ec);
  if (ec) {
    if (!old_storage.empty()) fs::rename(old_storage, storage_dir, ec);
    throw BackupError("não foi possível colocar as imagens em " + storage_dir.string());
  }
  give_to_owner_of(storage_parent, storage_dir);
  w.bytes = fs::file_size(file, ec);
  return w;
}

// ---------- a folder of dated backups ----------

namespace {
constexpr std::string_view kPrefix = "tidewell-";
constexpr std::string_view kSuffix = ".tar.gz";
constexpr int64_t kDay = 86400;

int64_t seconds_of(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::string dated_name(Clock::time_point at, std::string_view note) {
  std::time_t t = Clock::to_time_t(at);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H%M%SZ", &tm);
  std::string name = std::string(kPrefix) + buf;
  if (!note.empty()) name += "-" + std::string(note);
  return name + std::string(kSuffix);
}

std::optional<Dated> parse_name(std::string_view name) {
  if (name.size() < kPrefix.size() + 18 + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  std::string stamp(name.substr(kPrefix.size(), 18));  // 2026-03-10T031500Z
  std::string rest(name.substr(kPrefix.size() + 18, name.size() - kPrefix.size() - 18 - kSuffix.size()));
  if (!rest.empty() && rest[0] != '-') return std::nullopt;
  std::tm tm{};
  const char* end = strptime(stamp.c_str(), "%Y-%m-%dT%H%M%SZ", &tm);
  if (!end || *end) return std::nullopt;
  return Dated{Clock::from_time_t(timegm(&tm)), !rest.empty()};
}

std::vector<std::string> to_prune(const std::vector<std::string>& names, int daily, int weekly) {
  std::vector<std::pair<int64_t, std::string>> plain;
  for (auto& n : names)
    if (auto d = parse_name(n); d && !d->noted) plain.emplace_back(seconds_of(d->at), n);
  std::sort(plain.begin(), plain.end(),
            [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });
  std::set<std::string> keep;
  auto keep_newest_per = [&](int64_t period, int64_t shift, int count) {
    std::set<int64_t> seen;
    for (auto& [at, n] : plain) {  // newest first: the first of a period is its newest
      int64_t bucket = floor_div(at + shift, period);
      if (seen.count(bucket)) continue;
      if (static_cast<int>(seen.size()) == count) break;
      seen.insert(bucket);
      keep.insert(n);
    }
  };
  keep_newest_per(kDay, 0, daily);
  keep_newest_per(7 * kDay, 3 * kDay, weekly);  // 1970-01-01 was a Thursday: weeks start on Monday
  std::vector<std::string> out;
  for (auto& [at, n] : plain)
    if (!keep.count(n)) out.push_back(n);
  return out;
}

bool due(const std::vector<std::string>& names, Clock::time_point now) {
  std::optional<Clock::time_point> newest;
  for (auto& n : names)
    if (auto d = parse_name(n); d && (!newest || d->at > *newest)) newest = d->at;
  return !newest || now - *newest >= std::chrono::hours(20);
}

fs::path default_folder(const std::string& db_url) {
  if (!is_sqlite(db_url)) return {};
  std::string path = db_url.substr(7);
  if (path.empty() || path == ":memory:") return {};
  return parent_of(path) / "backups";
}

std::vector<std::string> list_folder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

Taken into_folder(const std::string& db_url, const fs::path& storage_dir, const fs::path& folder,
                  const std::string& program, std::string_view note) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw BackupError("não foi possível criar a pasta de backups " + folder.string() + ": " + ec.message());
  ::chmod(folder.c_str(), 0700);
  Taken t;
  auto now = Clock::now();
  t.file = folder / dated_name(now, note);
  while (fs::exists(t.file, ec)) {  // two in the same second
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    now = Clock::now();
    t.file = folder / dated_name(now, note);
  }
  t.written = write(db_url, storage_dir, t.file, program);
  for (auto& name : to_prune(list_folder(folder))) {
    if (fs::remove(folder / name, ec)) t.pruned.push_back(name);
  }
  return t;
}

}  // namespace tw::store::backup

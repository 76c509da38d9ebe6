#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "store/db.h"
#include "store/disco_cheio.h"

namespace tw::store {
namespace {

class SqliteDb;

// SQLite counts every allocation under one mutex of the process unless told not to; with several
// connections reading at once that mutex was where their threads queued (about a sixth of the
// server's time under a full list mix). Nothing here reads those counts. Must run before SQLite
// initialises, that is before the first connection opens.
void configure_sqlite_once() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// Every write of this process to one database file goes through a single connection, one
// transaction at a time, and transactions that queue up behind each other are committed
// together (group commit): each runs in a savepoint of the open batch, and its commit() returns
// once the batch is on disk. SQLite allows one writer at a time anyway; batching saves rewriting
// the same index pages for every order when many are taken at once, and waiting here replaces
// SQLite's busy handler, which sleeps and retries.
class Writer {
public:
  explicit Writer(std::string path) : path_(std::move(path)) {}
  ~Writer();

  // Takes the writer connection and opens a savepoint on it; returns the batch joined.
  uint64_t enter(SqliteDb*& conn);
  // Ends the savepoint (kept or undone), lets the connection go, and with keep waits until the
  // batch is committed. Throws DbError when the batch could not be committed.
  void leave(bool keep, uint64_t batch);

private:
  void finish_locked_owner(std::unique_lock<std::mutex>& lock);

  static constexpr int kMaxBatch = 64;
  std::string path_;
  std::mutex mu_;
  // Two queues, so that handing the connection on wakes one waiter and a commit wakes only the
  // members of the batch: one wake-up for all would stir every queued request at every turn.
  std::condition_variable free_cv_;  // waiting for the connection (busy_ false)
  std::condition_variable done_cv_;  // waiting for a batch to be committed (done_)
  std::unique_ptr<SqliteDb> conn_;
  bool busy_ = false;
  int waiting_ = 0;
  bool open_ = false;
  int in_batch_ = 0;
  uint64_t batch_ = 0;
  uint64_t done_ = 0;          // last batch finished (committed or lost)
  std::set<uint64_t> failed_;  // batches lost, kept until their members have seen it
  std::set<uint64_t> full_;    // of those, the ones lost to a full disk
};

std::shared_ptr<Writer> writer_for(const std::string& path) {
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<Writer>> writers;
  std::lock_guard lock(mu);
  auto& slot = writers[path];
  auto w = slot.lock();
  if (!w) {
    w = std::make_shared<Writer>(path);
    slot = w;
  }
  return w;
}

class SqliteDb : public Db {
public:
  // Without a writer the connection writes for itself (the writer connection, in-memory databases).
  SqliteDb(const std::string& path, std::shared_ptr<Writer> writer) : writer_(std::move(writer)) {
    configure_sqlite_once();
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "sem memória";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("não foi possível abrir o banco SQLite: " + msg);
    }
    // SQLite falls back to reading only a file it may not write (another owner, the immutable
    // attribute): every write would then fail, so the database is refused at once.
    if (path != ":memory:" && !path.empty() && sqlite3_db_readonly(db_, "main") == 1) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("o banco SQLite " + path + " só pode ser lido (sem permissão de escrita ou imutável)");
    }
    sqlite3_busy_timeout(db_, 10000);
    // FULL: in WAL mode every COMMIT syncs the log, so an answered write survives a power cut
    // (NORMAL syncs only at checkpoints). Group commit pays for that sync once per batch.
    raw_script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;");
    if (path != ":memory:" && !path.empty()) {
      // A pragma that cannot apply is silently ignored by SQLite: check what really holds.
      sqlite3_stmt* st = nullptr;
      int mode = -1;
      if (sqlite3_prepare_v2(db_, "PRAGMA synchronous", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        mode = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      if (mode != 2) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("o SQLite não aceitou synchronous=FULL");
      }
    }
    // Replaces the automatic checkpoint, which would run inside COMMIT while writers wait;
    // maybe_checkpoint() runs it afterwards.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
          static_cast<SqliteDb*>(self)->wal_pages_ = pages;
          return SQLITE_OK;
        },
        this);
  }
  ~SqliteDb() override {
    if (delegate_) {
      try {
        writer_->leave(false, batch_);
      } catch (...) {}
    }
    for (auto& [_, st] : cache_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }

  Rows query(std::string_view sql, const Params& params) override {
    if (delegate_) return delegate_->query(sql, params);
    sqlite3_stmt* st = prepare(sql, params);
    const int64_t before = sqlite3_total_changes64(db_);
    // A write outside a transaction still goes through the writer, as a transaction of its own.
    if (writer_ && !sqlite3_stmt_readonly(st)) {
      sqlite3_clear_bindings(st);
      return transaction([&] { return delegate_->query(sql, params); });
    }
    Rows rows;
    std::shared_ptr<std::vector<std::string>> cols;
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail(st, rc);
      int n = sqlite3_column_count(st);
      if (!cols) {
        auto c = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < n; ++i) c->emplace_back(sqlite3_column_name(st, i));
        cols = c;
      }
      std::vector<Value> vals;
      vals.reserve(n);
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            vals.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, i)));
            break;
          case SQLITE_FLOAT:
            vals.emplace_back(sqlite3_column_double(st, i));
            break;
          case SQLITE_NULL:
            vals.emplace_back(nullptr);
            break;
          default: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            vals.emplace_back(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i))));
          }
        }
      }
      rows.emplace_back(cols, std::move(vals));
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!sqlite3_stmt_readonly(st)) {
      if (sqlite3_total_changes64(db_) != before) changed(sql);
      maybe_checkpoint();
    }
    return rows;
  }

  int64_t exec(std::string_view sql, const Params& params) override {
    if (delegate_) return delegate_->exec(sql, params);
    if (writer_) return transaction([&] { return delegate_->exec(sql, params); });
    sqlite3_stmt* st = prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(st, rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    int64_t n = sqlite3_changes64(db_);
    if (n > 0) changed(sql);
    maybe_checkpoint();
    return n;
  }

  // Migrations and settings, run before the server takes requests.
  void exec_script(std::string_view sql) override {
    if (delegate_) return delegate_->exec_script(sql);
    raw_script(sql);
    note_write(kTodos);
  }

  void begin() override {
    if (!writer_) {
      dirty_ = false;
      return raw_script("BEGIN IMMEDIATE");
    }
    if (delegate_) throw DbError("transação já aberta nesta conexão");
    SqliteDb* conn = nullptr;
    batch_ = writer_->enter(conn);
    delegate_ = conn;
  }
  void commit() override {
    if (!writer_) {
      raw_script("COMMIT");  // on failure the caller rolls back
      take_dirty();
      end_of_transaction();
      maybe_checkpoint();
      return;
    }
    if (!delegate_) throw DbError("nenhuma transação aberta");
    delegate_ = nullptr;
    // Committed (or lost) once leave returns: what this transaction changed moves again now, so
    // an answer computed from the rows before the commit is not kept.
    struct End {
      ~End() { end_of_transaction(); }
    } end;
    writer_->leave(true, batch_);
  }
  void rollback() override {
    if (!writer_) {
      raw_script("ROLLBACK");
      take_dirty();
      end_of_transaction();
      return;
    }
    if (!delegate_) return;
    delegate_ = nullptr;
    struct End {
      ~End() { end_of_transaction(); }
    } end;
    writer_->leave(false, batch_);
  }
  bool in_transaction() const override { return delegate_ != nullptr || sqlite3_get_autocommit(db_) == 0; }

  // For the writer. Transaction control only: it changes no rows by itself.
  void raw_script(std::string_view sql) {
    char* err = nullptr;
    std::string s(sql);
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : "erro";
      sqlite3_free(err);
      throw DbError(msg);
    }
  }
  // The writer's transaction statements, prepared once: they run several times per request.
  void control(const char* sql) {
    sqlite3_stmt* st = prepare(sql, {});
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(st, rc);
    sqlite3_reset(st);
  }
  bool autocommit() const { return sqlite3_get_autocommit(db_) != 0; }
  bool last_full() const { return (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL; }
  // Rows changed since the last call. The data generation moves once more when each member's
  // transaction ends (end_of_transaction, in its own thread), after the batch's commit.
  bool take_dirty() {
    bool d = dirty_;
    dirty_ = false;
    return d;
  }

  // Copies the write-ahead log back into the database once it holds about 4 MB, without
  // waiting for readers or writers (what cannot be copied now is copied next time).
  void maybe_checkpoint() {
    if (wal_pages_ < 1000 || sqlite3_get_autocommit(db_) == 0) return;
    wal_pages_ = 0;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

private:
  sqlite3_stmt* prepare(std::string_view sql, const Params& params) {
    std::string key(sql);
    sqlite3_stmt* st = nullptr;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      st = it->second;
    } else {
      int rc =
          sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
      if (rc != SQLITE_OK) throw DbError(std::string("SQL inválido: ") + sqlite3_errmsg(db_) + " em: " + key);
      cache_.emplace(std::move(key), st);
    }
    if (static_cast<size_t>(sqlite3_bind_parameter_count(st)) != params.size())
      throw DbError("número de parâmetros não confere em: " + std::string(sql));
    for (size_t i = 0; i < params.size(); ++i) {
      int idx = static_cast<int>(i + 1);
      const Value& v = params[i];
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(v))
        rc = sqlite3_bind_null(st, idx);
      else if (auto p = std::get_if<int64_t>(&v))
        rc = sqlite3_bind_int64(st, idx, *p);
      else if (auto p = std::get_if<double>(&v))
        rc = sqlite3_bind_double(st, idx, *p);
      else {
        const auto& s = std::get<std::string>(v);
        rc = sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw DbError(std::string("falha ao ligar parâmetro: ") + sqlite3_errmsg(db_));
    }
    return st;
  }

  [[noreturn]] void fail(sqlite3_stmt* st, int rc) {
    std::string msg = sqlite3_errmsg(db_);
    int ext = sqlite3_extended_errcode(db_);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    bool unique = ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY;
    bool fk = ext == SQLITE_CONSTRAINT_FOREIGNKEY;
    (void)rc;
    if ((ext & 0xff) == SQLITE_FULL) throw DiskFull(msg);
    throw DbError(msg, unique, fk);
  }

  // The data generation moves only when a statement really changed rows: reads and writes that
  // match nothing leave every kept answer valid.
  void changed(std::string_view sql) {
    dirty_ = true;
    note_write(write_domains(sql));
    if (sqlite3_get_autocommit(db_)) end_of_transaction();
  }

  std::shared_ptr<Writer> writer_;
  bool dirty_ = false;
  SqliteDb* delegate_ = nullptr;  // the writer connection while this one is in a transaction
  uint64_t batch_ = 0;
  int wal_pages_ = 0;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

Writer::~Writer() = default;

uint64_t Writer::enter(SqliteDb*& conn) {
  std::unique_lock lock(mu_);
  ++waiting_;
  free_cv_.wait(lock, [&] { return !busy_; });
  --waiting_;
  busy_ = true;
  lock.unlock();
  try {
    if (!conn_) conn_ = std::make_unique<SqliteDb>(path_, nullptr);
    if (!open_) {
      conn_->control("BEGIN IMMEDIATE");
      open_ = true;
      in_batch_ = 0;
      ++batch_;
    }
    conn_->control("SAVEPOINT tw_tx");
  } catch (...) {
    lock.lock();
    finish_locked_owner(lock);
    throw;
  }
  conn = conn_.get();
  return batch_;
}

// The owner is done with the connection: commit the batch when nobody else is queued for it
// (or it is full), then hand the connection on.
void Writer::finish_locked_owner(std::unique_lock<std::mutex>& lock) {
  if (open_ && conn_->autocommit()) {
    // SQLite undid the whole batch after an error (disk full, I/O): its members must know.
    open_ = false;
    failed_.insert(batch_);
    if (conn_->last_full()) full_.insert(batch_);
    done_ = batch_;
    done_cv_.notify_all();
  }
  if (open_ && (waiting_ == 0 || in_batch_ >= kMaxBatch)) {
    lock.unlock();
    bool ok = true, full = false;
    try {
      conn_->control("COMMIT");
      conn_->take_dirty();
    } catch (const DiskFull&) {
      ok = false;
      full = true;
      try {
        if (!conn_->autocommit()) conn_->raw_script("ROLLBACK");
      } catch (...) {}
      conn_->take_dirty();
    } catch (...) {
      ok = false;
      try {
        if (!conn_->autocommit()) conn_->raw_script("ROLLBACK");
      } catch (...) {}
      conn_->take_dirty();
    }
    conn_->maybe_checkpoint();
    lock.lock();
    open_ = false;
    if (!ok) failed_.insert(batch_);
    if (full) full_.insert(batch_);
    done_ = batch_;
    done_cv_.notify_all();
  }
  busy_ = false;
  free_cv_.notify_one();
}

void Writer::leave(bool keep, uint64_t batch) {
  bool savepoint_ok = true;
  try {
    if (keep) {
      conn_->control("RELEASE tw_tx");
    } else {
      conn_->control("ROLLBACK TO tw_tx");
      conn_->control("RELEASE tw_tx");
    }
  } catch (...) {
    savepoint_ok = false;
  }
  std::unique_lock lock(mu_);
  if (keep && savepoint_ok) ++in_batch_;
  finish_locked_owner(lock);
  if (!keep) return;
  if (!savepoint_ok) throw DbError("falha ao gravar a transação");
  done_cv_.wait(lock, [&] { return done_ >= batch; });
  if (failed_.count(batch)) {
    while (failed_.size() > 16) failed_.erase(failed_.begin());
    while (full_.size() > 16) full_.erase(full_.begin());
    if (full_.count(batch)) throw DiskFull("falha ao gravar no banco: disco cheio; a transação foi desfeita");
    throw DbError("falha ao gravar no banco: a transação foi desfeita");
  }
}

}  // namespace

std::unique_ptr<Db> open_sqlite(const std::string& path) {
  // Each connection to ":memory:" is a database of its own: it must write for itself.
  if (path == ":memory:" || path.empty()) return std::make_unique<SqliteDb>(path, nullptr);
  return std::make_unique<SqliteDb>(path, writer_for(path));
}

}  // namespace tw::store

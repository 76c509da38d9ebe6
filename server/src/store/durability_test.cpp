// Power loss on SQLite. Copying the files while the server runs proves nothing: the copy reads the
// operating system's cache, which holds every write whether or not it reached the disk. So the
// writes are intercepted instead: a VFS wrapped around SQLite's own keeps, for every file, its
// content as of its last sync (xSync), which is all a power cut leaves. The moment a commit
// returns (the moment the server answers), that image of the database and its write-ahead log is
// written out and opened on its own: it must hold the row just committed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/db.h"

namespace {

namespace fs = std::filesystem;

std::mutex g_mu;
std::map<std::string, std::string> g_durable;  // path -> content at its last sync
sqlite3_vfs* g_real = nullptr;

struct ShadowFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::string* path;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShadowFile*>(f)->real; }

int xClose(sqlite3_file* f) {
  auto* s = reinterpret_cast<ShadowFile*>(f);
  int rc = s->real->pMethods->xClose(s->real);
  delete s->path;
  return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int xSync(sqlite3_file* f, int flags) {
  auto* s = reinterpret_cast<ShadowFile*>(f);
  int rc = s->real->pMethods->xSync(s->real, flags);
  if (rc != SQLITE_OK) return rc;
  sqlite3_int64 size = 0;
  s->real->pMethods->xFileSize(s->real, &size);
  std::string content(static_cast<size_t>(size), '\0');
  if (size > 0) s->real->pMethods->xRead(s->real, content.data(), static_cast<int>(size), 0);
  std::lock_guard lock(g_mu);
  g_durable[*s->path] = std::move(content);
  return SQLITE_OK;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int e, void volatile** p) {
  return real(f)->pMethods->xShmMap(real(f), i, sz, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

constexpr int kHeader = (sizeof(ShadowFile) + 15) / 16 * 16;

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  auto* s = reinterpret_cast<ShadowFile*>(f);
  s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeader);
  s->path = nullptr;
  f->pMethods = nullptr;
  int rc = g_real->xOpen(g_real, name, s->real, flags, out);
  if (rc != SQLITE_OK) return rc;
  s->path = new std::string(name ? name : "");
  f->pMethods = &kMethods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int sync) {
  {
    std::lock_guard lock(g_mu);
    g_durable.erase(name);
  }
  return g_real->xDelete(g_real, name, sync);
}

sqlite3_vfs g_shadow;

// The power cut: what the disk holds for `db` and its log, opened as a database of its own.
int64_t rows_after_power_cut(const fs::path& db, const fs::path& dir, int n) {
  std::map<std::string, std::string> image;
  {
    std::lock_guard lock(g_mu);
    image = g_durable;
  }
  fs::path copy = dir / ("corte-" + std::to_string(n) + ".db");
  for (const char* suffix : {"", "-wal"}) {
    auto it = image.find(db.string() + suffix);
    std::ofstream(copy.string() + suffix, std::ios::binary) << (it == image.end() ? std::string() : it->second);
  }
  sqlite3* c = nullptr;
  EXPECT_EQ(sqlite3_open_v2(copy.c_str(), &c, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  int64_t count = -1;
  if (sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM t", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    count = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(c);
  return count;
}

struct ShadowVfs {
  ShadowVfs() {
    g_real = sqlite3_vfs_find(nullptr);
    g_shadow = *g_real;
    g_shadow.zName = "tw-sombra";
    g_shadow.szOsFile = kHeader + g_real->szOsFile;
    g_shadow.xOpen = xOpen;
    g_shadow.xDelete = xDelete;
    g_shadow.pNext = nullptr;
    sqlite3_vfs_register(&g_shadow, 1);
  }
  ~ShadowVfs() {
    sqlite3_vfs_unregister(&g_shadow);
    sqlite3_vfs_register(g_real, 1);
    std::lock_guard lock(g_mu);
    g_durable.clear();
  }
};

}  // namespace

TEST(Durability, AnsweredCommitsSurviveAPowerCut) {
  fs::path dir = fs::temp_directory_path() / ("tw-corte-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ShadowVfs vfs;

  // The method first: with synchronous=NORMAL a WAL commit is not synced, and the image after the
  // cut must miss it. Without this the check below could pass for the wrong reason.
  {
    fs::path db = dir / "normal.db";
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t (v TEXT); "
                           "PRAGMA synchronous=NORMAL; INSERT INTO t VALUES ('x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(rows_after_power_cut(db, dir, 0), 0) << "the interception does not tell synced from unsynced writes";
    sqlite3_close(c);
  }

  // The store: every connection (the writer included) runs synchronous=FULL, and a commit that
  // returned, alone or within a group commit of concurrent writers, is on the disk.
  fs::path db = dir / "loja.db";
  {
    auto pool = tw::store::open_pool("sqlite:" + db.string(), 4);
    {
      auto c = pool->lease();
      EXPECT_EQ(c->scalar_i64("PRAGMA synchronous"), 2);
      EXPECT_EQ(c->transaction([&] { return c->scalar_i64("PRAGMA synchronous"); }), 2);  // the writer
      c->exec_script("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    }
    std::mutex mu;
    std::vector<int64_t> faltando;
    int n = 0;
    std::vector<std::thread> ts;
    for (int w = 0; w < 4; ++w)
      ts.emplace_back([&, w] {
        for (int i = 0; i < 10; ++i) {
          auto c = pool->lease();
          int64_t id = c->transaction(
              [&] { return c->one("INSERT INTO t (v) VALUES (?) RETURNING id", {std::to_string(w)})->i64("id"); });
          std::lock_guard lock(mu);  // the answer goes out now: cut the power here
          if (rows_after_power_cut(db, dir, ++n) < id) faltando.push_back(id);
        }
      });
    for (auto& t : ts) t.join();
    EXPECT_TRUE(faltando.empty()) << faltando.size() << " answered commits lost, first id " << faltando.front();
  }
  fs::remove_all(dir);
}

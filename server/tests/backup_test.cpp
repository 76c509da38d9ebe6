// Backups that restore: taken while the server writes, put back into a fresh database and picture
// folder, and served again exactly as they were; refusals of what cannot be put back safely; the
// backup taken before a migration.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "pedidos_test.h"
#include "store/backup.h"
#include "store/backup_archive.h"
#include "store/db.h"
#include "store/migrations.h"
#include "support/harness.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Owns a uniquely named folder for one test and deletes it with its contents at the end of the
// scope.
struct TempDir {
  TempDir() {
    std::string t = (fs::temp_directory_path() / "tw-backup-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own mutable
    // buffer.
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

// Builds the eight-byte PNG signature followed by n pseudo-random bytes; it is not a decodable
// image. The fixed seed gives the same content on every run, and a size of 20000 yields 20008
// bytes.
std::string random_png(size_t n) {
  std::mt19937 rng(11);
  std::string s = std::string("\x89PNG\r\n\x1a\n", 8);
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng());
  return s;
}

TEST(Backup, RestoreDrillServesEveryOrderOfTheBackupsMomentByteForByte) {
  // Declared before the servers so that it is destroyed after them, once nothing uses the files
  // inside.
  TempDir dir;
  const std::string file = dir / "ensaio.tar.gz";
  TestServer server;
  Client admin = server.login_admin();
  auto demo = pedidos::demo(admin);
  const std::string png = random_png(20000);
  auto up = admin.upload("/api/Storage/upload", png, "foto.png");
  ASSERT_EQ(up.status, 200) << up.text;
  // Only the path is kept, because the restored server will answer at its own base address.
  const std::string picture = up.body["data"][0]["url"].get<std::string>().substr(server.base_url().size());

  // Eight writers take orders through one session until told to stop.
  struct Done {
    int64_t rol;
    Clock::time_point sent, answered;
  };
  std::mutex mu;
  std::vector<Done> done;
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      // Each thread works on its own copy of the logged-in client.
      Client c = admin;
      for (int k = 0; !stop; ++k) {
        // Customers alternate by writer, products rotate with k, and quantities vary: writer 3 on
        // its fifth order (k = 4) asks for 10 + 3 + 2 = 15.
        auto body =
            pedidos::corpo(w % 2 ? demo.cliente : demo.clienteJ,
                           {{demo.produtos[static_cast<size_t>(k) % demo.produtos.size()], 10.0 + w + k * 0.5}});
        // The two times bracket the moment the server stored the order, which the test cannot
        // observe directly.
        auto sent = Clock::now();
        auto r = c.post("/api/Pedidos/v1", body);
        auto answered = Clock::now();
        if (r.status != 201) {
          ++failed;
          continue;
        }
        std::lock_guard lock(mu);
        done.push_back({r.body["data"]["rol"].get<int64_t>(), sent, answered});
      }
    });
  auto orders = [&] {
    std::lock_guard lock(mu);
    return done.size();
  };
  // Gives up quietly after 120 seconds; the counts checked at the end reveal a run that produced
  // too few orders.
  auto wait_for_orders = [&](size_t n) {
    for (auto end = Clock::now() + 120s; orders() < n && Clock::now() < end;) std::this_thread::sleep_for(10ms);
  };

  // Forty orders are already answered when the backup starts, which guarantees the lower bound
  // checked for before.
  wait_for_orders(40);
  const auto backup_start = Clock::now();
  std::string out;
  int rc =
      TestServer::run_cli({"backup", "--db", server.db_url(), "--storage", server.storage_dir(), "--out", file}, &out);
  const auto backup_end = Clock::now();
  // Counted after the backup has ended. Of the next 40 orders, each of the 8 writers can have had
  // at most one under way at that moment, so at least 32 were sent afterwards, enough for the
  // limit of 30.
  const size_t at_end = orders();
  wait_for_orders(at_end + 40);
  stop = true;
  // Joining comes before the assertions, since a failed ASSERT returns at once and destroying a
  // joinable thread ends the process. It also makes the later reads of done possible without the
  // lock.
  for (auto& t : writers) t.join();
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("backup gravado: " + file), std::string::npos) << out;
  EXPECT_EQ(failed.load(), 0);

  // Into a folder and a database no server has used.
  const std::string db = TestServer::fresh_database(dir.path);
  const std::string storage = dir / "imagens";
  rc = TestServer::run_cli({"restore", file, "--db", db, "--storage", storage}, &out);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("backup restaurado"), std::string::npos) << out;
  TestServer restored(TestServer::kExisting, db, storage);
  Client back = restored.login_admin();

  // Ascending order makes last_present end up as the highest number found in the copy.
  std::sort(done.begin(), done.end(), [](auto& a, auto& b) { return a.rol < b.rol; });
  int before = 0, after = 0, present = 0;
  int64_t last_present = 0;
  for (auto& d : done) {
    const std::string path = "/api/Pedidos/v1/" + std::to_string(d.rol);
    auto mine = back.get(path);
    // Any order found in the copy must match the live server's answer exactly, history included,
    // whenever it was taken.
    if (mine.status == 200) {
      ++present;
      last_present = d.rol;
      auto theirs = admin.get(path);
      ASSERT_EQ(theirs.status, 200);
      EXPECT_EQ(mine.text, theirs.text) << "ROL " << d.rol;
      EXPECT_EQ(back.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(d.rol)).text,
                admin.get("/api/Pedidos/v1/obterHistoricoPedido/" + std::to_string(d.rol)).text);
    }
    // Orders that overlap the backup may be in it or not, so only those clearly before or clearly
    // after have a required outcome.
    if (d.answered < backup_start) {
      ++before;
      EXPECT_EQ(mine.status, 200) << "ROL " << d.rol << ", answered before the backup began, is missing";
    } else if (d.sent > backup_end) {
      ++after;
      EXPECT_EQ(mine.status, 404) << "ROL " << d.rol << ", sent after the backup ended, is in it";
    }
  }
  // The drill really spans the backup's moment; the copy holds a whole prefix of the numbering.
  EXPECT_GE(before, 40);
  EXPECT_GE(after, 30);
  // With numbering that starts at 1, a copy without gaps has as many orders as its highest number.
  // If ROL 20 were missing from a copy ending at 50, this would compare 50 with 49.
  EXPECT_EQ(last_present, present);
  auto list = back.get("/api/Pedidos/v1?itemsPerPage=1");
  // Also rules out orders in the copy that the writers never recorded.
  EXPECT_EQ(list.body["pagination"]["totalRecords"], present) << list.text;
  auto pic = restored.client().get(picture);
  EXPECT_EQ(pic.status, 200);
  // Comparing inside EXPECT_TRUE keeps thousands of binary bytes out of the failure message.
  EXPECT_TRUE(pic.text == png) << "the uploaded picture did not come back as it was";
}

// A backup file with the given manifest (nothing else), as another program or version could write it.
void craft(const std::string& file, const std::string& manifest) {
  // The database entry is empty, so a refusal of this file has to rest on its manifest.
  store::archive::Writer w(file);
  w.add_bytes("tidewell-backup.json", manifest);
  w.add_bytes("banco/tidewell.db", "");
  w.finish();
}

TEST(Backup, RestoreRefusesForeignNewerOrInUseTargets) {
  TempDir dir;
  TestServer server;
  Client admin = server.login_admin();
  const std::string file = dir / "bom.tar.gz";
  std::string out;
  ASSERT_EQ(
      TestServer::run_cli({"backup", "--db", server.db_url(), "--storage", server.storage_dir(), "--out", file}, &out),
      0)
      << out;

  // The leading bytes are the ZIP signature that real spreadsheets of this type carry. The
  // temporary stream closes at the end of the statement, so the file is complete before use.
  std::ofstream(dir / "planilha.xlsx") << "PK\x03\x04 not a backup";
  {
    store::archive::Writer w(dir / "outro.tar.gz");
    w.add_bytes("leia-me.txt", "fotos das férias");
    w.finish();
  }
  const int64_t latest = store::latest_version();
  // The manifests name the kind of database under test, so that the version is the reason for
  // refusal and not a mismatch of kinds.
  const std::string kind = TestServer::postgres() ? "postgresql" : "sqlite";
  // Exactly one above the newest known schema, the smallest step that must be refused.
  craft(dir / "esquema-novo.tar.gz", R"({"formato":"tidewell-backup","versaoFormato":1,"banco":")" + kind +
                                         R"(","versaoEsquema":)" + std::to_string(latest + 1) +
                                         R"(,"programa":"9.9.9","criadoEm":"2030-01-01T00:00:00Z"})");
  // Here the schema is old and only the format number is too new, which separates this check from
  // the previous one.
  craft(dir / "formato-novo.tar.gz",
        R"({"formato":"tidewell-backup","versaoFormato":2,"banco":")" + kind +
            R"(","versaoEsquema":1,"programa":"9.9.9","criadoEm":"2030-01-01T00:00:00Z"})");

  struct Case {
    std::string what, file;
    bool into_server;  // the running server's own database and folder, else a fresh one
    std::vector<std::string> extra;
    std::string message;
  };
  // The last two cases differ only in --replace: without it the existing data is the obstacle, and
  // with it the refusal must come from the server still running.
  const Case cases[] = {
      {"a spreadsheet", dir / "planilha.xlsx", false, {}, "não é um backup do Tidewell"},
      {"an archive without a manifest", dir / "outro.tar.gz", false, {}, "não é um backup do Tidewell"},
      {"a newer schema", dir / "esquema-novo.tar.gz", false, {}, "versão mais nova do Tidewell"},
      {"a newer format", dir / "formato-novo.tar.gz", false, {}, "versão mais nova do Tidewell"},
      {"a missing file", dir / "nada.tar.gz", false, {}, "arquivo não encontrado"},
      {"data in place", file, true, {}, "--replace"},
      {"the server running", file, true, {"--replace"}, "em uso"},
  };
  int n = 0;
  for (auto& c : cases) {
    // Every case gets its own folder, so leftovers of one cannot affect the next.
    std::string sub = dir / ("alvo" + std::to_string(++n));
    fs::create_directories(sub);
    std::vector<std::string> args = {"restore", c.file};
    if (c.into_server)
      args.insert(args.end(), {"--db", server.db_url(), "--storage", server.storage_dir()});
    else
      args.insert(args.end(), {"--db", TestServer::fresh_database(sub), "--storage", sub + "/storage"});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    int rc = TestServer::run_cli(args, &out);
    EXPECT_NE(rc, 0) << c.what << ": " << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    // Checked only for fresh targets, since the running server's folder rightly exists.
    if (!c.into_server) EXPECT_FALSE(fs::exists(sub + "/storage")) << c.what << ": the refusal left a folder behind";
  }
  // The server's data went through all that untouched.
  EXPECT_EQ(admin.get("/api/Usuarios/v1/me").status, 200);

  // Stopped, its data is replaced by the backup.
  const std::string db = server.db_url(), storage = server.storage_dir();
  auto demo = pedidos::demo(admin);
  // This order is newer than the backup, so its absence after the restore proves that the data was
  // replaced and not merged.
  ASSERT_EQ(pedidos::criar(admin, pedidos::corpo(demo.cliente, {{demo.produtos[0], 12.5}})), 1);
  // The server has to be down first, or the restore would be refused as in the last case above.
  ASSERT_EQ(server.stop(), 0);
  ASSERT_EQ(TestServer::run_cli({"restore", file, "--db", db, "--storage", storage, "--replace"}, &out), 0) << out;
  TestServer again(TestServer::kExisting, db, storage);
  auto list = again.login_admin().get("/api/Pedidos/v1?itemsPerPage=1");
  EXPECT_EQ(list.body["pagination"]["totalRecords"], 0) << "the order taken after the backup is still there";

  ASSERT_EQ(TestServer::run_cli({"--version"}, &out), 0);
  // rfind with position 0 tests for a prefix: it gives 0 only if the output begins with this text.
  EXPECT_EQ(out.rfind("tidewell-server ", 0), 0u) << out;
}

TEST(Backup, AMigrationAtStartIsPrecededByABackupOfTheDataAsItWas) {
  TempDir dir;
  const std::string db = TestServer::fresh_database(dir.path);
  const std::string storage = dir / "storage", folder = dir / "backups";
  { TestServer first(TestServer::kExisting, db, storage, {"--backup-dir", folder}); }
  // The first server has started and stopped by now, leaving a fully migrated database and no
  // backup.
  EXPECT_TRUE(store::backup::list_folder(folder).empty()) << "a new database needs no backup";
  {
    // The database as an older program left it: one migration not run yet.
    auto pool = store::open_pool(db, 1);
    // The lease and the pool end with this block, so the connection is released before the next
    // server opens the database.
    auto lease = pool->lease();
    // The index and the migration's record are removed together, so that the schema agrees with
    // the record that 107 has not run.
    lease->exec("DROP INDEX ix_pedidos_cliente_conclusao");
    lease->exec("DELETE FROM schema_migrations WHERE version = 107");
  }
  TestServer upgraded(TestServer::kExisting, db, storage, {"--backup-dir", folder});
  auto names = store::backup::list_folder(folder);
  // One pending migration must produce exactly one backup; the assertion also protects the
  // names[0] reads below.
  ASSERT_EQ(names.size(), 1u);
  auto dated = store::backup::parse_name(names[0]);
  ASSERT_TRUE(dated && dated->noted) << names[0];
  EXPECT_NE(upgraded.log().find("backup antes das migrações: " + folder + "/" + names[0]), std::string::npos)
      << upgraded.log();
  EXPECT_NE(upgraded.log().find("migrações aplicadas: 1"), std::string::npos) << upgraded.log();
  // The backup reports the latest schema number even though the record of 107 was absent when it
  // was taken.
  EXPECT_EQ(store::backup::inspect(folder + "/" + names[0]).schema, store::latest_version());
}

}  // namespace
}  // namespace tw::test

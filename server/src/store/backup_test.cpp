/*
 * Exercises the backup container and the rules for the backup folder through their public
 * functions. The archive tests write real files into a temporary folder, read them back entry by
 * entry in the order written, and hand damaged or foreign files to the readers. The folder tests
 * need no files: they build names with dated_name from fixed UTC times and pass those lists to
 * parse_name, to_prune and due.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "store/backup.h"
#include "store/backup_archive.h"

namespace fs = std::filesystem;
namespace bk = tw::store::backup;
namespace ar = tw::store::archive;

namespace {

// Each test owns one folder. The destructor removes it with its contents even when an ASSERT macro
// returns from the test early.
struct TempDir {
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a mutable buffer and not a
    // temporary path.
    std::string t = (fs::temp_directory_path() / "tw-backup-unit-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, not an
// error.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are in the file before the caller opens it again.
void spill(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// timegm reads the fields as UTC, so the results do not depend on the machine's time zone. Years
// count from 1900 and months from 0: March 2026 becomes 126 and 2.
bk::Clock::time_point at(int y, int mo, int d, int h = 3, int mi = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return bk::Clock::from_time_t(timegm(&tm));
}

}  // namespace

TEST(BackupArchive, WhatIsWrittenIsReadBackExactly) {
  TempDir tmp;
  // A fixed seed gives the same bytes on each run. Random data hardly compresses, so the archive
  // really carries about 1 MiB.
  std::mt19937 rng(7);
  std::string big(1 << 20, '\0');
  for (auto& c : big) c = static_cast<char>(rng());
  spill(tmp.path / "big.bin", big);
  // Past ustar's 100-character name field: the name is split into its prefix.
  const std::string long_name = "storage/" + std::string(60, 'a') + "/" + std::string(70, 'b') + ".png";
  {
    ar::Writer w(tmp.path / "a.tar.gz");
    w.add_bytes("manifesto.json", "{\"x\":1}");
    w.add_folder("storage/");
    w.add_file("storage/1/grande.bin", tmp.path / "big.bin");
    // The name has 143 characters. Only its second slash gives a split that fits: 68 characters of
    // prefix and 74 of name. The empty data also covers an entry with no data blocks.
    w.add_bytes(long_name, "");
    // 512 bytes fill a tar block exactly, the case where no padding may follow the data.
    w.add_bytes("exato.txt", std::string(512, 'z'));
    w.finish();
  }
  EXPECT_EQ(fs::status(tmp.path / "a.tar.gz").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  ar::Reader r(tmp.path / "a.tar.gz");
  auto e = r.next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "manifesto.json");
  EXPECT_EQ(r.read_all(100), "{\"x\":1}");
  e = r.next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "storage/");
  EXPECT_EQ(e->type, '5');
  e = r.next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "storage/1/grande.bin");
  EXPECT_EQ(e->size, big.size());
  r.extract_to(tmp.path / "copia.bin");
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of binary.
  EXPECT_TRUE(slurp(tmp.path / "copia.bin") == big);
  e = r.next();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, long_name);
  EXPECT_EQ(e->size, 0u);
  e = r.next();  // the previous entry's data is skipped when not read
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "exato.txt");
  // 512 bytes exceed the limit of 100. The refusal must leave the reader usable, since the next
  // call still has to get past this data to the end of the archive.
  EXPECT_THROW(r.read_all(100), ar::ArchiveError);
  EXPECT_FALSE(r.next());

  // GNU tar reads it as well (a shop can look inside a backup).
  std::string cmd = "tar -tzf " + (tmp.path / "a.tar.gz").string() + " > " + (tmp.path / "lista").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(slurp(tmp.path / "lista").find(long_name), std::string::npos);
}

TEST(BackupArchive, DamagedOrForeignFilesAreRefused) {
  TempDir tmp;
  {
    ar::Writer w(tmp.path / "bom.tar.gz");
    w.add_bytes("a.txt", std::string(100000, 'a'));
    w.finish();
  }
  std::string good = slurp(tmp.path / "bom.tar.gz");
  // The first half still yields the entry's header, as the ASSERT below requires, but not all of
  // its 100000 bytes.
  spill(tmp.path / "cortado.tar.gz", good.substr(0, good.size() / 2));
  spill(tmp.path / "texto.txt", std::string(2048, 'x'));
  // gzip, but not a tar inside
  {
    gzFile gz = gzopen((tmp.path / "outro.gz").c_str(), "wb");
    std::string junk(2048, 'q');
    gzwrite(gz, junk.data(), static_cast<unsigned>(junk.size()));
    gzclose(gz);
  }
  EXPECT_THROW(ar::Reader(tmp.path / "texto.txt"), ar::ArchiveError);
  // This file was never created: a missing archive is reported with the same exception as a
  // foreign one.
  EXPECT_THROW(ar::Reader(tmp.path / "nada.tar.gz"), ar::ArchiveError);
  {
    // The gzip layer is valid, so construction succeeds and the refusal comes only when the first
    // tar header is parsed.
    ar::Reader r(tmp.path / "outro.gz");
    EXPECT_THROW(r.next(), ar::ArchiveError);
  }
  {
    ar::Reader r(tmp.path / "cortado.tar.gz");
    auto e = r.next();
    ASSERT_TRUE(e);
    // The limit is well above 100000 bytes, so the exception comes from the cut and not from the
    // limit.
    EXPECT_THROW(r.read_all(1 << 20), ar::ArchiveError);
  }
  // Not a Tidewell backup: no manifest first.
  EXPECT_THROW(bk::inspect(tmp.path / "bom.tar.gz"), bk::BackupError);
  EXPECT_THROW(bk::inspect(tmp.path / "texto.txt"), bk::BackupError);
}

TEST(BackupFolder, DatedNamesRoundTripAndOtherFilesAreNotTheirs) {
  auto t = at(2026, 3, 10, 3, 15);
  EXPECT_EQ(bk::dated_name(t), "tidewell-2026-03-10T031500Z.tar.gz");
  EXPECT_EQ(bk::dated_name(t, "antes-da-migracao-108"), "tidewell-2026-03-10T031500Z-antes-da-migracao-108.tar.gz");
  auto plain = bk::parse_name(bk::dated_name(t));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->at, t);
  EXPECT_FALSE(plain->noted);
  auto noted = bk::parse_name(bk::dated_name(t, "antes-da-migracao-108"));
  ASSERT_TRUE(noted);
  EXPECT_TRUE(noted->noted);
  // Each name breaks one part of the pattern: no time, another prefix, no .gz ending, text after
  // the Z without a hyphen, and a hidden name of another form.
  for (const char* other : {"tidewell-2026-03-10.tar.gz", "copia.tar.gz", "tidewell-2026-03-10T031500Z.tar",
                            "tidewell-2026-03-10T031500Zx.tar.gz", ".tidewell-backup-abc123"})
    EXPECT_FALSE(bk::parse_name(other)) << other;
}

TEST(BackupFolder, KeepsTheNewestOfSevenDaysAndOfFourWeeks) {
  // One backup a day at 03:00 from Saturday 2026-02-28 to Sunday 2026-03-29, two on the last day,
  // one taken before a migration and a file of the shop's own.
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back(bk::dated_name(at(2026, 2, 28) + std::chrono::hours(24 * i)));
  names.push_back(bk::dated_name(at(2026, 3, 29, 15)));
  names.push_back(bk::dated_name(at(2026, 1, 2), "antes-da-migracao-107"));
  names.push_back("copia-do-gerente.tar.gz");
  // Shuffling shows that the result does not rely on the input being sorted; the fixed seed keeps
  // a failure repeatable.
  std::shuffle(names.begin(), names.end(), std::mt19937(3));

  auto pruned = bk::to_prune(names);
  std::set<std::string> kept(names.begin(), names.end());
  for (auto& p : pruned) kept.erase(p);
  std::set<std::string> want = {
      // the newest of each of the last seven days (Sunday the 29th: the 15:00 one)
      bk::dated_name(at(2026, 3, 29, 15)), bk::dated_name(at(2026, 3, 28)), bk::dated_name(at(2026, 3, 27)),
      bk::dated_name(at(2026, 3, 26)), bk::dated_name(at(2026, 3, 25)), bk::dated_name(at(2026, 3, 24)),
      bk::dated_name(at(2026, 3, 23)),
      // the newest of each of the last four weeks, Monday to Sunday (that of the 23rd-29th is above)
      bk::dated_name(at(2026, 3, 22)), bk::dated_name(at(2026, 3, 15)), bk::dated_name(at(2026, 3, 8)),
      // never pruned
      bk::dated_name(at(2026, 1, 2), "antes-da-migracao-107"), "copia-do-gerente.tar.gz"};
  EXPECT_EQ(kept, want);
  // 30 daily names plus 3 others make 33, and 12 are kept.
  EXPECT_EQ(pruned.size(), 21u);
  // Pruning what it keeps again removes nothing more.
  EXPECT_TRUE(bk::to_prune(std::vector<std::string>(kept.begin(), kept.end())).empty());
}

// The limit lies between 19 and 21 hours. In the last case the plain backup is 30 hours old, but
// the noted one of 2 hours ago counts too, so none is due.
TEST(BackupFolder, ADailyBackupIsDueOnceTheNewestIsNearlyADayOld) {
  const auto now = at(2026, 3, 10, 12);
  struct Case {
    std::vector<std::string> names;
    bool due;
  };
  const Case cases[] = {
      {{}, true},
      {{"copia.tar.gz"}, true},
      {{bk::dated_name(now - std::chrono::hours(19))}, false},
      {{bk::dated_name(now - std::chrono::hours(21))}, true},
      {{bk::dated_name(now - std::chrono::hours(30)),
        bk::dated_name(now - std::chrono::hours(2), "antes-da-migracao-1")},
       false},
  };
  for (auto& c : cases) EXPECT_EQ(bk::due(c.names, now), c.due) << (c.names.empty() ? "" : c.names[0]);
}

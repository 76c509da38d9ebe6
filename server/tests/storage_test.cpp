// Uploaded pictures against a full disk, the company's quota, and the removal of those no record
// uses; the server's folder is put on a small disk of its own (a tmpfs in a mount namespace).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/harness.h"

using namespace tw::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The server's folder on a disk of `size` (tmpfs), seen by the server only.
std::vector<std::string> on_small_disk(const std::string& size) {
  return {"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=" + size + " tmpfs \"$0\" && exec \"$@\"", "{dir}"};
}

std::string picture(size_t bytes, char fill = 'p') {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.resize(bytes, fill);
  return png;
}

// Files in a folder (and below), as the server sees them.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) out.push_back(it->path().filename().string());
  return out;
}

// Writes zeros to `path` until the disk is full; returns the bytes written.
size_t fill_disk(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return 0;
  std::string chunk(64 * 1024, '\0');
  size_t total = 0;
  while (true) {
    ssize_t n = ::write(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    total += size_t(n);
  }
  ::close(fd);
  return total;
}

bool no_space(const Response& r) {
  return r.status == 507 && r.body.value("processMessage", "").rfind("Sem espaço em disco no servidor", 0) == 0;
}

TEST(Storage, AFullDiskAnswers507LeavesNoPieceAndWritesResume) {
  TestServer server({}, on_small_disk("24m"));
  Client admin = server.login_admin();
  const std::string filler = server.seen_path(server.dir() + "/enchimento");
  const std::string storage = server.seen_path(server.storage_dir());
  ASSERT_GT(fill_disk(filler), 0u) << "the server's folder is not reachable at " << filler;
  // Room for a small picture, not for a big one.
  ASSERT_EQ(::truncate(filler.c_str(), fs::file_size(filler) - 1'500'000), 0);

  EXPECT_TRUE(no_space(admin.upload("/api/Storage/upload", picture(3'000'000))));
  for (auto& f : files_in(storage)) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
  EXPECT_EQ(admin.upload("/api/Storage/upload", picture(200'000)).status, 200);

  {
    // The database's writes on a full disk (SQLite, in the same folder, whatever the run's
    // engine): refused as such, and taken again once there is room.
    fill_disk(filler);
    int refused = 0, other = 0;
    for (int i = 0; i < 200 && refused == 0; ++i) {
      auto r = admin.post("/api/PedidoDrafts/v1", {{"obs", std::to_string(i) + std::string(400'000, 'x')}});
      if (no_space(r))
        ++refused;
      else if (r.status != 201)
        ++other;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(other, 0);
  }
  fs::remove(filler);
  EXPECT_EQ(admin.post("/api/Produtos/v1", {{"desProduto", "Depois do disco cheio"}}).status, 201);
  EXPECT_EQ(admin.upload("/api/Storage/upload", picture(3'000'000)).status, 200);
  EXPECT_EQ(admin.get("/api/Produtos/v1?pageNum=1&itemsPerPage=5").status, 200);
}

TEST(Storage, QuotaPerCompanyAndPicturesNoRecordUsesAreRemoved) {
  TestServer server({"--storage-quota-mb", "1", "--storage-orphan-seconds", "2"});
  Client admin = server.login_admin();
  auto url_of = [](const Response& r) { return r.body["data"][0]["url"].get<std::string>(); };
  auto used = admin.upload("/api/Storage/upload", picture(400'000, 'a'));
  auto unused = admin.upload("/api/Storage/upload", picture(400'000, 'b'));
  ASSERT_EQ(used.status, 200);
  ASSERT_EQ(unused.status, 200);
  ASSERT_EQ(admin.post("/api/Produtos/v1", {{"desProduto", "Com foto"}, {"urlImagem", url_of(used)}}).status, 201);
  // 1 MB for the company: a third picture does not fit.
  auto over = admin.upload("/api/Storage/upload", picture(400'000, 'c'));
  EXPECT_EQ(over.status, 507);
  EXPECT_NE(over.body.value("processMessage", "").find("Limite de espaço para imagens"), std::string::npos);
  // Another company has its own share.
  Client other = server.login_other_company();
  EXPECT_EQ(other.upload("/api/Storage/upload", picture(400'000, 'd')).status, 200);

  // The unused picture goes after its 2 s; the product's stays; then the third fits.
  auto path_of = [&](const Response& r) { return url_of(r).substr(url_of(r).find("/api/")); };
  int gone = 0;
  for (int i = 0; i < 60 && gone != 404; ++i) {
    std::this_thread::sleep_for(250ms);
    gone = server.client().get(path_of(unused)).status;
  }
  EXPECT_EQ(gone, 404);
  EXPECT_EQ(server.client().get(path_of(used)).status, 200);
  EXPECT_EQ(admin.upload("/api/Storage/upload", picture(400'000, 'c')).status, 200);
}

}  // namespace

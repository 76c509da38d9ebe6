#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "asset_hash.h"
#include "asset_table.h"
#include "mime.h"
#include "serving.h"

namespace fs = std::filesystem;
using namespace tw;

namespace {

using Files = std::map<std::string, std::string>;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A table built the way the packer builds one, from path -> content.
struct Fixture {
  std::vector<std::string> paths, packed;
  std::vector<assets::Entry> slots;
  std::vector<std::uint32_t> displacement;

  explicit Fixture(const std::map<std::string, std::string>& files) {
    for (const auto& [path, content] : files) {
      paths.push_back(path);
      packed.push_back(brotli(content));
    }
    std::vector<std::string_view> keys(paths.begin(), paths.end());
    const auto ph = assets::build_perfect_hash(keys);
    displacement = ph.displacement;
    slots.resize(paths.size());
    std::size_t i = 0;
    for (const auto& [path, content] : files) {
      slots[ph.slot_of[i]] = {paths[i], mime_for_path(paths[i]),
                              reinterpret_cast<const unsigned char*>(packed[i].data()), packed[i].size(),
                              content.size()};
      ++i;
    }
  }
  assets::Table table() const { return assets::Table(slots, displacement); }
};

}  // namespace

TEST(Assets, EveryBuiltFileIsFoundByExactPathAndDecodesToTheOriginal) {
  const assets::Table& table = tidewell_embedded_assets();
  const fs::path dist = TIDEWELL_UI_DIST;
  std::size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(dist)) {
    if (!f.is_regular_file()) continue;
    ++files;
    const std::string path = "/" + fs::relative(f.path(), dist).generic_string();
    SCOPED_TRACE(path);
    const assets::Entry* e = table.find(path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path, path);
    EXPECT_EQ(e->mime, mime_for_path(path));
    const auto bytes = assets::decode(*e);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(*bytes == read_file(f.path()));
  }
  EXPECT_EQ(table.entries().size(), files);
  EXPECT_NE(table.find("/index.html"), nullptr);
  EXPECT_EQ(table.find("/INDEX.HTML"), nullptr);
  EXPECT_EQ(table.find("index.html"), nullptr);
}

TEST(Assets, PerfectHashPlacesManyKeysWithoutCollision) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) names.push_back("/assets/module" + std::to_string(i) + "-abcdefgh.js");
  std::map<std::string, std::string> files;
  for (const auto& n : names) files[n] = n;
  Fixture fx(files);
  const auto table = fx.table();
  for (const auto& n : names) {
    const auto* e = table.find(n);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->path, n);
  }
  EXPECT_EQ(table.find("/assets/module500-abcdefgh.js"), nullptr);
}

TEST(Serving, PagesFallBackInOrderMissingFilesAreNotFound) {
  Fixture site(Files{{"/index.html", "entry"},
                     {"/about.html", "about"},
                     {"/reports/index.html", "reports"},
                     {"/orders", "orders exact"},
                     {"/orders.html", "orders html"},
                     {"/assets/app-12345678.js", "js"},
                     {"/app-icon.png", "png"}});
  const auto table = site.table();
  struct Case {
    const char* request;
    int status;
    const char* body;
    const char* mime;
  } cases[] = {
      {"/assets/app-12345678.js", 200, "js", "text/javascript; charset=utf-8"},
      {"/app-icon.png", 200, "png", "image/png"},
      {"/orders", 200, "orders exact", "application/octet-stream"},  // exact beats P.html
      {"/about", 200, "about", "text/html; charset=utf-8"},          // P.html
      {"/reports", 200, "reports", "text/html; charset=utf-8"},      // P/index.html
      {"/reports/", 200, "reports", "text/html; charset=utf-8"},
      {"/", 200, "entry", "text/html; charset=utf-8"},  // entry page
      {"", 200, "entry", "text/html; charset=utf-8"},
      {"/no/such/page", 200, "entry", "text/html; charset=utf-8"},
      {"/pedidos/12/", 200, "entry", "text/html; charset=utf-8"},
      {"/v1.2/page", 200, "entry", "text/html; charset=utf-8"},  // a dot in a folder only
      {"/.hidden", 200, "entry", "text/html; charset=utf-8"},    // no extension
      // a missing file is not answered with a page: scripts, styles, images, even P.html
      {"/assets/missing.js", 404, "not found", "text/plain; charset=utf-8"},
      {"/assets/missing-12345678.css", 404, "not found", "text/plain; charset=utf-8"},
      {"/assets/app-12345678.js?v=2", 200, "js", "text/javascript; charset=utf-8"},
      {"/assets/app-00000000.js?v=2", 404, "not found", "text/plain; charset=utf-8"},
      {"/logo.svg", 404, "not found", "text/plain; charset=utf-8"},
      {"/reports/index.htm", 404, "not found", "text/plain; charset=utf-8"},
      {"/missing.html", 404, "not found", "text/plain; charset=utf-8"},
      {"/assets%2Fmissing.js", 404, "not found", "text/plain; charset=utf-8"},
      {"/about?tab=2#top", 200, "about", "text/html; charset=utf-8"},
      {"/assets/app%2D12345678.js", 200, "js", "text/javascript; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Response r = serve(table, c.request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.mime, c.mime);
  }

  Fixture no_entry(Files{{"/about.html", "about"}});
  EXPECT_EQ(serve(no_entry.table(), "/about").status, 200);
  EXPECT_EQ(serve(no_entry.table(), "/elsewhere").status, 404);
  EXPECT_EQ(serve(no_entry.table(), "/").status, 404);
  Fixture empty(Files{});
  EXPECT_EQ(serve(empty.table(), "/index.html").status, 404);
}

TEST(Serving, DamagedEntryIsAnErrorNotGarbage) {
  Fixture site(Files{{"/index.html", std::string(4000, 'x')}});
  auto truncated = site.slots[0];
  truncated.size /= 2;
  EXPECT_FALSE(assets::decode(truncated).has_value());
  auto wrong_length = site.slots[0];
  wrong_length.original_size += 1;
  EXPECT_FALSE(assets::decode(wrong_length).has_value());
  EXPECT_EQ(assets::decode(site.slots[0]), std::string(4000, 'x'));
}

TEST(Mime, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-AbCd1234.js", "text/javascript; charset=utf-8"},
      {"/assets/index-AbCd1234.css", "text/css; charset=utf-8"},
      {"/app-icon.png", "image/png"},
      {"/LOGO.PNG", "image/png"},
      {"/a.svg", "image/svg+xml"},
      {"/a.json", "application/json"},
      {"/f.woff2", "font/woff2"},
      {"/x.ico", "image/x-icon"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/trailing.", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
  };
  for (const auto& [path, mime] : cases) EXPECT_EQ(mime_for_path(path), mime) << path;
}

// The container of a backup: a gzip-compressed POSIX tar (ustar) file, so a shop can also look
// inside one with `tar -tzf`. Only what a backup holds is supported: regular files and folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tw::store::archive {

// A file that is not such an archive, or one cut short or damaged.
class ArchiveError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Writer {
public:
  // Creates (or truncates) `path`, readable by its owner only: a backup holds password hashes.
  explicit Writer(const std::filesystem::path& path);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void add_bytes(const std::string& name, std::string_view data);
  void add_file(const std::string& name, const std::filesystem::path& from);
  void add_folder(const std::string& name);
  // Writes the end of the archive and syncs it to disk; until then the file is incomplete.
  void finish();

private:
  void header(const std::string& name, char type, uint64_t size);
  void write(const void* data, size_t n);
  void pad(uint64_t size);
  struct Impl;
  Impl* impl_;
};

class Reader {
public:
  struct Entry {
    std::string name;
    char type = '0';  // '0' file, '5' folder, anything else refused by the caller
    uint64_t size = 0;
  };

  // Throws ArchiveError when `path` is not gzip-compressed (a backup always is).
  explicit Reader(const std::filesystem::path& path);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next entry, or nullopt at the end of the archive; the data of the previous one is skipped
  // when it was not read.
  std::optional<Entry> next();
  // The current entry's data, refused past `limit` bytes.
  std::string read_all(uint64_t limit);
  // The current entry's data into a new file (owner only), synced to disk.
  void extract_to(const std::filesystem::path& file);

private:
  void read(void* data, size_t n);
  void skip(uint64_t n);
  struct Impl;
  Impl* impl_;
  uint64_t left_ = 0;     // data of the current entry not read yet
  uint64_t padding_ = 0;  // after it, up to the next 512-byte block
};

}  // namespace tw::store::archive

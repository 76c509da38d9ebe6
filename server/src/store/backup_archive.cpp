/*
 * Writes and reads gzip-compressed tar archives in the ustar layout: 512-byte headers, each
 * followed by its data padded with zeros to a whole block. On the writing side every entry goes
 * through header, then write, then pad, and finish closes the archive and syncs it. On the reading
 * side next parses a header and sets left_ and padding_, which the following read_all, extract_to
 * or next use to know where the stream stands. A caller may therefore ignore an entry, but must
 * call next before taking its content. Failures are thrown as ArchiveError.
 */
#include "store/backup_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace tw::store::archive {

namespace {

constexpr size_t kBlock = 512;

// Takes the error number as an argument so that callers can save errno before a close or delete
// changes it.
std::string system_error(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Octal with a terminating NUL; sizes past what 11 octal digits hold (8 GiB) in GNU's base-256.
void put_number(char* field, size_t width, uint64_t value) {
  // Only 12-wide fields have the large form: a first byte of 0x80, then the value big-endian,
  // filled from the end. 8 GiB (2^33) gives field[7] = 2 and zeros after it.
  if (width == 12 && value > 077777777777ULL) {
    std::memset(field, 0, width);
    field[0] = static_cast<char>(0x80);
    for (size_t i = width - 1; i > 0 && value; --i, value >>= 8) field[i] = static_cast<char>(value & 0xff);
    return;
  }
  // Zero-padded to width - 1 digits plus the NUL: 1000 in a 12-wide field becomes 00000001750.
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

uint64_t get_number(const char* field, size_t width) {
  if (static_cast<unsigned char>(field[0]) == 0x80) {
    uint64_t v = 0;
    for (size_t i = 1; i < width; ++i) {
      // With the top byte already occupied, one more shift would lose bits, so a size beyond 64
      // bits is refused instead of wrapping.
      if (v >> 56) throw ArchiveError("tamanho inválido no arquivo de backup");
      v = (v << 8) | static_cast<unsigned char>(field[i]);
    }
    return v;
  }
  uint64_t v = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) v = v * 8 + static_cast<uint64_t>(field[i] - '0');
  // Digits may run to the end of the field or stop at a NUL or space; anything else is damage. A
  // blank field counts as 0.
  if (i < width && field[i] != '\0' && field[i] != ' ') throw ArchiveError("número inválido no arquivo de backup");
  return v;
}

unsigned checksum(const std::array<char, kBlock>& h) {
  unsigned sum = 0;
  // The checksum's own eight bytes count as spaces, since the sum cannot include itself. Bytes are
  // added unsigned, or accented names would give another sum where char is signed.
  for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
  return sum;
}

}  // namespace

// ---------- Writer ----------

struct Writer::Impl {
  // Kept apart from the descriptor that gz owns and closes, so that finish can still sync the file
  // after gzclose.
  int fd = -1;
  gzFile gz = nullptr;
};

Writer::Writer(const std::filesystem::path& path) : impl_(new Impl) {
  impl_->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (impl_->fd < 0) {
    int err = errno;
    delete impl_;
    throw ArchiveError(system_error("não foi possível criar " + path.string(), err));
  }
  ::fchmod(impl_->fd, 0600);  // an existing file keeps its mode through O_CREAT
  int dup = ::dup(impl_->fd);
  impl_->gz = dup >= 0 ? gzdopen(dup, "wb6") : nullptr;
  if (!impl_->gz) {
    if (dup >= 0) ::close(dup);
    ::close(impl_->fd);
    delete impl_;
    throw ArchiveError("não foi possível iniciar a compressão do backup");
  }
  gzbuffer(impl_->gz, 256 * 1024);
}

// Without finish the end blocks are missing, so a reader that walks the entries ends in an error,
// not in a normal end.
Writer::~Writer() {
  if (impl_->gz) gzclose(impl_->gz);
  if (impl_->fd >= 0) ::close(impl_->fd);
  delete impl_;
}

void Writer::write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // Chunks of at most 1 GiB keep the count within the int that gzwrite returns.
    unsigned chunk = static_cast<unsigned>(std::min<size_t>(n, 1u << 30));
    if (gzwrite(impl_->gz, p, chunk) != static_cast<int>(chunk)) {
      int errnum = 0;
      const char* msg = gzerror(impl_->gz, &errnum);
      throw ArchiveError(errnum == Z_ERRNO ? system_error("erro ao gravar o backup", errno)
                                           : std::string("erro ao gravar o backup: ") + msg);
    }
    p += chunk;
    n -= chunk;
  }
}

void Writer::pad(uint64_t size) {
  static const char zeros[kBlock] = {};
  // A size of 1000 leaves 488 bytes in its last block, so 24 zeros follow; 1024 needs none.
  if (size % kBlock) write(zeros, kBlock - size % kBlock);
}

void Writer::header(const std::string& name, char type, uint64_t size) {
  std::array<char, kBlock> h{};
  // ustar keeps up to 100 characters in `name` and 155 more, up to a slash, in `prefix`.
  std::string prefix, base = name;
  if (base.size() > 100) {
    // The last slash at index 155 or before, so the prefix fits its field. A 120-character folder
    // with a 30-character file name is cut at 120; the slash is not stored, and Reader::next puts
    // it back.
    size_t cut = name.rfind('/', 155);
    while (cut != std::string::npos && name.size() - cut - 1 > 100) cut = std::string::npos;
    if (cut == std::string::npos || cut == 0) throw ArchiveError("nome longo demais para o backup: " + name);
    prefix = name.substr(0, cut);
    base = name.substr(cut + 1);
  }
  std::memcpy(h.data(), base.data(), base.size());
  put_number(h.data() + 100, 8, type == '5' ? 0700 : 0600);
  put_number(h.data() + 108, 8, 0);
  put_number(h.data() + 116, 8, 0);
  put_number(h.data() + 124, 12, size);
  // The time of writing, not the modification time of the source file.
  put_number(h.data() + 136, 12, static_cast<uint64_t>(std::time(nullptr)));
  h[156] = type;
  std::memcpy(h.data() + 257, "ustar", 6);
  std::memcpy(h.data() + 263, "00", 2);
  std::memcpy(h.data() + 345, prefix.data(), prefix.size());
  // Must come after all other fields are set, as the sum covers them. Six octal digits suffice:
  // 512 bytes of 255 add up to 377000 octal.
  std::snprintf(h.data() + 148, 8, "%06o", checksum(h));
  h[155] = ' ';
  write(h.data(), h.size());
}

void Writer::add_bytes(const std::string& name, std::string_view data) {
  header(name, '0', data.size());
  write(data.data(), data.size());
  pad(data.size());
}

void Writer::add_folder(const std::string& name) { header(name.back() == '/' ? name : name + "/", '5', 0); }

void Writer::add_file(const std::string& name, const std::filesystem::path& from) {
  int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ArchiveError(system_error("não foi possível ler " + from.string(), errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    throw ArchiveError(system_error("não foi possível ler " + from.string(), err));
  }
  // The size is written first: a file that changes length under us is an error, never a
  // silently shifted archive.
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  try {
    header(name, '0', size);
    std::vector<char> buf(256 * 1024);
    uint64_t done = 0;
    while (done < size) {
      // Never asks for more than the size in the header, so bytes appended after fstat are left
      // out.
      ssize_t n = ::read(fd, buf.data(), static_cast<size_t>(std::min<uint64_t>(buf.size(), size - done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ArchiveError(system_error("erro ao ler " + from.string(), errno));
      if (n == 0) throw ArchiveError("o arquivo " + from.string() + " encolheu durante o backup");
      write(buf.data(), static_cast<size_t>(n));
      done += static_cast<uint64_t>(n);
    }
    pad(size);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

void Writer::finish() {
  // Two zero blocks mark the end of a tar; next stops at the first.
  static const char zeros[2 * kBlock] = {};
  write(zeros, sizeof zeros);
  // Flushes the compressed remainder and closes the duplicate descriptor; fsync before this would
  // miss that data.
  int rc = gzclose(impl_->gz);
  // Cleared before the result is checked, so the destructor does not close it again when this
  // throws.
  impl_->gz = nullptr;
  if (rc != Z_OK) throw ArchiveError("erro ao concluir a compressão do backup");
  if (::fsync(impl_->fd) != 0) throw ArchiveError(system_error("erro ao gravar o backup no disco", errno));
  ::close(impl_->fd);
  impl_->fd = -1;
}

// ---------- Reader ----------

struct Reader::Impl {
  gzFile gz = nullptr;
};

Reader::Reader(const std::filesystem::path& path) : impl_(new Impl) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    delete impl_;
    throw ArchiveError(system_error("não foi possível abrir " + path.string(), err));
  }
  impl_->gz = gzdopen(fd, "rb");
  if (!impl_->gz) {
    ::close(fd);
    delete impl_;
    throw ArchiveError("não foi possível abrir " + path.string());
  }
  gzbuffer(impl_->gz, 256 * 1024);
  // zlib reads a file that is not compressed as it is: a backup always is.
  if (gzdirect(impl_->gz)) {
    gzclose(impl_->gz);
    delete impl_;
    throw ArchiveError("não é um backup do Tidewell");
  }
}

Reader::~Reader() {
  if (impl_->gz) gzclose(impl_->gz);
  delete impl_;
}

void Reader::read(void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    unsigned chunk = static_cast<unsigned>(std::min<size_t>(n, 1u << 30));
    int got = gzread(impl_->gz, p, chunk);
    if (got < 0) {
      int errnum = 0;
      throw ArchiveError(std::string("arquivo de backup danificado: ") + gzerror(impl_->gz, &errnum));
    }
    // Zero bytes while some are still expected means the stream ended early, in a header as much
    // as in data.
    if (got == 0) throw ArchiveError("arquivo de backup incompleto (cortado antes do fim)");
    p += got;
    n -= static_cast<size_t>(got);
  }
}

void Reader::skip(uint64_t n) {
  std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(n, 256 * 1024)));
  while (n > 0) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(n, buf.size()));
    read(buf.data(), chunk);
    n -= chunk;
  }
}

std::optional<Reader::Entry> Reader::next() {
  // Passes over whatever the caller left unread of the previous entry, plus its padding, to reach
  // the next header.
  skip(left_ + padding_);
  left_ = padding_ = 0;
  std::array<char, kBlock> h{};
  read(h.data(), h.size());
  bool zero = true;
  for (char c : h) zero = zero && c == 0;
  // Tested before the magic, which a zero block does not have.
  if (zero) return std::nullopt;
  if (std::memcmp(h.data() + 257, "ustar", 5) != 0) throw ArchiveError("não é um backup do Tidewell");
  if (get_number(h.data() + 148, 8) != checksum(h)) throw ArchiveError("arquivo de backup danificado (cabeçalho)");
  Entry e;
  auto field = [&](size_t at, size_t width) { return std::string(h.data() + at, strnlen(h.data() + at, width)); };
  std::string prefix = field(345, 155);
  e.name = prefix.empty() ? field(0, 100) : prefix + "/" + field(0, 100);
  // Older tars mark a regular file with NUL; both forms come out as '0'.
  e.type = h[156] == '\0' ? '0' : h[156];
  e.size = get_number(h.data() + 124, 12);
  if (e.type == '0') {
    left_ = e.size;
    // The outer modulo turns 512 into 0 for exact multiples: 1000 gives 24, 1024 gives 0.
    padding_ = (kBlock - e.size % kBlock) % kBlock;
  } else if (e.size != 0) {
    // Whatever else it is, its data is passed over.
    left_ = e.size;
    padding_ = (kBlock - e.size % kBlock) % kBlock;
  }
  return e;
}

std::string Reader::read_all(uint64_t limit) {
  // Checked before allocating, because the size comes from the archive itself.
  if (left_ > limit) throw ArchiveError("arquivo de backup danificado (item grande demais)");
  std::string out(static_cast<size_t>(left_), '\0');
  read(out.data(), out.size());
  // padding_ stays set, and the following next skips it.
  left_ = 0;
  return out;
}

void Reader::extract_to(const std::filesystem::path& file) {
  // O_EXCL makes an existing file an error, so nothing is overwritten.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw ArchiveError(system_error("não foi possível criar " + file.string(), errno));
  try {
    std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(left_, 1), 256 * 1024)));
    while (left_ > 0) {
      size_t chunk = static_cast<size_t>(std::min<uint64_t>(left_, buf.size()));
      read(buf.data(), chunk);
      left_ -= chunk;
      // write may accept only part of the chunk, so it repeats from where it stopped.
      for (size_t done = 0; done < chunk;) {
        ssize_t n = ::write(fd, buf.data() + done, chunk - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ArchiveError(system_error("erro ao gravar " + file.string(), errno));
        done += static_cast<size_t>(n);
      }
    }
    if (::fsync(fd) != 0) throw ArchiveError(system_error("erro ao gravar " + file.string(), errno));
  } catch (...) {
    ::close(fd);
    // The partly written file stays on disk; removing it is left to the caller.
    throw;
  }
  ::close(fd);
}

}  // namespace tw::store::archive

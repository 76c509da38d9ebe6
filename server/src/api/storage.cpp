// /api/Storage: picture upload (checked by content, size-limited, random names, within the
// company's quota) and serving (streamed from disk); the clean-up of pictures no record uses.
#include "api/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "app/arquivos.h"
#include "domain/auth.h"
#include "http/api.h"

using namespace tw::http;
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxUpload = 5 * 1024 * 1024;
const std::regex& name_re() {
  static const std::regex re(R"(^[A-Za-z0-9]{8,64}\.(png|jpg|gif|webp)$)");
  return re;
}

struct Kind {
  const char* ext;
  const char* mime;
};

// Magic bytes only: the declared name and type are ignored.
std::optional<Kind> sniff(const std::string& d) {
  auto starts = [&](std::string_view m, size_t at = 0) {
    return d.size() >= at + m.size() && d.compare(at, m.size(), m) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return Kind{"png", "image/png"};
  if (starts("\xFF\xD8\xFF")) return Kind{"jpg", "image/jpeg"};
  if (starts("GIF87a") || starts("GIF89a")) return Kind{"gif", "image/gif"};
  if (starts("RIFF") && starts("WEBP", 8)) return Kind{"webp", "image/webp"};
  return std::nullopt;
}

const char* mime_of(const std::string& ext) {
  if (ext == "png") return "image/png";
  if (ext == "jpg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  return "image/webp";
}

bool disk_full(int err) { return err == ENOSPC || err == EDQUOT; }

// Uploads and the clean-up, with the bytes each company's folder holds (read on first need,
// then kept up to date by both; the clean-up reads it again on each pass).
std::mutex g_mu;
std::map<int64_t, uint64_t> g_uso;
// Pictures found unnamed by a pass, since when ("empresa/nome").
std::map<std::string, std::chrono::steady_clock::time_point> g_sem_uso;

uint64_t bytes_in(const fs::path& dir) {
  uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) total += it->file_size(e2);
  }
  return total;
}

// Writes `data` at `path` whole or not at all: the errno of a failure (the piece removed), 0
// when written. The data is flushed before it counts: a full disk can show only then.
int write_whole(const fs::path& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = 0;
  for (size_t off = 0; off < data.size();) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    off += size_t(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (err) ::unlink(path.c_str());
  return err;
}

void upload(Ctx& c) {
  if (!c.req.is_multipart_form_data()) bad_request("Envie a imagem como formulário multipart com o campo \"file\".");
  if (!c.req.has_file("file")) bad_request("Nenhum arquivo recebido no campo \"file\".");
  const UploadedFile* file = nullptr;
  for (auto& f : c.req.files)
    if (f.name == "file" && !file) file = &f;
  if (file->content.empty()) bad_request("O arquivo enviado está vazio.");
  if (file->content.size() > kMaxUpload) too_large("Arquivo muito grande: o limite é de 5 MB.");
  auto kind = sniff(file->content);
  if (!kind) throw ApiError(415, "Formato não suportado: envie uma imagem PNG, JPEG, WEBP ou GIF.");

  std::string name;
  for (char ch : tw::domain::random_token(16))
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  name += std::string(".") + kind->ext;
  fs::path dir = fs::path(c.cfg.storage_dir) / std::to_string(c.empresa_id);
  {
    std::lock_guard lock(g_mu);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && disk_full(ec.value())) throw ApiError(507, kNoSpaceMessage);
    auto [it, fresh] = g_uso.try_emplace(c.empresa_id, 0);
    if (fresh) it->second = bytes_in(dir);
    const uint64_t quota = uint64_t(c.cfg.storage_quota_mb) << 20;
    if (quota > 0 && it->second + file->content.size() > quota)
      throw ApiError(507, "Limite de espaço para imagens da empresa atingido (" +
                              std::to_string(c.cfg.storage_quota_mb) +
                              " MB). Imagens que nenhum registro usa são removidas depois de um dia.");
    fs::path tmp = dir / (name + ".part");
    if (int err = write_whole(tmp, file->content)) {
      if (disk_full(err)) throw ApiError(507, kNoSpaceMessage);
      throw std::runtime_error(std::string("falha ao gravar o arquivo enviado: ") + std::strerror(err));
    }
    fs::rename(tmp, dir / name, ec);
    if (ec) {
      fs::remove(tmp, ec);
      throw std::runtime_error("falha ao gravar o arquivo enviado");
    }
    it->second += file->content.size();
  }
  std::string url = c.cfg.public_url + "/api/Storage/arquivos/" + std::to_string(c.empresa_id) + "/" + name;
  c.ok(json::array({json{{"url", url}}}), "Imagem enviada com sucesso");
}

void serve(Ctx& c) {
  static const std::regex empresa_re(R"(^[0-9]{1,18}$)");
  std::string empresa = c.param("empresa"), name = c.param("nome");
  std::smatch m;
  if (!std::regex_match(empresa, empresa_re) || !std::regex_match(name, m, name_re()))
    not_found("Arquivo não encontrado.");
  fs::path p = fs::path(c.cfg.storage_dir) / empresa / name;
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) not_found("Arquivo não encontrado.");
  auto file = std::make_shared<OpenFile>(fd, 0);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) not_found("Arquivo não encontrado.");
  file->size = uint64_t(st.st_size);
  c.res.status = 200;
  c.res.set_header("X-Content-Type-Options", "nosniff");
  // Opened directly, a picture runs nothing and reaches no origin, whatever its bytes hold.
  c.res.set_header("Content-Security-Policy", "sandbox");
  c.res.set_header("Cache-Control", "private, max-age=86400");
  c.res.set_header("Content-Type", mime_of(m[1].str()));
  // Sent from disk as the client reads it: memory stays small however many are slow to read.
  c.res.file = std::move(file);
}

// The picture names of one company that some text names ("…/api/Storage/arquivos/7/NAME").
std::set<std::string> named(const std::vector<std::string>& texts, const std::string& empresa) {
  std::set<std::string> out;
  const std::string prefix = "/api/Storage/arquivos/" + empresa + "/";
  for (auto& t : texts)
    for (size_t p = t.find(prefix); p != std::string::npos; p = t.find(prefix, p + 1)) {
      size_t b = p + prefix.size(), e = b;
      while (e < t.size() && (std::isalnum(static_cast<unsigned char>(t[e])) || t[e] == '.')) ++e;
      out.insert(t.substr(b, e - b));
    }
  return out;
}

}  // namespace

namespace tw::api::storage {

size_t varrer(const http::AppConfig& cfg, store::Pool& pool) {
  using SteadyClock = std::chrono::steady_clock;
  const auto idade = std::chrono::seconds(cfg.storage_orphan_seconds);
  const auto agora = SteadyClock::now();
  const auto limite_escrita = fs::file_time_type::clock::now() - idade;
  size_t removidos = 0;
  std::error_code ec;
  for (fs::directory_iterator it(cfg.storage_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string empresa = it->path().filename().string();
    if (!it->is_directory() || empresa.empty() || empresa.size() > 18 ||
        empresa.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::set<std::string> usados;
    try {
      auto db = pool.lease();
      usados = named(app::arquivos::textos_com_enderecos(*db, std::stoll(empresa)), empresa);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "erro ao procurar imagens sem uso da empresa %s: %s\n", empresa.c_str(), e.what());
      continue;
    }
    std::lock_guard lock(g_mu);
    std::error_code e2;
    for (fs::directory_iterator f(it->path(), e2), fim; !e2 && f != fim; f.increment(e2)) {
      const std::string nome = f->path().filename().string();
      const std::string chave = empresa + "/" + nome;
      std::error_code e3;
      const bool velho = f->last_write_time(e3) < limite_escrita && !e3;
      const bool pedaco = nome.size() > 5 && nome.compare(nome.size() - 5, 5, ".part") == 0;
      bool remover = false;
      if (pedaco) {
        remover = velho;
      } else if (std::regex_match(nome, name_re())) {
        if (usados.count(nome)) {
          g_sem_uso.erase(chave);
          continue;
        }
        auto desde = g_sem_uso.try_emplace(chave, agora).first->second;
        remover = velho && agora - desde >= idade;
      }
      if (remover && fs::remove(f->path(), e3)) {
        g_sem_uso.erase(chave);
        ++removidos;
      }
    }
    g_uso.erase(std::stoll(empresa));  // read again on the next upload
  }
  // Names no pass saw again (removed by hand) are forgotten.
  for (auto i = g_sem_uso.begin(); i != g_sem_uso.end();)
    i = agora - i->second > 2 * idade + std::chrono::hours(1) ? g_sem_uso.erase(i) : std::next(i);
  return removidos;
}

}  // namespace tw::api::storage

// Product pictures and intake line photos; the files it serves are public (opaque names).
using namespace tw::domain::acesso;
static Routes routes{{
    {"POST", "/api/Storage/upload", paginas({editar(Produtos), editar(NovoPedido), editar(Pedidos)}), upload,
     !kCacheable, kMultipart},
    {"GET", "/api/Storage/arquivos/{empresa}/{nome}", publica(), serve},
}};

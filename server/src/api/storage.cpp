// /api/Storage: picture upload (checked by content, size-limited, random names) and serving.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "domain/auth.h"
#include "http/api.h"
#include "http/server.h"

using namespace tw::http;
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxUpload = 5 * 1024 * 1024;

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

void upload(Ctx& c) {
  if (!c.req.is_multipart_form_data()) bad_request("Envie a imagem como formulário multipart com o campo \"file\".");
  if (!c.req.has_file("file")) bad_request("Nenhum arquivo recebido no campo \"file\".");
  auto file = c.req.get_file_value("file");
  if (file.content.empty()) bad_request("O arquivo enviado está vazio.");
  if (file.content.size() > kMaxUpload) too_large("Arquivo muito grande: o limite é de 5 MB.");
  auto kind = sniff(file.content);
  if (!kind) throw ApiError(415, "Formato não suportado: envie uma imagem PNG, JPEG, WEBP ou GIF.");

  std::string name;
  for (char ch : tw::domain::random_token(16))
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  name += std::string(".") + kind->ext;
  fs::path dir = fs::path(c.cfg.storage_dir) / std::to_string(c.empresa_id);
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path tmp = dir / (name + ".part");
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    if (!out) throw std::runtime_error("falha ao gravar o arquivo enviado");
  }
  fs::rename(tmp, dir / name);
  std::string url = c.cfg.public_url + "/api/Storage/arquivos/" + std::to_string(c.empresa_id) + "/" + name;
  c.ok(json::array({json{{"url", url}}}), "Imagem enviada com sucesso");
}

void serve(Ctx& c) {
  static const std::regex name_re(R"(^[A-Za-z0-9]{8,64}\.(png|jpg|gif|webp)$)");
  static const std::regex empresa_re(R"(^[0-9]{1,18}$)");
  std::string empresa = c.param("empresa"), name = c.param("nome");
  std::smatch m;
  if (!std::regex_match(empresa, empresa_re) || !std::regex_match(name, m, name_re))
    not_found("Arquivo não encontrado.");
  fs::path p = fs::path(c.cfg.storage_dir) / empresa / name;
  std::ifstream in(p, std::ios::binary);
  if (!in) not_found("Arquivo não encontrado.");
  std::ostringstream ss;
  ss << in.rdbuf();
  c.res.status = 200;
  c.res.set_header("X-Content-Type-Options", "nosniff");
  // Opened directly, a picture runs nothing and reaches no origin, whatever its bytes hold.
  c.res.set_header("Content-Security-Policy", "sandbox");
  c.res.set_header("Cache-Control", "private, max-age=86400");
  c.res.set_content(ss.str(), mime_of(m[1].str()));
}

}  // namespace

// Product pictures and intake line photos; the files it serves are public (opaque names).
using namespace tw::domain::acesso;
static Routes routes{{
    {"POST", "/api/Storage/upload", paginas({editar(Produtos), editar(NovoPedido), editar(Pedidos)}), upload,
     !kCacheable, kMultipart},
    {"GET", "/api/Storage/arquivos/{empresa}/{nome}", publica(), serve},
}};

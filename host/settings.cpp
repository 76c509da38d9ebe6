#include "settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tw::settings {
namespace {

using nlohmann::json;

bool is_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

std::string text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::string> normalize_server(std::string_view url) {
  while (!url.empty() && (url.front() == ' ' || url.front() == '\t')) url.remove_prefix(1);
  while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.remove_suffix(1);
  if (url.empty()) return std::string();
  if (url.size() > 2000) return std::nullopt;
  std::string s(url);
  std::size_t start;
  if (s.rfind("http://", 0) == 0)
    start = 7;
  else if (s.rfind("https://", 0) == 0)
    start = 8;
  else
    return std::nullopt;
  for (char c : s)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' ||
        c == '>' || c == '`' || c == '?' || c == '#' || c == '@')
      return std::nullopt;
  const std::size_t slash = s.find('/', start);
  std::string_view authority =
      std::string_view(s).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  std::string_view host = authority;
  if (!authority.empty() && authority.front() == '[') {  // IPv6 literal
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close < 3) return std::nullopt;
    for (char c : authority.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
    if (host.empty()) return std::nullopt;
    for (char c : host)
      if (!is_host_char(c)) return std::nullopt;
  }
  std::string_view rest = authority.substr(host.size());
  if (!rest.empty()) {
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
    unsigned port = 0;
    for (char c : rest.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
  }
  while (s.size() > start && s.back() == '/') s.pop_back();
  return s;
}

bool valid_printer_name(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '/' || c == '#' || c == '\\' || c == '?' || c == '\'' || c == '"') return false;
  }
  return true;
}

std::string to_json(const Settings& s) {
  json j = {{"servidor", s.servidor},
            {"impressoraEtiquetas", s.impressora_etiquetas},
            {"impressoraRecibos", s.impressora_recibos},
            {"imprimirDireto", s.imprimir_direto}};
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

Settings load(const std::string& path, std::string* error) {
  Settings s;
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  std::stringstream buf;
  buf << in.rdbuf();
  const json j = json::parse(buf.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "arquivo de configurações ilegível: " + path;
    return s;
  }
  // Each value is checked as when it was saved; one bad value falls back alone.
  if (auto servidor = normalize_server(text(j, "servidor"))) s.servidor = *servidor;
  const std::string etiquetas = text(j, "impressoraEtiquetas"), recibos = text(j, "impressoraRecibos");
  if (valid_printer_name(etiquetas)) s.impressora_etiquetas = etiquetas;
  if (valid_printer_name(recibos)) s.impressora_recibos = recibos;
  if (auto it = j.find("imprimirDireto"); it != j.end() && it->is_boolean()) s.imprimir_direto = it->get<bool>();
  return s;
}

std::string save(const std::string& path, const Settings& s) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  fs::create_directories(target.parent_path(), ec);
  if (ec) return "não foi possível criar a pasta " + target.parent_path().string() + ": " + ec.message();
  fs::permissions(target.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
  const fs::path tmp = target.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    out << to_json(s);
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return "não foi possível gravar " + tmp.string();
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return "não foi possível gravar " + path + ": " + ec.message();
  }
  return {};
}

}  // namespace tw::settings

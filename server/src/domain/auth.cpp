#include "domain/auth.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "domain/clock.h"
#include "domain/usuarios.h"

namespace tw::domain {

void crypto_init() {
  static const int rc = sodium_init();
  if (rc < 0) throw std::runtime_error("libsodium não inicializou");
}

std::string hash_password(const std::string& password) {
  crypto_init();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("sem memória para o hash da senha");
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  crypto_init();
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string random_token(size_t bytes) {
  crypto_init();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string token_hash(const std::string& token) {
  crypto_init();
  unsigned char h[32];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

std::string random_password(size_t chars) {
  crypto_init();
  static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  for (size_t i = 0; i < chars; ++i) out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
  return out;
}

NewSession create_session(store::Db& db, int64_t empresa_id, int64_t user_id, int session_ttl, int refresh_ttl) {
  NewSession s{random_token(), random_token()};
  int64_t now = now_epoch();
  db.exec(
      "INSERT INTO sessoes (empresa_id, usuario_id, token_hash, refresh_hash, expires_at, refresh_expires_at, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {empresa_id, user_id, token_hash(s.session_token), token_hash(s.refresh_token), now + session_ttl,
       now + refresh_ttl, now_iso()});
  return s;
}

std::optional<SessionUser> find_session(store::Db& db, const std::string& session_token) {
  if (session_token.empty()) return std::nullopt;
  auto row = db.one(
      "SELECT u.empresa_id, u.id, u.nome, u.username, s.expires_at FROM sessoes s JOIN usuarios u "
      "ON u.id = s.usuario_id WHERE s.token_hash = ? AND s.expires_at > ? AND u.is_active = 'Y'",
      {token_hash(session_token), now_epoch()});
  if (!row) return std::nullopt;
  return SessionUser{row->i64("empresa_id"), row->i64("id"), row->str("nome"), row->str("username"),
                     row->i64("expires_at")};
}

std::optional<std::pair<SessionUser, NewSession>> refresh_session(store::Db& db, const std::string& refresh_token,
                                                                  int session_ttl, int refresh_ttl) {
  if (refresh_token.empty()) return std::nullopt;
  return db.transaction([&]() -> std::optional<std::pair<SessionUser, NewSession>> {
    auto row = db.one(
        "SELECT s.id AS sid, u.empresa_id, u.id, u.nome, u.username FROM sessoes s JOIN usuarios u "
        "ON u.id = s.usuario_id WHERE s.refresh_hash = ? AND s.refresh_expires_at > ? AND u.is_active = 'Y'",
        {token_hash(refresh_token), now_epoch()});
    if (!row) return std::nullopt;
    // Single use: a refresh secret that was already rotated no longer matches any row.
    if (db.exec("DELETE FROM sessoes WHERE id = ?", {row->i64("sid")}) != 1) return std::nullopt;
    SessionUser u{row->i64("empresa_id"), row->i64("id"), row->str("nome"), row->str("username")};
    return std::pair{u, create_session(db, u.empresa_id, u.user_id, session_ttl, refresh_ttl)};
  });
}

void end_session(store::Db& db, const std::string& session_token, const std::string& refresh_token) {
  if (!session_token.empty()) db.exec("DELETE FROM sessoes WHERE token_hash = ?", {token_hash(session_token)});
  if (!refresh_token.empty()) db.exec("DELETE FROM sessoes WHERE refresh_hash = ?", {token_hash(refresh_token)});
}

void end_user_sessions(store::Db& db, int64_t user_id, std::optional<std::string> keep) {
  if (keep)
    db.exec("DELETE FROM sessoes WHERE usuario_id = ? AND token_hash <> ?", {user_id, token_hash(*keep)});
  else
    db.exec("DELETE FROM sessoes WHERE usuario_id = ?", {user_id});
}

bool reset_password(store::Db& db, int64_t empresa_id, const std::string& username, const std::string& password) {
  return db.transaction([&] {
    auto row = db.one("SELECT id FROM usuarios WHERE empresa_id = ? AND username_key = ?",
                      {empresa_id, username_key(username)});
    if (!row) return false;
    int64_t id = row->i64("id");
    db.exec("UPDATE usuarios SET senha_hash = ?, updated_at = ?, updated_by = ? WHERE id = ?",
            {hash_password(password), now_iso(), std::string("tidewell-server"), id});
    end_user_sessions(db, id);
    return true;
  });
}

std::string throttle_key(const std::string& codigo, const std::string& username, const std::string& address) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
  };
  return token_hash(lower(codigo) + "\n" + lower(username) + "\n" + address);
}

bool login_blocked(store::Db& db, const std::string& key) {
  return db.scalar_i64("SELECT COUNT(*) FROM login_falhas WHERE chave = ? AND momento > ?",
                       {key, now_epoch() - kLoginWindowSeconds}) >= kMaxLoginFailures;
}

void record_login_failure(store::Db& db, const std::string& key) {
  int64_t now = now_epoch();
  db.exec("DELETE FROM login_falhas WHERE momento <= ?", {now - kLoginWindowSeconds});
  db.exec("INSERT INTO login_falhas (chave, momento) VALUES (?, ?)", {key, now});
}

void clear_login_failures(store::Db& db, const std::string& key) {
  db.exec("DELETE FROM login_falhas WHERE chave = ?", {key});
}

}  // namespace tw::domain

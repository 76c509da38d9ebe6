#include "domain/auth.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "domain/clock.h"
#include "store/migrations.h"
#include "domain/usuarios.h"

namespace tw::domain {

// Rotation chains: every refresh rotates the secrets of one chain; the rotated row remembers when,
// and for the grace window its successor, so a reuse after that window is told from a race.
TW_MIGRATION(21, "core: cadeias de sessao", R"sql(
ALTER TABLE sessoes ADD COLUMN cadeia TEXT;
ALTER TABLE sessoes ADD COLUMN substituida_ms BIGINT;
ALTER TABLE sessoes ADD COLUMN sucessor TEXT;
UPDATE sessoes SET cadeia = CAST(id AS TEXT);
CREATE INDEX sessoes_cadeia ON sessoes (cadeia);
CREATE INDEX sessoes_refresh_expira ON sessoes (refresh_expires_at);
)sql");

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

namespace {

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

NewSession insert_session(store::Db& db, int64_t empresa_id, int64_t user_id, int session_ttl, int refresh_ttl,
                          const std::string& cadeia) {
  NewSession s{random_token(), random_token()};
  int64_t now = now_epoch();
  db.exec(
      "INSERT INTO sessoes (empresa_id, usuario_id, token_hash, refresh_hash, expires_at, refresh_expires_at, "
      "created_at, cadeia) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {empresa_id, user_id, token_hash(s.session_token), token_hash(s.refresh_token), now + session_ttl,
       now + refresh_ttl, now_iso(), cadeia});
  return s;
}

// The successor of a rotated session is kept for the grace window, sealed with a key only the
// holder of the rotated refresh secret can derive: the database alone never yields a usable secret.
void successor_key(const std::string& refresh_token, unsigned char key[crypto_secretbox_KEYBYTES]) {
  static const std::string ctx = "tidewell-sessao-sucessora";
  crypto_generichash(key, crypto_secretbox_KEYBYTES, reinterpret_cast<const unsigned char*>(refresh_token.data()),
                     refresh_token.size(), reinterpret_cast<const unsigned char*>(ctx.data()), ctx.size());
}

std::string seal_successor(const std::string& refresh_token, const NewSession& next) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  successor_key(refresh_token, key);
  const std::string plain = next.session_token + "\n" + next.refresh_token;
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), out, key);
  sodium_memzero(key, sizeof key);
  std::string hex(box.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), out, box.size());
  hex.pop_back();
  return hex;
}

std::optional<NewSession> open_successor(const std::string& refresh_token, const std::string& hex) {
  std::string box(hex.size() / 2, '\0');
  size_t len = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), hex.data(), hex.size(), nullptr, &len,
                     nullptr) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  unsigned char key[crypto_secretbox_KEYBYTES];
  successor_key(refresh_token, key);
  const auto* in = reinterpret_cast<const unsigned char*>(box.data());
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                      len - crypto_secretbox_NONCEBYTES, in, key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) return std::nullopt;
  auto nl = plain.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  return NewSession{plain.substr(0, nl), plain.substr(nl + 1)};
}

}  // namespace

NewSession create_session(store::Db& db, int64_t empresa_id, int64_t user_id, int session_ttl, int refresh_ttl) {
  return insert_session(db, empresa_id, user_id, session_ttl, refresh_ttl, random_token(12));
}

std::optional<SessionUser> find_session(store::Db& db, const std::string& session_token) {
  if (session_token.empty()) return std::nullopt;
  auto row = db.one(
      "SELECT u.empresa_id, u.id, u.nome, u.username, s.expires_at FROM sessoes s JOIN usuarios u "
      "ON u.id = s.usuario_id WHERE s.token_hash = ? AND s.expires_at > ? AND s.substituida_ms IS NULL "
      "AND u.is_active = 'Y'",
      {token_hash(session_token), now_epoch()});
  if (!row) return std::nullopt;
  return SessionUser{row->i64("empresa_id"), row->i64("id"), row->str("nome"), row->str("username"),
                     row->i64("expires_at")};
}

std::optional<std::pair<SessionUser, NewSession>> refresh_session(store::Db& db, const std::string& refresh_token,
                                                                  int session_ttl, int refresh_ttl) {
  if (refresh_token.empty()) return std::nullopt;
  return db.transaction([&]() -> std::optional<std::pair<SessionUser, NewSession>> {
    // A no-op UPDATE takes the row lock (PostgreSQL; SQLite holds the writer), so two refreshes
    // with one secret are decided in turn and the second sees what the first did.
    auto row = db.one(
        "UPDATE sessoes SET refresh_expires_at = refresh_expires_at WHERE refresh_hash = ? "
        "RETURNING id, usuario_id, cadeia, refresh_expires_at, substituida_ms, sucessor",
        {token_hash(refresh_token)});
    if (!row || row->i64("refresh_expires_at") <= now_epoch()) return std::nullopt;
    auto user = db.one("SELECT empresa_id, id, nome, username FROM usuarios WHERE id = ? AND is_active = 'Y'",
                       {row->i64("usuario_id")});
    if (!user) return std::nullopt;
    SessionUser u{user->i64("empresa_id"), user->i64("id"), user->str("nome"), user->str("username")};
    const std::string cadeia = row->str("cadeia");
    if (row->is_null("substituida_ms")) {
      NewSession next = insert_session(db, u.empresa_id, u.user_id, session_ttl, refresh_ttl, cadeia);
      db.exec("UPDATE sessoes SET substituida_ms = ?, sucessor = ? WHERE id = ?",
              {now_ms(), seal_successor(refresh_token, next), row->i64("id")});
      return std::pair{u, next};
    }
    // Rotated already: within the grace window a request that raced the rotation gets the same
    // successor; later, the secret was replayed by someone else, and the whole chain ends.
    if (now_ms() - row->i64("substituida_ms") <= kRefreshGraceSeconds * 1000 && !row->is_null("sucessor")) {
      if (auto next = open_successor(refresh_token, row->str("sucessor"));
          next && db.one("SELECT 1 AS x FROM sessoes WHERE token_hash = ?", {token_hash(next->session_token)}))
        return std::pair{u, *next};
      return std::nullopt;
    }
    db.exec("DELETE FROM sessoes WHERE cadeia = ?", {cadeia});
    return std::nullopt;
  });
}

void purge_expired_sessions(store::Db& db) {
  db.exec("DELETE FROM sessoes WHERE refresh_expires_at <= ?", {now_epoch()});
  db.exec("UPDATE sessoes SET sucessor = NULL WHERE sucessor IS NOT NULL AND substituida_ms < ?",
          {now_ms() - kRefreshGraceSeconds * 1000});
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

// The password is hashed before the transaction: the hash must never hold the writer.
bool reset_password(store::Db& db, int64_t empresa_id, const std::string& username, const std::string& password) {
  const std::string hash = hash_password(password);
  return db.transaction([&] {
    auto row = db.one("SELECT id FROM usuarios WHERE empresa_id = ? AND username_key = ?",
                      {empresa_id, username_key(username)});
    if (!row) return false;
    int64_t id = row->i64("id");
    db.exec("UPDATE usuarios SET senha_hash = ?, updated_at = ?, updated_by = ? WHERE id = ?",
            {hash, now_iso(), std::string("tidewell-server"), id});
    end_user_sessions(db, id);
    return true;
  });
}

}  // namespace tw::domain

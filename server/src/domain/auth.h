// Passwords (argon2id) and session secrets (random, stored only as hashes). Login throttling:
// domain/login_guard.h; the sessions' rows: store/sessoes_repo.h; login, renewal and logout:
// app/auth.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tw::domain {

void crypto_init();  // sodium_init, once; throws on failure

std::string hash_password(const std::string& password);  // argon2id, libsodium string form
bool verify_password(const std::string& hash, const std::string& password);
std::string random_token(size_t bytes = 32);       // url-safe base64
std::string token_hash(const std::string& token);  // hex BLAKE2b-256
std::string random_password(size_t chars = 14);    // for the first administrator

struct SessionUser {
  int64_t empresa_id;
  int64_t user_id;
  std::string nome;
  std::string username;
  int64_t expires_at = 0;  // epoch seconds; set by store::sessoes::find
};

struct NewSession {
  std::string session_token;  // goes only into the HttpOnly cookie
  std::string refresh_token;
};

// A refresh rotates both secrets. The rotated refresh secret answers the same successor for
// kRefreshGraceSeconds (two requests that met one expired session); presented after that, it ends
// every session of its chain.
constexpr int kRefreshGraceSeconds = 5;

// The successor of a rotated session is kept for the grace window, sealed with a key only the
// holder of the rotated refresh secret can derive: the database alone never yields a usable secret.
std::string seal_successor(const std::string& refresh_token, const NewSession& next);  // hex
std::optional<NewSession> open_successor(const std::string& refresh_token, const std::string& sealed_hex);

}  // namespace tw::domain

// Passwords (argon2id) and session secrets (random, stored only as hashes). Login throttling:
// domain/login_guard.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/db.h"

namespace tw::domain {

void crypto_init();                         // sodium_init, once; throws on failure

std::string hash_password(const std::string& password);             // argon2id, libsodium string form
bool verify_password(const std::string& hash, const std::string& password);
std::string random_token(size_t bytes = 32);                        // url-safe base64
std::string token_hash(const std::string& token);                   // hex BLAKE2b-256
std::string random_password(size_t chars = 14);                     // for the first administrator

struct SessionUser {
  int64_t empresa_id;
  int64_t user_id;
  std::string nome;
  std::string username;
  int64_t expires_at = 0;  // epoch seconds; set by find_session
};

struct NewSession {
  std::string session_token;   // goes only into the HttpOnly cookie
  std::string refresh_token;
};

NewSession create_session(store::Db& db, int64_t empresa_id, int64_t user_id, int session_ttl, int refresh_ttl);
std::optional<SessionUser> find_session(store::Db& db, const std::string& session_token);
// Rotates both secrets when the refresh token is valid and its user still active. The rotated secret
// answers the same successor for kRefreshGraceSeconds (two requests that met one expired session);
// presented after that, it ends every session of its chain.
constexpr int kRefreshGraceSeconds = 5;
std::optional<std::pair<SessionUser, NewSession>> refresh_session(store::Db& db, const std::string& refresh_token,
                                                                  int session_ttl, int refresh_ttl);
// Deletes sessions whose refresh secret expired, and the sealed successors past the grace window.
void purge_expired_sessions(store::Db& db);
void end_session(store::Db& db, const std::string& session_token, const std::string& refresh_token);
void end_user_sessions(store::Db& db, int64_t user_id, std::optional<std::string> keep_session_token = {});
// Sets the password of a company's user (by login name) and ends all of that user's sessions.
// False when the company has no such user.
bool reset_password(store::Db& db, int64_t empresa_id, const std::string& username, const std::string& password);

}  // namespace tw::domain

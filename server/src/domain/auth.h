// Passwords (argon2id), session secrets (random, stored only as hashes) and login throttling.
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
// Rotates both secrets when the refresh token is valid and its user still active.
std::optional<std::pair<SessionUser, NewSession>> refresh_session(store::Db& db, const std::string& refresh_token,
                                                                  int session_ttl, int refresh_ttl);
void end_session(store::Db& db, const std::string& session_token, const std::string& refresh_token);
void end_user_sessions(store::Db& db, int64_t user_id, std::optional<std::string> keep_session_token = {});
// Sets the password of a company's user (by login name) and ends all of that user's sessions.
// False when the company has no such user.
bool reset_password(store::Db& db, int64_t empresa_id, const std::string& username, const std::string& password);

// Failed logins per (company code, username, address): at most kMaxFailures in kWindowSeconds.
constexpr int kMaxLoginFailures = 5;
constexpr int kLoginWindowSeconds = 15 * 60;
std::string throttle_key(const std::string& codigo, const std::string& username, const std::string& address);
bool login_blocked(store::Db& db, const std::string& key);
void record_login_failure(store::Db& db, const std::string& key);
void clear_login_failures(store::Db& db, const std::string& key);

}  // namespace tw::domain

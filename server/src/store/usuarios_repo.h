// Users and their page flags: rows of `usuarios` and `permissoes`, never a password hash out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/db.h"
#include "store/paging.h"

namespace tw::store::usuarios {

struct Usuario {
  int64_t id = 0;
  std::string nome, email, username, is_active, created_at, updated_at, updated_by;
};

struct Filtro {
  std::string busca;      // part of the name, e-mail or login
  std::string is_active;  // "Y", "N" or empty for both
};

using Pagina = store::Pagina<Usuario>;

std::optional<Usuario> find(Db& db, int64_t empresa, int64_t id);
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging);
// Another user of the company with this login (username_key), other than `except`.
bool login_taken(Db& db, int64_t empresa, const std::string& username_key, int64_t except = 0);

// A new active user; answers its id. The password comes already hashed.
struct Novo {
  std::string nome, email, username, senha_hash;
};
int64_t insert(Db& db, int64_t empresa, const Novo& novo, const std::string& quando, const std::string& autor);

struct Campos {
  std::string nome, email, username, username_key, is_active;
};
void update(Db& db, int64_t empresa, int64_t id, const Campos& campos, const std::string& quando,
            const std::string& autor);
void set_active(Db& db, int64_t id, const std::string& flag);
void set_password_hash(Db& db, int64_t id, const std::string& hash);
// The password set from outside the company (the `user reset-password` subcommand), stamped.
void reset_password_hash(Db& db, int64_t id, const std::string& hash, const std::string& quando,
                         const std::string& autor);
void remove(Db& db, int64_t empresa, int64_t id);

// The login's row: id, company, hash and state. nullopt for an unknown login.
struct Credencial {
  int64_t id = 0, empresa_id = 0;
  std::string senha_hash, is_active;
};
std::optional<Credencial> credential(Db& db, int64_t empresa, const std::string& username_key);

// A user's stored page flags, by codPagina (pages never set are absent).
struct Flag {
  std::string flag, created_at, updated_at, updated_by;
};
std::map<int64_t, Flag> flags(Db& db, int64_t user_id);
void upsert_flag(Db& db, int64_t empresa, int64_t user_id, int64_t cod_pagina, const std::string& flag,
                 const std::string& quando, const std::string& autor);

}  // namespace tw::store::usuarios

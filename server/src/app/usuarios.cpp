/*
 * Manages the users of a company together with the sessions that depend on them. Logins are
 * compared by the key from username_key, not by the text typed. Passwords are hashed before a
 * transaction opens, while the login check and the writes share it. A new password or an inactive
 * state also deletes sessions within that same transaction.
 */
#include "app/usuarios.h"

#include "domain/auth.h"
#include "domain/clock.h"
#include "domain/usuarios.h"
#include "store/sessoes_repo.h"

namespace tw::app::usuarios {

namespace repo = store::usuarios;

namespace {
Recusa nao_encontrado() { return {404, "Usuário não encontrado."}; }
Recusa login_em_uso() { return {409, "Já existe um usuário com este username."}; }
}  // namespace

repo::Pagina listar(store::Db& db, int64_t empresa, const repo::Filtro& filtro, const store::PageRequest& pagina) {
  return repo::list(db, empresa, filtro, pagina);
}

Resultado<Usuario> obter(store::Db& db, int64_t empresa, int64_t id) {
  if (auto u = repo::find(db, empresa, id)) return *u;
  return nao_encontrado();
}

Resultado<Usuario> criar(store::Db& db, const Ator& ator, const Novo& novo) {
  // argon2id before the transaction: on SQLite the transaction holds the one writer.
  const std::string hash = domain::hash_password(novo.senha);
  auto id = em_transacao(db, [&]() -> Resultado<int64_t> {
    if (repo::login_taken(db, ator.empresa_id, domain::username_key(novo.username))) return login_em_uso();
    int64_t id =
        repo::insert(db, ator.empresa_id, {novo.nome, novo.email, novo.username, hash}, domain::now_iso(), ator.nome);
    // The insert is given no state, so an inactive user takes a second write, inside the
    // transaction so that both go together.
    if (!novo.ativo) repo::set_active(db, id, "N");
    return id;
  });
  if (auto* no = domain::recusa_de(id)) return *no;
  return obter(db, ator.empresa_id, std::get<int64_t>(id));
}

Resultado<Feito> alterar(store::Db& db, const Ator& ator, int64_t id, const Alteracao& a, bool proprio,
                         const std::string& sessao_em_uso) {
  auto atual = repo::find(db, ator.empresa_id, id);
  if (!atual) return nao_encontrado();
  // Starts from the stored record and lays the sent fields over it. The empty fourth value is
  // username_key, filled in below once the final username is known.
  repo::Campos c{a.nome.value_or(atual->nome), a.email.value_or(atual->email), atual->username, {}, atual->is_active};
  // On the caller's own record a username or state that was sent is ignored, not refused.
  if (!proprio) {
    c.username = a.username.value_or(atual->username);
    c.is_active = a.ativo.value_or(atual->is_active);
  }
  c.username_key = domain::username_key(c.username);
  if (!proprio && id == ator.user_id && c.is_active == "N")
    return Recusa{400, "Você não pode desativar o próprio usuário."};
  // argon2id before the transaction: on SQLite the transaction holds the one writer.
  const std::optional<std::string> hash = a.senha ? std::optional(domain::hash_password(*a.senha)) : std::nullopt;

  return em_transacao(db, [&]() -> Resultado<Feito> {
    // A new spelling that yields the same key is no change of login and skips the lookup.
    if (c.username_key != domain::username_key(atual->username) &&
        repo::login_taken(db, ator.empresa_id, c.username_key, id))
      return login_em_uso();
    repo::update(db, ator.empresa_id, id, c, domain::now_iso(), ator.nome);
    if (hash) {
      repo::set_password_hash(db, id, *hash);
      // A new password ends the user's other sessions; the caller keeps the one in use.
      store::sessoes::delete_of_user(
          db, id, id == ator.user_id ? std::optional(domain::token_hash(sessao_em_uso)) : std::nullopt);
    }
    // No session is kept here, so this also covers a request that changes the password and
    // deactivates at once.
    if (c.is_active == "N") store::sessoes::delete_of_user(db, id);
    return Feito{};
  });
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t id) {
  if (!repo::find(db, ator.empresa_id, id)) return nao_encontrado();
  // Comparing ids is enough, since the lookup above already tied this id to the caller's company.
  if (id == ator.user_id) return Recusa{400, "Você não pode excluir o próprio usuário."};
  repo::remove(db, ator.empresa_id, id);
  return Feito{};
}

}  // namespace tw::app::usuarios

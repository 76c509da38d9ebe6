/*
 * Runs the price table operations of one company, answering 404 where the company has no such
 * table. Writes are followed by a read through obter, so callers receive the stored record.
 * Removal and price replacement do their checks and their write in one transaction, and a refusal
 * returns before the write is reached.
 */
#include "app/tabelacoes.h"

#include "domain/clock.h"
#include "store/produtos_repo.h"

namespace tw::app::tabelacoes {

namespace repo = store::tabelacoes;

namespace {
Recusa nao_encontrada() { return {404, "Tabela de preço não encontrada."}; }
// Shared ending of both refusals in excluir, starting with a space because it is joined to a
// sentence. As a plain C string it needs a std::string on the other side of the +.
constexpr const char* kOcultar = " e não pode ser excluída. Para ocultá-la, marque-a como Inativa.";
}  // namespace

repo::Pagina listar(store::Db& db, int64_t empresa, const repo::Filtro& filtro, const store::PageRequest& pagina) {
  return repo::list(db, empresa, filtro, pagina);
}

std::vector<Tabela> ativas(store::Db& db, int64_t empresa) { return repo::active(db, empresa); }

Resultado<Tabela> obter(store::Db& db, int64_t empresa, int64_t cod) {
  if (auto t = repo::find(db, empresa, cod)) return *t;
  return nao_encontrada();
}

Resultado<Tabela> criar(store::Db& db, const Ator& ator, const catalogo::Tabelacao& t) {
  int64_t cod = repo::insert(db, ator.empresa_id, t, domain::now_iso(), ator.nome);
  return obter(db, ator.empresa_id, cod);
}

Resultado<Tabela> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Tabelacao& t) {
  if (repo::update(db, ator.empresa_id, cod, t, domain::now_iso(), ator.nome) == 0) return nao_encontrada();
  return obter(db, ator.empresa_id, cod);
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod) {
  return em_transacao(db, [&]() -> Resultado<Feito> {
    if (!repo::exists(db, ator.empresa_id, cod)) return nao_encontrada();
    // The count goes into the message: 3 linked customers give "vinculada a 3 cliente(s)".
    if (auto clientes = repo::customers_linked(db, cod); clientes > 0)
      return Recusa{409, "Esta tabela está vinculada a " + std::to_string(clientes) + " cliente(s)" + kOcultar};
    if (repo::used_in_orders(db, ator.empresa_id, cod))
      return Recusa{409, std::string("Esta tabela já foi usada em pedidos") + kOcultar};
    repo::remove(db, ator.empresa_id, cod);
    return Feito{};
  });
}

Resultado<Tabela> trocar_precos(store::Db& db, const Ator& ator, int64_t cod,
                                const std::vector<catalogo::PrecoProduto>& precos) {
  auto feito = em_transacao(db, [&]() -> Resultado<Feito> {
    if (!repo::exists(db, ator.empresa_id, cod)) return nao_encontrada();
    // The whole list is checked before anything is replaced, so one unknown product leaves the old
    // prices as they were.
    for (auto& p : precos)
      if (!store::produtos::exists(db, ator.empresa_id, p.codProduto))
        return Recusa{400, "Produto " + std::to_string(p.codProduto) + " não encontrado."};
    repo::replace_prices(db, cod, precos, domain::now_iso(), ator.nome);
    return Feito{};
  });
  // The transaction answers a Feito, not a Tabela, so its refusal is handed over by hand.
  if (auto* no = domain::recusa_de(feito)) return *no;
  return obter(db, ator.empresa_id, cod);
}

}  // namespace tw::app::tabelacoes

#include "app/clientes.h"

#include "domain/clock.h"
#include "domain/money.h"
#include "store/tabelacoes_repo.h"

namespace tw::app::clientes {

namespace repo = store::clientes;

namespace {

Recusa nao_encontrado() { return {404, "Cliente não encontrado."}; }
constexpr const char* kOcultar = " e não pode ser excluído. Para ocultá-lo, marque-o como Inativo.";

// The company's default price table: its active table with the lowest key, created as
// "Tabela Padrão" when the company has none, so a customer always ends with one linked table.
int64_t tabela_padrao(store::Db& db, const Ator& ator) {
  if (auto cod = store::tabelacoes::first_active(db, ator.empresa_id)) return *cod;
  catalogo::Tabelacao padrao{"Tabela Padrão", "A", "", std::nullopt, true};
  return store::tabelacoes::insert(db, ator.empresa_id, padrao, domain::now_iso(), ator.nome);
}

std::optional<Recusa> gravar_tabelas(store::Db& db, const Ator& ator, int64_t cod,
                                     std::vector<catalogo::Vinculo> tabelas) {
  if (tabelas.empty()) tabelas.push_back({tabela_padrao(db, ator), true});
  // Every linked table must be one of the company's.
  for (auto& t : tabelas)
    if (!store::tabelacoes::exists(db, ator.empresa_id, t.codTabelacao))
      return Recusa{400, "Tabela de preços " + std::to_string(t.codTabelacao) + " não encontrada."};
  repo::replace_links(db, ator.empresa_id, cod, tabelas);
  return std::nullopt;
}

// Addresses: the list sent is the customer's whole list. Stored ones not sent are deleted, or
// only hidden when an order still points at them (its delivery history must keep the address).
std::optional<Recusa> gravar_enderecos(store::Db& db, int64_t empresa, int64_t cod,
                                       const std::vector<catalogo::Endereco>& lista) {
  auto existentes = repo::address_ids(db, cod);
  std::set<int64_t> mantidos;
  for (auto& e : lista) {
    if (e.codEndereco > 0) {
      if (!existentes.count(e.codEndereco))
        return Recusa{400, "Endereço " + std::to_string(e.codEndereco) + " não pertence a este cliente."};
      repo::update_address(db, e);
      mantidos.insert(e.codEndereco);
    } else {
      repo::insert_address(db, empresa, cod, e);
    }
  }
  for (auto id : existentes) {
    if (mantidos.count(id)) continue;
    if (repo::address_in_use(db, empresa, id))
      repo::hide_address(db, id);
    else
      repo::delete_address(db, id);
  }
  return std::nullopt;
}

}  // namespace

repo::Pagina listar(store::Db& db, int64_t empresa, const repo::Filtro& filtro, const store::PageRequest& pagina) {
  return repo::list(db, empresa, filtro, pagina);
}

repo::Pagina buscar(store::Db& db, int64_t empresa, const std::string& texto, const store::PageRequest& pagina) {
  return repo::list_active(db, empresa, texto, pagina);
}

Resultado<Completo> obter(store::Db& db, int64_t empresa, int64_t cod) {
  auto c = repo::find(db, empresa, cod);
  if (!c) return nao_encontrado();
  return Completo{*c, repo::addresses(db, cod), repo::links(db, cod)};
}

Resultado<Completo> criar(store::Db& db, const Ator& ator, const catalogo::Cliente& c) {
  auto cod = em_transacao(db, [&]() -> Resultado<int64_t> {
    int64_t id = repo::insert(db, ator.empresa_id, c, domain::now_iso(), ator.nome);
    if (auto no = gravar_enderecos(db, ator.empresa_id, id, c.enderecos)) return *no;
    if (auto no = gravar_tabelas(db, ator, id, c.tabelas)) return *no;
    return id;
  });
  if (auto* no = domain::recusa_de(cod)) return *no;
  return obter(db, ator.empresa_id, std::get<int64_t>(cod));
}

Resultado<Completo> alterar(store::Db& db, const Ator& ator, int64_t cod, const catalogo::Cliente& c,
                            bool com_enderecos, bool com_tabelas) {
  auto feito = em_transacao(db, [&]() -> Resultado<Feito> {
    // `creditos` is left alone: the form sends back the balance it loaded, which would undo
    // top-ups and balance payments made since.
    if (repo::update(db, ator.empresa_id, cod, c, domain::now_iso(), ator.nome) == 0) return nao_encontrado();
    if (com_enderecos)
      if (auto no = gravar_enderecos(db, ator.empresa_id, cod, c.enderecos)) return *no;
    if (com_tabelas)
      if (auto no = gravar_tabelas(db, ator, cod, c.tabelas)) return *no;
    return Feito{};
  });
  if (auto* no = domain::recusa_de(feito)) return *no;
  return obter(db, ator.empresa_id, cod);
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t cod) {
  return em_transacao(db, [&]() -> Resultado<Feito> {
    auto c = repo::find(db, ator.empresa_id, cod);
    if (!c) return nao_encontrado();
    if (repo::has_orders(db, ator.empresa_id, cod))
      return Recusa{409, std::string("Este cliente possui pedidos") + kOcultar};
    if (repo::has_payments(db, ator.empresa_id, cod))
      return Recusa{409, std::string("Este cliente possui pagamentos registrados") + kOcultar};
    if (c->creditos_cents > 0)
      return Recusa{409,
                    "Este cliente possui saldo de créditos (" + domain::format_brl(c->creditos_cents) + ")" + kOcultar};
    try {
      repo::remove(db, ator.empresa_id, cod);
    } catch (const store::DbError& e) {
      if (!e.fk_violation) throw;
      return Recusa{409, std::string("Este cliente possui registros vinculados (pagamentos)") + kOcultar};
    }
    return Feito{};
  });
}

}  // namespace tw::app::clientes

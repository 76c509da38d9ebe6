#include "app/pedidos.h"

#include <map>

#include "app/pagamentos.h"
#include "domain/clock.h"
#include "domain/etapas.h"
#include "domain/fuso.h"
#include "domain/money.h"
#include "store/clientes_repo.h"
#include "store/company_data.h"
#include "store/pedido_historico.h"
#include "store/produtos_repo.h"
#include "store/tabelacoes_repo.h"

namespace tw::app::pedidos {

namespace repo = store::pedidos;
namespace historico_repo = store::pedido_historico;

namespace {

Recusa nao_encontrado() { return {404, "Pedido não encontrado."}; }
Recusa item_nao_encontrado(int64_t item, int64_t rol) {
  return {404, "Item " + std::to_string(item) + " não encontrado no pedido #" + std::to_string(rol) + "."};
}

// Lines take stage changes while the order is in the shop. An order released at the conference
// with pieces still in production keeps those pieces moving until they are ready, or they would be
// stranded where no screen can reach them; its ready pieces do not change any more.
std::optional<Recusa> checar_em_estoque(const Pedido& p) {
  if (p.flg_situacao_pedido == "C") return Recusa{409, "O pedido está cancelado: as etapas dos itens não mudam mais."};
  return std::nullopt;
}
bool saiu(const Pedido& p) { return p.flg_situacao_pedido == "S"; }
Recusa saida_pronta() { return {409, "O pedido já saiu (Saída): as etapas dos itens prontos não mudam mais."}; }

}  // namespace

timeline::OffsetFn fuso(store::Db& db, int64_t empresa) {
  return tw::fuso::offset(store::get_setting(db, empresa, "fuso.horario").value_or(tw::fuso::kPadrao));
}

repo::Pagina listar(store::Db& db, int64_t empresa, repo::Filtro filtro, const repo::Ordem& ordem) {
  filtro.rotulos = filtro.busca.empty() ? std::vector<std::string>{} : pedido::situacoesComRotulo(filtro.busca);
  return repo::list(db, empresa, filtro, ordem);
}

Resultado<Detalhe> obter(store::Db& db, int64_t empresa, int64_t rol) {
  auto p = repo::find(db, empresa, rol);
  if (!p) return nao_encontrado();
  Detalhe d{std::move(p->pedido), std::move(p->itens), std::nullopt};
  auto cli = clientes::obter(db, empresa, d.pedido.cod_cliente);
  if (!domain::recusa_de(cli)) d.cliente = std::get<clientes::Completo>(std::move(cli));
  return d;
}

int64_t proximo_rol(store::Db& db, int64_t empresa) { return store::peek_counter(db, empresa, "rol"); }

Resultado<Detalhe> criar(store::Db& db, const Ator& ator, const pedido::NovoPedido& novo,
                         const std::optional<std::string>& prazo) {
  const int64_t empresa = ator.empresa_id;
  // A new order: none of its writes changes an answer kept for another order, nor a list of
  // orders of another status than E.
  store::OrderScope escopo(store::OrderScope::kNova, store::kListasSemSituacao | store::kListasDaSituacaoE);
  auto rol = em_transacao(db, [&]() -> Resultado<int64_t> {
    auto cli = store::clientes::find(db, empresa, novo.codCliente);
    if (!cli) return Recusa{400, "Cliente não encontrado."};
    if (cli->is_active != "Y") return Recusa{400, "Cliente inativo: reative-o antes de lançar pedidos."};
    if (novo.codEndereco && !repo::address_active(db, *novo.codEndereco, novo.codCliente))
      return Recusa{400, "Endereço de entrega não encontrado entre os endereços ativos do cliente."};
    if (novo.codTabelacao && !store::tabelacoes::exists(db, empresa, *novo.codTabelacao))
      return Recusa{400, "Tabela de preços não encontrada."};
    std::map<int64_t, std::string> nomes;
    for (auto& l : novo.linhas) {
      if (l.lotePeso() || nomes.count(l.codProduto)) continue;
      auto pr = store::produtos::find(db, empresa, l.codProduto);
      if (!pr) return Recusa{400, "Produto " + std::to_string(l.codProduto) + " não encontrado."};
      nomes[l.codProduto] = pr->des_produto;
    }

    // The per-company counter row is updated inside this transaction: concurrent creators
    // queue on it (SQLite: the write lock of BEGIN IMMEDIATE; PostgreSQL: its row lock), and a
    // rollback gives the number back, so committed orders carry consecutive numbers.
    int64_t numero = store::next_counter(db, empresa, "rol");
    escopo.set_rol(numero);
    auto agora = domain::now_iso();
    const auto& usuario = ator.nome;
    repo::insert(db, empresa,
                 {numero, novo.codCliente, cli->nome, novo.codEndereco, novo.codTabelacao, novo.totalCents, prazo,
                  novo.flgFormaEntrega, novo.observacao},
                 agora, usuario);
    for (auto& l : novo.linhas)
      repo::insert_item(db, empresa, numero, l, l.lotePeso() ? "Lote de Roupas (por Peso)" : nomes[l.codProduto]);
    const std::string obs = "Pedido criado";
    historico_repo::registrar(db, empresa, numero, "STATUS_PEDIDO", std::nullopt, "E", usuario, obs, agora);
    historico_repo::registrar(db, empresa, numero, "STATUS_PAGAMENTO", std::nullopt, "P", usuario, obs, agora);
    historico_repo::registrar(db, empresa, numero, "STATUS_FORMA_ENTREGA", std::nullopt, novo.flgFormaEntrega, usuario,
                              obs, agora);
    historico_repo::registrar(db, empresa, numero, "VALOR_TOTAL", std::nullopt, domain::reais(novo.totalCents).dump(),
                              usuario, obs, agora);
    repo::insert_delivery(db, empresa, numero, novo.flgFormaEntrega, novo.codEndereco, std::string(), usuario, agora);
    return numero;
  });
  if (auto* no = domain::recusa_de(rol)) return *no;
  return obter(db, empresa, std::get<int64_t>(rol));
}

Resultado<Detalhe> alterar(store::Db& db, const Ator& ator, int64_t rol, const Campos& campos) {
  store::OrderScope escopo(rol);
  auto feito = em_transacao(db, [&]() -> Resultado<Feito> {
    if (!repo::lock(db, ator.empresa_id, rol)) return nao_encontrado();
    repo::update(db, ator.empresa_id, rol, campos.prazo, campos.observacao, domain::now_iso(), ator.nome);
    return Feito{};
  });
  if (auto* no = domain::recusa_de(feito)) return *no;
  return obter(db, ator.empresa_id, rol);
}

Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t rol) {
  store::OrderScope escopo(rol);  // the order and its own open charges
  return em_transacao(db, [&]() -> Resultado<Feito> {
    if (!repo::lock(db, ator.empresa_id, rol)) return nao_encontrado();
    if (repo::has_approved_payment(db, ator.empresa_id, rol))
      return Recusa{409, "Este pedido possui pagamentos aprovados e não pode ser excluído. Estorne-os antes."};
    repo::hide(db, ator.empresa_id, rol, domain::now_iso(), ator.nome);
    // A charge left open would still take the customer's money for an order that is gone.
    tw::pagamentos::cancelarAbertas(db, ator.empresa_id, rol, ator.nome, "Pedido excluído.");
    return Feito{};
  });
}

Resultado<Feito> mudar_status(store::Db& db, const Ator& ator, int64_t rol, const std::string& novo,
                              const std::string& observacao) {
  // The order moves between the lists of two statuses and within the orders that follow the
  // status; a list of no status keeps its orders and their order. A cancellation also closes the
  // order's open charges, which changes its payment: every list.
  store::OrderScope escopo(
      rol, novo == "C" ? store::kTodasAsListas : store::kTodasAsListas & ~unsigned{store::kListasSemSituacao});
  return em_transacao(db, [&]() -> Resultado<Feito> {
    auto atual = repo::lock(db, ator.empresa_id, rol);
    if (!atual) return nao_encontrado();
    const auto& de = atual->flg_situacao_pedido;
    if (auto r = pedido::checarMudancaStatus(de, novo, observacao)) return *r;
    auto agora = domain::now_iso();
    // Leaving E completes the order: out of the shop or cancelled.
    repo::set_situacao(db, ator.empresa_id, rol, novo, agora, ator.nome);
    historico_repo::registrar(db, ator.empresa_id, rol, "STATUS_PEDIDO", de, novo, ator.nome, observacao, agora);
    if (novo == "C") tw::pagamentos::cancelarAbertas(db, ator.empresa_id, rol, ator.nome, "Pedido cancelado.");
    return Feito{};
  });
}

Resultado<Feito> mudar_entrega(store::Db& db, const Ator& ator, int64_t rol, const std::string& nova,
                               std::optional<int64_t> end, const std::string& observacao) {
  if (auto r = pedido::checarFormaEntrega(nova, end)) return *r;
  if (nova != "E") end.reset();
  store::OrderScope escopo(rol);
  return em_transacao(db, [&]() -> Resultado<Feito> {
    auto atual = repo::lock(db, ator.empresa_id, rol);
    if (!atual) return nao_encontrado();
    if (end && !repo::address_active(db, *end, atual->cod_cliente))
      return Recusa{400, "O endereço informado não é um endereço ativo do cliente deste pedido."};
    auto agora = domain::now_iso();
    repo::set_forma_entrega(db, ator.empresa_id, rol, nova, end, agora, ator.nome);
    repo::insert_delivery(db, ator.empresa_id, rol, nova, end, observacao, ator.nome, agora);
    historico_repo::registrar(db, ator.empresa_id, rol, "STATUS_FORMA_ENTREGA", atual->flg_forma_entrega, nova,
                              ator.nome, observacao, agora);
    return Feito{};
  });
}

Resultado<std::vector<Entrega>> entregas(store::Db& db, int64_t empresa, int64_t rol) {
  if (!repo::active(db, empresa, rol)) return nao_encontrado();
  return repo::deliveries(db, empresa, rol);
}

Resultado<Historico> historico(store::Db& db, int64_t empresa, int64_t rol, const std::string& tipo) {
  if (!repo::active(db, empresa, rol)) return nao_encontrado();
  return Historico{repo::history(db, empresa, rol, tipo), fuso(db, empresa)};
}

Resultado<bool> mover_item(store::Db& db, const Ator& ator, int64_t rol, int64_t item, const std::string& nova,
                           const std::string& observacao) {
  store::OrderScope escopo(rol, 0);  // a line's stage: no list changes but for the order's own row
  return em_transacao(db, [&]() -> Resultado<bool> {
    auto ped = repo::lock(db, ator.empresa_id, rol);
    if (!ped) return nao_encontrado();
    if (auto no = checar_em_estoque(*ped)) return *no;
    auto linha = repo::item_stage(db, ator.empresa_id, rol, item);
    if (!linha) return item_nao_encontrado(item, rol);
    auto atual = std::string(etapas::etapaEfetiva(linha->flg_etapa));
    if (saiu(*ped) && atual == "P") return saida_pronta();
    auto d = etapas::decidir(linha->flg_tipo_servico, atual, nova, static_cast<int>(item));
    if (d.recusa) return *d.recusa;
    // The conference checks ready pieces too: a piece already at P is accepted as checked,
    // and nothing is written, since it did not move ("Pronto → Pronto" would say it did).
    if (*d.efeito == etapas::Efeito::Reconfere) return false;
    auto agora = domain::now_iso();
    repo::move_item(db, ator.empresa_id, rol, item, atual, nova, ator.nome, observacao, agora);
    repo::touch(db, ator.empresa_id, rol, agora, ator.nome);
    return true;
  });
}

Resultado<std::vector<int64_t>> mover_itens(store::Db& db, const Ator& ator, int64_t rol, const std::string& nova,
                                            const std::optional<std::set<int64_t>>& escolhidos,
                                            const std::string& observacao) {
  store::OrderScope escopo(rol, 0);  // the lines' stages: no list changes but for the order's own row
  return em_transacao(db, [&]() -> Resultado<std::vector<int64_t>> {
    auto ped = repo::lock(db, ator.empresa_id, rol);
    if (!ped) return nao_encontrado();
    if (auto no = checar_em_estoque(*ped)) return *no;
    auto linhas = repo::item_stages(db, ator.empresa_id, rol);
    std::set<int64_t> existentes;
    for (auto& l : linhas) existentes.insert(l.item);
    if (escolhidos)
      for (auto i : *escolhidos)
        if (!existentes.count(i)) return item_nao_encontrado(i, rol);
    std::vector<std::pair<int64_t, std::string>> mover;
    std::vector<std::string> recusas;
    for (auto& l : linhas) {
      if (escolhidos && !escolhidos->count(l.item)) continue;
      auto atual = std::string(etapas::etapaEfetiva(l.flg_etapa));
      if (atual == nova || (saiu(*ped) && atual == "P")) continue;
      auto d = etapas::decidir(l.flg_tipo_servico, atual, nova, static_cast<int>(l.item));
      if (d.recusa) {
        if (d.recusa->status == 400) return Recusa{400, d.recusa->mensagem};
        recusas.push_back(d.recusa->mensagem);
      } else {
        mover.emplace_back(l.item, atual);
      }
    }
    if (!recusas.empty()) {
      std::string msg = "Nenhuma etapa foi alterada. ";
      for (size_t i = 0; i < recusas.size() && i < 5; ++i) msg += (i ? " " : "") + recusas[i];
      if (recusas.size() > 5) msg += " (e mais " + std::to_string(recusas.size() - 5) + ")";
      return Recusa{409, msg};
    }
    if (mover.empty() && saiu(*ped)) return saida_pronta();
    if (mover.empty()) return Recusa{409, "Todos os itens escolhidos já estão em " + etapas::rotulo(nova) + "."};
    auto agora = domain::now_iso();
    std::vector<int64_t> movidos;
    for (auto& [item, de] : mover) {
      repo::move_item(db, ator.empresa_id, rol, item, de, nova, ator.nome, observacao, agora);
      movidos.push_back(item);
    }
    repo::touch(db, ator.empresa_id, rol, agora, ator.nome);
    return movidos;
  });
}

Resultado<HistoricoEtapas> historico_etapas(store::Db& db, int64_t empresa, int64_t rol, std::optional<int64_t> item) {
  if (!repo::active(db, empresa, rol)) return nao_encontrado();
  if (item && !repo::item_exists(db, empresa, rol, *item)) return item_nao_encontrado(*item, rol);
  return HistoricoEtapas{repo::stage_history(db, empresa, rol, item), fuso(db, empresa)};
}

}  // namespace tw::app::pedidos

// /api/Dashboard/v1/resumo: the month's figures, computed here.
#include "api/pedidos_repo.h"
#include "domain/clock.h"
#include "domain/dashboard.h"
#include "domain/money.h"
#include "http/api.h"

namespace tw::api::dashboard {
namespace {

using http::Ctx;
using http::json;

constexpr int kRecentes = 10;

void resumo(Ctx& c) {
    auto& db = c.db();
    const auto zona = pedidos::fuso(db, c.empresa_id);
    auto ref = http::trim(c.query("refMes"));
    if (ref.empty()) ref = tw::dashboard::mesAtual(domain::now_epoch() * 1000, zona);
    auto janela = tw::dashboard::janela(ref, zona);
    if (!janela) http::bad_request("Mês de referência inválido: use AAAA-MM.");
    auto inicio = timeline::isoUtc(janela->inicioMs).substr(0, 19) + "Z";
    auto fim = timeline::isoUtc(janela->fimMs).substr(0, 19) + "Z";
    int64_t e = c.empresa_id;

    int64_t andamento = db.scalar_i64("SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ? "
                                      "AND flg_situacao_pedido = 'E'", {e});
    // Order payments approved in the month (balance top-ups carry no order and are prepayments),
    // less the refunds made in the month.
    int64_t aprovados = db.scalar_i64(
        "SELECT COALESCE(SUM(valor_cents), 0) FROM pagamento_transacoes WHERE empresa_id = ? AND rol IS NOT NULL "
        "AND status IN ('APROVADO', 'ESTORNADO') AND dta_confirmacao >= ? AND dta_confirmacao < ?", {e, inicio, fim});
    int64_t estornos = db.scalar_i64(
        "SELECT COALESCE(SUM(valor_cents), 0) FROM pagamento_transacoes WHERE empresa_id = ? AND rol IS NOT NULL "
        "AND status = 'ESTORNADO' AND updated_at >= ? AND updated_at < ?", {e, inicio, fim});
    int64_t ativos = db.scalar_i64("SELECT COUNT(*) FROM clientes WHERE empresa_id = ? AND is_active = 'Y'", {e});

    json recentes = json::array();
    for (auto& r : db.query(std::string("SELECT ") + pedidos::kColunas + " FROM pedidos WHERE empresa_id = ? AND is_active = 'Y' "
                            "ORDER BY dta_emissao DESC, rol DESC LIMIT ?", {e, int64_t{kRecentes}})) {
        auto p = pedidos::pedido_json(r);
        recentes.push_back({{"rol", p["rol"]}, {"nomeCliente", p["nomeCliente"]}, {"dtaPrazo", p["dtaPrazo"]},
                            {"valorTotal", p["valorTotal"]}, {"flgSituacaoPagamento", p["flgSituacaoPagamento"]},
                            {"desFlgSituacaoPagamento", p["desFlgSituacaoPagamento"]},
                            {"flgSituacaoPedido", p["flgSituacaoPedido"]}, {"desFlgSituacaoPedido", p["desFlgSituacaoPedido"]},
                            {"dtaEmissao", p["dtaEmissao"]}});
    }
    c.ok({{"refMes", janela->refMes},
          {"kpis", {{"pedidosEmAndamento", andamento},
                    {"faturamentoMensal", domain::reais(aprovados - estornos)},
                    {"clientesAtivos", ativos}}},
          {"pedidosRecentes", recentes}});
}

const http::Routes rotas{{{"GET", "/api/Dashboard/v1/resumo", resumo}}};

}  // namespace
}  // namespace tw::api::dashboard

/*
 * Supplies the dashboard with counts and raw dated movements for one company, leaving any grouping
 * by period to the caller.
 */
#include "store/dashboard.h"

namespace tw::store::dashboard {

// Adds up stored totals instead of counting orders; COALESCE gives 0 when no row matches.
int64_t pedidos_em_andamento(Db& db, int64_t empresa) {
  return db.scalar_i64(
      "SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ? "
      "AND flg_situacao_pedido = 'E'",
      {empresa});
}

int64_t clientes_ativos(Db& db, int64_t empresa) {
  return db.scalar_i64("SELECT COUNT(*) FROM clientes WHERE empresa_id = ? AND is_active = 'Y'", {empresa});
}

// A refunded payment counts twice: 5000 cents confirmed in March and refunded in April give +5000
// in March and -5000 in April. The start is included and the end is not, so adjoining ranges never
// share a movement.
std::vector<MovimentoReceita> movimentos_receita(Db& db, int64_t empresa, const std::string& inicio,
                                                 const std::string& fim) {
  std::vector<MovimentoReceita> out;
  for (auto& r :
       db.query("SELECT dta_confirmacao AS quando, valor_cents FROM pagamento_transacoes WHERE empresa_id = ? "
                "AND rol IS NOT NULL AND status IN ('APROVADO', 'ESTORNADO') "
                "AND dta_confirmacao >= ? AND dta_confirmacao < ?",
                {empresa, inicio, fim}))
    out.push_back({r.str("quando"), r.i64("valor_cents")});
  // For refunds, updated_at serves as the refund date.
  for (auto& r : db.query("SELECT updated_at AS quando, valor_cents FROM pagamento_transacoes WHERE empresa_id = ? "
                          "AND rol IS NOT NULL AND status = 'ESTORNADO' AND updated_at >= ? AND updated_at < ?",
                          {empresa, inicio, fim}))
    out.push_back({r.str("quando"), -r.i64("valor_cents")});
  return out;
}

std::vector<std::string> emissoes_pedidos(Db& db, int64_t empresa, const std::string& inicio, const std::string& fim) {
  std::vector<std::string> out;
  for (auto& r : db.query("SELECT dta_emissao FROM pedidos WHERE empresa_id = ? AND is_active = 'Y' "
                          "AND dta_emissao >= ? AND dta_emissao < ?",
                          {empresa, inicio, fim}))
    out.push_back(r.str("dta_emissao"));
  return out;
}

}  // namespace tw::store::dashboard

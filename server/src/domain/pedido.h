#pragma once
// Order rules: code sets and labels, the create body, totals in cents, line numbering and
// status transitions. Pure: no storage, no HTTP.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/recusa.h"

namespace tw::pedido {

using tw::domain::Recusa;

// ---- code sets -------------------------------------------------------------------------
enum class Conjunto { SituacaoPedido, SituacaoPagamento, FormaEntrega, TipoServico, Cor, TipoAlteracao };

// Label of a code, or nullopt when the code is not in the set.
std::optional<std::string_view> rotulo(Conjunto conjunto, std::string_view codigo);
// Label for display: unknown codes come back as themselves, a missing one as "—".
std::string descricao(Conjunto conjunto, std::string_view codigo);
bool valido(Conjunto conjunto, std::string_view codigo);
// The order statuses (E, S, C in that order) whose label holds `texto`, ignoring case and the
// accents of Portuguese, so "saida" finds "Saída".
std::vector<std::string> situacoesComRotulo(std::string_view texto);

// ---- money -----------------------------------------------------------------------------
// A price or total as orders and the catalogue take it: a JSON number of reais (parsed by
// domain/money.h), from 0 up to kPrecoMaximoCentavos; nullopt otherwise.
std::optional<std::int64_t> preco(const nlohmann::json& valor);

// Ceilings of what a laundry order can hold: a unit, kilo or lot price up to R$ 100.000,00 and an
// order total up to R$ 1.000.000,00. Far beyond any ticket; they keep typing slips (an amount
// pasted into the price) and sums of cents from becoming absurd.
inline constexpr std::int64_t kPrecoMaximoCentavos = 100'000'00;
inline constexpr std::int64_t kTotalMaximoCentavos = 1'000'000'00;
// Text bounds of an order, the same on create and update.
inline constexpr std::size_t kMaxMarca = 100;
inline constexpr std::size_t kMaxObservacao = 2000;
inline constexpr std::size_t kMaxUrl = 1000;
// A picture address: empty, http(s), or a picture uploaded to this server (/api/Storage/arquivos/...).
// Anything else (javascript:, data:, file:, spaces or quotes) is refused.
bool urlImagemAceita(std::string_view url);

// ---- create body -----------------------------------------------------------------------
struct Linha {
  int item = 0;                 // 1..n product lines, then the weight lots
  std::int64_t codProduto = 0;  // 0 for a weight lot
  std::string marca, cor = "BRANCO", descricaoCor, urlFoto;
  std::string flgTipoServico = "LS";
  std::int64_t precoCents = 0;  // the line's price; a weight lot's total
  int quantidade = 1;
  std::optional<double> peso;  // weight lots only (kg)
  std::optional<std::int64_t> precoKgCents;
  bool lotePeso() const { return codProduto == 0; }
};

struct NovoPedido {
  std::int64_t codCliente = 0;
  std::optional<std::int64_t> codEndereco, codTabelacao;
  std::string flgFormaEntrega = "R";
  std::optional<std::string> dtaPrazo;  // ISO-8601 as sent
  std::string observacao;
  std::vector<Linha> linhas;    // already numbered
  std::int64_t totalCents = 0;  // computed here, never taken from the body
};

// Reads and checks a create body: codes, amounts, lines; numbers the lines and computes the
// total, refusing a `valorTotal` that differs from it by more than half a cent.
// Customer/address/product existence is checked by the caller against the store.
struct Resultado {
  std::optional<NovoPedido> pedido;
  std::optional<Recusa> recusa;
};
Resultado lerNovoPedido(const nlohmann::json& body);

// Sum of price x quantity over all lines, in cents.
std::int64_t totalLinhas(const std::vector<Linha>& linhas);
// Product lines 1..n in entry order, then the weight lots.
void numerarLinhas(std::vector<Linha>& linhas);

// ---- status changes --------------------------------------------------------------------
// Only E -> S and E -> C; S and C are final; C needs a note.
std::optional<Recusa> checarMudancaStatus(std::string_view atual, std::string_view novo, std::string_view observacao);
std::optional<Recusa> checarFormaEntrega(std::string_view nova, std::optional<std::int64_t> codEndereco);

}  // namespace tw::pedido

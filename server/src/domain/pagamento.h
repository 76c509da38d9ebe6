#pragma once
// Payment rules that decide what is stored: method and status codes, the money
// conversions, the order's payment situation, cash change, refunds and the checks
// a payment must pass before it is recorded. Money is integer cents throughout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "domain/recusa.h"

namespace tw::pagamento {

// ---- codes and labels ------------------------------------------------------

// Methods accepted on the wire. MANUAL is the method of an amount recorded with a
// hand-set payment situation in the order details.
inline constexpr std::string_view kCredito = "CREDITO";
inline constexpr std::string_view kDebito = "DEBITO";
inline constexpr std::string_view kPix = "PIX";
inline constexpr std::string_view kDinheiro = "DINHEIRO";
inline constexpr std::string_view kSaldo = "SALDO";
inline constexpr std::string_view kManual = "MANUAL";

inline constexpr std::string_view kPendente = "PENDENTE";
inline constexpr std::string_view kProcessando = "PROCESSANDO";
inline constexpr std::string_view kAprovado = "APROVADO";
inline constexpr std::string_view kCancelado = "CANCELADO";
inline constexpr std::string_view kEstornado = "ESTORNADO";
inline constexpr std::string_view kTimeout = "TIMEOUT";
inline constexpr std::string_view kErro = "ERRO";
// Money the provider took for a charge the order could no longer receive (order cancelled or
// deleted, already paid, or beyond what was owed): never revenue, to be given back.
inline constexpr std::string_view kEstornoPendente = "ESTORNO_PENDENTE";

// Label of a method code ("Cartão de Crédito"...); nullopt for an unknown code.
std::optional<std::string_view> rotuloForma(std::string_view forma);
// Label of a status code ("Aguardando"...); nullopt for an unknown code.
std::optional<std::string_view> rotuloStatus(std::string_view status);
bool formaValida(std::string_view forma);
bool statusValido(std::string_view status);
// APROVADO, CANCELADO, ESTORNADO, TIMEOUT, ERRO and ESTORNO_PENDENTE are final, except
// APROVADO -> ESTORNADO through a refund, and a provider's late approval of a CANCELADO or
// TIMEOUT charge (the customer did pay).
bool statusFinal(std::string_view status);
// Card brands the charge dialog offers.
bool bandeiraValida(std::string_view bandeira);

// ---- money -----------------------------------------------------------------

// Largest amount one payment may carry: R$ 10.000.000,00. Far beyond a laundry
// ticket, and keeps every sum of cents well inside 64 bits.
inline constexpr std::int64_t kValorMaximoCentavos = 1'000'000'000;

// Parsing and formatting amounts: domain/money.h.

// ---- payment situation -----------------------------------------------------

inline constexpr char kSituacaoPendente = 'P';
inline constexpr char kSituacaoConcluido = 'C';
inline constexpr char kSituacaoIncompleto = 'I';
inline constexpr char kPedidoCancelado = 'C';  // order status, not payment situation

// All paid: C; part paid: I; nothing paid: P.
char situacaoPorValores(std::int64_t totalCentavos, std::int64_t pagoCentavos);
bool situacaoValida(std::string_view codigo);

// What an order still owes. A situation set to C by hand for less than the total
// is a discount: nothing is owed any more.
struct EstadoPedido {
  std::int64_t totalCentavos = 0;
  std::int64_t pagoCentavos = 0;  // approved, not refunded
  char situacaoPedido = 'E';      // flgSituacaoPedido
  char situacaoPagamento = 'P';   // flgSituacaoPagamento
};
std::int64_t pendenteCentavos(const EstadoPedido& pedido);

// Why a provider's approval of `valorCentavos` cannot pay the order as it stands now, so it is
// kept as ESTORNO_PENDENTE; nullopt when it pays it.
std::optional<std::string> motivoEstorno(const EstadoPedido& pedido, bool pedidoAtivo, std::int64_t valorCentavos);

struct Resumo {
  std::int64_t totalCentavos;
  std::int64_t pagoCentavos;
  std::int64_t pendenteCentavos;  // never below 0
};
Resumo resumo(const EstadoPedido& pedido);

// ---- checks before recording ----------------------------------------------

using tw::domain::Recusa;

// An approved payment of an order confirmed by the operator.
struct RegistroManual {
  std::string forma;
  std::int64_t valorCentavos = 0;  // what the client sent (for cash: handed over)
  int parcelas = 1;
  std::optional<std::string> bandeira;
};

struct PlanoRegistro {
  std::int64_t valorCentavos = 0;  // what the order is paid with
  int parcelas = 1;
  std::optional<std::string> bandeira;
  // Cash handed over beyond what was owed: kept apart, never counted as paid.
  std::optional<std::int64_t> valorEntregueCentavos;
  std::optional<std::int64_t> trocoCentavos;
};

// Decides what a manual registration records, or why it is refused. The balance
// itself is checked later, atomically, by the store.
std::variant<PlanoRegistro, Recusa> planejarRegistro(const EstadoPedido& pedido, const RegistroManual& registro);

// A PIX charge for an order: same checks as a PIX registration.
std::optional<Recusa> validarCobranca(const EstadoPedido& pedido, std::int64_t valorCentavos);

// The paid amount given with a hand-set payment situation (recorded as MANUAL).
// Checked against the amounts alone: the operator may be closing a discount.
std::optional<Recusa> validarPagamentoInformado(const EstadoPedido& pedido, std::int64_t valorCentavos);

// A balance top-up: cash, PIX or card only.
std::optional<Recusa> validarRecarga(std::string_view forma, std::int64_t valorCentavos);

// Only an approved transaction can be refunded.
std::optional<Recusa> validarEstorno(std::string_view statusAtual);

// ---- request bodies ----------------------------------------------------------

// Each reads its fields in turn and refuses (400, unless a rule above says otherwise) at the
// first one that is missing or wrong.

// POST registrar-manual: {pedidoRol, formaPagamento, valor, parcelas?, bandeira?, observacao?}.
struct PedidoRegistro {
  std::int64_t rol = 0;
  RegistroManual registro;
  std::optional<std::string> observacao;
};
tw::domain::Resultado<PedidoRegistro> lerRegistro(const nlohmann::json& body);

// POST cobrar: {pedidoRol, valor, formaPagamento? (PIX only)}.
struct PedidoCobranca {
  std::int64_t rol = 0;
  std::int64_t valorCentavos = 0;
};
tw::domain::Resultado<PedidoCobranca> lerCobranca(const nlohmann::json& body);

// POST adicionar-saldo: {formaPagamento, valor, observacao?}, checked by validarRecarga.
struct Recarga {
  std::string forma;
  std::int64_t valorCentavos = 0;
  std::optional<std::string> observacao;
};
tw::domain::Resultado<Recarga> lerRecarga(const nlohmann::json& body);

// PATCH of an order's payment situation: {novoStatus: P|C|I, valorPago?, comprovantePagamento?}.
struct SituacaoManual {
  char nova = kSituacaoPendente;
  std::optional<std::int64_t> valorCentavos;
  std::optional<std::string> comprovante;
};
tw::domain::Resultado<SituacaoManual> lerSituacaoManual(const nlohmann::json& body);

}  // namespace tw::pagamento

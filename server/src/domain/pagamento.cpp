/*
 * Decides what may be paid, charged, topped up or refunded on an order, without touching storage.
 * Request bodies go through the ler functions at the end, which check shape and limits and yield
 * typed values; the planning and validating functions then weigh those values against the order's
 * state. Amounts are cents throughout. A refusal is a returned value carrying an HTTP status and a
 * message, 400 for bad input and 409 for a conflict with the current state. Inside the readers it
 * travels as an exception that lendo turns back into a value.
 */
#include "domain/pagamento.h"

#include <algorithm>
#include <array>
#include <utility>

#include "domain/money.h"
#include "domain/texto.h"

namespace tw::pagamento {

namespace {

struct Rotulo {
  std::string_view codigo;
  std::string_view rotulo;
};

// This table also defines what formaValida accepts. It includes kManual, which planejarRegistro
// and validarRecarga refuse.
constexpr std::array<Rotulo, 6> kFormas{{
    {kCredito, "Cartão de Crédito"},
    {kDebito, "Cartão de Débito"},
    {kPix, "PIX"},
    {kDinheiro, "Dinheiro"},
    {kSaldo, "Saldo/Crédito"},
    {kManual, "Registro manual"},
}};

constexpr std::array<Rotulo, 8> kStatus{{
    {kPendente, "Aguardando"},
    {kProcessando, "Processando"},
    {kAprovado, "Aprovado"},
    {kCancelado, "Cancelado"},
    {kEstornado, "Estornado"},
    {kTimeout, "Tempo Esgotado"},
    {kErro, "Erro"},
    {kEstornoPendente, "Estorno pendente"},
}};

constexpr std::array<std::string_view, 6> kBandeiras{"VISA", "MASTERCARD", "ELO", "AMEX", "HIPERCARD", "OUTRO"};

// Linear search, fine for tables this small. The returned view points at a string literal, so it
// outlives the call.
template <std::size_t N>
std::optional<std::string_view> procurar(const std::array<Rotulo, N>& tabela, std::string_view codigo) {
  for (const auto& r : tabela)
    if (r.codigo == codigo) return r.rotulo;
  return std::nullopt;
}

Recusa acimaDoPendente(std::int64_t valor, std::int64_t pendente) {
  return {409, "O valor informado (" + tw::domain::format_brl(valor) + ") é maior que o valor pendente (" +
                   tw::domain::format_brl(pendente) + ")."};
}

// The caller passes the amount owed, because validarCobranca and validarPagamentoInformado work it
// out differently. Cancellation is tested first, so a cancelled order with nothing owed still gets
// the message about cancelling.
std::optional<Recusa> checarPedido(const EstadoPedido& pedido, std::int64_t pendente) {
  if (pedido.situacaoPedido == kPedidoCancelado) return Recusa{409, "Pedido cancelado não aceita pagamento."};
  if (pendente <= 0) return Recusa{409, "Este pedido não possui valor pendente."};
  return std::nullopt;
}

std::optional<Recusa> checarValor(std::int64_t centavos) {
  if (centavos <= 0) return Recusa{400, "O valor deve ser maior que zero."};
  if (centavos > kValorMaximoCentavos) return Recusa{400, "Valor acima do permitido."};
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> rotuloForma(std::string_view forma) { return procurar(kFormas, forma); }

std::optional<std::string_view> rotuloStatus(std::string_view status) { return procurar(kStatus, status); }

bool formaValida(std::string_view forma) { return rotuloForma(forma).has_value(); }
bool statusValido(std::string_view status) { return rotuloStatus(status).has_value(); }

bool statusFinal(std::string_view status) {
  // Leaves out kPendente and kProcessando, the two states still in progress. An unknown code is
  // not final either.
  return status == kAprovado || status == kCancelado || status == kEstornado || status == kTimeout || status == kErro ||
         status == kEstornoPendente;
}

bool bandeiraValida(std::string_view bandeira) {
  return std::find(kBandeiras.begin(), kBandeiras.end(), bandeira) != kBandeiras.end();
}

char situacaoPorValores(std::int64_t totalCentavos, std::int64_t pagoCentavos) {
  // Tested before the total, so an order worth 0 with nothing paid is pending, not concluded. For
  // a total of 10000, paying 4000 is incomplete and 10000 or more is concluded.
  if (pagoCentavos <= 0) return kSituacaoPendente;
  if (pagoCentavos >= totalCentavos) return kSituacaoConcluido;
  return kSituacaoIncompleto;
}

bool situacaoValida(std::string_view codigo) { return codigo == "P" || codigo == "C" || codigo == "I"; }

std::int64_t pendenteCentavos(const EstadoPedido& pedido) {
  // An order marked as concluded owes nothing even if the recorded payments fall short of its
  // total. Otherwise overpayment is held at 0 instead of going negative.
  if (pedido.situacaoPagamento == kSituacaoConcluido) return 0;
  return std::max<std::int64_t>(0, pedido.totalCentavos - pedido.pagoCentavos);
}

// Says why an amount has to go back to the customer, or nullopt when the order can absorb it. The
// first reason that applies wins, so a deleted order is reported as such whatever it owes.
std::optional<std::string> motivoEstorno(const EstadoPedido& pedido, bool pedidoAtivo, std::int64_t valorCentavos) {
  if (!pedidoAtivo) return "Pedido excluído: devolver o valor ao cliente.";
  if (pedido.situacaoPedido == kPedidoCancelado) return "Pedido cancelado: devolver o valor ao cliente.";
  const std::int64_t pendente = pendenteCentavos(pedido);
  if (pendente <= 0) return "Pedido já quitado: devolver o valor ao cliente.";
  if (valorCentavos > pendente)
    return "Valor acima do pendente (" + tw::domain::format_brl(pendente) + "): devolver o valor ao cliente.";
  return std::nullopt;
}

Resumo resumo(const EstadoPedido& pedido) {
  return {pedido.totalCentavos, pedido.pagoCentavos, pendenteCentavos(pedido)};
}

// Checks run from the input alone to the order's state, so a malformed amount gives 400 even on a
// cancelled order. The plan holds what to record, which for cash can be less than what was handed
// over.
std::variant<PlanoRegistro, Recusa> planejarRegistro(const EstadoPedido& pedido, const RegistroManual& registro) {
  const std::string& forma = registro.forma;
  if (forma != kCredito && forma != kDebito && forma != kPix && forma != kDinheiro && forma != kSaldo)
    return Recusa{400, "Forma de pagamento inválida."};
  if (auto r = checarValor(registro.valorCentavos)) return *r;
  const std::int64_t pendente = pendenteCentavos(pedido);
  if (auto r = checarPedido(pedido, pendente)) return *r;

  PlanoRegistro plano;
  plano.valorCentavos = registro.valorCentavos;
  // Instalments matter only for credit; for other forms the received number is neither checked nor
  // copied into the plan.
  if (forma == kCredito) {
    if (registro.parcelas < 1 || registro.parcelas > 12) return Recusa{400, "Número de parcelas inválido (de 1 a 12)."};
    plano.parcelas = registro.parcelas;
  }
  // A card brand is optional, and one sent with a form other than credit or debit is dropped
  // without an error.
  if ((forma == kCredito || forma == kDebito) && registro.bandeira && !registro.bandeira->empty()) {
    if (!bandeiraValida(*registro.bandeira)) return Recusa{400, "Bandeira de cartão inválida."};
    plano.bandeira = registro.bandeira;
  }

  if (registro.valorCentavos > pendente) {
    if (forma != kDinheiro) return acimaDoPendente(registro.valorCentavos, pendente);
    // Cash beyond what is owed is change handed back, not revenue.
    plano.valorCentavos = pendente;
    // With 3000 owed and 5000 handed over in cash, the plan records 3000 as paid, 5000 as received
    // and 2000 as change. Both extra fields are left untouched when the cash does not exceed the
    // debt.
    plano.valorEntregueCentavos = registro.valorCentavos;
    plano.trocoCentavos = registro.valorCentavos - pendente;
  }
  return plano;
}

std::optional<Recusa> validarCobranca(const EstadoPedido& pedido, std::int64_t valorCentavos) {
  if (auto r = checarValor(valorCentavos)) return r;
  const std::int64_t pendente = pendenteCentavos(pedido);
  if (auto r = checarPedido(pedido, pendente)) return r;
  if (valorCentavos > pendente) return acimaDoPendente(valorCentavos, pendente);
  return std::nullopt;
}

std::optional<Recusa> validarPagamentoInformado(const EstadoPedido& pedido, std::int64_t valorCentavos) {
  if (auto r = checarValor(valorCentavos)) return r;
  // Uses the plain difference instead of pendenteCentavos, so the concluded mark is ignored: with
  // a total of 10000, 6000 paid and the order marked concluded, 4000 can still be reported here,
  // while validarCobranca would refuse it.
  const std::int64_t pendente = std::max<std::int64_t>(0, pedido.totalCentavos - pedido.pagoCentavos);
  if (auto r = checarPedido(pedido, pendente)) return r;
  if (valorCentavos > pendente) return acimaDoPendente(valorCentavos, pendente);
  return std::nullopt;
}

std::optional<Recusa> validarRecarga(std::string_view forma, std::int64_t valorCentavos) {
  // kSaldo is left out: a balance cannot be topped up from itself.
  if (forma != kDinheiro && forma != kPix && forma != kCredito && forma != kDebito)
    return Recusa{400, "Forma de pagamento inválida para recarga de saldo."};
  return checarValor(valorCentavos);
}

// Only an approved transaction can be refunded. A repeated refund gets its own message, which
// tells a second request apart from one made too early.
std::optional<Recusa> validarEstorno(std::string_view statusAtual) {
  if (statusAtual == kAprovado) return std::nullopt;
  if (statusAtual == kEstornado) return Recusa{409, "Esta transação já foi estornada."};
  return Recusa{409, "Somente transações aprovadas podem ser estornadas."};
}

// ---- request bodies ----------------------------------------------------------

namespace {

using nlohmann::json;

// The first wrong field ends the reading.
struct Recusada {
  Recusa recusa;
};
// noreturn matters to the readers below: after a failed test they go on to use the iterator or
// optional as valid.
[[noreturn]] void invalido(std::string mensagem) { throw Recusada{{400, std::move(mensagem)}}; }

// Runs a reader and turns a thrown Recusada into the refusal side of the result. Other exceptions
// pass through to the caller.
template <class F>
auto lendo(F&& ler) -> tw::domain::Resultado<decltype(ler())> {
  try {
    return ler();
  } catch (Recusada& r) {
    return std::move(r.recusa);
  }
}

std::int64_t lerValor(const json& body, const char* campo) {
  auto it = body.find(campo);
  if (it == body.end() || it->is_null()) invalido("Informe o valor.");
  auto cents = tw::domain::parse_cents(*it);
  if (!cents) invalido("Valor inválido.");
  // Tested after rounding to cents, so 0.004 becomes 0 and is refused.
  if (*cents <= 0) invalido("O valor deve ser maior que zero.");
  if (*cents > kValorMaximoCentavos) invalido("Valor acima do permitido.");
  return *cents;
}

std::int64_t lerRol(const json& body) {
  auto it = body.find("pedidoRol");
  // The order of the tests matters: get runs only once the field is known to exist and hold an
  // integer. A body that is not an object finds no field and ends in the same message.
  if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0)
    invalido("Informe o ROL do pedido.");
  return it->get<std::int64_t>();
}

std::string lerForma(const json& body) {
  auto it = body.find("formaPagamento");
  if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    invalido("Informe a forma de pagamento.");
  return it->get<std::string>();
}

std::optional<std::string> lerTexto(const json& body, const char* campo, std::size_t max) {
  auto it = body.find(campo);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) invalido(std::string("Campo ") + campo + " inválido.");
  // Trimmed before the checks, so text of spaces alone counts as absent. The limit is in bytes,
  // and an accented letter takes two in UTF-8.
  std::string t = tw::domain::trim(it->get<std::string>());
  if (t.empty()) return std::nullopt;
  if (t.size() > max) invalido(std::string("Campo ") + campo + " muito longo.");
  return t;
}

}  // namespace

tw::domain::Resultado<PedidoRegistro> lerRegistro(const json& body) {
  return lendo([&] {
    PedidoRegistro p;
    p.rol = lerRol(body);
    p.registro.forma = lerForma(body);
    p.registro.valorCentavos = lerValor(body, "valor");
    if (auto it = body.find("parcelas"); it != body.end() && !it->is_null()) {
      if (!it->is_number_integer()) invalido("Número de parcelas inválido (de 1 a 12).");
      const auto n = it->get<std::int64_t>();
      // Out-of-range counts become 0, which planejarRegistro refuses for credit. Without this,
      // narrowing to int could turn 4294967297 into a plausible 1.
      p.registro.parcelas = (n < 0 || n > 1000) ? 0 : static_cast<int>(n);
    }
    p.registro.bandeira = lerTexto(body, "bandeira", 20);
    p.observacao = lerTexto(body, "observacao", 500);
    return p;
  });
}

tw::domain::Resultado<PedidoCobranca> lerCobranca(const json& body) {
  return lendo([&] {
    PedidoCobranca p;
    p.rol = lerRol(body);
    p.valorCentavos = lerValor(body, "valor");
    // The field may be missing or null. A value of another type compares unequal to the text and
    // is refused too.
    if (auto it = body.find("formaPagamento"); it != body.end() && !it->is_null() && *it != "PIX")
      invalido("Cobrança disponível apenas para PIX.");
    return p;
  });
}

tw::domain::Resultado<Recarga> lerRecarga(const json& body) {
  return lendo([&] {
    Recarga r;
    r.forma = lerForma(body);
    r.valorCentavos = lerValor(body, "valor");
    // Throws the rule's own refusal, so its status and message reach the caller unchanged.
    if (auto no = validarRecarga(r.forma, r.valorCentavos)) throw Recusada{*no};
    r.observacao = lerTexto(body, "observacao", 500);
    return r;
  });
}

tw::domain::Resultado<SituacaoManual> lerSituacaoManual(const json& body) {
  return lendo([&] {
    if (!body.is_object()) invalido("Corpo da requisição inválido.");
    auto it = body.find("novoStatus");
    if (it == body.end() || !it->is_string() || !situacaoValida(it->get<std::string>()))
      invalido("Situação de pagamento inválida (P, C ou I).");
    SituacaoManual s;
    // situacaoValida accepted only one-letter codes, so the first character is the whole code.
    s.nova = it->get<std::string>()[0];
    // The amount is optional, but once given it obeys the same limits as a payment, so 0 is
    // refused.
    if (auto v = body.find("valorPago"); v != body.end() && !v->is_null())
      s.valorCentavos = lerValor(body, "valorPago");
    s.comprovante = lerTexto(body, "comprovantePagamento", 200);
    return s;
  });
}

}  // namespace tw::pagamento

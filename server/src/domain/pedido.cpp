/*
 * Turns the JSON body of a new order into a checked, numbered and totalled NovoPedido, and decides
 * which status and delivery changes an existing order accepts. Small field readers check the JSON
 * types, lerLinha builds one line from them, and lerNovoPedido runs everything in order and stops
 * at the first refusal. The code tables serve both validation and display, through rotulo, so a
 * code is valid exactly when it has a label. Nothing here keeps state between calls or touches
 * storage.
 */
#include "domain/pedido.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "domain/money.h"
#include "domain/texto.h"

namespace tw::pedido {

using nlohmann::json;

namespace {

// A stored code and the label shown for it. Adding a row to a table makes the code valid and gives
// it a label at once.
struct Par {
  std::string_view codigo, rotulo;
};

// The same letter means different things across tables: C is Cancelado for an order and Concluído
// for its payment. Lookups therefore need the Conjunto as well as the code.
constexpr Par kSituacaoPedido[] = {{"E", "Estoque"}, {"S", "Saída"}, {"C", "Cancelado"}};
constexpr Par kSituacaoPagamento[] = {{"P", "Pendente"}, {"C", "Concluído"}, {"I", "Incompleto"}};
// N has a label so it can be displayed, but checarFormaEntrega does not accept it as a choice.
constexpr Par kFormaEntrega[] = {{"R", "Retirada"}, {"E", "Entrega"}, {"N", "Não se aplica"}};
constexpr Par kTipoServico[] = {{"LS", "Lavagem Simples (ou Agua)"},
                                {"SE", "Lavagem a Seco"},
                                {"AP", "Apenas Passadoria"},
                                {"LP", "Lavagem + Passadoria"}};
constexpr Par kCor[] = {{"BRANCO", "Branco"},
                        {"PRETO", "Preto"},
                        {"AZUL_MARINHO", "Azul Marinho"},
                        {"AZUL_CLARO", "Azul Claro"},
                        {"VERMELHO", "Vermelho"},
                        {"VERDE", "Verde"},
                        {"AMARELO", "Amarelo"},
                        {"ROSA", "Rosa"},
                        {"CINZA", "Cinza"},
                        {"MARROM", "Marrom"},
                        {"BEGE", "Bege"},
                        {"LARANJA", "Laranja"},
                        {"ROXO", "Roxo"},
                        {"OUTRA", "Outra"}};
constexpr Par kTipoAlteracao[] = {{"STATUS_PEDIDO", "Status do pedido"},
                                  {"STATUS_PAGAMENTO", "Situação do pagamento"},
                                  {"STATUS_FORMA_ENTREGA", "Forma de entrega"},
                                  {"VALOR_TOTAL", "Valor total"}};

// Exact, case-sensitive scan of one table. The returned view points at a string literal, so it
// stays valid for the life of the program.
template <size_t N>
std::optional<std::string_view> find(const Par (&t)[N], std::string_view c) {
  for (auto& p : t)
    if (p.codigo == c) return p.rotulo;
  return std::nullopt;
}

constexpr std::int64_t kMaxCents = kPrecoMaximoCentavos;

// Every refusal built here is a 400. A Resultado carries either the order or the refusal, with the
// other half empty.
Resultado recusa(std::string msg) { return {std::nullopt, Recusa{400, std::move(msg)}}; }

// Optional text field: absent or null gives the fallback; any other non-string is an error, and
// so is a text longer than `max` bytes.
bool texto(const json& obj, const char* key, std::string& out, std::string& erro, std::size_t max = 100) {
  // On an absent or null field `out` is left untouched, so the caller sets the fallback beforehand
  // by initialising the variable.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) {
    erro = std::string("Campo '") + key + "' deve ser texto.";
    return false;
  }
  // The size counts bytes, and an accented letter takes two in UTF-8, so accented text reaches the
  // limit with fewer letters.
  if (it->get_ref<const std::string&>().size() > max) {
    erro = std::string("Campo '") + key + "' muito longo (máximo " + std::to_string(max) + " caracteres).";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Reads an optional whole number, leaving `out` untouched when the field is absent or null. A
// float with no fraction is accepted, so 3.0 reads as 3, while 3.5 and the text "3" are refused.
bool inteiro(const json& obj, const char* key, std::optional<std::int64_t>& out, std::string& erro) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (it->is_number_integer() || it->is_number_unsigned()) {
    out = it->get<std::int64_t>();
    return true;
  }
  if (it->is_number_float()) {
    double d = it->get<double>();
    // The finite and range checks must come before the cast, because converting an out-of-range
    // double to an integer is undefined. Below 9e15 a double still represents each whole number
    // exactly.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
      out = static_cast<std::int64_t>(d);
      return true;
    }
  }
  erro = std::string("Campo '") + key + "' deve ser um número inteiro.";
  return false;
}

// One line from either list. `lote` selects the weight-lot reading.
std::optional<std::string> lerLinha(const json& j, bool lote, Linha& l) {
  if (!j.is_object()) return "Cada item do pedido deve ser um objeto.";
  std::string erro;
  std::optional<std::int64_t> cod, qtd;
  // The || chains stop at the first failing reader, so `erro` holds the message of that field and
  // is not overwritten by a later one.
  if (!inteiro(j, "codProduto", cod, erro) || !inteiro(j, "quantidade", qtd, erro)) return erro;
  if (!texto(j, "marca", l.marca, erro, kMaxMarca) || !texto(j, "cor", l.cor, erro) ||
      !texto(j, "descricaoCor", l.descricaoCor, erro) || !texto(j, "urlFoto", l.urlFoto, erro, kMaxUrl) ||
      !texto(j, "flgTipoServico", l.flgTipoServico, erro))
    return erro;
  if (!urlImagemAceita(l.urlFoto))
    return "Endereço da foto inválido: use um endereço http(s) ou uma imagem enviada a este servidor.";
  // A weight lot has no product, so a codProduto sent with it is ignored, though it must still be
  // a whole number to get past the reader above.
  l.codProduto = lote ? 0 : cod.value_or(0);
  if (!lote && l.codProduto <= 0) return "Informe o produto de cada item do pedido.";
  // Defaults are applied before validation, so an empty code is read as LS here and as BRANCO for
  // the colour, while an unknown code is refused.
  if (l.flgTipoServico.empty()) l.flgTipoServico = "LS";
  if (!valido(Conjunto::TipoServico, l.flgTipoServico)) return "Tipo de serviço inválido: " + l.flgTipoServico + ".";
  if (l.cor.empty()) l.cor = "BRANCO";
  if (!valido(Conjunto::Cor, l.cor)) return "Cor inválida: " + l.cor + ".";
  // The free description only has meaning for the colour OUTRA; for a listed colour it is
  // discarded without an error.
  if (l.cor != "OUTRA") l.descricaoCor.clear();
  // The range is checked on the 64-bit value, before the narrowing to int below. A missing
  // quantity skips the check and becomes 1.
  if (qtd && (*qtd < 1 || *qtd > 10000)) return "Quantidade inválida em um item do pedido.";
  l.quantidade = static_cast<int>(qtd.value_or(1));
  auto p = j.find("preco");
  // A missing price counts as zero, but a price that is present and unusable is refused rather
  // than turned into zero.
  auto valor = (p == j.end() || p->is_null()) ? std::optional<std::int64_t>(0) : preco(*p);
  if (!valor) return "Preço inválido em um item do pedido.";
  l.precoCents = *valor;
  if (lote) {
    auto pe = j.find("peso");
    if (pe != j.end() && !pe->is_null()) {
      // The type test has to come first, since get<double> throws on a value that is not a number.
      // Zero is an accepted weight, and so is a missing one, stored as 0.0.
      if (!pe->is_number() || !std::isfinite(pe->get<double>()) || pe->get<double>() < 0 || pe->get<double>() > 100000)
        return "Peso inválido em um lote por peso.";
      l.peso = pe->get<double>();
    } else {
      l.peso = 0.0;
    }
    auto pk = j.find("precoKg");
    auto kg = (pk == j.end() || pk->is_null()) ? std::optional<std::int64_t>(0) : preco(*pk);
    if (!kg) return "Preço por quilo inválido em um lote por peso.";
    l.precoKgCents = *kg;
  }
  return std::nullopt;
}

}  // namespace

// Picks the table for the set. Without a default branch, a compiler with switch warnings on can
// point out a new Conjunto value that has no table.
std::optional<std::string_view> rotulo(Conjunto c, std::string_view codigo) {
  switch (c) {
    case Conjunto::SituacaoPedido:
      return find(kSituacaoPedido, codigo);
    case Conjunto::SituacaoPagamento:
      return find(kSituacaoPagamento, codigo);
    case Conjunto::FormaEntrega:
      return find(kFormaEntrega, codigo);
    case Conjunto::TipoServico:
      return find(kTipoServico, codigo);
    case Conjunto::Cor:
      return find(kCor, codigo);
    case Conjunto::TipoAlteracao:
      return find(kTipoAlteracao, codigo);
  }
  return std::nullopt;
}

// Text for display that never fails: an empty code gives a dash, and an unknown code is shown as
// it is.
std::string descricao(Conjunto c, std::string_view codigo) {
  if (codigo.empty()) return "—";
  if (auto r = rotulo(c, codigo)) return std::string(*r);
  return std::string(codigo);
}

bool valido(Conjunto c, std::string_view codigo) { return rotulo(c, codigo).has_value(); }

namespace {
// Lower-case and without the accents of Portuguese.
std::string dobrar(std::string_view s) {
  // Capital accented letters map straight to lower case, because the A-Z step below handles single
  // ASCII bytes only.
  static const std::pair<std::string_view, char> mapa[] = {
      {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"é", 'e'}, {"ê", 'e'}, {"í", 'i'}, {"ó", 'o'},
      {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"Á", 'a'}, {"É", 'e'}, {"Í", 'i'}, {"Ó", 'o'},
      {"Ú", 'u'}, {"Ç", 'c'}, {"Ã", 'a'}, {"Õ", 'o'}, {"Â", 'a'}, {"Ê", 'e'}, {"Ô", 'o'}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool feito = false;
    for (auto& [de, para] : mapa)
      if (s.substr(i, de.size()) == de) {
        out.push_back(para);
        i += de.size();
        feito = true;
        break;
      }
    if (feito) continue;
    char ch = s[i++];
    out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  return out;
}
}  // namespace

// Finds the order status codes whose label contains the text, ignoring case and accents. "SAI"
// gives only S, while "e" gives E and C, from "estoque" and "cancelado". An empty text is
// contained in each label, so it returns all three codes.
std::vector<std::string> situacoesComRotulo(std::string_view texto) {
  auto alvo = dobrar(texto);
  std::vector<std::string> out;
  for (auto cod : {"E", "S", "C"})
    if (dobrar(descricao(Conjunto::SituacaoPedido, cod)).find(alvo) != std::string::npos) out.push_back(cod);
  return out;
}

// Price in cents from a JSON number; text is refused even if it looks like an amount. Zero is
// allowed, while negative values and those above the cap give nullopt.
std::optional<std::int64_t> preco(const json& v) {
  if (!v.is_number()) return std::nullopt;
  auto c = tw::domain::parse_cents(v);
  if (!c || *c < 0 || *c > kMaxCents) return std::nullopt;
  return c;
}

// Sums unit price times quantity for both kinds of line. The weight and the price per kilo of a
// lot do not enter the total.
std::int64_t totalLinhas(const std::vector<Linha>& linhas) {
  std::int64_t t = 0;
  for (auto& l : linhas) t += l.precoCents * l.quantidade;
  return t;
}

// Numbers from 1 without gaps, products first and weight lots after them, leaving the vector's
// order alone. A lot followed by two products gets 3, 1, 2.
void numerarLinhas(std::vector<Linha>& linhas) {
  int n = 0;
  for (auto& l : linhas)
    if (!l.lotePeso()) l.item = ++n;
  for (auto& l : linhas)
    if (l.lotePeso()) l.item = ++n;
}

bool urlImagemAceita(std::string_view url) {
  if (url.empty()) return true;
  // Unsigned, so that bytes of accented letters are not negative and caught by the test for
  // control characters. Blanks, quotes, angle brackets and backslashes are refused anywhere in the
  // address.
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7F || ch == '"' || ch == '<' || ch == '>' || ch == '\\') return false;
  auto comeca = [&](std::string_view prefixo) {
    if (url.size() <= prefixo.size()) return false;
    for (std::size_t i = 0; i < prefixo.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefixo[i]) return false;
    return true;
  };
  return comeca("http://") || comeca("https://") || url.rfind("/api/Storage/arquivos/", 0) == 0;
}

// Reads the body in a fixed order: client, address and price table, codes, deadline, lines, then
// the total. The order matters to the client, who sees only the first problem. The partly built
// order is discarded on a refusal.
Resultado lerNovoPedido(const json& body) {
  if (!body.is_object()) return recusa("Corpo do pedido inválido.");
  NovoPedido p;
  std::string erro;
  std::optional<std::int64_t> cod;
  if (!inteiro(body, "codCliente", cod, erro)) return recusa(erro);
  if (!cod || *cod <= 0) return recusa("Informe o cliente do pedido.");
  p.codCliente = *cod;
  if (!inteiro(body, "codEndereco", p.codEndereco, erro) || !inteiro(body, "codTabelacao", p.codTabelacao, erro))
    return recusa(erro);
  // Zero is taken as "none chosen", the same as leaving the field out.
  if (p.codEndereco && *p.codEndereco == 0) p.codEndereco.reset();
  if (p.codTabelacao && *p.codTabelacao == 0) p.codTabelacao.reset();

  std::string situacao = "E", pagamento = "P";
  if (!texto(body, "flgSituacaoPedido", situacao, erro) || !texto(body, "flgSituacaoPagamento", pagamento, erro) ||
      !texto(body, "flgFormaEntrega", p.flgFormaEntrega, erro) ||
      !texto(body, "observacao", p.observacao, erro, kMaxObservacao))
    return recusa(erro);
  // A new order always starts in stock with nothing paid; payments move it later.
  if (!situacao.empty() && situacao != "E") return recusa("Um novo pedido deve começar com o status Estoque (E).");
  if (!pagamento.empty() && pagamento != "P")
    return recusa("Um novo pedido deve começar com a situação de pagamento Pendente (P).");
  if (p.flgFormaEntrega.empty()) p.flgFormaEntrega = "R";
  // Runs after the default R is applied, so a body with no delivery method needs no address, while
  // E without one is refused.
  if (auto r = checarFormaEntrega(p.flgFormaEntrega, p.codEndereco)) return {std::nullopt, r};
  // An address sent along with a pickup order is dropped, not refused.
  if (p.flgFormaEntrega == "R") p.codEndereco.reset();

  std::string prazo;
  if (!texto(body, "dtaPrazo", prazo, erro)) return recusa(erro);
  if (!prazo.empty()) p.dtaPrazo = prazo;  // parsed by the caller, which owns the clock helpers

  // Appends one list to the order's lines and stops at the first bad entry. Either list may be
  // absent; only both yielding no line is refused further down.
  auto lista = [&](const char* key, bool lote) -> std::optional<std::string> {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) return std::string("Campo '") + key + "' deve ser uma lista.";
    for (auto& j : *it) {
      Linha l;
      if (auto e = lerLinha(j, lote, l)) return e;
      p.linhas.push_back(std::move(l));
    }
    return std::nullopt;
  };
  if (auto e = lista("produtos", false)) return recusa(*e);
  if (auto e = lista("pesagens", true)) return recusa(*e);
  if (p.linhas.empty()) return recusa("O pedido deve ter ao menos um item.");
  if (p.linhas.size() > 1000) return recusa("O pedido tem itens demais (máximo 1000).");
  // Numbering and totalling need the complete set of lines, so they come after both lists and the
  // count check.
  numerarLinhas(p.linhas);
  p.totalCents = totalLinhas(p.linhas);
  if (p.totalCents > kTotalMaximoCentavos)
    return recusa("O total do pedido (" + tw::domain::format_brl(p.totalCents) + ") passa do limite de " +
                  tw::domain::format_brl(kTotalMaximoCentavos) + ".");

  // The client's total is optional and only compared; the stored total remains the sum computed
  // above.
  auto vt = body.find("valorTotal");
  if (vt != body.end() && !vt->is_null()) {
    if (!vt->is_number() || !std::isfinite(vt->get<double>())) return recusa("Campo 'valorTotal' deve ser um número.");
    double diff = std::fabs(vt->get<double>() * 100.0 - static_cast<double>(p.totalCents));
    // Allows half a cent plus a little floating-point noise. With lines adding up to 4590, a sent
    // 45.9 passes and 45.91 is off by a full cent and refused.
    if (diff > 0.5 + 1e-6) {
      // The sent value may itself be negative or above the cap, in which case there is no amount
      // to format and the message says so.
      auto informado = preco(*vt);
      return recusa("O valor total informado (" +
                    (informado ? tw::domain::format_brl(*informado) : std::string("inválido")) +
                    ") não confere com a soma dos itens (" + tw::domain::format_brl(p.totalCents) + ").");
    }
  }
  return {std::move(p), std::nullopt};
}

// Leaves an order in stock two moves: out (S), or cancelled (C) with a reason. S and C are end
// states, tested before the comparison with the new status, so repeating S on a delivered order
// gets the message about having left. A bad code or a missing reason is 400; a move the order's
// state forbids is 409.
std::optional<Recusa> checarMudancaStatus(std::string_view atual, std::string_view novo, std::string_view observacao) {
  if (!valido(Conjunto::SituacaoPedido, novo))
    return Recusa{400, "Status do pedido inválido: " + std::string(novo) + "."};
  if (atual == "S") return Recusa{409, "O pedido já saiu (Saída) e não aceita mudança de status."};
  if (atual == "C") return Recusa{409, "O pedido está cancelado e não pode ser reaberto."};
  if (novo == atual)
    return Recusa{409, "O pedido já está com o status " + descricao(Conjunto::SituacaoPedido, novo) + "."};
  // Stock to stock is already answered above, so this stops a return to E from a current status
  // other than the three known codes.
  if (novo == "E") return Recusa{409, "Um pedido não pode voltar ao status Estoque."};
  // Trimmed first, so a reason made only of blanks counts as missing.
  if (novo == "C" && tw::domain::trim(observacao).empty())
    return Recusa{400, "Observação é obrigatória para cancelamento"};
  return std::nullopt;
}

// Checks only that an address code was given for a delivery; whether it exists or belongs to the
// client is not looked up here.
std::optional<Recusa> checarFormaEntrega(std::string_view nova, std::optional<std::int64_t> codEndereco) {
  if (nova != "R" && nova != "E") return Recusa{400, "Forma de entrega inválida: use R (Retirada) ou E (Entrega)."};
  if (nova == "E" && (!codEndereco || *codEndereco <= 0))
    return Recusa{400, "Informe o endereço de entrega do cliente."};
  return std::nullopt;
}

}  // namespace tw::pedido

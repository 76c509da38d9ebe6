/*
 * Turns JSON request bodies into checked records for clients, products, price tables and the
 * prices inside a table. Each reader returns either the record or a refusal with status 400 and a
 * message for the user, stopping at the first problem it reports. Text and integer helpers write
 * their error into a string owned by the reader and return an empty value, so the reader must test
 * that string before it trusts the fields. Money and flags report failure through their return
 * value instead. Nothing here touches the database or keeps state between calls.
 */
#include "domain/catalogo.h"

#include <set>

#include "domain/documento.h"
#include "domain/texto.h"

namespace tw::catalogo {

using nlohmann::json;

namespace {

// The record is empty and the refusal filled; a successful reader returns the opposite pair.
template <class T>
Lido<T> erro(std::string msg) {
  return {std::nullopt, Recusa{400, std::move(msg)}};
}

// Optional text; a non-text value is reported through `falha`.
std::string texto(const json& o, const char* key, std::string& falha, size_t max = 500) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) {
    // Only the first failure is kept, so the message names the earliest bad field in reading
    // order.
    if (falha.empty()) falha = std::string("Campo '") + key + "' deve ser texto.";
    return {};
  }
  auto s = it->get<std::string>();
  // The limit counts bytes of the raw text, before any trimming by the caller. An overlong text is
  // still returned whole, and only `falha` tells that it must not be used.
  if (s.size() > max && falha.empty()) falha = std::string("Campo '") + key + "' é longo demais.";
  return s;
}

// An empty result means either absent or invalid; `falha` tells the two apart, so callers test it
// before reporting a missing code.
std::optional<std::int64_t> inteiro(const json& o, const char* key, std::string& falha) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<std::int64_t>();
  if (it->is_string()) {  // keys picked from option lists sometimes travel as text
    auto s = it->get<std::string>();
    // At most 17 digits get through, well inside 64 bits, so stoll cannot overflow. "0042" gives
    // 42, while "-5" and " 7" are refused. A negative JSON number does pass above, which is why
    // callers that need a positive code check for it.
    if (!s.empty() && s.size() < 18 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
  }
  if (falha.empty()) falha = std::string("Campo '") + key + "' deve ser um número inteiro.";
  return std::nullopt;
}

// Money field that may be absent; a present value must be a non-negative amount.
bool dinheiro(const json& o, const char* key, std::optional<std::int64_t>& out) {
  // Absent or null succeeds and leaves `out` as it was, so the caller can tell no price from a
  // price of 0.
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return true;
  out = pedido::preco(*it);
  return out.has_value();  // negative, not a number, or above pedido::kPrecoMaximoCentavos
}

}  // namespace

// An empty result means a value was sent but is not usable, such as "y" or the number 1. Missing,
// null and "" all give the fallback, so callers must test the optional before reading it.
std::optional<bool> flag(const json& o, const char* key, bool fallback) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return fallback;
  if (it->is_string()) {
    auto s = it->get<std::string>();
    if (s == "Y") return true;
    if (s == "N") return false;
    if (s.empty()) return fallback;
  }
  if (it->is_boolean()) return it->get<bool>();
  return std::nullopt;
}

// Text is read and normalised first, then required fields, documents, date, credits and finally
// the two lists are checked.
Lido<Cliente> lerCliente(const json& b) {
  if (!b.is_object()) return erro<Cliente>("Corpo do cliente inválido.");
  Cliente c;
  std::string f;
  c.nome = domain::trim(texto(b, "nome", f, 200));
  c.flgTipoCliente = texto(b, "flgTipoCliente", f, 1);
  // The limit of 20 leaves room for punctuation: "123.456.789-09" has 14 characters and is kept as
  // 11 digits.
  c.cpf = documento::soDigitos(texto(b, "cpf", f, 20));
  c.cnpj = documento::soDigitos(texto(b, "cnpj", f, 30));
  c.dtaNascimento = texto(b, "dtaNascimento", f, 30);
  c.telefone = domain::trim(texto(b, "telefone", f, 30));
  c.celular = domain::trim(texto(b, "celular", f, 30));
  c.email = domain::trim(texto(b, "email", f, 200));
  // Must precede the required-field checks: a name sent as a number reads as empty and would
  // otherwise be reported as missing.
  if (!f.empty()) return erro<Cliente>(f);
  if (c.nome.empty()) return erro<Cliente>("Nome é obrigatório");
  if (c.flgTipoCliente.empty()) c.flgTipoCliente = "F";
  if (c.flgTipoCliente != "F" && c.flgTipoCliente != "J")
    return erro<Cliente>("Tipo de cliente inválido: use F (Pessoa Física) ou J (Pessoa Jurídica).");
  if (!c.email.empty() && !domain::valid_email(c.email)) return erro<Cliente>("Email inválido");
  // Only the document matching the client type is validated, and it may be left empty; the other
  // one is kept as bare digits.
  if (c.flgTipoCliente == "F" && !c.cpf.empty() && !documento::cpfValido(c.cpf))
    return erro<Cliente>("CPF inválido: confira os dígitos.");
  if (c.flgTipoCliente == "J" && !c.cnpj.empty() && !documento::cnpjValido(c.cnpj))
    return erro<Cliente>("CNPJ inválido: confira os dígitos.");
  if (!c.dtaNascimento.empty()) {
    // Drops a time part, so "1990-05-20T00:00:00" becomes "1990-05-20". The test covers the length
    // and the two hyphens: "20/05/1990" also has 10 characters but fails at index 4.
    c.dtaNascimento = c.dtaNascimento.substr(0, 10);
    if (c.dtaNascimento.size() != 10 || c.dtaNascimento[4] != '-' || c.dtaNascimento[7] != '-')
      return erro<Cliente>("Data de nascimento inválida: use AAAA-MM-DD.");
  }
  std::optional<std::int64_t> cred;
  if (!dinheiro(b, "creditos", cred)) return erro<Cliente>("Créditos inválidos: informe um valor de 0 ou mais.");
  c.creditosCents = cred.value_or(0);
  auto ativo = flag(b, "isActive", true);
  if (!ativo) return erro<Cliente>("Campo 'isActive' deve ser Y ou N.");
  c.ativo = *ativo;

  if (auto it = b.find("lstEnderecos"); it != b.end() && !it->is_null()) {
    if (!it->is_array()) return erro<Cliente>("Campo 'lstEnderecos' deve ser uma lista.");
    for (auto& j : *it) {
      if (!j.is_object()) return erro<Cliente>("Endereço inválido.");
      Endereco e;
      // An address sent without a code gets 0. A malformed code also yields 0 here, but `f` then
      // refuses the client below.
      e.codEndereco = inteiro(j, "codEndereco", f).value_or(0);
      e.cep = documento::soDigitos(texto(j, "cep", f, 20));
      e.logradouro = domain::trim(texto(j, "logradouro", f, 200));
      e.numero = domain::trim(texto(j, "numero", f, 15));
      e.bairro = domain::trim(texto(j, "bairro", f, 120));
      e.cidade = domain::trim(texto(j, "cidade", f, 120));
      e.uf = texto(j, "uf", f, 2);
      e.complemento = domain::trim(texto(j, "complemento", f, 200));
      auto pad = flag(j, "flgEnderecoPadrao", false);
      auto at = flag(j, "isActive", true);
      if (!f.empty()) return erro<Cliente>(f);
      if (!pad || !at) return erro<Cliente>("Marcas de endereço devem ser Y ou N.");
      e.padrao = *pad;
      e.ativo = *at;
      if (e.uf.empty()) e.uf = "SP";
      if (e.logradouro.empty()) return erro<Cliente>("Logradouro é obrigatório");
      if (e.bairro.empty()) return erro<Cliente>("Bairro é obrigatório");
      if (e.cidade.empty()) return erro<Cliente>("Cidade é obrigatória");
      if (!e.cep.empty() && e.cep.size() != 8) return erro<Cliente>("CEP deve ter 8 dígitos.");
      c.enderecos.push_back(std::move(e));
    }
    int padroes = 0;
    for (auto& e : c.enderecos) padroes += e.padrao;
    if (padroes > 1) return erro<Cliente>("Apenas um endereço pode ser o padrão.");
    // With more than one mark already refused, this leaves every non-empty list with exactly one
    // default address.
    if (padroes == 0 && !c.enderecos.empty()) c.enderecos.front().padrao = true;
  }

  if (auto it = b.find("lstTabelacoes"); it != b.end() && !it->is_null()) {
    if (!it->is_array()) return erro<Cliente>("Campo 'lstTabelacoes' deve ser uma lista.");
    std::set<std::int64_t> vistos;
    for (auto& j : *it) {
      if (!j.is_object()) return erro<Cliente>("Tabela de preços inválida.");
      auto cod = inteiro(j, "codTabelacao", f);
      auto pad = flag(j, "flgPadrao", false);
      if (!f.empty()) return erro<Cliente>(f);
      if (!cod || *cod <= 0) return erro<Cliente>("Informe a tabela de preços.");
      if (!pad) return erro<Cliente>("Campo 'flgPadrao' deve ser Y ou N.");
      // The first entry wins along with its flgPadrao; the mark on a repeated entry is not counted
      // below.
      if (!vistos.insert(*cod).second) continue;  // the same table linked twice is one link
      c.tabelas.push_back({*cod, *pad});
    }
    int padroes = 0;
    for (auto& t : c.tabelas) padroes += t.padrao;
    if (padroes > 1) return erro<Cliente>("Exatamente uma tabela de preços deve ser marcada como padrão");
    // Same rule as for addresses: the first table becomes the default when none is marked.
    if (padroes == 0 && !c.tabelas.empty()) c.tabelas.front().padrao = true;
  }
  return {std::move(c), std::nullopt};
}

Lido<Produto> lerProduto(const json& b) {
  if (!b.is_object()) return erro<Produto>("Corpo do produto inválido.");
  Produto p;
  std::string f;
  p.desProduto = domain::trim(texto(b, "desProduto", f, 200));
  // Here texto checks only type and length; urlImagemAceita decides below which addresses are
  // accepted.
  p.urlImagem = texto(b, "urlImagem", f, pedido::kMaxUrl);
  p.marca = domain::trim(texto(b, "marca", f, 100));
  if (!f.empty()) return erro<Produto>(f);
  if (!pedido::urlImagemAceita(p.urlImagem))
    return erro<Produto>("Endereço da imagem inválido: use um endereço http(s) ou uma imagem enviada a este servidor.");
  if (p.desProduto.empty()) return erro<Produto>("Descrição é obrigatória");
  // An absent price stays empty in the product, unlike a client's credits, which become 0.
  if (!dinheiro(b, "precoPadrao", p.precoPadraoCents))
    return erro<Produto>("Preço deve ser maior ou igual a zero e no máximo R$ 100.000,00.");
  auto ativo = flag(b, "isActive", true);
  if (!ativo) return erro<Produto>("Campo 'isActive' deve ser Y ou N.");
  p.ativo = *ativo;
  return {std::move(p), std::nullopt};
}

Lido<Tabelacao> lerTabelacao(const json& b) {
  if (!b.is_object()) return erro<Tabelacao>("Corpo da tabela de preço inválido.");
  Tabelacao t;
  std::string f;
  t.desTabelacao = domain::trim(texto(b, "desTabelacao", f, 200));
  // A longer value such as "AB" fails as too long, before the A or C test. There is no default
  // type here, unlike the client's.
  t.flgTipo = texto(b, "flgTipo", f, 1);
  t.observacao = texto(b, "observacao", f, 2000);
  if (!f.empty()) return erro<Tabelacao>(f);
  if (t.desTabelacao.empty()) return erro<Tabelacao>("Descrição é obrigatória");
  if (t.flgTipo.empty()) return erro<Tabelacao>("Tipo é obrigatório");
  if (t.flgTipo != "A" && t.flgTipo != "C") return erro<Tabelacao>("Tipo inválido: use A (Avulso) ou C (Crédito).");
  if (!dinheiro(b, "precoTotalKg", t.precoTotalKgCents))
    return erro<Tabelacao>("Preço deve ser maior ou igual a zero e no máximo R$ 100.000,00.");
  auto ativo = flag(b, "isActive", true);
  if (!ativo) return erro<Tabelacao>("Campo 'isActive' deve ser Y ou N.");
  t.ativo = *ativo;
  return {std::move(t), std::nullopt};
}

// The body is the array itself, and an empty array is accepted as an empty list. One bad row
// refuses the whole list, so no partial result is returned.
Lido<std::vector<PrecoProduto>> lerPrecos(const json& b) {
  using R = std::vector<PrecoProduto>;
  if (!b.is_array()) return erro<R>("Envie a lista de produtos da tabela.");
  R out;
  std::set<std::int64_t> vistos;
  std::string f;
  for (auto& j : b) {
    if (!j.is_object()) return erro<R>("Produto da tabela inválido.");
    auto cod = inteiro(j, "codProduto", f);
    if (!f.empty()) return erro<R>(f);
    if (!cod || *cod <= 0) return erro<R>("Informe o produto de cada linha da tabela.");
    std::optional<std::int64_t> preco;
    if (!dinheiro(j, "precoTabelacao", preco))
      return erro<R>("Preço deve ser maior ou igual a zero e no máximo R$ 100.000,00.");
    // A repeated product is refused instead of skipped, because its rows could carry different
    // prices and neither would clearly win.
    if (!vistos.insert(*cod).second) return erro<R>("Produto " + std::to_string(*cod) + " aparece mais de uma vez.");
    // A row without a price, or with null, is stored as 0.
    out.push_back({*cod, preco.value_or(0)});
  }
  return {std::move(out), std::nullopt};
}

}  // namespace tw::catalogo

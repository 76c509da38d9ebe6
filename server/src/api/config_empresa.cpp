// /api/Config/v1/empresa: the caller's company record.
#include "app/config_empresa.h"
#include "api/ator.h"
#include "http/api.h"

namespace tw::api::config_empresa {
namespace {

using http::Body;
using http::Ctx;
using http::json;

// A company that has saved nothing yet gets a normal answer with default fields and id 0, so the
// caller can tell an unsaved record from a saved one.
void get_empresa(Ctx& c) {
  auto saved = app::config_empresa::consultar(c.db(), c.empresa_id);
  auto d = saved.value_or(domain::DadosEmpresa{});
  c.ok(json{{"id", saved ? c.empresa_id : 0},
            {"nome", d.nome},
            {"cnpj", d.cnpj},
            {"endereco", d.endereco},
            {"cidade", d.cidade},
            {"uf", d.uf},
            {"telefone", d.telefone},
            {"email", d.email},
            {"logoUrl", d.logo_url}});
}

// A field left out of the body reaches salvar as empty text, not as "unchanged", so a client has
// to send the whole record each time.
void put_empresa(Ctx& c) {
  json body = c.body_object();
  Body b(body);
  domain::DadosEmpresa d;
  d.nome = b.opt_text("nome", "Nome da Empresa", 200).value_or("");
  d.cnpj = b.opt_text("cnpj", "CNPJ", 18).value_or("");
  d.email = b.opt_text("email", "Email", 254).value_or("");
  d.telefone = b.opt_text("telefone", "Telefone", 20).value_or("");
  d.uf = b.opt_text("uf", "UF", 2).value_or("");
  d.endereco = b.opt_text("endereco", "Endereço", 300).value_or("");
  d.cidade = b.opt_text("cidade", "Cidade", 120).value_or("");
  d.logo_url = b.opt_text("logoUrl", "URL do Logo", 1000).value_or("");
  // Keeps the email exactly as it was sent, next to the value opt_text returned, and hands both to
  // salvar. The is_string test comes first because get<std::string> throws on any other JSON type.
  std::string typed = body.contains("email") && body["email"].is_string() ? body["email"].get<std::string>() : "";
  http::take(app::config_empresa::salvar(c.db(), ator(c), d, typed));
  c.message("Configurações atualizadas com sucesso");
}

// Order details and intake print the company record on the receipt.
using namespace tw::domain::acesso;
// Three pages may read the record, while writing it needs edit rights on the settings page.
const http::Routes routes{{
    {"GET", "/api/Config/v1/empresa", paginas({ver(Config), ver(Pedidos), ver(NovoPedido)}), get_empresa},
    {"PUT", "/api/Config/v1/empresa", paginas({editar(Config)}), put_empresa},
}};

}  // namespace
}  // namespace tw::api::config_empresa

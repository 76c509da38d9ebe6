// /api/Clientes/v1: customers with their addresses and price-table links.
#include "api/clientes.h"

#include <set>

#include "domain/catalogo.h"
#include "domain/clock.h"
#include "domain/documento.h"
#include "domain/money.h"
#include "http/api.h"

namespace tw::api::clientes {

using http::Ctx;
using http::json;
using store::Db;
using store::Params;

namespace {

const char* yn(bool b) { return b ? "Y" : "N"; }
std::string quem(const Ctx& c) { return c.user_name.empty() ? c.username : c.user_name; }

constexpr const char* kCols =
    "cod_cliente, nome, flg_tipo_cliente, cpf, cnpj, dta_nascimento, telefone, celular, email, creditos_cents, "
    "is_active, created_at, updated_at, updated_by";

json base_json(const store::Row& r) {
    return {{"codCliente", r.i64("cod_cliente")},
            {"nome", r.str("nome")},
            {"flgTipoCliente", r.str("flg_tipo_cliente")},
            {"cpf", r.str("cpf")},
            {"cnpj", r.str("cnpj")},
            {"dtaNascimento", r.str("dta_nascimento")},
            {"telefone", r.str("telefone")},
            {"celular", r.str("celular")},
            {"email", r.str("email")},
            {"creditos", domain::reais(r.i64("creditos_cents"))},
            {"isActive", r.str("is_active")},
            {"createdAt", r.str("created_at")},
            {"updatedAt", r.str("updated_at")},
            {"updatedBy", r.str("updated_by")}};
}

// Every linked table must be one of the company's.
void checar_tabelas(Db& db, int64_t empresa, const std::vector<catalogo::Vinculo>& tabelas) {
    for (auto& t : tabelas)
        if (!db.one("SELECT 1 AS x FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {empresa, t.codTabelacao}))
            http::bad_request("Tabela de preços " + std::to_string(t.codTabelacao) + " não encontrada.");
}

void gravar_tabelas(Db& db, int64_t empresa, int64_t cod, std::vector<catalogo::Vinculo> tabelas, const std::string& usuario) {
    if (tabelas.empty()) tabelas.push_back({tabela_padrao_empresa(db, empresa, usuario), true});
    checar_tabelas(db, empresa, tabelas);
    db.exec("DELETE FROM cliente_tabelacoes WHERE cod_cliente = ?", {cod});
    for (auto& t : tabelas)
        db.exec("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, empresa_id, flg_padrao) VALUES (?, ?, ?, ?)",
                {cod, t.codTabelacao, empresa, std::string(yn(t.padrao))});
}

// Addresses: the list sent is the customer's whole list. Stored ones not sent are deleted, or
// only hidden when an order still points at them (its delivery history must keep the address).
void gravar_enderecos(Db& db, int64_t empresa, int64_t cod, const std::vector<catalogo::Endereco>& lista) {
    std::set<int64_t> existentes, mantidos;
    for (auto& r : db.query("SELECT cod_endereco FROM enderecos WHERE cod_cliente = ? AND excluido = 'N'", {cod}))
        existentes.insert(r.i64("cod_endereco"));
    for (auto& e : lista) {
        Params p{e.cep, e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.complemento,
                 std::string(yn(e.padrao)), std::string(yn(e.ativo))};
        if (e.codEndereco > 0) {
            if (!existentes.count(e.codEndereco))
                http::bad_request("Endereço " + std::to_string(e.codEndereco) + " não pertence a este cliente.");
            p.push_back(e.codEndereco);
            db.exec("UPDATE enderecos SET cep = ?, logradouro = ?, numero = ?, bairro = ?, cidade = ?, uf = ?, "
                    "complemento = ?, flg_endereco_padrao = ?, is_active = ? WHERE cod_endereco = ?", p);
            mantidos.insert(e.codEndereco);
        } else {
            p.insert(p.begin(), {cod, empresa});
            db.exec("INSERT INTO enderecos (cod_cliente, empresa_id, cep, logradouro, numero, bairro, cidade, uf, "
                    "complemento, flg_endereco_padrao, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", p);
        }
    }
    for (auto id : existentes) {
        if (mantidos.count(id)) continue;
        bool usado = db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_endereco = ? "
                            "UNION ALL SELECT 1 AS x FROM pedido_entregas WHERE empresa_id = ? AND cod_endereco = ?",
                            {empresa, id, empresa, id}).has_value();
        if (usado)
            db.exec("UPDATE enderecos SET excluido = 'Y', flg_endereco_padrao = 'N', is_active = 'N' WHERE cod_endereco = ?", {id});
        else
            db.exec("DELETE FROM enderecos WHERE cod_endereco = ?", {id});
    }
}

// ---- handlers ---------------------------------------------------------------------------

void listar(Ctx& c) {
    static const std::map<std::string, std::string> ordem = {
        {"codCliente", "cod_cliente"}, {"nome", "LOWER(nome)"}, {"flgTipoCliente", "flg_tipo_cliente"},
        {"cpf", "cpf"}, {"cnpj", "cnpj"}, {"email", "LOWER(email)"}, {"telefone", "telefone"},
        {"celular", "celular"}, {"creditos", "creditos_cents"}, {"isActive", "is_active"},
        {"createdAt", "created_at"}, {"dtaNascimento", "dta_nascimento"}};
    auto q = http::parse_list_query(c, ordem);
    std::string where = " WHERE empresa_id = ?";
    Params p{c.empresa_id};
    if (!q.filter.empty()) {
        auto like = http::like_contains(q.filter);
        where += " AND (LOWER(nome) LIKE ? ESCAPE '\\' OR LOWER(email) LIKE ? ESCAPE '\\' OR telefone LIKE ? ESCAPE '\\'"
                 " OR celular LIKE ? ESCAPE '\\'";
        p.insert(p.end(), {like, like, like, like});
        auto dig = documento::soDigitos(q.filter);
        if (!dig.empty()) {
            auto ld = http::like_contains(dig);
            where += " OR cpf LIKE ? ESCAPE '\\' OR cnpj LIKE ? ESCAPE '\\' OR celular_digitos LIKE ? ESCAPE '\\'"
                     " OR telefone_digitos LIKE ? ESCAPE '\\'";
            p.insert(p.end(), {ld, ld, ld, ld});
        }
        where += ")";
    }
    if (auto t = c.query("flgTipoCliente"); !t.empty()) { where += " AND flg_tipo_cliente = ?"; p.push_back(t); }
    if (auto a = c.query("isActive"); !a.empty()) { where += " AND is_active = ?"; p.push_back(a); }
    auto& db = c.db();
    int64_t total = db.scalar_i64("SELECT COUNT(*) FROM clientes" + where, p);
    std::string sql = std::string("SELECT ") + kCols + " FROM clientes" + where + " ORDER BY " +
                      (q.order_sql.empty() ? "LOWER(nome) ASC" : q.order_sql) + ", cod_cliente LIMIT ? OFFSET ?";
    p.push_back(q.per_page);
    p.push_back(q.offset());
    json items = json::array();
    for (auto& r : db.query(sql, p)) items.push_back(base_json(r));
    http::send_page(c, items, total, q);
}

void por_id(Ctx& c) {
    auto cli = carregar(c.db(), c.empresa_id, c.param_i64("id"));
    if (!cli) http::not_found("Cliente não encontrado.");
    c.ok(json::array({*cli}));
}

void criar(Ctx& c) {
    auto lido = catalogo::lerCliente(c.body_object());
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& cli = *lido.valor;
    auto& db = c.db();
    auto agora = domain::now_iso();
    auto usuario = quem(c);
    int64_t cod = db.transaction([&] {
        auto row = db.one(
            "INSERT INTO clientes (empresa_id, nome, flg_tipo_cliente, cpf, cnpj, dta_nascimento, telefone, celular, "
            "email, creditos_cents, is_active, telefone_digitos, celular_digitos, created_at, updated_at, updated_by) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_cliente",
            {c.empresa_id, cli.nome, cli.flgTipoCliente, cli.cpf, cli.cnpj, cli.dtaNascimento, cli.telefone, cli.celular,
             cli.email, cli.creditosCents, std::string(yn(cli.ativo)), documento::soDigitos(cli.telefone),
             documento::soDigitos(cli.celular), agora, agora, usuario});
        int64_t id = row->i64("cod_cliente");
        gravar_enderecos(db, c.empresa_id, id, cli.enderecos);
        gravar_tabelas(db, c.empresa_id, id, cli.tabelas, usuario);
        return id;
    });
    c.created(json::array({*carregar(db, c.empresa_id, cod)}), "Cliente criado com sucesso");
}

void atualizar(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto body = c.body_object();
    auto lido = catalogo::lerCliente(body);
    if (lido.recusa) throw http::ApiError(lido.recusa->status, lido.recusa->mensagem);
    auto& cli = *lido.valor;
    auto& db = c.db();
    auto usuario = quem(c);
    db.transaction([&] {
        // `creditos` is left alone: the form sends back the balance it loaded, which would undo
        // top-ups and balance payments made since.
        auto n = db.exec(
            "UPDATE clientes SET nome = ?, flg_tipo_cliente = ?, cpf = ?, cnpj = ?, dta_nascimento = ?, telefone = ?, "
            "celular = ?, email = ?, is_active = ?, telefone_digitos = ?, celular_digitos = ?, updated_at = ?, "
            "updated_by = ? WHERE empresa_id = ? AND cod_cliente = ?",
            {cli.nome, cli.flgTipoCliente, cli.cpf, cli.cnpj, cli.dtaNascimento, cli.telefone, cli.celular, cli.email,
             std::string(yn(cli.ativo)), documento::soDigitos(cli.telefone), documento::soDigitos(cli.celular),
             domain::now_iso(), usuario, c.empresa_id, cod});
        if (n == 0) http::not_found("Cliente não encontrado.");
        if (body.contains("lstEnderecos") && !body["lstEnderecos"].is_null())
            gravar_enderecos(db, c.empresa_id, cod, cli.enderecos);
        if (body.contains("lstTabelacoes") && !body["lstTabelacoes"].is_null())
            gravar_tabelas(db, c.empresa_id, cod, cli.tabelas, usuario);
    });
    c.ok(json::array({*carregar(db, c.empresa_id, cod)}), "Cliente atualizado com sucesso");
}

void excluir(Ctx& c) {
    int64_t cod = c.param_i64("id");
    auto& db = c.db();
    db.transaction([&] {
        auto r = db.one("SELECT creditos_cents FROM clientes WHERE empresa_id = ? AND cod_cliente = ?", {c.empresa_id, cod});
        if (!r) http::not_found("Cliente não encontrado.");
        if (db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND cod_cliente = ? LIMIT 1", {c.empresa_id, cod}))
            http::conflict("Este cliente possui pedidos e não pode ser excluído. Para ocultá-lo, marque-o como Inativo.");
        if (db.one("SELECT 1 AS x FROM pagamento_transacoes WHERE empresa_id = ? AND cod_cliente = ? LIMIT 1", {c.empresa_id, cod}))
            http::conflict("Este cliente possui pagamentos registrados e não pode ser excluído. "
                           "Para ocultá-lo, marque-o como Inativo.");
        if (r->i64("creditos_cents") > 0)
            http::conflict("Este cliente possui saldo de créditos (" + domain::format_brl(r->i64("creditos_cents")) +
                           ") e não pode ser excluído. Para ocultá-lo, marque-o como Inativo.");
        db.exec("DELETE FROM cliente_tabelacoes WHERE cod_cliente = ?", {cod});
        db.exec("DELETE FROM enderecos WHERE cod_cliente = ?", {cod});
        try {
            db.exec("DELETE FROM clientes WHERE empresa_id = ? AND cod_cliente = ?", {c.empresa_id, cod});
        } catch (const store::DbError& e) {
            if (!e.fk_violation) throw;
            http::conflict("Este cliente possui registros vinculados (pagamentos) e não pode ser excluído. "
                           "Para ocultá-lo, marque-o como Inativo.");
        }
    });
    c.message("Cliente excluído com sucesso");
}

void filtro(Ctx& c) {
    static const std::map<std::string, std::string> ordem = {
        {"description", "LOWER(nome)"}, {"code", "cod_cliente"}, {"recordId", "cod_cliente"}, {"details", "cpf"}};
    auto q = http::parse_list_query(c, ordem, 20);
    std::string where = " WHERE empresa_id = ? AND is_active = 'Y'";
    Params p{c.empresa_id};
    if (!q.filter.empty()) {
        auto like = http::like_contains(q.filter);
        where += " AND (LOWER(nome) LIKE ? ESCAPE '\\'";
        p.push_back(like);
        auto dig = documento::soDigitos(q.filter);
        if (!dig.empty()) {
            auto ld = http::like_contains(dig);
            where += " OR cpf LIKE ? ESCAPE '\\' OR cnpj LIKE ? ESCAPE '\\' OR celular_digitos LIKE ? ESCAPE '\\'";
            p.insert(p.end(), {ld, ld, ld});
        }
        where += ")";
    }
    auto& db = c.db();
    int64_t total = db.scalar_i64("SELECT COUNT(*) FROM clientes" + where, p);
    p.push_back(q.per_page);
    p.push_back(q.offset());
    json items = json::array();
    for (auto& r : db.query("SELECT cod_cliente, nome, flg_tipo_cliente, cpf, cnpj FROM clientes" + where +
                                " ORDER BY " + (q.order_sql.empty() ? "LOWER(nome) ASC" : q.order_sql) +
                                ", cod_cliente LIMIT ? OFFSET ?", p)) {
        auto doc = r.str("flg_tipo_cliente") == "J" ? r.str("cnpj") : r.str("cpf");
        items.push_back({{"recordId", r.i64("cod_cliente")}, {"code", std::to_string(r.i64("cod_cliente"))},
                         {"description", r.str("nome")}, {"details", doc}});
    }
    http::send_page(c, items, total, q);
}

const http::Routes rotas{{
    {"GET", "/api/Clientes/v1", listar},
    {"POST", "/api/Clientes/v1", criar},
    {"GET", "/api/Clientes/v1/queryForFilter", filtro},
    {"GET", "/api/Clientes/v1/{id}", por_id},
    {"PUT", "/api/Clientes/v1/{id}", atualizar},
    {"DELETE", "/api/Clientes/v1/{id}", excluir},
}};

}  // namespace

std::optional<json> carregar(Db& db, int64_t empresa, int64_t cod) {
    auto r = db.one(std::string("SELECT ") + kCols + " FROM clientes WHERE empresa_id = ? AND cod_cliente = ?", {empresa, cod});
    if (!r) return std::nullopt;
    json j = base_json(*r);
    json ends = json::array();
    for (auto& e : db.query("SELECT * FROM enderecos WHERE cod_cliente = ? AND excluido = 'N' ORDER BY cod_endereco", {cod}))
        ends.push_back({{"codEndereco", e.i64("cod_endereco")}, {"codCliente", cod}, {"cep", e.str("cep")},
                        {"logradouro", e.str("logradouro")}, {"numero", e.str("numero")}, {"bairro", e.str("bairro")},
                        {"cidade", e.str("cidade")}, {"uf", e.str("uf")}, {"complemento", e.str("complemento")},
                        {"flgEnderecoPadrao", e.str("flg_endereco_padrao")}, {"isActive", e.str("is_active")}});
    j["lstEnderecos"] = ends;
    json tabs = json::array();
    for (auto& t : db.query("SELECT ct.cod_tabelacao, ct.flg_padrao, t.des_tabelacao, t.flg_tipo FROM cliente_tabelacoes ct "
                            "JOIN tabelacoes t ON t.cod_tabelacao = ct.cod_tabelacao WHERE ct.cod_cliente = ? "
                            "ORDER BY ct.cod_tabelacao", {cod}))
        tabs.push_back({{"codCliente", cod}, {"codTabelacao", t.i64("cod_tabelacao")}, {"flgPadrao", t.str("flg_padrao")},
                        {"desTabelacao", t.str("des_tabelacao")}, {"flgTipo", t.str("flg_tipo")}});
    j["lstTabelacoes"] = tabs;
    return j;
}

int64_t tabela_padrao_empresa(Db& db, int64_t empresa, const std::string& usuario) {
    if (auto r = db.one("SELECT cod_tabelacao FROM tabelacoes WHERE empresa_id = ? AND is_active = 'Y' "
                        "ORDER BY cod_tabelacao LIMIT 1", {empresa}))
        return r->i64("cod_tabelacao");
    auto agora = domain::now_iso();
    return db.one("INSERT INTO tabelacoes (empresa_id, des_tabelacao, flg_tipo, observacao, is_active, created_at, "
                  "updated_at, updated_by) VALUES (?, 'Tabela Padrão', 'A', '', 'Y', ?, ?, ?) RETURNING cod_tabelacao",
                  {empresa, agora, agora, usuario})->i64("cod_tabelacao");
}

}  // namespace tw::api::clientes

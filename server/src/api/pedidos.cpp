// /api/Pedidos/v1: orders, their numbering, status/delivery/payment changes and histories.
#include <map>
#include <set>

#include "app/pagamentos.h"
#include "api/pedidos_repo.h"
#include "store/pedido_historico.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "domain/pedido.h"
#include "domain/texto.h"
#include "domain/timeline.h"
#include "http/api.h"
#include "store/company_data.h"

namespace tw::api::pedidos {
namespace {

using http::Ctx;
using pedido::Conjunto;
using store::Params;
using store::Value;

constexpr const char* kSemPrazo = "9999-12-31T23:59:59Z";  // sorts orders without a deadline last

Value opt(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(nullptr); }
Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

std::optional<std::string> ler_prazo(const std::optional<std::string>& texto) {
    if (!texto) return std::nullopt;
    auto t = domain::parse_iso(*texto);
    if (!t) http::bad_request("Prazo inválido: use uma data ISO 8601 (AAAA-MM-DDTHH:MM:SSZ).");
    return domain::to_iso(*t);
}

// Lower-case and without the accents of Portuguese, so "saida" finds "Saída".
std::string dobrar(std::string_view s) {
    static const std::pair<std::string_view, char> mapa[] = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"é", 'e'}, {"ê", 'e'}, {"í", 'i'}, {"ó", 'o'},
        {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ç", 'c'}, {"Á", 'a'}, {"É", 'e'}, {"Í", 'i'}, {"Ó", 'o'},
        {"Ú", 'u'}, {"Ç", 'c'}, {"Ã", 'a'}, {"Õ", 'o'}, {"Â", 'a'}, {"Ê", 'e'}, {"Ô", 'o'}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool feito = false;
        for (auto& [de, para] : mapa)
            if (s.substr(i, de.size()) == de) { out.push_back(para); i += de.size(); feito = true; break; }
        if (feito) continue;
        char ch = s[i++];
        out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    }
    return out;
}

std::optional<int64_t> inteiro_query(const Ctx& c, const char* nome, const char* rotulo) {
    auto v = domain::trim(c.query(nome));
    if (v.empty()) return std::nullopt;
    if (v.size() > 17 || v.find_first_not_of("0123456789") != std::string::npos)
        http::bad_request(std::string(rotulo) + " inválido.");
    return std::stoll(v);
}

size_t caracteres(std::string_view s) {
    size_t n = 0;
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

// The condition, over the company's customer names (as copied into its orders, `pedido_nomes`),
// of those that contain the text as the list always matched them: LOWER(nome) LIKE '%texto%'.
// From 3 characters on, a trigram index finds the candidates first (SQLite: FTS5, whose case
// folding is wider than LOWER, so the LIKE still decides; PostgreSQL: pg_trgm serves the LIKE).
std::string nomes_que_contem(store::Dialect dialeto, const std::string& texto, Params& p, int64_t empresa) {
    std::string sql = "empresa_id = ?";
    p.push_back(empresa);
    if (dialeto == store::Dialect::Sqlite && caracteres(texto) >= 3) {
        std::string frase = "\"";
        for (char ch : texto) frase += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        frase += "\"";
        sql += " AND id IN (SELECT rowid FROM pedido_nomes_busca WHERE pedido_nomes_busca MATCH ?)";
        p.push_back(frase);
    }
    sql += " AND LOWER(nome_cliente) LIKE ? ESCAPE '\\'";
    p.push_back(http::like_contains(texto));
    return sql;
}

void listar(Ctx& c) {
    static const std::map<std::string, std::string> ordem = {
        {"rol", "rol"},
        {"nomeCliente", "nome_cliente"},
        {"valor", "valor_total_cents"},
        {"valorTotal", "valor_total_cents"},
        {"dtaEmissao", "dta_emissao"},
        {"dtaPrazo", "prazo_ordem"},
        // Orders not yet completed sort as the oldest on both databases (NULL order differs).
        {"dtaConclusao", "COALESCE(dta_conclusao, '')"},
        {"flgSituacaoPedido", "flg_situacao_pedido"},
        {"flgSituacaoPagamento", "flg_situacao_pagamento"},
        {"flgFormaEntrega", "flg_forma_entrega"}};
    auto q = http::parse_list_query(c, ordem);
    auto& db = c.db();
    std::string where = " WHERE empresa_id = ? AND is_active = 'Y'";
    Params p{c.empresa_id};
    // With no filter but status, payment and delivery, the kept counts give the total.
    std::string contagem = " WHERE empresa_id = ?";
    Params pc{c.empresa_id};
    bool contado = true;
    auto filtro_codigo = [&](const char* chave, const char* coluna, Conjunto conjunto) {
        auto v = domain::trim(c.query(chave));
        if (v.empty()) return;
        if (!pedido::valido(conjunto, v)) http::bad_request("Filtro " + std::string(chave) + " inválido: " + v + ".");
        where += std::string(" AND ") + coluna + " = ?";
        p.push_back(v);
        contagem += std::string(" AND ") + coluna + " = ?";
        pc.push_back(v);
    };
    filtro_codigo("flgSituacaoPedido", "flg_situacao_pedido", Conjunto::SituacaoPedido);
    const size_t so_status = p.size();
    filtro_codigo("flgSituacaoPagamento", "flg_situacao_pagamento", Conjunto::SituacaoPagamento);
    filtro_codigo("flgFormaEntrega", "flg_forma_entrega", Conjunto::FormaEntrega);
    bool outro_filtro = p.size() > so_status;  // beyond the status: the search's total is counted
    if (auto rol = inteiro_query(c, "rol", "ROL")) { where += " AND rol = ?"; p.push_back(*rol); contado = false; outro_filtro = true; }
    if (auto cli = inteiro_query(c, "codCliente", "Cliente")) { where += " AND cod_cliente = ?"; p.push_back(*cli); contado = false; outro_filtro = true; }
    // SQLite, a search by name only: how its page is read depends on how many orders it matches.
    size_t antes_do_nome = 0;
    bool so_nome = false;
    std::string total_busca;  // the search's total from the kept counts, when no other filter applies
    Params pt;
    if (!q.filter.empty()) {
        contado = false;
        // ROL, customer name or the label of the order status.
        Params pn;
        const std::string nomes = nomes_que_contem(db.dialect(), q.filter, pn, c.empresa_id);
        where += " AND (";
        antes_do_nome = where.size();
        where += "nome_cliente IN (SELECT nome_cliente FROM pedido_nomes WHERE " + nomes + ")";
        p.insert(p.end(), pn.begin(), pn.end());
        std::optional<int64_t> rol_buscado;
        if (q.filter.size() < 17 && q.filter.find_first_not_of("0123456789") == std::string::npos) {
            rol_buscado = std::stoll(q.filter);
            where += " OR rol = ?";
            p.push_back(*rol_buscado);
        }
        auto alvo = dobrar(q.filter);
        std::set<std::string> rotulos;  // statuses whose label holds the text: all their orders
        for (auto cod : {"E", "S", "C"})
            if (dobrar(pedido::descricao(Conjunto::SituacaoPedido, cod)).find(alvo) != std::string::npos) {
                where += " OR flg_situacao_pedido = ?";
                p.push_back(std::string(cod));
                rotulos.insert(cod);
            }
        where += ")";
        so_nome = !rol_buscado && rotulos.empty();
        // Each name keeps its active orders per status: the total is the matching names' orders
        // of the statuses not matched by label, plus every order of those matched, plus the
        // order of the ROL when neither counted it.
        auto status = domain::trim(c.query("flgSituacaoPedido"));
        if (!outro_filtro) {
            std::vector<std::string> por_nome, por_rotulo;
            for (std::string cod : {"E", "S", "C"}) {
                if (!status.empty() && status != cod) continue;
                (rotulos.count(cod) ? por_rotulo : por_nome).push_back(cod);
            }
            total_busca = "SELECT 0";
            if (!por_nome.empty()) {
                std::string soma;
                for (auto& cod : por_nome) soma += (soma.empty() ? "ativos_" : " + ativos_") + std::string(1, char(cod[0] + 32));
                total_busca += " + (SELECT COALESCE(SUM(" + soma + "), 0) FROM pedido_nomes WHERE " + nomes + ")";
                pt.insert(pt.end(), pn.begin(), pn.end());
            }
            auto lista = [](const std::vector<std::string>& cods, Params& ps) {
                std::string in;
                for (auto& cod : cods) { in += in.empty() ? "?" : ", ?"; ps.push_back(cod); }
                return in;
            };
            if (!por_rotulo.empty()) {
                total_busca += " + (SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ? AND flg_situacao_pedido IN (";
                pt.push_back(c.empresa_id);
                total_busca += lista(por_rotulo, pt) + "))";
            }
            if (rol_buscado && !por_nome.empty()) {
                total_busca += " + (SELECT COUNT(*) FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y' "
                               "AND flg_situacao_pedido IN (";
                pt.push_back(c.empresa_id);
                pt.push_back(*rol_buscado);
                total_busca += lista(por_nome, pt) + ") AND nome_cliente NOT IN (SELECT nome_cliente FROM pedido_nomes WHERE " +
                               nomes + "))";
                pt.insert(pt.end(), pn.begin(), pn.end());
            }
        }
    }
    // Without an order asked: soonest deadline first, orders without one last, then ROL. Ties
    // of an asked order go by ROL in the same direction, which the sort indexes serve as is.
    std::string order = q.order_sql.empty() ? "prazo_ordem ASC, rol ASC"
                        : q.order_sql.size() > 5 && q.order_sql.compare(q.order_sql.size() - 5, 5, " DESC") == 0
                            ? q.order_sql + ", rol DESC"
                            : q.order_sql + ", rol ASC";
    // One round trip: the total rides along with the page. The page's ROLs come from the index
    // alone, so a deep page skips index entries and never reads the rows it skips.
    std::string total_sql = contado ? "SELECT COALESCE(SUM(total), 0) FROM pedido_contagens" + contagem
                            : !total_busca.empty() ? total_busca
                                                   : "SELECT COUNT(*) FROM pedidos" + where;
    Params tp = contado ? pc : !total_busca.empty() ? pt : p;
    std::string origem = " FROM pedidos";
    if (so_nome && db.dialect() == store::Dialect::Sqlite) {
        // SQLite plans without statistics: tell it. A name matching few orders reads them all
        // by the name index and sorts them; one matching many walks the sort index and stops at
        // the page, after about (offset + page) x orders / matches entries. The default sort's
        // index holds the name; any other sort reads a row for each entry walked.
        int64_t casados = db.scalar_i64(total_sql, tp);
        int64_t todos = db.scalar_i64("SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ?", {c.empresa_id});
        int64_t passos = (q.offset() + q.per_page) * (todos / std::max<int64_t>(casados, 1));
        if (q.order_sql.empty() ? passos < casados : passos * 4 < casados) {
            where.insert(antes_do_nome, "+");
        } else {
            origem = " FROM pedidos INDEXED BY ix_pedidos_nome";
        }
        total_sql = "SELECT ?";
        tp = {casados};
    }
    Params args = tp;
    args.push_back(c.empresa_id);
    args.insert(args.end(), p.begin(), p.end());
    args.push_back(q.per_page);
    args.push_back(q.offset());
    auto rows = db.query(std::string("SELECT ") + kColunas + ", (" + total_sql + ") AS total_lista FROM pedidos "
                         "WHERE empresa_id = ? AND rol IN (SELECT rol" + origem + where + " ORDER BY " + order +
                         " LIMIT ? OFFSET ?) ORDER BY " + order, args);
    int64_t total = rows.empty() ? db.scalar_i64(total_sql, tp) : rows.front().i64("total_lista");
    json items = json::array();
    for (auto& r : rows) items.push_back(pedido_json(r));
    http::send_page(c, items, total, q);
}

void por_id(Ctx& c) {
    auto p = carregar(c.db(), c.empresa_id, c.param_i64("id"));
    if (!p) http::not_found("Pedido não encontrado.");
    c.ok(json::array({*p}));
}

void proximo_rol(Ctx& c) {
    c.ok(json(store::peek_counter(c.db(), c.empresa_id, "rol")));
}

void criar(Ctx& c) {
    auto lido = pedido::lerNovoPedido(c.body_object());
    if (lido.recusa) http::refuse(*lido.recusa);
    auto& novo = *lido.pedido;
    auto prazo = ler_prazo(novo.dtaPrazo);
    auto& db = c.db();
    auto usuario = c.acting_user();
    int64_t empresa = c.empresa_id;

    int64_t rol = db.transaction([&] {
        auto cli = db.one("SELECT nome, is_active FROM clientes WHERE empresa_id = ? AND cod_cliente = ?",
                          {empresa, novo.codCliente});
        if (!cli) http::bad_request("Cliente não encontrado.");
        if (cli->str("is_active") != "Y") http::bad_request("Cliente inativo: reative-o antes de lançar pedidos.");
        if (novo.codEndereco &&
            !db.one("SELECT 1 AS x FROM enderecos WHERE cod_endereco = ? AND cod_cliente = ? AND excluido = 'N' AND is_active = 'Y'",
                    {*novo.codEndereco, novo.codCliente}))
            http::bad_request("Endereço de entrega não encontrado entre os endereços ativos do cliente.");
        if (novo.codTabelacao &&
            !db.one("SELECT 1 AS x FROM tabelacoes WHERE empresa_id = ? AND cod_tabelacao = ?", {empresa, *novo.codTabelacao}))
            http::bad_request("Tabela de preços não encontrada.");
        std::map<int64_t, std::string> nomes;
        for (auto& l : novo.linhas) {
            if (l.lotePeso() || nomes.count(l.codProduto)) continue;
            auto pr = db.one("SELECT des_produto FROM produtos WHERE empresa_id = ? AND cod_produto = ?", {empresa, l.codProduto});
            if (!pr) http::bad_request("Produto " + std::to_string(l.codProduto) + " não encontrado.");
            nomes[l.codProduto] = pr->str("des_produto");
        }

        // The per-company counter row is updated inside this transaction: concurrent creators
        // queue on it (SQLite: the write lock of BEGIN IMMEDIATE; PostgreSQL: its row lock), and a
        // rollback gives the number back, so committed orders carry consecutive numbers.
        int64_t numero = store::next_counter(db, empresa, "rol");
        auto agora = domain::now_iso();
        db.exec("INSERT INTO pedidos (empresa_id, rol, cod_cliente, nome_cliente, cod_endereco, cod_tabelacao, "
                "valor_total_cents, dta_emissao, dta_prazo, prazo_ordem, dta_conclusao, flg_situacao_pedido, "
                "flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, created_at, created_by, updated_at, "
                "updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, 'E', 'P', ?, ?, 'Y', ?, ?, ?, ?)",
                {empresa, numero, novo.codCliente, cli->str("nome"), opt(novo.codEndereco), opt(novo.codTabelacao),
                 novo.totalCents, agora, opt(prazo), prazo.value_or(kSemPrazo), novo.flgFormaEntrega,
                 novo.observacao, agora, usuario, agora, usuario});
        for (auto& l : novo.linhas) {
            std::string des = l.lotePeso() ? "Lote de Roupas (por Peso)" : nomes[l.codProduto];
            db.exec("INSERT INTO pedido_itens (empresa_id, rol, item, cod_produto, des_produto, marca, cor, descricao_cor, "
                    "url_foto, flg_tipo_servico, preco_cents, quantidade, peso, preco_kg_cents, flg_etapa, is_active) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'Y')",
                    {empresa, numero, int64_t{l.item}, l.lotePeso() ? Value(nullptr) : Value(l.codProduto), des, l.marca,
                     l.cor, l.descricaoCor, l.urlFoto, l.flgTipoServico, l.precoCents, int64_t{l.quantidade},
                     l.peso ? Value(*l.peso) : Value(nullptr), opt(l.precoKgCents)});
        }
        const std::string obs = "Pedido criado";
        store::pedido_historico::registrar(db, empresa, numero, "STATUS_PEDIDO", std::nullopt, "E", usuario, obs, agora);
        store::pedido_historico::registrar(db, empresa, numero, "STATUS_PAGAMENTO", std::nullopt, "P", usuario, obs, agora);
        store::pedido_historico::registrar(db, empresa, numero, "STATUS_FORMA_ENTREGA", std::nullopt, novo.flgFormaEntrega, usuario, obs, agora);
        store::pedido_historico::registrar(db, empresa, numero, "VALOR_TOTAL", std::nullopt, domain::reais(novo.totalCents).dump(), usuario, obs, agora);
        db.exec("INSERT INTO pedido_entregas (empresa_id, rol, flg_tipo_entrega, cod_endereco, observacao, usuario, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {empresa, numero, novo.flgFormaEntrega, opt(novo.codEndereco), std::string(), usuario, agora});
        return numero;
    });
    c.created(*carregar(db, empresa, rol), "Pedido #" + std::to_string(rol) + " criado com sucesso");
}

// Changes the deadline and the note; lines, customer and total are fixed once the order exists.
void atualizar(Ctx& c) {
    int64_t rol = c.param_i64("id");
    auto body = c.body_object();
    http::Body b(body);
    auto& db = c.db();
    db.transaction([&] {
        auto atual = travar(db, c.empresa_id, rol);
        std::string sets = "updated_at = ?, updated_by = ?";
        Params p{domain::now_iso(), c.acting_user()};
        if (body.contains("dtaPrazo")) {
            auto prazo = ler_prazo(b.opt_text("dtaPrazo", "Prazo", 40));
            sets += ", dta_prazo = ?, prazo_ordem = ?";
            p.push_back(opt(prazo));
            p.push_back(prazo.value_or(kSemPrazo));
        }
        if (body.contains("observacao")) {
            sets += ", observacao = ?";
            p.push_back(b.opt_text("observacao", "Observação", 2000).value_or(""));
        }
        p.push_back(c.empresa_id);
        p.push_back(rol);
        db.exec("UPDATE pedidos SET " + sets + " WHERE empresa_id = ? AND rol = ?", p);
    });
    c.ok(*carregar(db, c.empresa_id, rol), "Pedido atualizado com sucesso");
}

// Deleting hides the order: its number, lines and histories stay, so the numbering keeps no
// holes and payments keep their order. An order with approved payments is refused.
void excluir(Ctx& c) {
    int64_t rol = c.param_i64("id");
    auto& db = c.db();
    db.transaction([&] {
        auto atual = travar(db, c.empresa_id, rol);
        if (db.one("SELECT 1 AS x FROM pagamento_transacoes WHERE empresa_id = ? AND rol = ? AND status = 'APROVADO' LIMIT 1",
                   {c.empresa_id, rol}))
            http::conflict("Este pedido possui pagamentos aprovados e não pode ser excluído. Estorne-os antes.");
        db.exec("UPDATE pedidos SET is_active = 'N', updated_at = ?, updated_by = ? WHERE empresa_id = ? AND rol = ?",
                {domain::now_iso(), c.acting_user(), c.empresa_id, rol});
        // A charge left open would still take the customer's money for an order that is gone.
        tidewell::pagamentos::cancelarAbertas(db, c.empresa_id, rol, c.acting_user(), "Pedido excluído.");
    });
    c.message("Pedido excluído com sucesso");
}

void mudar_status(Ctx& c) {
    int64_t rol = c.param_i64("id");
    http::Body b(c.body_object());
    auto novo = b.text("novoStatus", "Novo status", 5);
    auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
    auto& db = c.db();
    db.transaction([&] {
        auto atual = travar(db, c.empresa_id, rol);
        auto de = atual.str("flg_situacao_pedido");
        if (auto r = pedido::checarMudancaStatus(de, novo, obs)) http::refuse(*r);
        auto agora = domain::now_iso();
        auto usuario = c.acting_user();
        // Leaving E completes the order: out of the shop or cancelled.
        db.exec("UPDATE pedidos SET flg_situacao_pedido = ?, dta_conclusao = ?, updated_at = ?, updated_by = ? "
                "WHERE empresa_id = ? AND rol = ?", {novo, agora, agora, usuario, c.empresa_id, rol});
        store::pedido_historico::registrar(db, c.empresa_id, rol, "STATUS_PEDIDO", de, novo, usuario, obs, agora);
        if (novo == "C") tidewell::pagamentos::cancelarAbertas(db, c.empresa_id, rol, usuario, "Pedido cancelado.");
    });
    c.message("Status atualizado com sucesso");
}

void mudar_entrega(Ctx& c) {
    int64_t rol = c.param_i64("id");
    http::Body b(c.body_object());
    auto nova = b.text("novaForma", "Nova forma de entrega", 5);
    auto end = b.opt_integer("codEndereco", "Endereço");
    auto obs = b.opt_text("observacao", "Observação", 2000).value_or("");
    if (auto r = pedido::checarFormaEntrega(nova, end)) http::refuse(*r);
    if (nova != "E") end.reset();
    auto& db = c.db();
    db.transaction([&] {
        auto atual = travar(db, c.empresa_id, rol);
        if (end && !db.one("SELECT 1 AS x FROM enderecos WHERE cod_endereco = ? AND cod_cliente = ? AND excluido = 'N' "
                           "AND is_active = 'Y'", {*end, atual.i64("cod_cliente")}))
            http::bad_request("O endereço informado não é um endereço ativo do cliente deste pedido.");
        auto agora = domain::now_iso();
        auto usuario = c.acting_user();
        db.exec("UPDATE pedidos SET flg_forma_entrega = ?, cod_endereco = ?, updated_at = ?, updated_by = ? "
                "WHERE empresa_id = ? AND rol = ?", {nova, opt(end), agora, usuario, c.empresa_id, rol});
        db.exec("INSERT INTO pedido_entregas (empresa_id, rol, flg_tipo_entrega, cod_endereco, observacao, usuario, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)", {c.empresa_id, rol, nova, opt(end), obs, usuario, agora});
        store::pedido_historico::registrar(db, c.empresa_id, rol, "STATUS_FORMA_ENTREGA", atual.str("flg_forma_entrega"), nova, usuario, obs, agora);
    });
    c.message("Forma de entrega atualizada com sucesso");
}

// The rule (amount paid, manual transaction) belongs to the payment module.
void mudar_pagamento(Ctx& c) {
    int64_t rol = c.param_i64("id");
    auto body = c.body_object();
    tidewell::pagamentos::Autor quem{c.empresa_id, c.acting_user()};
    auto msg = http::take(tidewell::pagamentos::atualizarSituacaoManual(c.db(), quem, rol, body));
    c.message(msg.empty() ? "Situação de pagamento atualizada com sucesso" : msg);
}

void entregas(Ctx& c) {
    int64_t rol = c.param_i64("id");
    auto& db = c.db();
    if (!db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y'", {c.empresa_id, rol}))
        http::not_found("Pedido não encontrado.");
    json out = json::array();
    for (auto& r : db.query("SELECT e.id, e.flg_tipo_entrega, e.cod_endereco, e.observacao, e.usuario, e.created_at, "
                            "a.logradouro, a.numero, a.bairro, a.cidade, a.uf, a.cep, a.complemento "
                            "FROM pedido_entregas e LEFT JOIN enderecos a ON a.cod_endereco = e.cod_endereco "
                            "WHERE e.empresa_id = ? AND e.rol = ? ORDER BY e.created_at DESC, e.id DESC", {c.empresa_id, rol})) {
        auto tipo = r.str("flg_tipo_entrega");
        json e = {{"id", r.i64("id")}, {"rol", rol}, {"flgTipoEntrega", tipo},
                  {"desFlgTipoEntrega", pedido::descricao(Conjunto::FormaEntrega, tipo)},
                  {"codEndereco", r.opt_i64("cod_endereco") ? json(*r.opt_i64("cod_endereco")) : json(nullptr)},
                  {"observacao", r.str("observacao")}, {"usuario", r.str("usuario")}, {"dataAlteracao", r.str("created_at")},
                  {"endereco", nullptr}};
        if (!r.is_null("logradouro"))
            e["endereco"] = {{"logradouro", r.str("logradouro")}, {"numero", r.str("numero")}, {"bairro", r.str("bairro")},
                             {"cidade", r.str("cidade")}, {"uf", r.str("uf")}, {"cep", r.str("cep")},
                             {"complemento", r.str("complemento")}};
        out.push_back(e);
    }
    c.ok(out);
}

std::vector<store::Row> historico_rows(Ctx& c, int64_t rol, const std::string& tipo) {
    auto& db = c.db();
    if (!db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y'", {c.empresa_id, rol}))
        http::not_found("Pedido não encontrado.");
    std::string sql = "SELECT id, tipo_alteracao, data_alteracao, usuario, valor_anterior, valor_novo, observacao "
                      "FROM pedido_historico WHERE empresa_id = ? AND rol = ?";
    Params p{c.empresa_id, rol};
    if (!tipo.empty()) { sql += " AND tipo_alteracao = ?"; p.push_back(tipo); }
    return db.query(sql + " ORDER BY data_alteracao DESC, id DESC", p);
}

void timeline_resumida(Ctx& c) {
    std::vector<timeline::Alteracao> lista;
    auto rows = historico_rows(c, c.param_i64("id"), "");
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto t = domain::parse_iso(it->str("data_alteracao"));
        lista.push_back({it->str("tipo_alteracao"), t ? t->time_since_epoch().count() * 1000 : 0, it->str("usuario"),
                         it->str("valor_anterior"), it->str("valor_novo"), it->str("observacao")});
    }
    c.ok(timeline::resumir(std::move(lista)));
}

void historico(Ctx& c) {
    int64_t rol = c.param_i64("id");
    auto agora = domain::now_epoch() * 1000;
    const auto zona = fuso(c.db(), c.empresa_id);
    json out = json::array();
    for (auto& r : historico_rows(c, rol, domain::trim(c.query("tipoAlteracao")))) {
        auto tipo = r.str("tipo_alteracao");
        json e = {{"id", r.i64("id")}, {"rol", rol}, {"tipoAlteracao", tipo},
                  {"descricaoTipo", pedido::descricao(Conjunto::TipoAlteracao, tipo)},
                  {"dataAlteracao", r.str("data_alteracao")}, {"usuario", r.str("usuario")},
                  {"valorAnterior", r.opt_str("valor_anterior") ? json(r.str("valor_anterior")) : json(nullptr)},
                  {"valorNovo", r.opt_str("valor_novo") ? json(r.str("valor_novo")) : json(nullptr)},
                  {"observacao", r.str("observacao")}};
        momento(e, r.str("data_alteracao"), agora, zona);
        out.push_back(e);
    }
    c.ok(out);
}

using namespace tw::domain::acesso;
const http::Routes rotas{{
    {"GET", "/api/Pedidos/v1", paginas({ver(Pedidos), ver(Painel), ver(Conferencia), ver(Dashboard), ver(Pagamentos)}), listar, http::kCacheable},
    {"POST", "/api/Pedidos/v1", paginas({editar(NovoPedido)}), criar},
    {"GET", "/api/Pedidos/v1/proximoRol", paginas({ver(NovoPedido), ver(Pedidos)}), proximo_rol},
    {"GET", "/api/Pedidos/v1/obterTimelineResumida/{id}", paginas({ver(Pedidos), ver(Pagamentos)}), timeline_resumida},
    {"GET", "/api/Pedidos/v1/obterHistoricoPedido/{id}", paginas({ver(Pedidos), ver(Pagamentos)}), historico},
    {"GET", "/api/Pedidos/v1/{id}", paginas({ver(Pedidos), ver(NovoPedido), ver(Painel), ver(Conferencia), ver(Pagamentos)}), por_id, http::kCacheable},
    {"PUT", "/api/Pedidos/v1/{id}", paginas({editar(Pedidos)}), atualizar},
    {"DELETE", "/api/Pedidos/v1/{id}", paginas({editar(Pedidos)}), excluir},
    // The transactions screen opens an order's details read-only: its deliveries, timeline and
    // history load for a "Pagamentos" reader too (the order's writes stay with "Pedidos").
    {"GET", "/api/Pedidos/v1/{id}/entregas", paginas({ver(Pedidos), ver(Pagamentos)}), entregas},
    {"PATCH", "/api/Pedidos/v1/{id}/status", paginas({editar(Pedidos), editar(Conferencia)}), mudar_status},
    {"PATCH", "/api/Pedidos/v1/{id}/delivery", paginas({editar(Pedidos)}), mudar_entrega},
    {"PATCH", "/api/Pedidos/v1/{id}/payment", paginas({editar(Pedidos), editar(NovoPedido), editar(Pagamentos)}), mudar_pagamento},
}};

}  // namespace
}  // namespace tw::api::pedidos

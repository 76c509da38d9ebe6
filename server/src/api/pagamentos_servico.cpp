/*
 * Records the money paid for orders and the top-ups of customer balances as rows of
 * pagamento_transacoes. Methods that change an order's payments lock the order first, let the
 * rules in pg accept or refuse, and then write within the same transaction. A payment that counts
 * is followed by recalcularSituacao and then ajustarAbertas. Provider decisions arrive through
 * notificar or through the timer's liquidarDecididas, and both end in aplicarDesfecho. Call
 * configurar before iniciarLiquidacao, and pararLiquidacao before the pool goes away.
 */
#include "api/pagamentos_servico.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>

#include "api/pagamentos_pedido.h"
#include "domain/clock.h"
#include "domain/money.h"
#include "domain/pix.h"
#include "domain/qrcode.h"
#include "domain/texto.h"
#include "http/api.h"
#include "store/company_data.h"

namespace tidewell::pagamentos {

namespace pg = tidewell::pagamento;
using tw::store::Db;
using tw::store::Params;
using tw::store::Row;
using tw::store::Value;

namespace {

// configurar replaces the settings and the provider together under this mutex. config() and
// provedor() hand out plain references, so the swap belongs at startup, before other threads use
// them.
std::mutex g_configMutex;
Config g_config;
std::unique_ptr<provider::Provedor> g_provedor = provider::criar(-1);

// The one column list for reading whole transactions. The JSON builders, comMotivo and
// aplicarDesfecho look columns up by name, so a column they need must be added here.
constexpr const char* kColunas =
    "id, empresa_id, rol, cod_cliente, valor_cents, forma_pagamento, bandeira, parcelas, status, "
    "dta_transacao, criada_ms, dta_confirmacao, nsu_transacao, codigo_autorizacao, "
    "id_transacao_externa, txid, qr_code_texto, metadados, updated_by";

// Empty text is stored as NULL. aplicarDesfecho depends on this: a NULL inside COALESCE(?, column)
// leaves the stored value in place.
Value opt(const std::optional<std::string>& s) {
    if (!s || s->empty()) return nullptr;
    return *s;
}

// Drops the milliseconds: 1999 becomes second 1. Where the order within a second matters,
// criada_ms has to be used.
std::string isoDeMs(std::int64_t ms) {
    return tw::domain::to_iso(tw::domain::SysSeconds(std::chrono::seconds(ms / 1000)));
}

// NULL and empty text in the column both become JSON null.
json valorOuNulo(const Row& r, std::string_view col) {
    auto v = r.opt_str(col);
    if (!v || v->empty()) return nullptr;
    return *v;
}

// The company is part of the condition, so another company's transaction looks the same as a
// missing one.
std::optional<Row> carregar(Db& db, std::int64_t empresaId, const std::string& id) {
    return db.one(std::string("SELECT ") + kColunas +
                      " FROM pagamento_transacoes WHERE id = ? AND empresa_id = ?",
                  {id, empresaId});
}

// Sum of what pays the order: approved transactions only (a refund moves one out of APROVADO).
std::int64_t pagoDoPedido(Db& db, std::int64_t empresaId, std::int64_t rol) {
    // SUM over no rows is NULL; COALESCE turns that into 0 for an order without payments.
    return db.scalar_i64(
        "SELECT COALESCE(SUM(valor_cents), 0) FROM pagamento_transacoes "
        "WHERE empresa_id = ? AND rol = ? AND status = 'APROVADO'",
        {empresaId, rol});
}

// Gathers what the pg rules need to judge an order. The paid amount is added up from the
// transactions each time, not derived from the situation letter, so it holds for a decision only
// while the order is locked.
pg::EstadoPedido estado(Db& db, const PedidoPagamento& p) {
    pg::EstadoPedido e;
    e.totalCentavos = p.totalCents;
    e.pagoCentavos = pagoDoPedido(db, p.empresaId, p.rol);
    e.situacaoPedido = p.situacaoPedido;
    e.situacaoPagamento = p.situacaoPagamento;
    return e;
}

// After money moved: the situation follows the amounts, with a history entry when
// it changes.
void recalcularSituacao(Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario,
                        const std::string& observacao) {
    // Taking the lock again within the same transaction costs nothing and returns the order as it
    // stands now, including its current situation letter.
    auto p = travarPedido(db, empresaId, rol);
    if (!p) return;  // order removed: nothing to follow
    const char nova = pg::situacaoPorValores(p->totalCents, pagoDoPedido(db, empresaId, rol));
    // An unchanged situation is not written, so the history gets no entry from "C" to "C".
    if (nova != p->situacaoPagamento)
        gravarSituacaoPagamento(db, empresaId, rol, p->situacaoPagamento, nova, usuario, observacao);
}


// Reads an amount in cents and ends the request on anything missing, unreadable, zero, negative or
// above the limit. The iterator and the optional are dereferenced after the refusals, so
// bad_request must not return.
std::int64_t lerValor(const json& body, const char* campo) {
    auto it = body.find(campo);
    if (it == body.end() || it->is_null()) tw::http::bad_request("Informe o valor.");
    auto cents = tw::domain::parse_cents(*it);
    if (!cents) tw::http::bad_request("Valor inválido.");
    if (*cents <= 0) tw::http::bad_request("O valor deve ser maior que zero.");
    if (*cents > pg::kValorMaximoCentavos) tw::http::bad_request("Valor acima do permitido.");
    return *cents;
}

std::int64_t lerRol(const json& body) {
    auto it = body.find("pedidoRol");
    // The number must be a JSON integer above zero: "12" as text and 12.0 are both refused.
    if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0)
        tw::http::bad_request("Informe o ROL do pedido.");
    return it->get<std::int64_t>();
}

std::string lerForma(const json& body) {
    auto it = body.find("formaPagamento");
    // Checks only that some text was given. Whether the form is accepted is left to
    // planejarRegistro and validarRecarga.
    if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        tw::http::bad_request("Informe a forma de pagamento.");
    return it->get<std::string>();
}

// Missing, null and blank text all give nullopt, so callers have a single "not given" case. The
// limit is compared with size(), which counts bytes: in UTF-8 an accented letter such as "é" uses
// two.
std::optional<std::string> lerTexto(const json& body, const char* campo, std::size_t max) {
    auto it = body.find(campo);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) tw::http::bad_request(std::string("Campo ") + campo + " inválido.");
    std::string t = tw::domain::trim(it->get<std::string>());
    if (t.empty()) return std::nullopt;
    if (t.size() > max) tw::http::bad_request(std::string("Campo ") + campo + " muito longo.");
    return t;
}

// The usual first step of a change to an order: the order comes back locked, and a deleted one is
// reported like a missing one. Call it inside a transaction.
PedidoPagamento pedidoOu404(Db& db, std::int64_t empresaId, std::int64_t rol) {
    auto p = travarPedido(db, empresaId, rol);
    if (!p || !p->ativo) tw::http::not_found("Pedido não encontrado.");
    return *p;
}

// A row to be inserted. The id and the creation time are set when the object is built. Leaving rol
// empty marks a top-up, which is how estornar recognizes one later.
struct NovaTransacao {
    std::string id = novoGuid();
    std::optional<std::int64_t> rol;
    std::optional<std::int64_t> codCliente;
    std::int64_t valorCents = 0;
    std::string forma;
    std::optional<std::string> bandeira;
    int parcelas = 1;
    std::string status;
    std::int64_t criadaMs = agoraMs();
    bool confirmada = false;
    std::optional<std::string> txid, qrCodeTexto, idExterno;
    json metadados = json::object();
};

void inserir(Db& db, const Autor& autor, const NovaTransacao& t) {
    // The date text is derived from criadaMs, so the two columns describe the same moment. A
    // transaction that is approved at once gets that moment as its confirmation date too.
    const std::string agora = isoDeMs(t.criadaMs);
    // The values are matched by position: 18 columns, 18 placeholders, 18 values in the same
    // order. An empty metadados object is stored as NULL rather than "{}".
    db.exec(
        "INSERT INTO pagamento_transacoes (id, empresa_id, rol, cod_cliente, valor_cents, "
        "forma_pagamento, bandeira, parcelas, status, dta_transacao, criada_ms, dta_confirmacao, "
        "txid, qr_code_texto, id_transacao_externa, metadados, updated_by, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {t.id, autor.empresaId, t.rol ? Value(*t.rol) : Value(nullptr),
         t.codCliente ? Value(*t.codCliente) : Value(nullptr), t.valorCents, t.forma, opt(t.bandeira),
         std::int64_t{t.parcelas}, t.status, agora, t.criadaMs,
         t.confirmada ? Value(agora) : Value(nullptr), opt(t.txid), opt(t.qrCodeTexto), opt(t.idExterno),
         t.metadados.empty() ? Value(nullptr) : Value(t.metadados.dump()), autor.usuario, agora});
}

// Builds the answer from a stored row, so callers reload the row after writing and the client sees
// what was really saved. The row must come from a query with kColunas.
json resultadoJson(const Row& r, std::optional<std::string> mensagem = std::nullopt) {
    const std::string forma = r.str("forma_pagamento");
    const std::string status = r.str("status");
    json j{
        {"transacaoId", r.str("id")},
        {"status", status},
        {"desStatus", pg::rotuloStatus(status).value_or(status)},
        {"valorPago", tw::domain::reais(r.i64("valor_cents"))},
        {"formaPagamento", forma},
        {"desFormaPagamento", pg::rotuloForma(forma).value_or(forma)},
        {"bandeira", valorOuNulo(r, "bandeira")},
        {"parcelas", r.i64("parcelas")},
        {"nsuTransacao", valorOuNulo(r, "nsu_transacao")},
        {"codigoAutorizacao", valorOuNulo(r, "codigo_autorizacao")},
        {"dtaTransacao", r.str("dta_transacao")},
        {"dtaConfirmacao", valorOuNulo(r, "dta_confirmacao")},
    };
    if (r.is_null("rol")) j["pedidoRol"] = nullptr; else j["pedidoRol"] = r.i64("rol");
    if (mensagem) j["mensagem"] = *mensagem;
    return j;
}

// The same two statuses are spelled out in the SQL conditions of this code. A new open status
// would have to be added in both places.
bool aberta(const std::string& status) { return status == pg::kPendente || status == pg::kProcessando; }

// Adds `motivo` to the row's metadados note (kept as JSON text).
std::string comMotivo(const Row& t, const std::string& motivo, bool estornoPendente) {
    json meta = json::object();
    if (auto m = t.opt_str("metadados"); m && !m->empty()) {
        // Parsing with exceptions off gives a discarded value for unreadable text. That is not an
        // object, so the note starts afresh and a damaged one cannot stop a charge from being
        // closed.
        meta = json::parse(*m, nullptr, false);
        if (!meta.is_object()) meta = json::object();
    }
    // Replaces an earlier observacao but keeps the other keys of the note.
    meta["observacao"] = motivo;
    if (estornoPendente) meta["estornoPendente"] = true;
    return meta.dump();
}

// Open charges of the order that no longer fit what it owes are cancelled, newest first, so
// the charges still open never add up to more than the pending amount. Runs after money moved,
// inside the transaction that holds the order's lock.
void ajustarAbertas(Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario) {
    // Sorted oldest first, with id to settle equal times; the loop below walks it backwards to
    // reach the newest first.
    auto abertas = db.query(std::string("SELECT ") + kColunas +
                                " FROM pagamento_transacoes WHERE empresa_id = ? AND rol = ? "
                                "AND status IN ('PENDENTE', 'PROCESSANDO') ORDER BY criada_ms, id",
                            {empresaId, rol});
    if (abertas.empty()) return;
    auto p = lerPedido(db, empresaId, rol);
    // Stays 0 when the order is missing, deleted or cancelled, and then no open charge fits and
    // each one is cancelled.
    std::int64_t cabe = 0;
    if (p && p->ativo && p->situacaoPedido != pg::kPedidoCancelado) cabe = pg::pendenteCentavos(estado(db, *p));
    std::int64_t soma = 0;
    for (const auto& t : abertas) soma += t.i64("valor_cents");
    const std::string agora = tw::domain::now_iso();
    // With open charges of 30, 40 and 50, oldest first, and 80 still owed, the sum is 120.
    // Cancelling the 50 leaves 70, which fits, so the two older charges stay open.
    for (auto it = abertas.rbegin(); it != abertas.rend() && soma > cabe; ++it) {
        db.exec("UPDATE pagamento_transacoes SET status = 'CANCELADO', metadados = ?, updated_by = ?, updated_at = ? "
                "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
                {comMotivo(*it, "Cobrança cancelada: o pedido não deve mais este valor.", false), usuario, agora,
                 it->str("id")});
        soma -= it->i64("valor_cents");
    }
}

// Applies a provider's decision to a charge; `t` was read inside this transaction, after the
// order's lock was taken. A cancellation applies only to an open charge. An approval counts
// once: it pays the order when the order still owes that much (also for a charge this server
// had already closed, cancelled or timed out: the customer did pay); otherwise the money is
// recorded as ESTORNO_PENDENTE, to be given back, and never counts as paid. Returns true when
// this call changed the charge.
bool aplicarDesfecho(Db& db, const Row& t, const provider::Desfecho& d, const std::string& autor) {
    const std::string status = t.str("status");
    const std::string agora = tw::domain::now_iso();
    // Any decision other than an approval closes the charge without moving money, so the order is
    // left alone. The status condition in the UPDATE makes the row count tell whether this call
    // did it.
    if (d.status != pg::kAprovado) {
        if (!aberta(status)) return false;
        return db.exec("UPDATE pagamento_transacoes SET status = ?, updated_by = ?, updated_at = ? "
                       "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
                       {d.status, autor, agora, t.str("id")}) == 1;
    }
    // The approval has been dealt with already, so a repeated one stops here and the money is not
    // counted twice. Cancelled and timed-out charges go on.
    if (status == pg::kAprovado || status == pg::kEstornado || status == pg::kEstornoPendente) return false;

    std::optional<std::string> motivo;
    std::optional<PedidoPagamento> pedido;
    if (!t.is_null("rol")) {
        // A plain read is enough, since the caller holds the order's lock.
        pedido = lerPedido(db, t.i64("empresa_id"), t.i64("rol"));
        // From here on motivo decides the outcome: with a reason the money is to be given back,
        // without one it pays. A charge tied to no order has no reason and is approved.
        if (!pedido) motivo = "Pedido não encontrado: devolver o valor ao cliente.";
        else motivo = pg::motivoEstorno(estado(db, *pedido), pedido->ativo, t.i64("valor_cents"));
    }
    const std::string novo(motivo ? pg::kEstornoPendente : pg::kAprovado);
    // The update applies only if the status is still the one read from t; otherwise no row matches
    // and the caller is told nothing changed. Provider codes that were not sent keep their stored
    // values.
    auto mudou = db.exec(
        "UPDATE pagamento_transacoes SET status = ?, dta_confirmacao = ?, "
        "nsu_transacao = COALESCE(?, nsu_transacao), codigo_autorizacao = COALESCE(?, codigo_autorizacao), "
        "id_transacao_externa = COALESCE(?, id_transacao_externa), metadados = ?, updated_by = ?, updated_at = ? "
        "WHERE id = ? AND status = ?",
        {novo, isoDeMs(d.momentoMs), opt(d.nsuTransacao), opt(d.codigoAutorizacao), opt(d.idTransacaoExterna),
         motivo ? Value(comMotivo(t, *motivo, true)) : (t.is_null("metadados") ? Value(nullptr) : Value(t.str("metadados"))),
         autor, agora, t.str("id"), status});
    if (mudou != 1) return false;
    // Money marked for return does not pay the order, so neither its situation nor its other
    // charges change. ajustarAbertas reads the order afresh and therefore comes after the new
    // situation is written.
    if (!motivo && pedido) {
        recalcularSituacao(db, pedido->empresaId, pedido->rol, autor, "Pagamento PIX confirmado");
        ajustarAbertas(db, pedido->empresaId, pedido->rol, autor);
    }
    return true;
}

// What the provider or the clock decided for an open charge, asked outside any transaction (a
// real provider is a remote call). nullopt while undecided.
std::optional<provider::Desfecho> decisao(const Row& t, std::int64_t agora) {
    // Built from a row that was read without a lock, so the answer is a proposal.
    // liquidarDecididas reads the charge again before applying it.
    provider::Cobranca c{t.str("id"), t.str("txid"), t.i64("valor_cents"), t.i64("criada_ms")};
    // The provider is asked before the clock is looked at, so a charge that was paid just as its
    // time ran out is approved rather than timed out.
    if (auto d = provedor().consultar(c, agora)) return d;
    if (provider::expirou(c.criadaEmMs, agora, config().timeoutMs)) {
        provider::Desfecho d;
        d.status = std::string(pg::kTimeout);
        d.momentoMs = agora;
        return d;
    }
    return std::nullopt;
}

// Takes `valor` from the customer's balance only when it covers it: one conditional
// UPDATE, so concurrent payments can never drive the balance below zero.
bool debitarSaldo(Db& db, std::int64_t empresaId, std::int64_t codCliente, std::int64_t valor) {
    // valor is expected to be positive, since its sign is turned here; a negative one would raise
    // the balance.
    return alterarCreditos(db, empresaId, codCliente, -valor);
}

}  // namespace

void configurar(const Config& c) {
    std::lock_guard lock(g_configMutex);
    g_config = c;
    // Destroys the previous provider, which ends any reference obtained from provedor() before.
    g_provedor = provider::criar(c.simuladoAtrasoMs);
}

const Config& config() { return g_config; }
provider::Provedor& provedor() { return *g_provedor; }

std::int64_t agoraMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string novoGuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // The mask clears the high four bits and 0x40 writes the version into them: 0xAB becomes 0x4B.
    // On the next line the top two bits become 10, so 0xFF becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

// The fuller form of a row: beyond what resultadoJson gives, it has the external id, the customer,
// the last editor and the note. metadados goes out as the stored JSON text, not as a nested
// object.
json transacaoJson(const Row& r) {
    const std::string forma = r.str("forma_pagamento");
    const std::string status = r.str("status");
    json j{
        {"id", r.str("id")},
        {"valorPago", tw::domain::reais(r.i64("valor_cents"))},
        {"formaPagamento", forma},
        {"desFormaPagamento", pg::rotuloForma(forma).value_or(forma)},
        {"bandeira", valorOuNulo(r, "bandeira")},
        {"parcelas", r.i64("parcelas")},
        {"status", status},
        {"desStatus", pg::rotuloStatus(status).value_or(status)},
        {"dtaTransacao", r.str("dta_transacao")},
        {"dtaConfirmacao", valorOuNulo(r, "dta_confirmacao")},
        {"nsuTransacao", valorOuNulo(r, "nsu_transacao")},
        {"codigoAutorizacao", valorOuNulo(r, "codigo_autorizacao")},
        {"idTransacaoExterna", valorOuNulo(r, "id_transacao_externa")},
        {"updatedBy", valorOuNulo(r, "updated_by")},
        {"metadados", valorOuNulo(r, "metadados")},
    };
    j["rol"] = r.is_null("rol") ? json(nullptr) : json(r.i64("rol"));
    j["codCliente"] = r.is_null("cod_cliente") ? json(nullptr) : json(r.i64("cod_cliente"));
    return j;
}

// Reads only: charges are settled by the webhook and the settlement timer, never by a read.
json resumoPedido(Db& db, std::int64_t empresaId, std::int64_t rol) {
    auto p = lerPedido(db, empresaId, rol);
    if (!p || !p->ativo) tw::http::not_found("Pedido não encontrado.");
    const auto r = pg::resumo(estado(db, *p));
    // The letter comes from the order while the amounts come from the transactions. They may
    // disagree on purpose, because atualizarSituacaoManual can mark an order as paid for less than
    // its total.
    return json{{"rol", rol},
                {"valorTotal", tw::domain::reais(r.totalCentavos)},
                {"valorPago", tw::domain::reais(r.pagoCentavos)},
                {"valorPendente", tw::domain::reais(r.pendenteCentavos)},
                {"flgSituacaoPagamento", std::string(1, p->situacaoPagamento)}};
}

json registrarManual(Db& db, const Autor& autor, const json& body) {
    // All fields are read before the transaction starts, so a malformed request never takes the
    // order's lock.
    const std::int64_t rol = lerRol(body);
    pg::RegistroManual reg;
    reg.forma = lerForma(body);
    reg.valorCentavos = lerValor(body, "valor");
    if (auto it = body.find("parcelas"); it != body.end() && !it->is_null()) {
        if (!it->is_number_integer()) tw::http::bad_request("Número de parcelas inválido (de 1 a 12).");
        const auto n = it->get<std::int64_t>();
        // Numbers outside 0 to 1000 become 0, which is outside the 1 to 12 named in the message.
        // Without this, the cast to int could turn 4294967297 into a valid-looking 1.
        reg.parcelas = (n < 0 || n > 1000) ? 0 : static_cast<int>(n);
    }
    reg.bandeira = lerTexto(body, "bandeira", 20);
    const auto observacao = lerTexto(body, "observacao", 500);

    return db.transaction([&] {
        const PedidoPagamento pedido = pedidoOu404(db, autor.empresaId, rol);  // locks the order
        // The plan is made while the lock is held, so no other payment of this order can change
        // the paid sum between the check and the write.
        auto plano = pg::planejarRegistro(estado(db, pedido), reg);
        if (auto* r = std::get_if<pg::Recusa>(&plano)) tw::http::refuse(*r);
        const auto& p = std::get<pg::PlanoRegistro>(plano);

        json meta = json::object();
        if (observacao) meta["observacao"] = *observacao;
        // Change is given only in some plans. The amount handed over and the change go into the
        // note, while p.valorCentavos is what counts as paid.
        if (p.trocoCentavos) {
            meta["valorEntregue"] = tw::domain::reais(*p.valorEntregueCentavos);
            meta["troco"] = tw::domain::reais(*p.trocoCentavos);
        }

        std::string id;
        if (reg.forma == pg::kPix) {
            // A PIX the operator confirms by hand settles the open charge of this order,
            // so the provider's later confirmation cannot count the same money again.
            auto aberta = db.one(
                "SELECT id, valor_cents FROM pagamento_transacoes WHERE empresa_id = ? AND rol = ? "
                "AND forma_pagamento = 'PIX' AND status IN ('PENDENTE', 'PROCESSANDO') "
                "ORDER BY criada_ms DESC, id DESC LIMIT 1",
                {autor.empresaId, rol});
            if (aberta) {
                id = aberta->str("id");
                meta["confirmacaoManual"] = true;
                // The update overwrites valor_cents, so a differing charged amount is saved first:
                // a charge of 50 confirmed as 45 is stored as 45 with valorCobrado 50.
                if (aberta->i64("valor_cents") != p.valorCentavos)
                    meta["valorCobrado"] = tw::domain::reais(aberta->i64("valor_cents"));
                const std::string agora = tw::domain::now_iso();
                auto mudou = db.exec(
                    "UPDATE pagamento_transacoes SET status = 'APROVADO', valor_cents = ?, dta_confirmacao = ?, "
                    "metadados = ?, updated_by = ?, updated_at = ? "
                    "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
                    {p.valorCentavos, agora, meta.dump(), autor.usuario, agora, id});
                // No row changed means the charge was no longer open. Clearing the id sends
                // control to the insert below.
                if (mudou != 1) id.clear();
            }
        }
        // Reached by the forms other than PIX, and by a PIX payment for which no open charge was
        // settled.
        if (id.empty()) {
            // The balance is taken before the payment is recorded. The refusal message reads the
            // balance again to show what is available, with 0 for a missing customer.
            if (reg.forma == pg::kSaldo && !debitarSaldo(db, autor.empresaId, pedido.codCliente, p.valorCentavos)) {
                const auto saldo = creditosDoCliente(db, autor.empresaId, pedido.codCliente).value_or(0);
                tw::http::conflict("Saldo insuficiente. Disponível: " + tw::domain::format_brl(saldo) + ".");
            }
            NovaTransacao t;
            t.rol = rol;
            t.codCliente = pedido.codCliente;
            t.valorCents = p.valorCentavos;
            t.forma = reg.forma;
            t.bandeira = p.bandeira;
            t.parcelas = p.parcelas;
            t.status = std::string(pg::kAprovado);
            t.confirmada = true;
            t.metadados = meta;
            inserir(db, autor, t);
            id = t.id;
        }
        // The label is dereferenced unchecked, so each form that planejarRegistro accepts needs
        // one in rotuloForma.
        recalcularSituacao(db, autor.empresaId, rol, autor.usuario,
                           "Pagamento registrado: " + std::string(*pg::rotuloForma(reg.forma)));
        // Runs after the payment is stored, because what the order still owes is computed from the
        // approved rows.
        ajustarAbertas(db, autor.empresaId, rol, autor.usuario);
        std::optional<std::string> mensagem;
        if (p.trocoCentavos) mensagem = "Troco: " + tw::domain::format_brl(*p.trocoCentavos);
        return resultadoJson(*carregar(db, autor.empresaId, id), mensagem);
    });
}

// A new charge replaces the order's open one (cancelled in the same transaction): at most one
// charge is open per order, and it never asks for more than the order owes. The payload and
// its image are made before the transaction, which then only checks and stores.
json cobrar(Db& db, const Autor& autor, const json& body) {
    const std::int64_t rol = lerRol(body);
    const std::int64_t valor = lerValor(body, "valor");
    // The form may be left out or null and then means PIX. The comparison is between JSON values,
    // so a number or an object is refused as well.
    if (auto it = body.find("formaPagamento"); it != body.end() && !it->is_null() && *it != "PIX")
        tw::http::bad_request("Cobrança disponível apenas para PIX.");

    auto recebedor = recebedorPix(db, autor.empresaId);
    // A company without a receiver is checked with empty texts, so a missing and an incomplete
    // receiver go through the same validation.
    const pix::Recebedor rec{recebedor ? recebedor->chave : "", recebedor ? recebedor->nome : "",
                             recebedor ? recebedor->cidade : ""};
    if (auto erro = pix::validarRecebedor(rec)) tw::http::conflict(*erro);
    NovaTransacao t;
    t.rol = rol;
    t.valorCents = valor;
    t.forma = std::string(pg::kPix);
    t.status = std::string(pg::kPendente);
    // The txid comes from the transaction id, the payload contains the txid and the image shows
    // the payload, so these steps cannot change places. The txid is also stored as the external
    // id, and notificar can find the charge by it.
    t.txid = pix::txidDe(t.id);
    t.qrCodeTexto = pix::payload(rec, valor, *t.txid);
    t.idExterno = t.txid;
    auto imagem = qrcode::dataUri(*t.qrCodeTexto);
    // An image that cannot be made stops the call here, before anything was written and while the
    // order's previous charge is still open.
    if (!imagem) throw std::runtime_error("falha ao gerar a imagem do QR code");

    return db.transaction([&] {
        const PedidoPagamento pedido = pedidoOu404(db, autor.empresaId, rol);
        // The old charge is closed before the new one is validated. If validation refuses, the
        // cancellation must be undone with it, which is why both sit in one transaction.
        cancelarAbertas(db, autor.empresaId, rol, autor.usuario, "Substituída por uma nova cobrança.");
        if (auto r = pg::validarCobranca(estado(db, pedido), valor)) tw::http::refuse(*r);
        t.codCliente = pedido.codCliente;
        // The time set when the object was built is replaced, so the timeout counts from the
        // moment of storing and not from before the image was made and the lock was awaited.
        t.criadaMs = agoraMs();
        inserir(db, autor, t);
        return json{{"transacaoId", t.id},
                    {"status", t.status},
                    {"desStatus", *pg::rotuloStatus(t.status)},
                    {"valor", tw::domain::reais(valor)},
                    {"qrCodeTexto", *t.qrCodeTexto},
                    {"qrCode", *imagem},
                    {"txid", *t.txid}};
    });
}

// Reads only: what the charge is now. The settlement timer and the webhook move it.
json status(Db& db, std::int64_t empresaId, const std::string& transacaoId) {
    auto t = carregar(db, empresaId, transacaoId);
    if (!t) tw::http::not_found("Transação não encontrada.");
    return resultadoJson(*t);
}

json estornar(Db& db, const Autor& autor, const std::string& transacaoId) {
    return db.transaction([&] {
        // The row is read before the lock because it is what tells which order to lock. The status
        // condition of the UPDATE below covers a change that slips in between.
        auto t = carregar(db, autor.empresaId, transacaoId);
        if (!t) tw::http::not_found("Transação não encontrada.");
        if (!t->is_null("rol")) travarPedido(db, autor.empresaId, t->i64("rol"));
        if (auto r = pg::validarEstorno(t->str("status"))) tw::http::refuse(*r);

        const std::int64_t valor = t->i64("valor_cents");
        const std::string forma = t->str("forma_pagamento");
        // A transaction without an order is a balance top-up, as adicionarSaldo leaves it.
        const bool recarga = t->is_null("rol");
        if (recarga) {
            // Undoing a top-up takes the money back out of the balance, and only if it is
            // still there: what was already spent cannot be refunded twice.
            if (!debitarSaldo(db, autor.empresaId, t->i64("cod_cliente"), valor))
                tw::http::conflict("Saldo do cliente insuficiente para estornar esta recarga.");
        } else if (forma == pg::kSaldo) {
            // A payment made from the balance goes back to the balance. For other forms no balance
            // is touched and the refund is only recorded.
            alterarCreditos(db, autor.empresaId, t->i64("cod_cliente"), valor);
        }
        const std::string agora = tw::domain::now_iso();
        // If the transaction stopped being approved in the meantime, no row matches and the call
        // ends in a conflict; the balance change above must then be undone along with the
        // transaction.
        if (db.exec("UPDATE pagamento_transacoes SET status = 'ESTORNADO', updated_by = ?, updated_at = ? "
                    "WHERE id = ? AND status = 'APROVADO'",
                    {autor.usuario, agora, transacaoId}) != 1)
            tw::http::conflict("Somente transações aprovadas podem ser estornadas.");
        // A refund raises what the order owes, so charges that fitted before still fit and
        // ajustarAbertas is not needed.
        if (!recarga)
            recalcularSituacao(db, autor.empresaId, t->i64("rol"), autor.usuario, "Pagamento estornado");
        return resultadoJson(*carregar(db, autor.empresaId, transacaoId), "Transação estornada.");
    });
}

json adicionarSaldo(Db& db, const Autor& autor, std::int64_t codCliente, const json& body) {
    const std::string forma = lerForma(body);
    const std::int64_t valor = lerValor(body, "valor");
    if (auto r = pg::validarRecarga(forma, valor)) tw::http::refuse(*r);
    const auto observacao = lerTexto(body, "observacao", 500);
    return db.transaction([&] {
        // A positive amount cannot push a balance that is not negative below zero, so false means
        // that the customer does not exist.
        if (!alterarCreditos(db, autor.empresaId, codCliente, valor))
            tw::http::not_found("Cliente não encontrado.");
        NovaTransacao t;
        // The order number is left unset on purpose: that is what makes this row a top-up.
        t.codCliente = codCliente;
        t.valorCents = valor;
        t.forma = forma;
        t.status = std::string(pg::kAprovado);
        t.confirmada = true;
        if (observacao) t.metadados["observacao"] = *observacao;
        inserir(db, autor, t);
        json out = resultadoJson(*carregar(db, autor.empresaId, t.id));
        out["codCliente"] = codCliente;
        // Read within the same transaction, so the balance in the answer already includes this
        // top-up.
        out["creditos"] = tw::domain::reais(creditosDoCliente(db, autor.empresaId, codCliente).value_or(0));
        return out;
    });
}

json notificar(Db& db, const json& body) {
    // The time of arrival is passed in so that the reader of the notification needs no clock of
    // its own.
    auto lida = provider::lerNotificacao(body, agoraMs());
    if (auto* erro = std::get_if<std::string>(&lida)) tw::http::bad_request(*erro);
    const auto& n = std::get<provider::Notificacao>(lida);
    return db.transaction([&] {
        // No session here: the charge is found by its own identifiers across companies.
        auto t = n.transacaoId
                     ? db.one(std::string("SELECT ") + kColunas + " FROM pagamento_transacoes WHERE id = ?",
                              {*n.transacaoId})
                     : db.one(std::string("SELECT ") + kColunas + " FROM pagamento_transacoes WHERE txid = ?",
                              {*n.txid});
        // Only charges made by cobrar carry a txid. A PIX payment that an operator registered
        // directly has none, so the provider cannot settle it by naming its id.
        if (!t || t->str("forma_pagamento") != pg::kPix || t->is_null("txid"))
            tw::http::not_found("Cobrança não encontrada.");
        if (!t->is_null("rol")) {
            travarPedido(db, t->i64("empresa_id"), t->i64("rol"));  // order before charge
            // The wait for the lock may have let another payment finish, so the charge is read
            // again and judged by its present status.
            t = carregar(db, t->i64("empresa_id"), t->str("id"));
        }
        // A repeated notification for a charge that is already settled leaves it as it is and
        // answers with aplicado false.
        const bool aplicado = aplicarDesfecho(db, *t, n.desfecho, "Provedor PIX (webhook)");
        auto atual = carregar(db, t->i64("empresa_id"), t->str("id"));
        json out = resultadoJson(*atual);
        out["aplicado"] = aplicado;
        return out;
    });
}

std::string atualizarSituacaoManual(Db& db, const Autor& autor, std::int64_t rol, const json& body) {
    if (!body.is_object()) tw::http::bad_request("Corpo da requisição inválido.");
    auto it = body.find("novoStatus");
    if (it == body.end() || !it->is_string() || !pg::situacaoValida(it->get<std::string>()))
        tw::http::bad_request("Situação de pagamento inválida (P, C ou I).");
    // Taking the first character needs a text that is not empty; the check above has already let
    // through only a valid situation.
    const char nova = it->get<std::string>()[0];
    std::optional<std::int64_t> valor;
    // valorPago is optional. Without it the order's situation changes and no transaction is
    // recorded.
    if (auto v = body.find("valorPago"); v != body.end() && !v->is_null()) valor = lerValor(body, "valorPago");
    const auto comprovante = lerTexto(body, "comprovantePagamento", 200);

    return db.transaction([&] {
        const PedidoPagamento pedido = pedidoOu404(db, autor.empresaId, rol);
        if (valor) {
            // The amount is checked against what the order owes under the lock, before the manual
            // transaction is created.
            if (auto r = pg::validarPagamentoInformado(estado(db, pedido), *valor)) tw::http::refuse(*r);
            NovaTransacao t;
            t.rol = rol;
            t.codCliente = pedido.codCliente;
            t.valorCents = *valor;
            t.forma = std::string(pg::kManual);
            t.status = std::string(pg::kAprovado);
            t.confirmada = true;
            // The receipt is stored twice: under its own key, and inside observacao, where the
            // other payment notes are found.
            if (comprovante) t.metadados["comprovantePagamento"] = *comprovante;
            t.metadados["observacao"] = comprovante ? "Comprovante: " + *comprovante
                                                    : std::string("Registro manual da situação de pagamento");
            inserir(db, autor, t);
        }
        // The situation asked for stands, whatever the amounts say: C for less than
        // the total is how the shop grants a discount.
        if (nova != pedido.situacaoPagamento) {
            // The history text grows with what was given: the fixed sentence, then the amount
            // paid, then the receipt.
            std::string obs = "Situação definida manualmente";
            if (valor) obs += " (valor pago " + tw::domain::format_brl(*valor) + ")";
            if (comprovante) obs += ". Comprovante: " + *comprovante;
            gravarSituacaoPagamento(db, autor.empresaId, rol, pedido.situacaoPagamento, nova, autor.usuario, obs);
        }
        // Runs even when the letter stays the same, because a recorded amount lowers what the
        // order owes.
        ajustarAbertas(db, autor.empresaId, rol, autor.usuario);
        return std::string("Situação de pagamento atualizada com sucesso");
    });
}

// Closes every open charge of the order, whereas ajustarAbertas keeps those that still fit. It
// neither locks nor opens a transaction, so the caller has to do both.
void cancelarAbertas(Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario,
                     const std::string& motivo) {
    const std::string agora = tw::domain::now_iso();
    for (const auto& t : db.query(std::string("SELECT ") + kColunas +
                                      " FROM pagamento_transacoes WHERE empresa_id = ? AND rol = ? "
                                      "AND status IN ('PENDENTE', 'PROCESSANDO')",
                                  {empresaId, rol}))
        db.exec("UPDATE pagamento_transacoes SET status = 'CANCELADO', metadados = ?, updated_by = ?, updated_at = ? "
                "WHERE id = ? AND status IN ('PENDENTE', 'PROCESSANDO')",
                {comMotivo(t, motivo, false), usuario, agora, t.str("id")});
}

int liquidarDecididas(tw::store::Pool& pool) {
    auto lease = pool.lease();
    Db& db = *lease;
    // One reading of the clock serves the whole pass, so all its charges are measured against the
    // same moment.
    const auto agora = agoraMs();
    int aplicadas = 0;
    // Read first, ask the provider outside any transaction, then one short transaction per
    // decided charge (order lock before the charge, as every payment of the order).
    for (const auto& t : db.query(std::string("SELECT ") + kColunas +
                                  " FROM pagamento_transacoes WHERE status IN ('PENDENTE', 'PROCESSANDO') "
                                  "ORDER BY criada_ms LIMIT 500")) {
        // This may be a slow remote call, so no order is locked while it runs. An undecided charge
        // is skipped and looked at again in a later pass.
        auto d = decisao(t, agora);
        if (!d) continue;
        // This text is stored as updated_by and tells a timeout apart from a provider's answer.
        const std::string autor = d->status == pg::kTimeout ? std::string("Tempo esgotado")
                                                             : "Provedor PIX (" + std::string(provedor().nome()) + ")";
        const bool feito = db.transaction([&] {
            const auto empresa = t.i64("empresa_id");
            if (!t.is_null("rol")) travarPedido(db, empresa, t.i64("rol"));
            auto atual = carregar(db, empresa, t.str("id"));
            // The charge must still be open after the lock was taken. If the webhook or an
            // operator closed it meanwhile, this decision is dropped.
            return atual && aberta(atual->str("status")) && aplicarDesfecho(db, *atual, *d, autor);
        });
        if (feito) ++aplicadas;
    }
    return aplicadas;
}

namespace {
// Guards the stop flag. The condition variable lets pararLiquidacao wake the timer at once instead
// of waiting out its pause.
std::mutex g_timerMutex;
std::condition_variable g_timerCv;
bool g_timerParar = false;
std::thread g_timer;
}  // namespace

void iniciarLiquidacao(tw::store::Pool& pool) {
    // Nothing but the webhook decides when there is no simulation and no time limit.
    if (config().simuladoAtrasoMs < 0 && config().timeoutMs <= 0) return;
    // Cleared so that the timer can be started again after a stop.
    g_timerParar = false;
    // The thread keeps a reference to the pool, so the pool must live until pararLiquidacao has
    // returned. Starting twice without a stop would assign over a running std::thread, which ends
    // the program.
    g_timer = std::thread([&pool] {
        std::unique_lock lock(g_timerMutex);
        // wait_for returns the value of the predicate: false after 250 ms without a stop request,
        // which runs a pass, and true once a stop was asked for, which ends the loop. The pause
        // lies between passes, so they do not overlap.
        while (!g_timerCv.wait_for(lock, std::chrono::milliseconds(250), [] { return g_timerParar; })) {
            // Released during the pass so that pararLiquidacao can set the flag while charges are
            // being settled.
            lock.unlock();
            try {
                // An exception that escaped the thread function would end the whole program. It is
                // logged instead, and the next pass tries again.
                liquidarDecididas(pool);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "erro ao liquidar cobranças PIX: %s\n", e.what());
            }
            lock.lock();
        }
    });
}

void pararLiquidacao() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the timer's
        // check of the flag and its wait, where it would be missed.
        std::lock_guard lock(g_timerMutex);
        g_timerParar = true;
    }
    g_timerCv.notify_all();
    // The thread is not joinable if iniciarLiquidacao returned early. Otherwise join waits for a
    // pass in progress to finish.
    if (g_timer.joinable()) g_timer.join();
}

std::optional<RecebedorPix> recebedorPix(Db& db, std::int64_t empresaId) {
    auto chave = tw::store::get_setting(db, empresaId, "pix.chave");
    // The key decides whether a receiver exists. A missing name or city comes back as empty text,
    // which validarRecebedor gets to judge in cobrar.
    if (!chave) return std::nullopt;
    return RecebedorPix{*chave, tw::store::get_setting(db, empresaId, "pix.nome").value_or(""),
                        tw::store::get_setting(db, empresaId, "pix.cidade").value_or("")};
}

void salvarRecebedorPix(Db& db, std::int64_t empresaId, const RecebedorPix& r) {
    // The three settings are written together, so a failure halfway cannot leave a new key beside
    // the old name and city.
    db.transaction([&] {
        tw::store::set_setting(db, empresaId, "pix.chave", r.chave);
        tw::store::set_setting(db, empresaId, "pix.nome", r.nome);
        tw::store::set_setting(db, empresaId, "pix.cidade", r.cidade);
    });
}

}  // namespace tidewell::pagamentos

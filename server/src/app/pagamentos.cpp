#include "app/pagamentos.h"

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "domain/clock.h"
#include "domain/money.h"
#include "domain/pix.h"
#include "domain/qrcode.h"

namespace tw::app::pagamentos {

namespace repo = store::pagamentos;
namespace pix = tw::pix;
namespace qrcode = tw::qrcode;
using nlohmann::json;
using repo::Pedido;
using store::Db;

namespace {

std::mutex g_configMutex;
Config g_config;
std::unique_ptr<provider::Provedor> g_provedor = provider::criar(-1);

provider::Provedor& provedor() { return *g_provedor; }

std::string novoGuid() {
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

std::string isoDeMs(int64_t ms) { return domain::to_iso(domain::SysSeconds(std::chrono::seconds(ms / 1000))); }

Recusa pedidoNaoEncontrado() { return {404, "Pedido não encontrado."}; }
Recusa transacaoNaoEncontrada() { return {404, "Transação não encontrada."}; }

pg::EstadoPedido estado(Db& db, const Pedido& p) {
  pg::EstadoPedido e;
  e.totalCentavos = p.total_cents;
  e.pagoCentavos = repo::paid_cents(db, p.empresa_id, p.rol);
  e.situacaoPedido = p.situacao_pedido;
  e.situacaoPagamento = p.situacao_pagamento;
  return e;
}

// After money moved: the situation follows the amounts, with a history entry when it changes.
void recalcularSituacao(Db& db, int64_t empresa, int64_t rol, const std::string& usuario,
                        const std::string& observacao) {
  auto p = repo::lock_order(db, empresa, rol);
  if (!p) return;  // order removed: nothing to follow
  const char nova = pg::situacaoPorValores(p->total_cents, repo::paid_cents(db, empresa, rol));
  if (nova != p->situacao_pagamento)
    repo::set_payment_situation(db, empresa, rol, p->situacao_pagamento, nova, usuario, observacao, domain::now_iso());
}

// A new transaction of the company, made now by `ator`.
Transacao nova(const Ator& ator, std::string forma, std::string_view status) {
  Transacao t;
  t.id = novoGuid();
  t.empresa_id = ator.empresa_id;
  t.forma_pagamento = std::move(forma);
  t.status = std::string(status);
  t.criada_ms = agoraMs();
  t.updated_by = ator.nome;
  return t;
}

// Stamps the moment from criada_ms (and confirms it when asked), then stores it.
void inserir(Db& db, Transacao& t, bool confirmada, const json& metadados) {
  t.dta_transacao = isoDeMs(t.criada_ms);
  if (confirmada) t.dta_confirmacao = t.dta_transacao;
  if (!metadados.empty()) t.metadados = metadados.dump();
  repo::insert(db, t);
}

bool aberta(const std::string& status) { return status == pg::kPendente || status == pg::kProcessando; }

// Adds `motivo` to the row's metadados note (kept as JSON text).
std::string comMotivo(const Transacao& t, const std::string& motivo, bool estornoPendente) {
  json meta = json::object();
  if (t.metadados && !t.metadados->empty()) {
    meta = json::parse(*t.metadados, nullptr, false);
    if (!meta.is_object()) meta = json::object();
  }
  meta["observacao"] = motivo;
  if (estornoPendente) meta["estornoPendente"] = true;
  return meta.dump();
}

// Open charges of the order that no longer fit what it owes are cancelled, newest first, so the
// charges still open never add up to more than the pending amount. Runs after money moved,
// inside the transaction that holds the order's lock.
void ajustarAbertas(Db& db, int64_t empresa, int64_t rol, const std::string& usuario) {
  auto abertas = repo::open_of_order(db, empresa, rol);
  if (abertas.empty()) return;
  auto p = repo::read_order(db, empresa, rol);
  int64_t cabe = 0;
  if (p && p->ativo && p->situacao_pedido != pg::kPedidoCancelado) cabe = pg::pendenteCentavos(estado(db, *p));
  int64_t soma = 0;
  for (const auto& t : abertas) soma += t.valor_cents;
  const std::string agora = domain::now_iso();
  for (auto it = abertas.rbegin(); it != abertas.rend() && soma > cabe; ++it) {
    repo::cancel_open(db, it->id, comMotivo(*it, "Cobrança cancelada: o pedido não deve mais este valor.", false),
                      usuario, agora);
    soma -= it->valor_cents;
  }
}

// Applies a provider's decision to a charge; `t` was read inside this transaction, after the
// order's lock was taken. A cancellation applies only to an open charge. An approval counts
// once: it pays the order when the order still owes that much (also for a charge this server
// had already closed, cancelled or timed out: the customer did pay); otherwise the money is
// recorded as ESTORNO_PENDENTE, to be given back, and never counts as paid. Returns true when
// this call changed the charge.
bool aplicarDesfecho(Db& db, const Transacao& t, const provider::Desfecho& d, const std::string& autor) {
  const std::string agora = domain::now_iso();
  if (d.status != pg::kAprovado) {
    if (!aberta(t.status)) return false;
    return repo::close_open(db, t.id, d.status, autor, agora) == 1;
  }
  if (t.status == pg::kAprovado || t.status == pg::kEstornado || t.status == pg::kEstornoPendente) return false;

  std::optional<std::string> motivo;
  std::optional<Pedido> pedido;
  if (t.rol) {
    pedido = repo::read_order(db, t.empresa_id, *t.rol);
    if (!pedido)
      motivo = "Pedido não encontrado: devolver o valor ao cliente.";
    else
      motivo = pg::motivoEstorno(estado(db, *pedido), pedido->ativo, t.valor_cents);
  }
  repo::Confirmacao c;
  c.status = std::string(motivo ? pg::kEstornoPendente : pg::kAprovado);
  c.dta_confirmacao = isoDeMs(d.momentoMs);
  c.nsu_transacao = d.nsuTransacao;
  c.codigo_autorizacao = d.codigoAutorizacao;
  c.id_transacao_externa = d.idTransacaoExterna;
  c.metadados = motivo ? std::optional(comMotivo(t, *motivo, true)) : t.metadados;
  if (repo::confirm(db, t.id, t.status, c, autor, agora) != 1) return false;
  if (!motivo && pedido) {
    recalcularSituacao(db, pedido->empresa_id, pedido->rol, autor, "Pagamento PIX confirmado");
    ajustarAbertas(db, pedido->empresa_id, pedido->rol, autor);
  }
  return true;
}

// What the provider or the clock decided for an open charge, asked outside any transaction (a
// real provider is a remote call). nullopt while undecided.
std::optional<provider::Desfecho> decisao(const Transacao& t, int64_t agora) {
  provider::Cobranca c{t.id, t.txid.value_or(""), t.valor_cents, t.criada_ms};
  if (auto d = provedor().consultar(c, agora)) return d;
  if (provider::expirou(c.criadaEmMs, agora, config().timeoutMs)) {
    provider::Desfecho d;
    d.status = std::string(pg::kTimeout);
    d.momentoMs = agora;
    return d;
  }
  return std::nullopt;
}

// The order, locked, while it is the company's and not deleted.
std::optional<Pedido> pedidoAtivo(Db& db, int64_t empresa, int64_t rol) {
  auto p = repo::lock_order(db, empresa, rol);
  if (!p || !p->ativo) return std::nullopt;
  return p;
}

}  // namespace

void configurar(const Config& c) {
  std::lock_guard lock(g_configMutex);
  g_config = c;
  g_provedor = provider::criar(c.simuladoAtrasoMs);
}

const Config& config() { return g_config; }

int64_t agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

repo::Pagina listar(Db& db, int64_t empresa, const repo::Filtro& filtro, const store::PageRequest& pagina) {
  return repo::list(db, empresa, filtro, pagina);
}

Resultado<ResumoPedido> resumo(Db& db, int64_t empresa, int64_t rol) {
  auto p = repo::read_order(db, empresa, rol);
  if (!p || !p->ativo) return pedidoNaoEncontrado();
  return ResumoPedido{rol, pg::resumo(estado(db, *p)), p->situacao_pagamento};
}

Resultado<Efetuada> registrar(Db& db, const Ator& ator, const pg::PedidoRegistro& pedidoRegistro) {
  const int64_t rol = pedidoRegistro.rol;
  const pg::RegistroManual& reg = pedidoRegistro.registro;
  // The order's charges and situation; the customer's balance is catalogue data.
  store::OrderScope escopo(rol);
  return em_transacao(db, [&]() -> Resultado<Efetuada> {
    const auto pedido = pedidoAtivo(db, ator.empresa_id, rol);  // locks the order
    if (!pedido) return pedidoNaoEncontrado();
    auto plano = pg::planejarRegistro(estado(db, *pedido), reg);
    if (auto* r = std::get_if<pg::Recusa>(&plano)) return *r;
    const auto& p = std::get<pg::PlanoRegistro>(plano);

    json meta = json::object();
    if (pedidoRegistro.observacao) meta["observacao"] = *pedidoRegistro.observacao;
    if (p.trocoCentavos) {
      meta["valorEntregue"] = domain::reais(*p.valorEntregueCentavos);
      meta["troco"] = domain::reais(*p.trocoCentavos);
    }

    std::string id;
    if (reg.forma == pg::kPix) {
      // A PIX the operator confirms by hand settles the open charge of this order, so the
      // provider's later confirmation cannot count the same money again.
      if (auto aberta = repo::latest_open_pix(db, ator.empresa_id, rol)) {
        id = aberta->id;
        meta["confirmacaoManual"] = true;
        if (aberta->valor_cents != p.valorCentavos) meta["valorCobrado"] = domain::reais(aberta->valor_cents);
        if (repo::approve_open(db, id, p.valorCentavos, meta.dump(), ator.nome, domain::now_iso()) != 1) id.clear();
      }
    }
    if (id.empty()) {
      if (reg.forma == pg::kSaldo && !repo::add_credits(db, ator.empresa_id, pedido->cod_cliente, -p.valorCentavos)) {
        const auto saldo = repo::credits(db, ator.empresa_id, pedido->cod_cliente).value_or(0);
        return Recusa{409, "Saldo insuficiente. Disponível: " + domain::format_brl(saldo) + "."};
      }
      Transacao t = nova(ator, reg.forma, pg::kAprovado);
      t.rol = rol;
      t.cod_cliente = pedido->cod_cliente;
      t.valor_cents = p.valorCentavos;
      t.bandeira = p.bandeira;
      t.parcelas = p.parcelas;
      inserir(db, t, true, meta);
      id = t.id;
    }
    recalcularSituacao(db, ator.empresa_id, rol, ator.nome,
                       "Pagamento registrado: " + std::string(*pg::rotuloForma(reg.forma)));
    ajustarAbertas(db, ator.empresa_id, rol, ator.nome);
    std::optional<std::string> mensagem;
    if (p.trocoCentavos) mensagem = "Troco: " + domain::format_brl(*p.trocoCentavos);
    return Efetuada{*repo::find(db, ator.empresa_id, id), mensagem};
  });
}

// A new charge replaces the order's open one (cancelled in the same transaction): at most one
// charge is open per order, and it never asks for more than the order owes. The payload and its
// image are made before the transaction, which then only checks and stores.
Resultado<Cobranca> cobrar(Db& db, const Ator& ator, const pg::PedidoCobranca& pedidoCobranca) {
  const int64_t rol = pedidoCobranca.rol;
  const int64_t valor = pedidoCobranca.valorCentavos;
  auto recebedor = repo::pix_receiver(db, ator.empresa_id);
  const pix::Recebedor rec{recebedor ? recebedor->chave : "", recebedor ? recebedor->nome : "",
                           recebedor ? recebedor->cidade : ""};
  if (auto erro = pix::validarRecebedor(rec)) return Recusa{409, *erro};
  Transacao t = nova(ator, std::string(pg::kPix), pg::kPendente);
  t.rol = rol;
  t.valor_cents = valor;
  t.txid = pix::txidDe(t.id);
  t.qr_code_texto = pix::payload(rec, valor, *t.txid);
  t.id_transacao_externa = t.txid;
  auto imagem = qrcode::dataUri(*t.qr_code_texto);
  if (!imagem) throw std::runtime_error("falha ao gerar a imagem do QR code");

  store::OrderScope escopo(rol);
  return em_transacao(db, [&]() -> Resultado<Cobranca> {
    const auto pedido = pedidoAtivo(db, ator.empresa_id, rol);
    if (!pedido) return pedidoNaoEncontrado();
    tw::pagamentos::cancelarAbertas(db, ator.empresa_id, rol, ator.nome, "Substituída por uma nova cobrança.");
    if (auto r = pg::validarCobranca(estado(db, *pedido), valor)) return *r;
    t.cod_cliente = pedido->cod_cliente;
    t.criada_ms = agoraMs();
    inserir(db, t, false, json::object());
    return Cobranca{t, *imagem};
  });
}

Resultado<Transacao> status(Db& db, int64_t empresa, const std::string& transacaoId) {
  if (auto t = repo::find(db, empresa, transacaoId)) return *t;
  return transacaoNaoEncontrada();
}

Resultado<Transacao> estornar(Db& db, const Ator& ator, const std::string& transacaoId) {
  return em_transacao(db, [&]() -> Resultado<Transacao> {
    auto t = repo::find(db, ator.empresa_id, transacaoId);
    if (!t) return transacaoNaoEncontrada();
    // Known only now, before the first write: a top-up's refund belongs to no order.
    std::optional<store::OrderScope> escopo;
    if (t->rol) escopo.emplace(*t->rol);
    if (t->rol) repo::lock_order(db, ator.empresa_id, *t->rol);
    if (auto r = pg::validarEstorno(t->status)) return *r;

    const bool recarga = !t->rol;
    if (recarga) {
      // Undoing a top-up takes the money back out of the balance, and only if it is still
      // there: what was already spent cannot be refunded twice.
      if (!repo::add_credits(db, ator.empresa_id, t->cod_cliente.value_or(0), -t->valor_cents))
        return Recusa{409, "Saldo do cliente insuficiente para estornar esta recarga."};
    } else if (t->forma_pagamento == pg::kSaldo) {
      repo::add_credits(db, ator.empresa_id, t->cod_cliente.value_or(0), t->valor_cents);
    }
    if (repo::refund(db, transacaoId, ator.nome, domain::now_iso()) != 1)
      return Recusa{409, "Somente transações aprovadas podem ser estornadas."};
    if (!recarga) recalcularSituacao(db, ator.empresa_id, *t->rol, ator.nome, "Pagamento estornado");
    return *repo::find(db, ator.empresa_id, transacaoId);
  });
}

Resultado<Recarga> adicionarSaldo(Db& db, const Ator& ator, int64_t codCliente, const pg::Recarga& recarga) {
  return em_transacao(db, [&]() -> Resultado<Recarga> {
    if (!repo::add_credits(db, ator.empresa_id, codCliente, recarga.valorCentavos))
      return Recusa{404, "Cliente não encontrado."};
    Transacao t = nova(ator, recarga.forma, pg::kAprovado);
    t.cod_cliente = codCliente;
    t.valor_cents = recarga.valorCentavos;
    json meta = json::object();
    if (recarga.observacao) meta["observacao"] = *recarga.observacao;
    inserir(db, t, true, meta);
    return Recarga{*repo::find(db, ator.empresa_id, t.id), repo::credits(db, ator.empresa_id, codCliente).value_or(0)};
  });
}

Resultado<Notificada> notificar(Db& db, const provider::Notificacao& n) {
  return em_transacao(db, [&]() -> Resultado<Notificada> {
    // No session here: the charge is found by its own identifiers across companies.
    auto t = n.transacaoId ? repo::find_any(db, *n.transacaoId) : repo::find_by_txid(db, *n.txid);
    if (!t || t->forma_pagamento != pg::kPix || !t->txid) return Recusa{404, "Cobrança não encontrada."};
    if (t->rol) {
      repo::lock_order(db, t->empresa_id, *t->rol);  // order before charge
      t = repo::find(db, t->empresa_id, t->id);
    }
    const bool aplicado = aplicarDesfecho(db, *t, n.desfecho, "Provedor PIX (webhook)");
    return Notificada{*repo::find(db, t->empresa_id, t->id), aplicado};
  });
}

Resultado<std::string> alterarSituacao(Db& db, const Ator& ator, int64_t rol, const pg::SituacaoManual& s) {
  store::OrderScope escopo(rol);
  return em_transacao(db, [&]() -> Resultado<std::string> {
    const auto pedido = pedidoAtivo(db, ator.empresa_id, rol);
    if (!pedido) return pedidoNaoEncontrado();
    if (s.valorCentavos) {
      if (auto r = pg::validarPagamentoInformado(estado(db, *pedido), *s.valorCentavos)) return *r;
      Transacao t = nova(ator, std::string(pg::kManual), pg::kAprovado);
      t.rol = rol;
      t.cod_cliente = pedido->cod_cliente;
      t.valor_cents = *s.valorCentavos;
      json meta = json::object();
      if (s.comprovante) meta["comprovantePagamento"] = *s.comprovante;
      meta["observacao"] =
          s.comprovante ? "Comprovante: " + *s.comprovante : std::string("Registro manual da situação de pagamento");
      inserir(db, t, true, meta);
    }
    // The situation asked for stands, whatever the amounts say: C for less than the total is how
    // the shop grants a discount.
    if (s.nova != pedido->situacao_pagamento) {
      std::string obs = "Situação definida manualmente";
      if (s.valorCentavos) obs += " (valor pago " + domain::format_brl(*s.valorCentavos) + ")";
      if (s.comprovante) obs += ". Comprovante: " + *s.comprovante;
      repo::set_payment_situation(db, ator.empresa_id, rol, pedido->situacao_pagamento, s.nova, ator.nome, obs,
                                  domain::now_iso());
    }
    ajustarAbertas(db, ator.empresa_id, rol, ator.nome);
    return std::string("Situação de pagamento atualizada com sucesso");
  });
}

int liquidarDecididas(store::Pool& pool) {
  auto lease = pool.lease();
  Db& db = *lease;
  const auto agora = agoraMs();
  int aplicadas = 0;
  // Read first, ask the provider outside any transaction, then one short transaction per decided
  // charge (order lock before the charge, as every payment of the order).
  for (const auto& t : repo::open_charges(db, 500)) {
    auto d = decisao(t, agora);
    if (!d) continue;
    const std::string autor = d->status == pg::kTimeout ? std::string("Tempo esgotado")
                                                        : "Provedor PIX (" + std::string(provedor().nome()) + ")";
    // The charge's company and order only (this thread serves no request, so it names them).
    store::WriteScope empresa(t.empresa_id);
    std::optional<store::OrderScope> escopo;
    if (t.rol) escopo.emplace(*t.rol);
    const bool feito = db.transaction([&] {
      if (t.rol) repo::lock_order(db, t.empresa_id, *t.rol);
      auto atual = repo::find(db, t.empresa_id, t.id);
      return atual && aberta(atual->status) && aplicarDesfecho(db, *atual, *d, autor);
    });
    if (feito) ++aplicadas;
  }
  return aplicadas;
}

namespace {
std::mutex g_timerMutex;
std::condition_variable g_timerCv;
bool g_timerParar = false;
std::thread g_timer;
}  // namespace

void iniciarLiquidacao(store::Pool& pool) {
  // Nothing but the webhook decides when there is no simulation and no time limit.
  if (config().simuladoAtrasoMs < 0 && config().timeoutMs <= 0) return;
  g_timerParar = false;
  g_timer = std::thread([&pool] {
    std::unique_lock lock(g_timerMutex);
    while (!g_timerCv.wait_for(lock, std::chrono::milliseconds(250), [] { return g_timerParar; })) {
      lock.unlock();
      try {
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
    std::lock_guard lock(g_timerMutex);
    g_timerParar = true;
  }
  g_timerCv.notify_all();
  if (g_timer.joinable()) g_timer.join();
}

void definirRecebedorPix(Db& db, int64_t empresa, const repo::RecebedorPix& r) {
  db.transaction([&] { repo::set_pix_receiver(db, empresa, r); });
}

}  // namespace tw::app::pagamentos

namespace tw::pagamentos {

tw::app::Resultado<std::string> atualizarSituacaoManual(tw::store::Db& db, const Autor& autor, std::int64_t rol,
                                                        const nlohmann::json& body) {
  auto lida = tw::pagamento::lerSituacaoManual(body);
  if (auto* no = tw::domain::recusa_de(lida)) return *no;
  return tw::app::pagamentos::alterarSituacao(db, tw::app::Ator{autor.empresaId, 0, autor.usuario}, rol,
                                              std::get<tw::pagamento::SituacaoManual>(lida));
}

void cancelarAbertas(tw::store::Db& db, std::int64_t empresaId, std::int64_t rol, const std::string& usuario,
                     const std::string& motivo) {
  namespace repo = tw::store::pagamentos;
  const std::string agora = tw::domain::now_iso();
  for (const auto& t : repo::open_of_order(db, empresaId, rol))
    repo::cancel_open(db, t.id, tw::app::pagamentos::comMotivo(t, motivo, false), usuario, agora);
}

}  // namespace tw::pagamentos

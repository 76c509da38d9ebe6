// Payments (`pagamento_transacoes`), and what payments read and change outside their own table:
// the order's total and payment situation, and the customer's balance. The PIX receiver of a
// company lives in its settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/db.h"
#include "store/paging.h"

namespace tw::store::pagamentos {

// One transaction row. Optional texts are null in the table when absent.
struct Transacao {
  std::string id;
  int64_t empresa_id = 0;
  std::optional<int64_t> rol;  // null: a balance top-up
  std::optional<int64_t> cod_cliente;
  int64_t valor_cents = 0;
  std::string forma_pagamento;
  std::optional<std::string> bandeira;
  int64_t parcelas = 1;
  std::string status;
  std::string dta_transacao;
  int64_t criada_ms = 0;
  std::optional<std::string> dta_confirmacao, nsu_transacao, codigo_autorizacao, id_transacao_externa, txid,
      qr_code_texto, metadados, updated_by;
};

struct Filtro {
  std::string status;  // exact, empty for any
  std::string forma;   // exact, empty for any
  std::string busca;   // part of the NSU or GUID, the ROL, or the amount ("45,90", "R$ 45.90")
};
using Pagina = store::Pagina<Transacao>;
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const PageRequest& paging);

std::optional<Transacao> find(Db& db, int64_t empresa, const std::string& id);
// The provider's identifiers, across companies (the webhook has no session).
std::optional<Transacao> find_any(Db& db, const std::string& id);
std::optional<Transacao> find_by_txid(Db& db, const std::string& txid);
// Open (PENDENTE or PROCESSANDO) transactions of the order, oldest first.
std::vector<Transacao> open_of_order(Db& db, int64_t empresa, int64_t rol);
// The order's newest open PIX charge.
std::optional<Transacao> latest_open_pix(Db& db, int64_t empresa, int64_t rol);
// Open charges of every company, oldest first, at most `limit`.
std::vector<Transacao> open_charges(Db& db, int64_t limit);
// Sum of the order's approved transactions (a refund moves one out of APROVADO).
int64_t paid_cents(Db& db, int64_t empresa, int64_t rol);

// Writes `t` as it stands; empty optional texts are stored as null, updated_at is dta_transacao.
void insert(Db& db, const Transacao& t);

// The updates below change the row only while it is in the state named; each answers the rows
// changed (0: someone else moved it first).
// Open -> CANCELADO, with the metadados note.
int64_t cancel_open(Db& db, const std::string& id, const std::string& metadados, const std::string& autor,
                    const std::string& quando);
// Open -> `status` (a provider's refusal or the clock).
int64_t close_open(Db& db, const std::string& id, const std::string& status, const std::string& autor,
                   const std::string& quando);
// A provider's approval of a charge still in `status_atual`; the provider's references keep
// their stored value when not given.
struct Confirmacao {
  std::string status;  // APROVADO or ESTORNO_PENDENTE
  std::string dta_confirmacao;
  std::optional<std::string> nsu_transacao, codigo_autorizacao, id_transacao_externa, metadados;
};
int64_t confirm(Db& db, const std::string& id, const std::string& status_atual, const Confirmacao& c,
                const std::string& autor, const std::string& quando);
// An open charge confirmed by the operator for `valor_cents`.
int64_t approve_open(Db& db, const std::string& id, int64_t valor_cents, const std::string& metadados,
                     const std::string& autor, const std::string& quando);
// APROVADO -> ESTORNADO.
int64_t refund(Db& db, const std::string& id, const std::string& autor, const std::string& quando);

// ---- the order and the customer, as payments see them ----

struct Pedido {
  int64_t empresa_id = 0;
  int64_t rol = 0;
  int64_t cod_cliente = 0;
  int64_t total_cents = 0;
  char situacao_pedido = 'E';
  char situacao_pagamento = 'P';
  bool ativo = true;  // false once the order was deleted (hidden)
};
// Reads the order and takes its row lock (PostgreSQL; SQLite already holds the write lock from
// BEGIN IMMEDIATE), so every payment of one order is decided in turn. Must run inside a
// transaction. nullopt when the order is not the company's.
std::optional<Pedido> lock_order(Db& db, int64_t empresa, int64_t rol);
// Reads without locking.
std::optional<Pedido> read_order(Db& db, int64_t empresa, int64_t rol);
// Sets flg_situacao_pagamento and writes the STATUS_PAGAMENTO history entry.
void set_payment_situation(Db& db, int64_t empresa, int64_t rol, char anterior, char nova, const std::string& usuario,
                           const std::string& observacao, const std::string& quando);

// Adds delta cents to the customer's balance; a negative delta applies only when the balance
// covers it (one conditional UPDATE, so concurrent payments never drive it below zero). False
// when nothing changed: customer missing, or balance short.
bool add_credits(Db& db, int64_t empresa, int64_t cod_cliente, int64_t delta);
std::optional<int64_t> credits(Db& db, int64_t empresa, int64_t cod_cliente);

// ---- the company's PIX receiver (settings pix.chave, pix.nome, pix.cidade) ----

struct RecebedorPix {
  std::string chave, nome, cidade;
};
std::optional<RecebedorPix> pix_receiver(Db& db, int64_t empresa);
void set_pix_receiver(Db& db, int64_t empresa, const RecebedorPix& r);

}  // namespace tw::store::pagamentos

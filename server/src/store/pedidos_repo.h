// Orders (`pedidos`), their lines (`pedido_itens`), deliveries (`pedido_entregas`), histories
// (`pedido_historico`, `pedido_etapas_historico`) and the kept counts the list reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/pedido.h"
#include "store/db.h"
#include "store/paging.h"

namespace tw::store::pedidos {

struct Pedido {
  int64_t rol = 0, cod_cliente = 0;
  std::string nome_cliente;
  std::optional<int64_t> cod_endereco, cod_tabelacao;
  int64_t valor_total_cents = 0;
  std::string dta_emissao;
  std::optional<std::string> dta_prazo, dta_conclusao;
  std::string flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, created_at,
      created_by, updated_at, updated_by;
};

struct Item {
  int64_t item = 0;
  std::optional<int64_t> cod_produto;  // null for a weight lot
  std::string des_produto, marca, cor, descricao_cor, url_foto, flg_tipo_servico;
  int64_t preco_cents = 0, quantidade = 0;
  std::optional<double> peso;
  std::optional<int64_t> preco_kg_cents;
  std::string flg_etapa, is_active;
};

// The order with its lines.
struct Completo {
  Pedido pedido;
  std::vector<Item> itens;
};

// The active order with its lines, read in one round trip. nullopt when missing or deleted.
std::optional<Completo> find(Db& db, int64_t empresa, int64_t rol);
bool active(Db& db, int64_t empresa, int64_t rol);
// Reads the active order and takes its row lock for the rest of the transaction (PostgreSQL;
// SQLite holds the write lock from BEGIN IMMEDIATE). nullopt when it is not an active order of
// the company.
std::optional<Pedido> lock(Db& db, int64_t empresa, int64_t rol);

// ---- list ----
struct Filtro {
  std::string situacao, pagamento, forma_entrega;  // valid codes, or empty
  std::optional<int64_t> rol, cod_cliente;
  std::string busca;                 // ROL, part of the customer's name, or a status label
  std::vector<std::string> rotulos;  // the statuses whose label holds `busca`
};
struct Ordem {
  std::string order_sql;  // "column ASC|DESC" from the whitelist; empty: soonest deadline first
  int64_t limit = 10, offset = 0;
};
using Pagina = store::Pagina<Pedido>;
Pagina list(Db& db, int64_t empresa, const Filtro& filtro, const Ordem& ordem);
// The order lists (store::Listas) a page of this filter and order belongs to.
unsigned listas_de(const Filtro& filtro, const Ordem& ordem);
// The company's latest issued orders, newest first.
std::vector<Pedido> recent(Db& db, int64_t empresa, int64_t limit);

// ---- create ----
// The order as created: situation E, payment P, no conclusion; `prazo` normalised ISO or none.
struct Novo {
  int64_t rol = 0, cod_cliente = 0;
  std::string nome_cliente;
  std::optional<int64_t> cod_endereco, cod_tabelacao;
  int64_t valor_total_cents = 0;
  std::optional<std::string> prazo;
  std::string flg_forma_entrega, observacao;
};
void insert(Db& db, int64_t empresa, const Novo& novo, const std::string& quando, const std::string& autor);
void insert_item(Db& db, int64_t empresa, int64_t rol, const pedido::Linha& linha, const std::string& des_produto);
// An active, not removed address of the customer.
bool address_active(Db& db, int64_t cod_endereco, int64_t cod_cliente);

// ---- changes ----
// `prazo` set: the deadline changes (to none when it holds nullopt); `observacao` set: the note.
void update(Db& db, int64_t empresa, int64_t rol, const std::optional<std::optional<std::string>>& prazo,
            const std::optional<std::string>& observacao, const std::string& quando, const std::string& autor);
void hide(Db& db, int64_t empresa, int64_t rol, const std::string& quando, const std::string& autor);
// Also the conclusion moment: leaving E completes the order.
void set_situacao(Db& db, int64_t empresa, int64_t rol, const std::string& situacao, const std::string& quando,
                  const std::string& autor);
void set_forma_entrega(Db& db, int64_t empresa, int64_t rol, const std::string& forma,
                       const std::optional<int64_t>& cod_endereco, const std::string& quando, const std::string& autor);
void touch(Db& db, int64_t empresa, int64_t rol, const std::string& quando, const std::string& autor);
bool has_approved_payment(Db& db, int64_t empresa, int64_t rol);

// ---- deliveries ----
struct Entrega {
  int64_t id = 0;
  std::string flg_tipo_entrega;
  std::optional<int64_t> cod_endereco;
  std::string observacao, usuario, created_at;
  // The address as it stands now; nullopt when it is gone or none was given.
  struct Endereco {
    std::string logradouro, numero, bairro, cidade, uf, cep, complemento;
  };
  std::optional<Endereco> endereco;
};
void insert_delivery(Db& db, int64_t empresa, int64_t rol, const std::string& forma,
                     const std::optional<int64_t>& cod_endereco, const std::string& observacao,
                     const std::string& usuario, const std::string& quando);
// Newest first.
std::vector<Entrega> deliveries(Db& db, int64_t empresa, int64_t rol);

// ---- history ----
struct Alteracao {
  int64_t id = 0;
  std::string tipo_alteracao, data_alteracao, usuario;
  std::optional<std::string> valor_anterior, valor_novo;
  std::string observacao;
};
// Newest first; every kind when `tipo` is empty.
std::vector<Alteracao> history(Db& db, int64_t empresa, int64_t rol, const std::string& tipo);

// ---- production stages of the lines ----
struct EtapaItem {
  int64_t item = 0;
  std::string flg_tipo_servico, flg_etapa;
};
std::optional<EtapaItem> item_stage(Db& db, int64_t empresa, int64_t rol, int64_t item);
// In item order.
std::vector<EtapaItem> item_stages(Db& db, int64_t empresa, int64_t rol);
bool item_exists(Db& db, int64_t empresa, int64_t rol, int64_t item);
// Moves the line and records the move.
void move_item(Db& db, int64_t empresa, int64_t rol, int64_t item, const std::string& de, const std::string& para,
               const std::string& usuario, const std::string& observacao, const std::string& quando);

struct AlteracaoEtapa {
  int64_t id = 0, item = 0;
  std::string des_produto, flg_tipo_servico, etapa_anterior, etapa_nova, usuario, data_alteracao, observacao;
};
// Newest first; one line's when `item` is set.
std::vector<AlteracaoEtapa> stage_history(Db& db, int64_t empresa, int64_t rol, const std::optional<int64_t>& item);

}  // namespace tw::store::pedidos

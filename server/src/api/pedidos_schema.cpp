// Tables of the catalogue (customers, products, price tables), orders, production stages,
// intake drafts. Versions 100-199.
#include "store/migrations.h"

// Tables come after those they reference, which PostgreSQL requires. {{PK}} is a placeholder
// filled in before the SQL runs. Amounts are whole cents. Deleting a price table or a product
// removes its rows in tabelacao_produtos, but cliente_tabelacoes does not cascade from the price
// table: one still linked to a customer cannot be deleted. The CHECK makes the database reject a
// credit balance below zero, so taking 600 cents from 500 fails whatever the calling code does.
// Addresses have both is_active and excluido, two separate flags.
TW_MIGRATION(101, "catalogo: tabelacoes, produtos, clientes", R"sql(
CREATE TABLE tabelacoes (
  cod_tabelacao {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  des_tabelacao TEXT NOT NULL,
  flg_tipo TEXT NOT NULL,
  preco_total_kg_cents BIGINT,
  observacao TEXT NOT NULL DEFAULT '',
  is_active TEXT NOT NULL DEFAULT 'Y',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  updated_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_tabelacoes_empresa ON tabelacoes (empresa_id, is_active, cod_tabelacao);

CREATE TABLE produtos (
  cod_produto {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  des_produto TEXT NOT NULL,
  preco_padrao_cents BIGINT,
  url_imagem TEXT NOT NULL DEFAULT '',
  marca TEXT NOT NULL DEFAULT '',
  is_active TEXT NOT NULL DEFAULT 'Y',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  updated_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_produtos_empresa ON produtos (empresa_id, is_active, cod_produto);

CREATE TABLE tabelacao_produtos (
  cod_tabelacao BIGINT NOT NULL REFERENCES tabelacoes (cod_tabelacao) ON DELETE CASCADE,
  cod_produto BIGINT NOT NULL REFERENCES produtos (cod_produto) ON DELETE CASCADE,
  preco_cents BIGINT NOT NULL,
  PRIMARY KEY (cod_tabelacao, cod_produto)
);
CREATE INDEX ix_tabelacao_produtos_produto ON tabelacao_produtos (cod_produto);

CREATE TABLE clientes (
  cod_cliente {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  flg_tipo_cliente TEXT NOT NULL DEFAULT 'F',
  cpf TEXT NOT NULL DEFAULT '',
  cnpj TEXT NOT NULL DEFAULT '',
  dta_nascimento TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  celular TEXT NOT NULL DEFAULT '',
  telefone_digitos TEXT NOT NULL DEFAULT '',
  celular_digitos TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  creditos_cents BIGINT NOT NULL DEFAULT 0 CHECK (creditos_cents >= 0),
  is_active TEXT NOT NULL DEFAULT 'Y',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  updated_by TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_clientes_nome ON clientes (empresa_id, nome);
CREATE INDEX ix_clientes_ativo ON clientes (empresa_id, is_active);

CREATE TABLE enderecos (
  cod_endereco {{PK}},
  cod_cliente BIGINT NOT NULL REFERENCES clientes (cod_cliente),
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  cep TEXT NOT NULL DEFAULT '',
  logradouro TEXT NOT NULL,
  numero TEXT NOT NULL DEFAULT '',
  bairro TEXT NOT NULL,
  cidade TEXT NOT NULL,
  uf TEXT NOT NULL DEFAULT 'SP',
  complemento TEXT NOT NULL DEFAULT '',
  flg_endereco_padrao TEXT NOT NULL DEFAULT 'N',
  is_active TEXT NOT NULL DEFAULT 'Y',
  excluido TEXT NOT NULL DEFAULT 'N'
);
CREATE INDEX ix_enderecos_cliente ON enderecos (cod_cliente);

CREATE TABLE cliente_tabelacoes (
  cod_cliente BIGINT NOT NULL REFERENCES clientes (cod_cliente),
  cod_tabelacao BIGINT NOT NULL REFERENCES tabelacoes (cod_tabelacao),
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  flg_padrao TEXT NOT NULL DEFAULT 'N',
  PRIMARY KEY (cod_cliente, cod_tabelacao)
);
CREATE INDEX ix_cliente_tabelacoes_tabela ON cliente_tabelacoes (cod_tabelacao);
)sql");

// The key joins company and ROL, so two companies can each have an order 1. Lines reference their
// order without a cascade, so an order that has lines cannot simply be removed; is_active hides it
// instead. The histories and deliveries reference the company but not the order, so the database
// does not check their rol. prazo_ordem is required beside the optional dta_prazo, so sorting by
// deadline meets no NULL, which SQLite and PostgreSQL place differently. Migration 104 rebuilds
// five of these indexes under the same names; the definitions there are the ones in force.
TW_MIGRATION(102, "pedidos: pedidos, itens, historicos, entregas, rascunhos", R"sql(
CREATE TABLE pedidos (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  rol BIGINT NOT NULL,
  cod_cliente BIGINT NOT NULL REFERENCES clientes (cod_cliente),
  nome_cliente TEXT NOT NULL,
  cod_endereco BIGINT,
  cod_tabelacao BIGINT,
  valor_total_cents BIGINT NOT NULL,
  dta_emissao TEXT NOT NULL,
  dta_prazo TEXT,
  prazo_ordem TEXT NOT NULL,
  dta_conclusao TEXT,
  flg_situacao_pedido TEXT NOT NULL,
  flg_situacao_pagamento TEXT NOT NULL,
  flg_forma_entrega TEXT NOT NULL,
  observacao TEXT NOT NULL DEFAULT '',
  is_active TEXT NOT NULL DEFAULT 'Y',
  created_at TEXT NOT NULL,
  created_by TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL,
  updated_by TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (empresa_id, rol)
);
CREATE INDEX ix_pedidos_prazo ON pedidos (empresa_id, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_situacao_prazo ON pedidos (empresa_id, flg_situacao_pedido, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_situacao_emissao ON pedidos (empresa_id, flg_situacao_pedido, is_active, dta_emissao);
CREATE INDEX ix_pedidos_emissao ON pedidos (empresa_id, is_active, dta_emissao);
CREATE INDEX ix_pedidos_conclusao ON pedidos (empresa_id, is_active, dta_conclusao);
CREATE INDEX ix_pedidos_cliente ON pedidos (empresa_id, cod_cliente, dta_conclusao);
CREATE INDEX ix_pedidos_pagamento ON pedidos (empresa_id, flg_situacao_pagamento, is_active);
CREATE INDEX ix_pedidos_entrega ON pedidos (empresa_id, flg_forma_entrega, is_active);
CREATE INDEX ix_pedidos_valor ON pedidos (empresa_id, is_active, valor_total_cents);
CREATE INDEX ix_pedidos_nome ON pedidos (empresa_id, is_active, nome_cliente);

CREATE TABLE pedido_itens (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  rol BIGINT NOT NULL,
  item BIGINT NOT NULL,
  cod_produto BIGINT REFERENCES produtos (cod_produto),
  des_produto TEXT NOT NULL DEFAULT '',
  marca TEXT NOT NULL DEFAULT '',
  cor TEXT NOT NULL DEFAULT 'BRANCO',
  descricao_cor TEXT NOT NULL DEFAULT '',
  url_foto TEXT NOT NULL DEFAULT '',
  flg_tipo_servico TEXT NOT NULL DEFAULT 'LS',
  preco_cents BIGINT NOT NULL,
  quantidade BIGINT NOT NULL DEFAULT 1,
  peso {{REAL}},
  preco_kg_cents BIGINT,
  flg_etapa TEXT NOT NULL DEFAULT 'R',
  is_active TEXT NOT NULL DEFAULT 'Y',
  PRIMARY KEY (empresa_id, rol, item),
  FOREIGN KEY (empresa_id, rol) REFERENCES pedidos (empresa_id, rol)
);
CREATE INDEX ix_pedido_itens_produto ON pedido_itens (cod_produto);

CREATE TABLE pedido_historico (
  id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  rol BIGINT NOT NULL,
  tipo_alteracao TEXT NOT NULL,
  data_alteracao TEXT NOT NULL,
  usuario TEXT NOT NULL DEFAULT '',
  valor_anterior TEXT,
  valor_novo TEXT,
  observacao TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_pedido_historico_rol ON pedido_historico (empresa_id, rol, tipo_alteracao);

CREATE TABLE pedido_entregas (
  id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  rol BIGINT NOT NULL,
  flg_tipo_entrega TEXT NOT NULL,
  cod_endereco BIGINT,
  observacao TEXT NOT NULL DEFAULT '',
  usuario TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX ix_pedido_entregas_rol ON pedido_entregas (empresa_id, rol);
CREATE INDEX ix_pedido_entregas_endereco ON pedido_entregas (empresa_id, cod_endereco);
CREATE INDEX ix_pedidos_endereco ON pedidos (empresa_id, cod_endereco);

CREATE TABLE pedido_etapas_historico (
  id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  rol BIGINT NOT NULL,
  item BIGINT NOT NULL,
  etapa_anterior TEXT NOT NULL,
  etapa_nova TEXT NOT NULL,
  usuario TEXT NOT NULL DEFAULT '',
  data_alteracao TEXT NOT NULL,
  observacao TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_pedido_etapas_historico_rol ON pedido_etapas_historico (empresa_id, rol, item);

CREATE TABLE pedido_drafts (
  draft_id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL,
  payload TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX ix_pedido_drafts_user ON pedido_drafts (empresa_id, user_id);
)sql");

// Active orders per status, kept by the same transactions that change them: the order list's
// total under a status filter is then one row instead of a count over the orders.
TW_MIGRATION(103, "pedidos: contagem por status", R"sql(
CREATE TABLE pedido_contagens (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  flg_situacao_pedido TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, flg_situacao_pedido)
);
INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, total)
  SELECT empresa_id, flg_situacao_pedido, COUNT(*) FROM pedidos WHERE is_active = 'Y' GROUP BY empresa_id, flg_situacao_pedido;
)sql");

// The sort indexes end with the ROL, the list's tie-break, so that a page sorted by a column
// with many equal values (a customer's name, a busy minute) is read straight from the index.
TW_MIGRATION(104, "pedidos: indices de ordenacao com o ROL", R"sql(
DROP INDEX ix_pedidos_situacao_emissao;
DROP INDEX ix_pedidos_emissao;
DROP INDEX ix_pedidos_conclusao;
DROP INDEX ix_pedidos_valor;
DROP INDEX ix_pedidos_nome;
CREATE INDEX ix_pedidos_situacao_emissao ON pedidos (empresa_id, flg_situacao_pedido, is_active, dta_emissao, rol);
CREATE INDEX ix_pedidos_emissao ON pedidos (empresa_id, is_active, dta_emissao, rol);
CREATE INDEX ix_pedidos_conclusao ON pedidos (empresa_id, is_active, (COALESCE(dta_conclusao, '')), rol);
CREATE INDEX ix_pedidos_valor ON pedidos (empresa_id, is_active, valor_total_cents, rol);
CREATE INDEX ix_pedidos_nome ON pedidos (empresa_id, is_active, nome_cliente, rol);
)sql");

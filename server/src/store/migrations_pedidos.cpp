// Tables of the catalogue (customers, products, price tables), orders, production stages,
// intake drafts. Versions 100-199.
#include "store/migrations.h"

// Needs `empresas` from migration 1, and creates each table before those that reference it.
// Deleting a product or a price table takes its `tabelacao_produtos` rows along, but a customer
// who still has addresses or linked price tables cannot be deleted alone, as those references do
// not cascade. Missing text is '', while a missing preco_padrao_cents is NULL, distinct from a
// price of 0. The CHECK on creditos_cents fails any write below zero: taking 700 from a balance of
// 500 would give -200 and is refused. {{PK}} is not SQL and has to be replaced before the script
// runs.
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

// An order is keyed by company and ROL, so two companies can both have ROL 1. Items need their
// order first and block its deletion; the history and delivery tables hold the ROL without a
// foreign key to it. nome_cliente is the order's own copy, which the name counts in 105 follow,
// not `clientes`. prazo_ordem is never NULL though dta_prazo may be, so every order has a place in
// the deadline sort. Later migrations replace several of these indexes and count only is_active
// 'Y' orders; in 108, ROL 12345 falls in block '12' (12345 / 1000, integer division).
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

// The list's total under any mix of the status, payment and delivery filters is a sum over at
// most 27 rows per company, kept by triggers in the transaction of every change of an order.
// Customer names searched by the list are matched against the company's distinct names (a few
// thousand however many orders), through a trigram index: FTS5 on SQLite, pg_trgm on PostgreSQL;
// each name keeps its count of active orders per status, so a search's total is a sum over the
// matching names.
// Orders are then read by name, customer and each sort through indexes that end with the ROL.
TW_MIGRATION_PER_DIALECT(105, "pedidos: contagens por filtro, nomes buscados, indices de filtro", R"sql(
CREATE TABLE pedido_contagens_filtro (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  flg_situacao_pedido TEXT NOT NULL,
  flg_situacao_pagamento TEXT NOT NULL,
  flg_forma_entrega TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega)
);
INSERT INTO pedido_contagens_filtro (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total)
  SELECT empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega;
DROP TABLE pedido_contagens;
ALTER TABLE pedido_contagens_filtro RENAME TO pedido_contagens;

CREATE TRIGGER pedidos_contagem_inserir AFTER INSERT ON pedidos WHEN NEW.is_active = 'Y' BEGIN
  INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total)
  VALUES (NEW.empresa_id, NEW.flg_situacao_pedido, NEW.flg_situacao_pagamento, NEW.flg_forma_entrega, 1)
  ON CONFLICT (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega) DO UPDATE SET total = total + 1;
END;
CREATE TRIGGER pedidos_contagem_mudar
AFTER UPDATE OF is_active, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega ON pedidos
WHEN OLD.is_active IS NOT NEW.is_active OR OLD.flg_situacao_pedido IS NOT NEW.flg_situacao_pedido
  OR OLD.flg_situacao_pagamento IS NOT NEW.flg_situacao_pagamento OR OLD.flg_forma_entrega IS NOT NEW.flg_forma_entrega
BEGIN
  UPDATE pedido_contagens SET total = total - 1
  WHERE OLD.is_active = 'Y' AND empresa_id = OLD.empresa_id AND flg_situacao_pedido = OLD.flg_situacao_pedido
    AND flg_situacao_pagamento = OLD.flg_situacao_pagamento AND flg_forma_entrega = OLD.flg_forma_entrega;
  INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total)
  SELECT NEW.empresa_id, NEW.flg_situacao_pedido, NEW.flg_situacao_pagamento, NEW.flg_forma_entrega, 1 WHERE NEW.is_active = 'Y'
  ON CONFLICT (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega) DO UPDATE SET total = total + 1;
END;

CREATE TABLE pedido_nomes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  nome_cliente TEXT NOT NULL,
  ativos_e BIGINT NOT NULL DEFAULT 0,
  ativos_s BIGINT NOT NULL DEFAULT 0,
  ativos_c BIGINT NOT NULL DEFAULT 0,
  UNIQUE (empresa_id, nome_cliente)
);
CREATE VIRTUAL TABLE pedido_nomes_busca USING fts5(nome_cliente, content='pedido_nomes', content_rowid='id', tokenize='trigram');
CREATE TRIGGER pedido_nomes_busca_inserir AFTER INSERT ON pedido_nomes BEGIN
  INSERT INTO pedido_nomes_busca (rowid, nome_cliente) VALUES (NEW.id, NEW.nome_cliente);
END;
CREATE TRIGGER pedido_nomes_busca_excluir AFTER DELETE ON pedido_nomes BEGIN
  INSERT INTO pedido_nomes_busca (pedido_nomes_busca, rowid, nome_cliente) VALUES ('delete', OLD.id, OLD.nome_cliente);
END;
INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c)
  SELECT empresa_id, nome_cliente, SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'E' THEN 1 ELSE 0 END),
    SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'S' THEN 1 ELSE 0 END),
    SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  FROM pedidos GROUP BY empresa_id, nome_cliente;
CREATE TRIGGER pedidos_nome_inserir AFTER INSERT ON pedidos BEGIN
  INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c)
  VALUES (NEW.empresa_id, NEW.nome_cliente, CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'E' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'S' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  ON CONFLICT (empresa_id, nome_cliente) DO UPDATE SET ativos_e = ativos_e + excluded.ativos_e,
    ativos_s = ativos_s + excluded.ativos_s, ativos_c = ativos_c + excluded.ativos_c;
END;
CREATE TRIGGER pedidos_nome_mudar AFTER UPDATE OF is_active, flg_situacao_pedido, nome_cliente ON pedidos
WHEN OLD.is_active IS NOT NEW.is_active OR OLD.flg_situacao_pedido IS NOT NEW.flg_situacao_pedido
  OR OLD.nome_cliente IS NOT NEW.nome_cliente
BEGIN
  UPDATE pedido_nomes SET ativos_e = ativos_e - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'E' THEN 1 ELSE 0 END),
    ativos_s = ativos_s - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'S' THEN 1 ELSE 0 END),
    ativos_c = ativos_c - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  WHERE empresa_id = OLD.empresa_id AND nome_cliente = OLD.nome_cliente;
  INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c)
  VALUES (NEW.empresa_id, NEW.nome_cliente, CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'E' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'S' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  ON CONFLICT (empresa_id, nome_cliente) DO UPDATE SET ativos_e = ativos_e + excluded.ativos_e,
    ativos_s = ativos_s + excluded.ativos_s, ativos_c = ativos_c + excluded.ativos_c;
END;

-- The sort indexes carry the three filter codes (the default one the name too): a filtered page
-- is decided in the index, and a deep one skips index entries, never rows.
DROP INDEX ix_pedidos_prazo;
DROP INDEX ix_pedidos_emissao;
DROP INDEX ix_pedidos_conclusao;
DROP INDEX ix_pedidos_valor;
DROP INDEX ix_pedidos_nome;
CREATE INDEX ix_pedidos_prazo ON pedidos (empresa_id, is_active, prazo_ordem, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, nome_cliente);
CREATE INDEX ix_pedidos_emissao ON pedidos (empresa_id, is_active, dta_emissao, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_conclusao ON pedidos (empresa_id, is_active, (COALESCE(dta_conclusao, '')), rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_valor ON pedidos (empresa_id, is_active, valor_total_cents, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_nome ON pedidos (empresa_id, is_active, nome_cliente, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, prazo_ordem);
CREATE INDEX ix_pedidos_cliente_prazo ON pedidos (empresa_id, cod_cliente, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_pagamento_prazo ON pedidos (empresa_id, flg_situacao_pagamento, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_entrega_prazo ON pedidos (empresa_id, flg_forma_entrega, is_active, prazo_ordem, rol);
DROP INDEX ix_pedidos_pagamento;
DROP INDEX ix_pedidos_entrega;
)sql",
                         R"sql(
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm') THEN
    RAISE EXCEPTION 'A extensão pg_trgm não está instalada no servidor PostgreSQL: instale o pacote postgresql-contrib (no Debian ele vem com postgresql-15) e inicie o tidewell-server de novo.';
  END IF;
END $$;
CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE TABLE pedido_contagens_filtro (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  flg_situacao_pedido TEXT NOT NULL,
  flg_situacao_pagamento TEXT NOT NULL,
  flg_forma_entrega TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega)
);
INSERT INTO pedido_contagens_filtro (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total)
  SELECT empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega;
DROP TABLE pedido_contagens;
ALTER TABLE pedido_contagens_filtro RENAME TO pedido_contagens;

CREATE TABLE pedido_nomes (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  nome_cliente TEXT NOT NULL,
  ativos_e BIGINT NOT NULL DEFAULT 0,
  ativos_s BIGINT NOT NULL DEFAULT 0,
  ativos_c BIGINT NOT NULL DEFAULT 0,
  UNIQUE (empresa_id, nome_cliente)
);
INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c)
  SELECT empresa_id, nome_cliente, SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'E' THEN 1 ELSE 0 END),
    SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'S' THEN 1 ELSE 0 END),
    SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  FROM pedidos GROUP BY empresa_id, nome_cliente;
CREATE INDEX ix_pedido_nomes_busca ON pedido_nomes USING gin (LOWER(nome_cliente) gin_trgm_ops);

CREATE FUNCTION pedidos_contagem_e_nome() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' OR OLD.is_active IS DISTINCT FROM NEW.is_active
      OR OLD.flg_situacao_pedido IS DISTINCT FROM NEW.flg_situacao_pedido
      OR OLD.flg_situacao_pagamento IS DISTINCT FROM NEW.flg_situacao_pagamento
      OR OLD.flg_forma_entrega IS DISTINCT FROM NEW.flg_forma_entrega THEN
    IF TG_OP = 'UPDATE' AND OLD.is_active = 'Y' THEN
      UPDATE pedido_contagens SET total = total - 1
      WHERE empresa_id = OLD.empresa_id AND flg_situacao_pedido = OLD.flg_situacao_pedido
        AND flg_situacao_pagamento = OLD.flg_situacao_pagamento AND flg_forma_entrega = OLD.flg_forma_entrega;
    END IF;
    IF NEW.is_active = 'Y' THEN
      INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total)
      VALUES (NEW.empresa_id, NEW.flg_situacao_pedido, NEW.flg_situacao_pagamento, NEW.flg_forma_entrega, 1)
      ON CONFLICT (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega)
      DO UPDATE SET total = pedido_contagens.total + 1;
    END IF;
  END IF;
  IF TG_OP = 'UPDATE' AND NOT (OLD.is_active IS DISTINCT FROM NEW.is_active
      OR OLD.flg_situacao_pedido IS DISTINCT FROM NEW.flg_situacao_pedido OR OLD.nome_cliente IS DISTINCT FROM NEW.nome_cliente) THEN
    RETURN NULL;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    UPDATE pedido_nomes SET ativos_e = ativos_e - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'E' THEN 1 ELSE 0 END),
      ativos_s = ativos_s - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'S' THEN 1 ELSE 0 END),
      ativos_c = ativos_c - (CASE WHEN OLD.is_active = 'Y' AND OLD.flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
    WHERE empresa_id = OLD.empresa_id AND nome_cliente = OLD.nome_cliente;
  END IF;
  INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c)
  VALUES (NEW.empresa_id, NEW.nome_cliente, CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'E' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'S' THEN 1 ELSE 0 END,
    CASE WHEN NEW.is_active = 'Y' AND NEW.flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)
  ON CONFLICT (empresa_id, nome_cliente) DO UPDATE SET ativos_e = pedido_nomes.ativos_e + excluded.ativos_e,
    ativos_s = pedido_nomes.ativos_s + excluded.ativos_s, ativos_c = pedido_nomes.ativos_c + excluded.ativos_c;
  RETURN NULL;
END $$;
CREATE TRIGGER pedidos_contagem_inserir AFTER INSERT ON pedidos FOR EACH ROW EXECUTE FUNCTION pedidos_contagem_e_nome();
CREATE TRIGGER pedidos_contagem_mudar
AFTER UPDATE OF is_active, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, nome_cliente ON pedidos
FOR EACH ROW WHEN (OLD.is_active IS DISTINCT FROM NEW.is_active OR OLD.flg_situacao_pedido IS DISTINCT FROM NEW.flg_situacao_pedido
  OR OLD.flg_situacao_pagamento IS DISTINCT FROM NEW.flg_situacao_pagamento
  OR OLD.flg_forma_entrega IS DISTINCT FROM NEW.flg_forma_entrega OR OLD.nome_cliente IS DISTINCT FROM NEW.nome_cliente)
EXECUTE FUNCTION pedidos_contagem_e_nome();

-- The sort indexes carry the three filter codes (the default one the name too): a filtered page
-- is decided in the index, and a deep one skips index entries, never rows.
DROP INDEX ix_pedidos_prazo;
DROP INDEX ix_pedidos_emissao;
DROP INDEX ix_pedidos_conclusao;
DROP INDEX ix_pedidos_valor;
DROP INDEX ix_pedidos_nome;
CREATE INDEX ix_pedidos_prazo ON pedidos (empresa_id, is_active, prazo_ordem, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, nome_cliente);
CREATE INDEX ix_pedidos_emissao ON pedidos (empresa_id, is_active, dta_emissao, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_conclusao ON pedidos (empresa_id, is_active, (COALESCE(dta_conclusao, '')), rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_valor ON pedidos (empresa_id, is_active, valor_total_cents, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_nome ON pedidos (empresa_id, is_active, nome_cliente, rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, prazo_ordem);
CREATE INDEX ix_pedidos_cliente_prazo ON pedidos (empresa_id, cod_cliente, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_pagamento_prazo ON pedidos (empresa_id, flg_situacao_pagamento, is_active, prazo_ordem, rol);
CREATE INDEX ix_pedidos_entrega_prazo ON pedidos (empresa_id, flg_forma_entrega, is_active, prazo_ordem, rol);
DROP INDEX ix_pedidos_pagamento;
DROP INDEX ix_pedidos_entrega;
)sql");

// Sorts by a status, payment or delivery code: each has an index that ends with the ROL and
// carries the other two codes, so a filtered page is decided in the index as for the other
// sorts; with a code filter, the same indexes serve the sort by ROL. Orders still in the shop
// have no completion date and come last in that sort's index: a status leads the completion
// sort as it leads the deadline and issue sorts.
TW_MIGRATION(106, "pedidos: indices das ordenacoes por codigo", R"sql(
CREATE INDEX ix_pedidos_ordem_situacao ON pedidos (empresa_id, is_active, flg_situacao_pedido, rol, flg_situacao_pagamento, flg_forma_entrega);
CREATE INDEX ix_pedidos_ordem_pagamento ON pedidos (empresa_id, is_active, flg_situacao_pagamento, rol, flg_situacao_pedido, flg_forma_entrega);
CREATE INDEX ix_pedidos_ordem_entrega ON pedidos (empresa_id, is_active, flg_forma_entrega, rol, flg_situacao_pedido, flg_situacao_pagamento);
CREATE INDEX ix_pedidos_situacao_conclusao ON pedidos (empresa_id, flg_situacao_pedido, is_active, (COALESCE(dta_conclusao, '')), rol);
)sql");

// A customer's orders, the latest completed first (the counter shows a customer's last order).
TW_MIGRATION(107, "pedidos: indice de conclusao por cliente", R"sql(
CREATE INDEX ix_pedidos_cliente_conclusao ON pedidos (empresa_id, cod_cliente, is_active, (COALESCE(dta_conclusao, '')), rol, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega);
)sql");

// Deep pages: the active orders per status counted by day of deadline, day of issue and
// thousand of ROL. A page far down a list sorted by one of those starts its walk at the block
// that holds it, from the sum of the blocks before it, instead of skipping every order above.
TW_MIGRATION_PER_DIALECT(108, "pedidos: contagens por bloco das ordenacoes", R"sql(
CREATE TABLE pedido_blocos (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  ordem TEXT NOT NULL,
  bloco TEXT NOT NULL,
  flg_situacao_pedido TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, ordem, bloco, flg_situacao_pedido)
);
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'P', substr(prazo_ordem, 1, 10), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, substr(prazo_ordem, 1, 10), flg_situacao_pedido;
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'E', substr(dta_emissao, 1, 10), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, substr(dta_emissao, 1, 10), flg_situacao_pedido;
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'R', CAST(rol / 1000 AS TEXT), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, CAST(rol / 1000 AS TEXT), flg_situacao_pedido;

CREATE TRIGGER pedidos_blocos_inserir AFTER INSERT ON pedidos WHEN NEW.is_active = 'Y' BEGIN
  INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  VALUES (NEW.empresa_id, 'P', substr(NEW.prazo_ordem, 1, 10), NEW.flg_situacao_pedido, 1),
    (NEW.empresa_id, 'E', substr(NEW.dta_emissao, 1, 10), NEW.flg_situacao_pedido, 1),
    (NEW.empresa_id, 'R', CAST(NEW.rol / 1000 AS TEXT), NEW.flg_situacao_pedido, 1)
  ON CONFLICT (empresa_id, ordem, bloco, flg_situacao_pedido) DO UPDATE SET total = total + 1;
END;
CREATE TRIGGER pedidos_blocos_mudar AFTER UPDATE OF is_active, flg_situacao_pedido, prazo_ordem, dta_emissao ON pedidos
WHEN OLD.is_active IS NOT NEW.is_active OR OLD.flg_situacao_pedido IS NOT NEW.flg_situacao_pedido
  OR OLD.prazo_ordem IS NOT NEW.prazo_ordem OR OLD.dta_emissao IS NOT NEW.dta_emissao
BEGIN
  UPDATE pedido_blocos SET total = total - 1
  WHERE OLD.is_active = 'Y' AND empresa_id = OLD.empresa_id AND ordem = 'P' AND bloco = substr(OLD.prazo_ordem, 1, 10)
    AND flg_situacao_pedido = OLD.flg_situacao_pedido;
  UPDATE pedido_blocos SET total = total - 1
  WHERE OLD.is_active = 'Y' AND empresa_id = OLD.empresa_id AND ordem = 'E' AND bloco = substr(OLD.dta_emissao, 1, 10)
    AND flg_situacao_pedido = OLD.flg_situacao_pedido;
  UPDATE pedido_blocos SET total = total - 1
  WHERE OLD.is_active = 'Y' AND empresa_id = OLD.empresa_id AND ordem = 'R' AND bloco = CAST(OLD.rol / 1000 AS TEXT)
    AND flg_situacao_pedido = OLD.flg_situacao_pedido;
  INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT NEW.empresa_id, 'P', substr(NEW.prazo_ordem, 1, 10), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
  UNION ALL SELECT NEW.empresa_id, 'E', substr(NEW.dta_emissao, 1, 10), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
  UNION ALL SELECT NEW.empresa_id, 'R', CAST(NEW.rol / 1000 AS TEXT), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
  ON CONFLICT (empresa_id, ordem, bloco, flg_situacao_pedido) DO UPDATE SET total = total + 1;
END;
)sql",
                         R"sql(
CREATE TABLE pedido_blocos (
  empresa_id BIGINT NOT NULL REFERENCES empresas (id) ON DELETE CASCADE,
  ordem TEXT NOT NULL,
  bloco TEXT NOT NULL,
  flg_situacao_pedido TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, ordem, bloco, flg_situacao_pedido)
);
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'P', substr(prazo_ordem, 1, 10), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, substr(prazo_ordem, 1, 10), flg_situacao_pedido;
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'E', substr(dta_emissao, 1, 10), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, substr(dta_emissao, 1, 10), flg_situacao_pedido;
INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, 'R', CAST(rol / 1000 AS TEXT), flg_situacao_pedido, COUNT(*) FROM pedidos
  WHERE is_active = 'Y' GROUP BY empresa_id, CAST(rol / 1000 AS TEXT), flg_situacao_pedido;

-- One statement over the blocks an order leaves and enters, in key order: writers changing
-- orders of the same days and ROLs at once take the rows' locks in the same order.
CREATE FUNCTION pedidos_blocos() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total)
  SELECT empresa_id, ordem, bloco, situacao, SUM(delta) FROM (
    SELECT OLD.empresa_id AS empresa_id, 'P' AS ordem, substr(OLD.prazo_ordem, 1, 10) AS bloco,
      OLD.flg_situacao_pedido AS situacao, -1 AS delta WHERE TG_OP = 'UPDATE' AND OLD.is_active = 'Y'
    UNION ALL SELECT OLD.empresa_id, 'E', substr(OLD.dta_emissao, 1, 10), OLD.flg_situacao_pedido, -1
      WHERE TG_OP = 'UPDATE' AND OLD.is_active = 'Y'
    UNION ALL SELECT OLD.empresa_id, 'R', CAST(OLD.rol / 1000 AS TEXT), OLD.flg_situacao_pedido, -1
      WHERE TG_OP = 'UPDATE' AND OLD.is_active = 'Y'
    UNION ALL SELECT NEW.empresa_id, 'P', substr(NEW.prazo_ordem, 1, 10), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
    UNION ALL SELECT NEW.empresa_id, 'E', substr(NEW.dta_emissao, 1, 10), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
    UNION ALL SELECT NEW.empresa_id, 'R', CAST(NEW.rol / 1000 AS TEXT), NEW.flg_situacao_pedido, 1 WHERE NEW.is_active = 'Y'
  ) AS mudancas
  GROUP BY empresa_id, ordem, bloco, situacao HAVING SUM(delta) <> 0
  ORDER BY empresa_id, ordem, bloco, situacao
  ON CONFLICT (empresa_id, ordem, bloco, flg_situacao_pedido) DO UPDATE SET total = pedido_blocos.total + excluded.total;
  RETURN NULL;
END $$;
CREATE TRIGGER pedidos_blocos_inserir AFTER INSERT ON pedidos FOR EACH ROW WHEN (NEW.is_active = 'Y')
EXECUTE FUNCTION pedidos_blocos();
CREATE TRIGGER pedidos_blocos_mudar AFTER UPDATE OF is_active, flg_situacao_pedido, prazo_ordem, dta_emissao ON pedidos
FOR EACH ROW WHEN (OLD.is_active IS DISTINCT FROM NEW.is_active OR OLD.flg_situacao_pedido IS DISTINCT FROM NEW.flg_situacao_pedido
  OR OLD.prazo_ordem IS DISTINCT FROM NEW.prazo_ordem OR OLD.dta_emissao IS DISTINCT FROM NEW.dta_emissao)
EXECUTE FUNCTION pedidos_blocos();
)sql");

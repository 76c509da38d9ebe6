// Payments schema: transactions and PIX charges. Versions 200-299.
#include "store/migrations.h"

// Amounts are whole cents. The unique index on txid still admits many rows without one, since
// NULLs do not collide. empresa_id has no foreign key, so deleting a company does not cascade
// here. status and forma_pagamento are NOT NULL, and 202 relies on that: its counts are keyed by
// both. When a payment's status changes, its triggers take 1 from the old status's row and add 1
// to the new one's, creating that row if needed; a count that reaches 0 keeps its row. 202 also
// replaces the dta index with one starting with the same two columns.
TW_MIGRATION(200, "pagamentos: transacoes", R"sql(
CREATE TABLE pagamento_transacoes (
  id TEXT PRIMARY KEY,
  empresa_id BIGINT NOT NULL,
  rol BIGINT,
  cod_cliente BIGINT,
  valor_cents BIGINT NOT NULL,
  forma_pagamento TEXT NOT NULL,
  bandeira TEXT,
  parcelas BIGINT NOT NULL DEFAULT 1,
  status TEXT NOT NULL,
  dta_transacao TEXT NOT NULL,
  criada_ms BIGINT NOT NULL,
  dta_confirmacao TEXT,
  nsu_transacao TEXT,
  codigo_autorizacao TEXT,
  id_transacao_externa TEXT,
  txid TEXT,
  qr_code_texto TEXT,
  metadados TEXT,
  updated_by TEXT,
  updated_at TEXT NOT NULL
);
CREATE INDEX ix_pagamento_transacoes_rol ON pagamento_transacoes (empresa_id, rol);
CREATE INDEX ix_pagamento_transacoes_status ON pagamento_transacoes (empresa_id, status);
CREATE INDEX ix_pagamento_transacoes_dta ON pagamento_transacoes (empresa_id, dta_transacao);
CREATE UNIQUE INDEX ux_pagamento_transacoes_txid ON pagamento_transacoes (txid);
)sql");

// The settlement timer looks for open charges of every company.
TW_MIGRATION(201, "pagamentos: cobrancas abertas", R"sql(
CREATE INDEX ix_pagamento_transacoes_abertas ON pagamento_transacoes (status, criada_ms);
)sql");

// The transactions list without a search: its total is a sum of kept counts (a few rows per
// company, kept by triggers in the transaction of every change), and its two usual orders, the
// newest first and by amount, are served by indexes that carry the status and method filters,
// so a page is decided in the index and reads only its own rows.
TW_MIGRATION_PER_DIALECT(202, "pagamentos: contagens e indices da lista", R"sql(
CREATE TABLE pagamento_contagens (
  empresa_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  forma_pagamento TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, status, forma_pagamento)
);
INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total)
  SELECT empresa_id, status, forma_pagamento, COUNT(*) FROM pagamento_transacoes
  GROUP BY empresa_id, status, forma_pagamento;
CREATE TRIGGER pagamentos_contagem_inserir AFTER INSERT ON pagamento_transacoes BEGIN
  INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total)
  VALUES (NEW.empresa_id, NEW.status, NEW.forma_pagamento, 1)
  ON CONFLICT (empresa_id, status, forma_pagamento) DO UPDATE SET total = total + 1;
END;
CREATE TRIGGER pagamentos_contagem_mudar AFTER UPDATE OF empresa_id, status, forma_pagamento ON pagamento_transacoes
WHEN OLD.empresa_id IS NOT NEW.empresa_id OR OLD.status IS NOT NEW.status OR OLD.forma_pagamento IS NOT NEW.forma_pagamento
BEGIN
  UPDATE pagamento_contagens SET total = total - 1
  WHERE empresa_id = OLD.empresa_id AND status = OLD.status AND forma_pagamento = OLD.forma_pagamento;
  INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total)
  VALUES (NEW.empresa_id, NEW.status, NEW.forma_pagamento, 1)
  ON CONFLICT (empresa_id, status, forma_pagamento) DO UPDATE SET total = total + 1;
END;
CREATE TRIGGER pagamentos_contagem_excluir AFTER DELETE ON pagamento_transacoes BEGIN
  UPDATE pagamento_contagens SET total = total - 1
  WHERE empresa_id = OLD.empresa_id AND status = OLD.status AND forma_pagamento = OLD.forma_pagamento;
END;
CREATE INDEX ix_pagamento_transacoes_recentes ON pagamento_transacoes (empresa_id, dta_transacao, criada_ms, id, status, forma_pagamento);
CREATE INDEX ix_pagamento_transacoes_valor ON pagamento_transacoes (empresa_id, valor_cents, id, status, forma_pagamento);
DROP INDEX ix_pagamento_transacoes_dta;
)sql",
                         R"sql(
CREATE TABLE pagamento_contagens (
  empresa_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  forma_pagamento TEXT NOT NULL,
  total BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, status, forma_pagamento)
);
INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total)
  SELECT empresa_id, status, forma_pagamento, COUNT(*) FROM pagamento_transacoes
  GROUP BY empresa_id, status, forma_pagamento;
CREATE FUNCTION pagamentos_contagem() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    UPDATE pagamento_contagens SET total = total - 1
    WHERE empresa_id = OLD.empresa_id AND status = OLD.status AND forma_pagamento = OLD.forma_pagamento;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total)
    VALUES (NEW.empresa_id, NEW.status, NEW.forma_pagamento, 1)
    ON CONFLICT (empresa_id, status, forma_pagamento) DO UPDATE SET total = pagamento_contagens.total + 1;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER pagamentos_contagem_inserir AFTER INSERT OR DELETE ON pagamento_transacoes
FOR EACH ROW EXECUTE FUNCTION pagamentos_contagem();
CREATE TRIGGER pagamentos_contagem_mudar AFTER UPDATE OF empresa_id, status, forma_pagamento ON pagamento_transacoes
FOR EACH ROW WHEN (OLD.empresa_id IS DISTINCT FROM NEW.empresa_id OR OLD.status IS DISTINCT FROM NEW.status
  OR OLD.forma_pagamento IS DISTINCT FROM NEW.forma_pagamento)
EXECUTE FUNCTION pagamentos_contagem();
CREATE INDEX ix_pagamento_transacoes_recentes ON pagamento_transacoes (empresa_id, dta_transacao, criada_ms, id, status, forma_pagamento);
CREATE INDEX ix_pagamento_transacoes_valor ON pagamento_transacoes (empresa_id, valor_cents, id, status, forma_pagamento);
DROP INDEX ix_pagamento_transacoes_dta;
)sql");

// Payments schema: transactions and PIX charges. Versions 200-299.
#include "store/migrations.h"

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

// Core schema: companies, their settings and record, users, permissions, sessions, throttling,
// per-company counters. Versions 1-99.
#include "store/migrations.h"

TW_MIGRATION(1, "core: empresas, usuarios, permissoes, sessoes", R"sql(
CREATE TABLE empresas (
  id {{PK}},
  codigo TEXT NOT NULL UNIQUE,
  nome TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE empresa_settings (
  empresa_id BIGINT NOT NULL REFERENCES empresas(id) ON DELETE CASCADE,
  chave TEXT NOT NULL,
  valor TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (empresa_id, chave)
);
CREATE TABLE empresa_config (
  empresa_id BIGINT PRIMARY KEY REFERENCES empresas(id) ON DELETE CASCADE,
  nome TEXT NOT NULL DEFAULT '',
  cnpj TEXT NOT NULL DEFAULT '',
  endereco TEXT NOT NULL DEFAULT '',
  cidade TEXT NOT NULL DEFAULT '',
  uf TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  logo_url TEXT NOT NULL DEFAULT '',
  updated_at TEXT,
  updated_by TEXT
);
CREATE TABLE usuarios (
  id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  email TEXT NOT NULL,
  username TEXT NOT NULL,
  username_key TEXT NOT NULL,
  senha_hash TEXT NOT NULL,
  is_active TEXT NOT NULL DEFAULT 'Y',
  created_at TEXT NOT NULL,
  updated_at TEXT,
  updated_by TEXT,
  UNIQUE (empresa_id, username_key)
);
CREATE TABLE permissoes (
  usuario_id BIGINT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  empresa_id BIGINT NOT NULL REFERENCES empresas(id) ON DELETE CASCADE,
  cod_pagina BIGINT NOT NULL,
  flg_acesso TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT,
  updated_by TEXT,
  PRIMARY KEY (usuario_id, cod_pagina)
);
CREATE TABLE sessoes (
  id {{PK}},
  empresa_id BIGINT NOT NULL REFERENCES empresas(id) ON DELETE CASCADE,
  usuario_id BIGINT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  refresh_hash TEXT NOT NULL UNIQUE,
  expires_at BIGINT NOT NULL,
  refresh_expires_at BIGINT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX sessoes_usuario ON sessoes (usuario_id);
CREATE TABLE login_falhas (
  id {{PK}},
  chave TEXT NOT NULL,
  momento BIGINT NOT NULL
);
CREATE INDEX login_falhas_chave ON login_falhas (chave, momento);
CREATE TABLE contadores (
  empresa_id BIGINT NOT NULL REFERENCES empresas(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  valor BIGINT NOT NULL,
  PRIMARY KEY (empresa_id, nome)
);
)sql");

// Rotation chains: every refresh rotates the secrets of one chain; the rotated row remembers when,
// and for the grace window its successor, so a reuse after that window is told from a race.
TW_MIGRATION(21, "core: cadeias de sessao", R"sql(
ALTER TABLE sessoes ADD COLUMN cadeia TEXT;
ALTER TABLE sessoes ADD COLUMN substituida_ms BIGINT;
ALTER TABLE sessoes ADD COLUMN sucessor TEXT;
UPDATE sessoes SET cadeia = CAST(id AS TEXT);
CREATE INDEX sessoes_cadeia ON sessoes (cadeia);
CREATE INDEX sessoes_refresh_expira ON sessoes (refresh_expires_at);
)sql");

// Changes made to the database by another program (the administration commands), counted so a
// running server learns of them and stops trusting what it keeps in memory.
TW_MIGRATION(22, "core: alteracoes de fora do servidor", R"sql(
CREATE TABLE alteracoes_externas (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  contagem BIGINT NOT NULL
);
INSERT INTO alteracoes_externas (id, contagem) VALUES (1, 0);
)sql");

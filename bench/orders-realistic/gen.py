#!/usr/bin/env python3
"""Seed data and URL mixes of the realistic orders benchmark (Python 3 standard library only).

  gen.py seed --orders N (--sqlite FILE | --pg CONNINFO)
      Loads N orders into a database whose schema and DEMO company the server has already
      created: 5,000 customers (a few frequent ones, Zipf-like), 92 % of the orders delivered,
      issue dates over the last two years, 1 to 8 varied lines, an approved payment on every
      paid order. Rows go into the base tables only; whatever the server derives from them by
      triggers fills as they arrive, and migrations the database lacks run when the server
      starts on it after the load (run.sh always starts the server after seeding).
  gen.py urls --mix light|full --count N (--sqlite FILE | --pg CONNINFO)
      The GET paths the screens send (query strings built as the UI builds them), one a line.
  gen.py fetch --base URL --cookie TOKEN --www DIR LIST...
      Fetches every distinct path of the lists once and stores its body under DIR/b/<md5>.json for
      nginx; writes LIST.nginx beside each list with the nginx paths in the same order. Fails
      (exit 1) when any path does not answer 200 with a successful envelope.
  gen.py writers --base URL --cookie TOKEN --rate R --writers W --seconds S --customers A-B
      W writers at R writes/s in total: create an order, advance a stage, deliver it, again.

The data is the same for the same N and seed on both databases.
"""
import argparse
import bisect
import hashlib
import http.client
import io
import json
import os
import random
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from datetime import datetime, timedelta, timezone

SEED = 19
CUSTOMERS = 5000
DAYS = 730

FIRST = ("Maria Ana Francisca Antônia Adriana Juliana Márcia Fernanda Patrícia Aline Sandra Camila Amanda "
         "Bruna Jéssica Letícia Júlia Luciana Vanessa Mariana Gabriela Beatriz Larissa Débora Cláudia "
         "José João Antônio Francisco Carlos Paulo Pedro Lucas Luiz Marcos Luís Gabriel Rafael Daniel "
         "Marcelo Bruno Eduardo Felipe Raimundo Rodrigo Thiago Ricardo Gustavo Otávio Sérgio Vinícius").split()
LAST = ("Silva Santos Oliveira Souza Rodrigues Ferreira Alves Pereira Lima Gomes Costa Ribeiro Martins "
        "Carvalho Almeida Lopes Soares Fernandes Vieira Barbosa Rocha Dias Nascimento Andrade Moreira "
        "Nunes Marques Machado Mendes Freitas Cardoso Ramos Gonçalves Santana Teixeira Araújo Conceição "
        "Cavalcanti Correia Monteiro Moura Pinto Campos Batista Brandão Azevedo Mello Xavier").split()
BUSINESS = ("Hotel Pousada Restaurante Clínica Academia Salão Barbearia Padaria Escola Hostel Spa "
            "Consultório Buffet Bistrô Lanchonete").split()
BUSINESS_NAME = ("Central Estrela Bela Vista Jardim Paulista Horizonte Mirante Aurora Primavera Atlântico "
                 "Ipê Sabiá Canto Serra Vale Porto").split()
STREETS = ("Rua das Flores|Avenida Paulista|Rua Augusta|Rua da Consolação|Avenida Brasil|Rua Vergueiro|"
           "Rua Oscar Freire|Alameda Santos|Rua Treze de Maio|Avenida Rebouças").split("|")
BAIRROS = "Centro|Bela Vista|Pinheiros|Moema|Liberdade|Vila Mariana|Perdizes|Jardins|Mooca|Tatuapé".split("|")
CORES = ["BRANCO"] * 6 + ["PRETO"] * 4 + ["AZUL"] * 3 + ["CINZA", "VERMELHO", "VERDE", "BEGE", "ROSA", "AMARELO", "MARROM"]
MARCAS = [""] * 8 + ["Zara", "Renner", "Hering", "Reserva", "Animale", "C&A"]
FLUXO = {"LS": "RLSP", "SE": "RLP", "AP": "RAP", "LP": "RLAP"}
SERVICOS = ["LS"] * 10 + ["SE"] * 4 + ["AP"] * 3 + ["LP"] * 3
LINHAS = [1, 2, 3, 4, 5, 6, 7, 8]
LINHAS_PESO = [30, 22, 15, 11, 8, 6, 4, 4]
FORMAS = ["DINHEIRO"] * 3 + ["PIX"] * 4 + ["CREDITO"] * 3 + ["DEBITO"] * 2
BANDEIRAS = ["VISA", "MASTERCARD", "ELO"]
LOTE = "Lote de Roupas (por Peso)"
SEM_PRAZO = "9999-12-31T23:59:59Z"


def iso(t):
    return t.strftime("%Y-%m-%dT%H:%M:%SZ")


# ---------------------------------------------------------------- database access
class Sqlite:
    def __init__(self, path):
        self.c = sqlite3.connect(path, isolation_level=None)

    def rows(self, sql):
        return self.c.execute(sql).fetchall()


class Pg:
    def __init__(self, conninfo):
        self.conninfo = conninfo

    def rows(self, sql):
        out = subprocess.run(["psql", "-X", "-v", "ON_ERROR_STOP=1", "-At", "-F", "\t", self.conninfo, "-c", sql],
                             check=True, capture_output=True, text=True).stdout
        return [tuple(line.split("\t")) for line in out.splitlines() if line]


def open_db(a):
    return Sqlite(a.sqlite) if a.sqlite else Pg(a.pg)


# ---------------------------------------------------------------- the data
def customers(rng, first_cod, first_end, empresa, now):
    """(clientes rows, enderecos rows, [(cod, name, cod_endereco)]) in Zipf rank order."""
    cli, end, out = [], [], []
    stamp = iso(now - timedelta(days=DAYS + 30))
    for k in range(CUSTOMERS):
        cod, cod_end = first_cod + k, first_end + k
        if k < 25 or rng.random() < 0.04:  # the busiest customers are mostly businesses
            nome = f"{rng.choice(BUSINESS)} {rng.choice(BUSINESS_NAME)} {rng.choice(LAST)} Ltda"
            tipo, cpf, cnpj = "J", "", f"{rng.randrange(10**13, 10**14)}"
        else:
            nome = f"{rng.choice(FIRST)} {rng.choice(LAST)} {rng.choice(LAST)}"
            tipo, cpf, cnpj = "F", f"{rng.randrange(10**10, 10**11)}", ""
        cel = f"119{rng.randrange(10**7, 10**8)}"
        celular = f"({cel[:2]}) {cel[2:7]}-{cel[7:]}"
        email = urllib.parse.quote(nome.split()[0].lower()) + f"{k}@exemplo.com.br"
        cli.append((cod, empresa, nome, tipo, cpf, cnpj, celular, cel, email, stamp, stamp, "bench"))
        end.append((cod_end, cod, empresa, f"0{rng.randrange(1000000, 9999999)}", rng.choice(STREETS),
                    str(rng.randrange(1, 3000)), rng.choice(BAIRROS), "São Paulo", "SP"))
        out.append((cod, nome, cod_end))
    return cli, end, out


def zipf_cum(n, s=0.8):
    acc, cum = 0.0, []
    for k in range(1, n + 1):
        acc += 1.0 / k ** s
        cum.append(acc)
    return cum


def uuid(rng):
    h = f"{rng.getrandbits(128):032x}"
    return f"{h[:8]}-{h[8:12]}-4{h[13:16]}-{'89ab'[int(h[16], 16) & 3]}{h[17:20]}-{h[20:]}"


_DIAS = {}


def iso_s(ts):
    """Epoch seconds as the server writes them (ISO 8601, UTC); the day part is cached."""
    dia, seg = divmod(int(ts), 86400)
    d = _DIAS.get(dia)
    if d is None:
        d = _DIAS[dia] = datetime.fromtimestamp(dia * 86400, timezone.utc).strftime("%Y-%m-%dT")
    return f"{d}{seg // 3600:02d}:{seg // 60 % 60:02d}:{seg % 60:02d}Z"


def cum_of(pesos):
    acc, out = 0, []
    for w in pesos:
        acc += w
        out.append(acc)
    return out


def orders(rng, n, empresa, clientes, produtos, now):
    """Yields (pedido, [itens], [transacoes]) for ROLs 1..n, oldest first."""
    R = rng.random

    def pick(seq):
        return seq[int(R() * len(seq))]

    def weighted(seq, cum):
        return seq[bisect.bisect_left(cum, R() * cum[-1])]

    cum = zipf_cum(len(clientes))
    fim = int(now.timestamp())
    start = fim - DAYS * 86400
    step = DAYS * 86400.0 / n
    recentes = int(n * 0.935)  # the newest 6.5 % are mostly still in the shop
    prod_cum = cum_of([6, 5, 2, 1, 1, 3][: len(produtos)] + [1] * max(0, len(produtos) - 6))
    linhas_cum = cum_of(LINHAS_PESO)
    for rol in range(1, n + 1):
        cod, nome, cod_end = weighted(clientes, cum)
        emissao = int(start + (rol - 1) * step + R() * step)
        # Deadline: 1 to 7 days later at 18:00 (21:00 UTC).
        prazo = (emissao // 86400 + pick((1, 2, 2, 3, 3, 5, 7))) * 86400 + 21 * 3600
        r = R()
        if rol > recentes:
            sit = "E" if r < 0.9 else "S"
        else:
            sit = "S" if r < 0.978 else ("C" if r < 0.992 else "E")
        conclusao = None
        if sit != "E":
            conclusao = min(fim, prazo + int((R() * 78 - 30) * 3600))
            if conclusao < emissao:
                conclusao = emissao + 7200
        r = R()
        if sit == "S":
            pag = "C" if r < 0.96 else ("I" if r < 0.98 else "P")
        elif sit == "E":
            pag = "C" if r < 0.3 else ("I" if r < 0.35 else "P")
        else:
            pag = "P"
        entrega = "E" if R() < 0.15 else "R"
        itens, total, item, lotes = [], 0, 0, []
        for _ in range(weighted(LINHAS, linhas_cum)):
            serv = pick(SERVICOS)
            fluxo = FLUXO[serv]
            etapa = fluxo[-1] if sit == "S" else ("R" if sit == "C" else pick(fluxo))
            if R() < 0.1:
                peso = round(1.5 + R() * 10.5, 1)
                lotes.append((serv, etapa, peso, pick((890, 1290, 1490))))
                continue
            cod_p, des_p, preco = weighted(produtos, prod_cum)
            qtd = 1 if R() < 0.8 else 2 + int(R() * 3)
            item += 1
            total += preco * qtd
            itens.append((empresa, rol, item, cod_p, des_p, pick(MARCAS), pick(CORES), serv, preco, qtd,
                          None, None, etapa))
        for serv, etapa, peso, kg in lotes:  # weight lots come after the pieces, as the server numbers them
            item += 1
            preco = int(round(peso * kg))
            total += preco
            itens.append((empresa, rol, item, None, LOTE, "", "BRANCO", serv, preco, 1, peso, kg, etapa))
        e_iso, p_iso = iso_s(emissao), iso_s(prazo)
        c_iso = iso_s(conclusao) if conclusao else None
        pedido = (empresa, rol, cod, nome, cod_end if entrega == "E" else None, total, e_iso, p_iso, p_iso,
                  c_iso, sit, pag, entrega, "", "Y", e_iso, "bench", c_iso or e_iso, "bench")
        trans = []
        if pag in ("C", "I"):
            valor = total if pag == "C" else max(1, total // 2)
            forma = pick(FORMAS)
            quando_s = conclusao if (conclusao and R() < 0.7) else emissao
            quando = iso_s(quando_s)
            cartao = forma in ("CREDITO", "DEBITO")
            trans.append((uuid(rng), empresa, rol, cod, valor, forma, pick(BANDEIRAS) if cartao else None,
                          pick((1, 1, 1, 2, 3)) if forma == "CREDITO" else 1, "APROVADO", quando, quando_s * 1000,
                          quando, str(100000000 + int(R() * 899999999)) if cartao else None,
                          str(100000 + int(R() * 899999)) if cartao else None,
                          f"E{rng.getrandbits(100):025x}" if forma == "PIX" else None, "bench", quando))
        yield pedido, itens, trans


COLS = {
    "clientes": "cod_cliente, empresa_id, nome, flg_tipo_cliente, cpf, cnpj, celular, celular_digitos, email, "
                "created_at, updated_at, updated_by",
    "enderecos": "cod_endereco, cod_cliente, empresa_id, cep, logradouro, numero, bairro, cidade, uf",
    "pedidos": "empresa_id, rol, cod_cliente, nome_cliente, cod_endereco, valor_total_cents, dta_emissao, dta_prazo, "
               "prazo_ordem, dta_conclusao, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, "
               "observacao, is_active, created_at, created_by, updated_at, updated_by",
    "pedido_itens": "empresa_id, rol, item, cod_produto, des_produto, marca, cor, flg_tipo_servico, preco_cents, "
                    "quantidade, peso, preco_kg_cents, flg_etapa",
    "pagamento_transacoes": "id, empresa_id, rol, cod_cliente, valor_cents, forma_pagamento, bandeira, parcelas, status, "
                            "dta_transacao, criada_ms, dta_confirmacao, nsu_transacao, codigo_autorizacao, txid, "
                            "updated_by, updated_at",
}
LOADED = ("pedidos", "pedido_itens", "pagamento_transacoes")


def contexto(db):
    emp = db.rows("SELECT id FROM empresas WHERE codigo = 'DEMO'")
    if not emp:
        sys.exit("seed: empresa DEMO ausente (o servidor deve criar o esquema com --seed-demo antes)")
    empresa = int(emp[0][0])
    if int(db.rows(f"SELECT COUNT(*) FROM pedidos WHERE empresa_id = {empresa}")[0][0]):
        sys.exit("seed: o banco já tem pedidos")
    produtos = [(int(c), d, int(p or 0) or 1500) for c, d, p in db.rows(
        f"SELECT cod_produto, des_produto, preco_padrao_cents FROM produtos WHERE empresa_id = {empresa} "
        "AND is_active = 'Y' ORDER BY cod_produto")]
    if not produtos:
        sys.exit("seed: nenhum produto no catálogo DEMO")
    c0 = int(db.rows("SELECT COALESCE(MAX(cod_cliente), 0) FROM clientes")[0][0]) + 1
    e0 = int(db.rows("SELECT COALESCE(MAX(cod_endereco), 0) FROM enderecos")[0][0]) + 1
    return empresa, produtos, c0, e0


def finish_sql(empresa, n):
    # On SQLite the counts and the name index are filled by the schema's triggers as the rows
    # arrive; PostgreSQL's seed fills them at once (PG_FILL).
    return [f"INSERT INTO contadores (empresa_id, nome, valor) VALUES ({empresa}, 'rol', {n}) "
            "ON CONFLICT (empresa_id, nome) DO UPDATE SET valor = excluded.valor"]


def seed_sqlite(a, now):
    db = Sqlite(a.sqlite)
    empresa, produtos, c0, e0 = contexto(db)
    rng = random.Random(SEED)
    cli, end, clientes = customers(rng, c0, e0, empresa, now)
    c = db.c
    # One transaction without a journal; the secondary indexes are dropped and rebuilt at the end
    # (sorted builds beat millions of random inserts). Triggers stay and fire per row.
    c.execute("PRAGMA journal_mode=OFF")
    c.execute("PRAGMA synchronous=OFF")
    c.execute("PRAGMA cache_size=-262144")
    c.execute("PRAGMA foreign_keys=OFF")
    idx = c.execute("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name IN "
                    f"({','.join(repr(t) for t in LOADED)})").fetchall()
    c.execute("BEGIN")
    for name, _ in idx:
        c.execute(f'DROP INDEX "{name}"')

    def ins(table, rows):
        marks = ", ".join("?" * len(COLS[table].split(",")))
        c.executemany(f"INSERT INTO {table} ({COLS[table]}) VALUES ({marks})", rows)

    ins("clientes", cli)
    ins("enderecos", end)
    ped, itn, trs = [], [], []
    for p, its, ts in orders(rng, a.orders, empresa, clientes, produtos, now):
        ped.append(p)
        itn.extend(its)
        trs.extend(ts)
        if len(ped) >= 20000:
            ins("pedidos", ped), ins("pedido_itens", itn), ins("pagamento_transacoes", trs)
            ped, itn, trs = [], [], []
    ins("pedidos", ped), ins("pedido_itens", itn), ins("pagamento_transacoes", trs)
    for _, sql in idx:
        c.execute(sql)
    for sql in finish_sql(empresa, a.orders):
        c.execute(sql)
    c.execute("COMMIT")
    c.execute("ANALYZE")
    c.execute("PRAGMA journal_mode=WAL")
    c.close()


def copy_text(v):
    if v is None:
        return "\\N"
    if isinstance(v, str):
        return v.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
    return str(v)


# What the triggers of the orders and payments keep, filled at once for the PostgreSQL seed from
# the rows it loaded (added to whatever the schema's own start left there).
PG_FILL = [
    "INSERT INTO pedido_contagens (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, total) "
    "SELECT empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, COUNT(*) FROM pedidos "
    "WHERE is_active = 'Y' GROUP BY empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega "
    "ON CONFLICT (empresa_id, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega) "
    "DO UPDATE SET total = pedido_contagens.total + excluded.total",
    "INSERT INTO pedido_nomes (empresa_id, nome_cliente, ativos_e, ativos_s, ativos_c) "
    "SELECT empresa_id, nome_cliente, SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'E' THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'S' THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN is_active = 'Y' AND flg_situacao_pedido = 'C' THEN 1 ELSE 0 END) "
    "FROM pedidos GROUP BY empresa_id, nome_cliente ON CONFLICT (empresa_id, nome_cliente) DO UPDATE SET "
    "ativos_e = pedido_nomes.ativos_e + excluded.ativos_e, ativos_s = pedido_nomes.ativos_s + excluded.ativos_s, "
    "ativos_c = pedido_nomes.ativos_c + excluded.ativos_c",
] + [
    "INSERT INTO pedido_blocos (empresa_id, ordem, bloco, flg_situacao_pedido, total) "
    f"SELECT empresa_id, '{ordem}', {chave}, flg_situacao_pedido, COUNT(*) FROM pedidos WHERE is_active = 'Y' "
    f"GROUP BY empresa_id, {chave}, flg_situacao_pedido ON CONFLICT (empresa_id, ordem, bloco, flg_situacao_pedido) "
    "DO UPDATE SET total = pedido_blocos.total + excluded.total"
    for ordem, chave in (("P", "substr(prazo_ordem, 1, 10)"), ("E", "substr(dta_emissao, 1, 10)"),
                         ("R", "CAST(rol / 1000 AS TEXT)"))
] + [
    "INSERT INTO pagamento_contagens (empresa_id, status, forma_pagamento, total) "
    "SELECT empresa_id, status, forma_pagamento, COUNT(*) FROM pagamento_transacoes "
    "GROUP BY empresa_id, status, forma_pagamento ON CONFLICT (empresa_id, status, forma_pagamento) "
    "DO UPDATE SET total = pagamento_contagens.total + excluded.total",
]


def seed_pg(a, now):
    db = Pg(a.pg)
    empresa, produtos, c0, e0 = contexto(db)
    rng = random.Random(SEED)
    cli, end, clientes = customers(rng, c0, e0, empresa, now)
    tables = ",".join(repr(t) for t in LOADED)
    # Secondary indexes (not those of a constraint) are rebuilt after the COPY.
    idx = db.rows("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND tablename IN "
                  f"({tables}) AND indexname NOT IN (SELECT conname FROM pg_constraint)")
    psql = subprocess.Popen(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", a.pg], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, text=True, encoding="utf-8", bufsize=1 << 20)
    w = psql.stdin
    w.write("SET synchronous_commit = off;\nSET maintenance_work_mem = '256MB';\nBEGIN;\n")
    for name, _ in idx:
        w.write(f'DROP INDEX "{name}";\n')
    # PostgreSQL's row triggers would update the same few count rows a million times in one
    # transaction (each update a new row version): the counts and names are filled once below.
    for table in ("pedidos", "pagamento_transacoes"):
        w.write(f"ALTER TABLE {table} DISABLE TRIGGER USER;\n")

    def copy(table, rows):
        w.write(f"COPY {table} ({COLS[table]}) FROM STDIN;\n")
        for r in rows:
            w.write("\t".join(copy_text(v) for v in r) + "\n")
        w.write("\\.\n")

    copy("clientes", cli)
    copy("enderecos", end)
    # Orders, then lines, then payments (foreign keys): the lines and payments wait in temp files.
    with tempfile.TemporaryFile("w+", encoding="utf-8") as fi, tempfile.TemporaryFile("w+", encoding="utf-8") as ft:
        w.write(f"COPY pedidos ({COLS['pedidos']}) FROM STDIN;\n")
        for p, its, ts in orders(rng, a.orders, empresa, clientes, produtos, now):
            w.write("\t".join(copy_text(v) for v in p) + "\n")
            for r in its:
                fi.write("\t".join(copy_text(v) for v in r) + "\n")
            for r in ts:
                ft.write("\t".join(copy_text(v) for v in r) + "\n")
        w.write("\\.\n")
        for table, f in (("pedido_itens", fi), ("pagamento_transacoes", ft)):
            f.seek(0)
            w.write(f"COPY {table} ({COLS[table]}) FROM STDIN;\n")
            while True:
                chunk = f.read(1 << 20)
                if not chunk:
                    break
                w.write(chunk)
            w.write("\\.\n")
    for _, sql in idx:
        w.write(sql + ";\n")
    for table in ("pedidos", "pagamento_transacoes"):
        w.write(f"ALTER TABLE {table} ENABLE TRIGGER USER;\n")
    for sql in PG_FILL + finish_sql(empresa, a.orders):
        w.write(sql + ";\n")
    for seq, col in (("clientes", "cod_cliente"), ("enderecos", "cod_endereco")):
        w.write(f"SELECT setval(pg_get_serial_sequence('{seq}', '{col}'), (SELECT MAX({col}) FROM {seq}));\n")
    # As autovacuum leaves a settled database: statistics, and the visibility map that lets a
    # page of ROLs come from an index alone without visiting each row.
    w.write("COMMIT;\nVACUUM ANALYZE;\n")
    w.close()
    if psql.wait() != 0:
        sys.exit("seed: psql falhou")


# ---------------------------------------------------------------- URL mixes
def qs(params):
    # As URLSearchParams writes them: spaces as '+', everything else percent-encoded UTF-8.
    return "&".join(f"{k}={urllib.parse.quote_plus(str(v), safe='*')}" for k, v in params if v not in (None, ""))


# Sorts of the list's column headers; the default order (deadline) is what most screens show.
SORTS = ["", "", "", "rol desc", "dtaEmissao desc", "dtaEmissao asc", "nomeCliente asc", "valor desc", "dtaPrazo asc",
         "rol asc"]
# Rarer sorts, in the full mix only: by payment, status, delivery form, completion date.
SORTS_FULL = SORTS + ["flgSituacaoPagamento asc", "flgSituacaoPedido asc", "flgFormaEntrega asc", "dtaConclusao desc"]


def lista(page, per=10, busca="", ordem="", **filtros):
    return "/api/Pedidos/v1?" + qs([("pageNum", page), ("itemsPerPage", per), ("defFilter", busca), ("newOrderBy", ordem)]
                                   + list(filtros.items()))


def url_light(rng, n, clientes):
    r = rng.random()
    if r < 0.45:  # an order opened: the newest are opened most
        rol = n - int(rng.expovariate(1 / max(1, n * 0.05))) % n if rng.random() < 0.7 else rng.randint(1, n)
        return f"/api/Pedidos/v1/{max(1, rol)}"
    if r < 0.55:  # the status boards: first 20 of a status
        return lista(1, 20, flgSituacaoPedido=rng.choice("EESC"))
    page = rng.choice((1, 1, 1, 2, 2, 3, 4, 5))
    st = rng.choice(("", "", "E", "E", "S", "C"))
    return lista(page, 10, ordem=rng.choice(SORTS), flgSituacaoPedido=st)


def url_full(rng, n, clientes, cum, digitado):
    r = rng.random()
    if r < 0.5:
        return url_light(rng, n, clientes)
    if r < 0.72:  # search per keystroke: the screen asks again at each letter typed
        if not digitado:
            if rng.random() < 0.8:
                alvo = clientes[bisect.bisect_left(cum, rng.random() * cum[-1])][1]
                palavras = alvo.split()
                alvo = rng.choice(palavras[:2]) if rng.random() < 0.3 else alvo
                digitado.extend(alvo[:i] for i in range(1, min(len(alvo), 12) + 1))
            else:
                rol = str(rng.randint(1, n))
                digitado.extend(rol[:i] for i in range(1, len(rol) + 1))
        return lista(1, 10, busca=digitado.pop(0))
    if r < 0.84:  # a customer's orders (customer screen, last order at intake)
        cod = clientes[bisect.bisect_left(cum, rng.random() * cum[-1])][0]
        if rng.random() < 0.5:
            return lista(1, 20, codCliente=cod)
        return lista(1, 5, ordem="dtaConclusao desc", codCliente=cod)
    if r < 0.92:  # payment filters: orders by payment situation, the transactions list
        if rng.random() < 0.5:
            return lista(rng.choice((1, 1, 2, 3)), 10, ordem=rng.choice(SORTS_FULL),
                         flgSituacaoPagamento=rng.choice("PPIC"))
        return "/api/Pagamentos/v1?" + qs([("pageNum", rng.choice((1, 1, 2, 3, 10))), ("itemsPerPage", 10),
                                           ("newOrderBy", rng.choice(("", "", "valorPago desc"))),
                                           ("status", rng.choice(("", "APROVADO"))),
                                           ("formaPagamento", rng.choice(("", "PIX", "CREDITO", "DINHEIRO", "DEBITO")))])
    # pages deep in the list, up to 300
    if rng.random() < 0.3:  # a sort on another column, first pages
        return lista(rng.choice((1, 1, 2, 3)), 10, ordem=rng.choice(SORTS_FULL[10:]),
                     flgSituacaoPedido=rng.choice(("", "", "S", "E")))
    return lista(rng.randint(6, 300), 10, ordem=rng.choice(SORTS), flgSituacaoPedido=rng.choice(("", "", "S", "E")))


def urls(a):
    db = open_db(a)
    n = int(db.rows("SELECT COALESCE(MAX(rol), 0) FROM pedidos")[0][0])
    # Frequent customers first: the same Zipf weights the seed used, by how many orders they hold.
    clientes = [(int(c), nome) for c, nome, _ in db.rows(
        "SELECT cod_cliente, nome_cliente, COUNT(*) AS k FROM pedidos GROUP BY cod_cliente, nome_cliente ORDER BY k DESC, cod_cliente")]
    cum = zipf_cum(len(clientes))
    rng = random.Random(SEED + (1 if a.mix == "light" else 2))
    digitado = []
    out = io.StringIO()
    for _ in range(a.count):
        out.write((url_light(rng, n, clientes) if a.mix == "light" else url_full(rng, n, clientes, cum, digitado)) + "\n")
    sys.stdout.write(out.getvalue())


# ---------------------------------------------------------------- bodies for nginx
def nome_arquivo(path):
    return "/b/" + hashlib.md5(path.encode()).hexdigest() + ".json"


def fetch(a):
    u = urllib.parse.urlsplit(a.base)
    listas = {f: open(f).read().split() for f in a.lists}
    todos = sorted({p for ps in listas.values() for p in ps})
    os.makedirs(os.path.join(a.www, "b"), exist_ok=True)
    falhas, lock, fila = [], threading.Lock(), list(reversed(todos))

    def worker():
        conn = http.client.HTTPConnection(u.hostname, u.port, timeout=120)
        while True:
            with lock:
                if not fila:
                    return
                path = fila.pop()
            conn.request("GET", path, headers={"Cookie": f"tw_session={a.cookie}"})
            r = conn.getresponse()
            body = r.read()
            ok = r.status == 200 and body.startswith(b'{') and json.loads(body).get("success") is True
            if not ok:
                with lock:
                    falhas.append(f"{r.status} {path} {body[:200]!r}")
                continue
            with open(a.www + nome_arquivo(path), "wb") as f:
                f.write(body)

    ts = [threading.Thread(target=worker) for _ in range(a.threads)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    if falhas:
        sys.stderr.write(f"fetch: {len(falhas)} of {len(todos)} paths failed, e.g.:\n" + "\n".join(falhas[:5]) + "\n")
        sys.exit(1)
    for f, ps in listas.items():
        with open(f + ".nginx", "w") as out:
            out.write("".join(nome_arquivo(p) + "\n" for p in ps))
    print(len(todos))


# ---------------------------------------------------------------- writers
def writers(a):
    u = urllib.parse.urlsplit(a.base)
    lo, hi = (int(x) for x in a.customers.split("-"))
    per = a.rate / a.writers
    stop_at = time.monotonic() + a.seconds
    lock = threading.Lock()
    feitos, erros, lat = [0], [0], []

    def one(conn, method, path, body):
        t = time.monotonic()
        conn.request(method, path, json.dumps(body),
                     {"Content-Type": "application/json", "Cookie": f"tw_session={a.cookie}"})
        r = conn.getresponse()
        data = r.read()
        with lock:
            lat.append(time.monotonic() - t)
            if 200 <= r.status < 300:
                feitos[0] += 1
            else:
                erros[0] += 1
        return r.status, data

    def worker(w):
        rng = random.Random(1000 + w)
        conn = http.client.HTTPConnection(u.hostname, u.port, timeout=30)
        t0 = time.monotonic() + w / a.rate  # writers spread over the period
        k, rol = 0, None
        while True:
            alvo = t0 + k / per
            agora = time.monotonic()
            if alvo >= stop_at:
                break
            if alvo > agora:
                time.sleep(alvo - agora)
            k += 1
            try:
                passo = k % 3
                if passo == 1 or rol is None:
                    st, data = one(conn, "POST", "/api/Pedidos/v1", {
                        "codCliente": rng.randint(lo, hi), "flgSituacaoPedido": "E", "flgSituacaoPagamento": "P",
                        "flgFormaEntrega": "R", "isActive": "Y", "dtaPrazo": "2030-03-12T21:00:00.000Z",
                        "produtos": [{"rol": 0, "item": 1, "codProduto": 1, "cor": "BRANCO", "flgTipoServico": "SE",
                                      "preco": 15, "quantidade": 1, "tipoPrecificacao": "T"},
                                     {"rol": 0, "item": 2, "codProduto": 2, "cor": "PRETO", "flgTipoServico": "SE",
                                      "preco": 18, "quantidade": 2, "tipoPrecificacao": "T"}]})
                    rol = None
                    if 200 <= st < 300:
                        d = json.loads(data).get("data")
                        rol = (d[0] if isinstance(d, list) else d)["rol"]
                elif passo == 2:
                    one(conn, "PATCH", f"/api/PedidosProdutos/v1/{rol}/etapa", {"novaEtapa": "L"})
                else:
                    one(conn, "PATCH", f"/api/Pedidos/v1/{rol}/status", {"novoStatus": "S"})
            except (OSError, http.client.HTTPException, ValueError, KeyError, TypeError):
                with lock:
                    erros[0] += 1
                conn.close()
                conn = http.client.HTTPConnection(u.hostname, u.port, timeout=30)

    inicio = time.monotonic()
    ts = [threading.Thread(target=worker, args=(w,)) for w in range(a.writers)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    dur = time.monotonic() - inicio
    lat.sort()
    p99 = lat[int(len(lat) * 0.99)] * 1000 if lat else 0
    print(f"{feitos[0] / dur:.1f} {erros[0]} {p99:.1f}")


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    for name in ("seed", "urls"):
        s = sub.add_parser(name)
        g = s.add_mutually_exclusive_group(required=True)
        g.add_argument("--sqlite")
        g.add_argument("--pg")
    s = sub.choices["seed"]
    s.add_argument("--orders", type=int, required=True)
    s = sub.choices["urls"]
    s.add_argument("--mix", choices=("light", "full"), required=True)
    s.add_argument("--count", type=int, default=20000)
    s = sub.add_parser("fetch")
    s.add_argument("--base", required=True)
    s.add_argument("--cookie", required=True)
    s.add_argument("--www", required=True)
    s.add_argument("--threads", type=int, default=4)
    s.add_argument("lists", nargs="+")
    s = sub.add_parser("writers")
    s.add_argument("--base", required=True)
    s.add_argument("--cookie", required=True)
    s.add_argument("--rate", type=float, default=40)
    s.add_argument("--writers", type=int, default=8)
    s.add_argument("--seconds", type=float, required=True)
    s.add_argument("--customers", required=True)
    a = ap.parse_args()
    if a.cmd == "seed":
        now = datetime.now(timezone.utc).replace(microsecond=0)
        (seed_sqlite if a.sqlite else seed_pg)(a, now)
    elif a.cmd == "urls":
        urls(a)
    elif a.cmd == "fetch":
        fetch(a)
    else:
        writers(a)


if __name__ == "__main__":
    main()

#include "store/pedidos_repo.h"

#include <algorithm>
#include <string_view>

namespace tw::store::pedidos {

namespace {

constexpr const char* kColunas =
    "rol, cod_cliente, nome_cliente, cod_endereco, cod_tabelacao, valor_total_cents, dta_emissao, dta_prazo, "
    "dta_conclusao, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, "
    "created_at, created_by, updated_at, updated_by";

// Orders few enough to be read by their keys and sorted.
constexpr int64_t kPoucosPedidos = 2000;

// SQLite's name for the index of the primary key (empresa_id, rol).
constexpr const char* kChave = "sqlite_autoindex_pedidos_1";

// Past this many orders a page starts its walk at the block that holds it (one read of the
// block counts); before it, walking from the top costs less.
constexpr int64_t kPassoLongo = 5000;
constexpr int64_t kRolsPorBloco = 1000;  // the ROL blocks of pedido_blocos: ROL / 1000

constexpr const char* kSemPrazo = "9999-12-31T23:59:59Z";  // sorts orders without a deadline last

Value opt(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(nullptr); }
Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

// SQLite plans without statistics, or with old ones: offered an index that holds every filter
// code, it may read the whole filter through it and sort it. A list is read by the index that
// serves its order: the index a lone code filter leads, else the order's own, which carries the
// codes; by ROL, the index a code filter leads, else the primary key; a customer's by deadline or
// completion, the customer's. Empty: let the planner choose.
std::string indice_da_ordem(const std::string& order_sql, const Filtro& f) {
  const std::string coluna = order_sql.empty() ? "prazo_ordem" : order_sql.substr(0, order_sql.rfind(' '));
  if (f.cod_cliente) {
    if (coluna == "prazo_ordem") return "ix_pedidos_cliente_prazo";
    if (coluna == "COALESCE(dta_conclusao, '')") return "ix_pedidos_cliente_conclusao";
    return "";
  }
  const int filtros = !f.situacao.empty() + !f.pagamento.empty() + !f.forma_entrega.empty();
  const bool so_situacao = filtros == 1 && !f.situacao.empty();
  if (coluna == "prazo_ordem") {
    if (filtros != 1) return "ix_pedidos_prazo";
    return so_situacao            ? "ix_pedidos_situacao_prazo"
           : !f.pagamento.empty() ? "ix_pedidos_pagamento_prazo"
                                  : "ix_pedidos_entrega_prazo";
  }
  if (coluna == "rol") {
    return !f.situacao.empty()        ? "ix_pedidos_ordem_situacao"
           : !f.pagamento.empty()     ? "ix_pedidos_ordem_pagamento"
           : !f.forma_entrega.empty() ? "ix_pedidos_ordem_entrega"
                                      : kChave;
  }
  if (coluna == "dta_emissao") return so_situacao ? "ix_pedidos_situacao_emissao" : "ix_pedidos_emissao";
  if (coluna == "COALESCE(dta_conclusao, '')")
    return so_situacao ? "ix_pedidos_situacao_conclusao" : "ix_pedidos_conclusao";
  if (coluna == "valor_total_cents") return "ix_pedidos_valor";
  if (coluna == "nome_cliente") return "ix_pedidos_nome";
  if (coluna == "flg_situacao_pedido") return "ix_pedidos_ordem_situacao";
  if (coluna == "flg_situacao_pagamento") return "ix_pedidos_ordem_pagamento";
  if (coluna == "flg_forma_entrega") return "ix_pedidos_ordem_entrega";
  return "";
}

Pedido from_row(const Row& r) {
  Pedido p;
  p.rol = r.i64("rol");
  p.cod_cliente = r.i64("cod_cliente");
  p.nome_cliente = r.str("nome_cliente");
  p.cod_endereco = r.opt_i64("cod_endereco");
  p.cod_tabelacao = r.opt_i64("cod_tabelacao");
  p.valor_total_cents = r.i64("valor_total_cents");
  p.dta_emissao = r.str("dta_emissao");
  p.dta_prazo = r.opt_str("dta_prazo");
  p.dta_conclusao = r.opt_str("dta_conclusao");
  p.flg_situacao_pedido = r.str("flg_situacao_pedido");
  p.flg_situacao_pagamento = r.str("flg_situacao_pagamento");
  p.flg_forma_entrega = r.str("flg_forma_entrega");
  p.observacao = r.str("observacao");
  p.is_active = r.str("is_active");
  p.created_at = r.str("created_at");
  p.created_by = r.str("created_by");
  p.updated_at = r.str("updated_at");
  p.updated_by = r.str("updated_by");
  return p;
}

// kColunas of the order table `p`, for a query that joins its lines.
std::string colunas_de_p() {
  std::string out, nome;
  for (const char* c = kColunas;; ++c) {
    if (*c == ',' || *c == '\0') {
      if (!nome.empty()) out += (out.empty() ? "p." : ", p.") + nome;
      nome.clear();
      if (*c == '\0') break;
    } else if (*c != ' ') {
      nome += *c;
    }
  }
  return out;
}

size_t caracteres(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// The condition, over the company's customer names (as copied into its orders, `pedido_nomes`),
// of those that contain the text as the list always matched them: LOWER(nome) LIKE '%texto%'.
// From 3 characters on, a trigram index finds the candidates first (SQLite: FTS5, whose case
// folding is wider than LOWER, so the LIKE still decides; PostgreSQL: pg_trgm serves the LIKE).
std::string nomes_que_contem(Dialect dialeto, const std::string& texto, Params& p, int64_t empresa) {
  std::string sql = "empresa_id = ?";
  p.push_back(empresa);
  if (dialeto == Dialect::Sqlite && caracteres(texto) >= 3) {
    std::string frase = "\"";
    for (char ch : texto) frase += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    frase += "\"";
    sql += " AND id IN (SELECT rowid FROM pedido_nomes_busca WHERE pedido_nomes_busca MATCH ?)";
    p.push_back(frase);
  }
  // SQLite's LIKE already folds the case LOWER folds (ASCII letters), so the names are matched
  // as they are: LOWER copied every name it looked at, most of a short search's time.
  sql += dialeto == Dialect::Sqlite ? " AND nome_cliente LIKE ? ESCAPE '\\'"
                                    : " AND LOWER(nome_cliente) LIKE ? ESCAPE '\\'";
  p.push_back(like_contains(texto));
  return sql;
}

// Where the walk to a page starts, and how many orders of the list come before that start.
struct Inicio {
  std::string sql;  // " AND column >= ?" or " AND column < ?", or empty: from the top
  Params params;
  int64_t antes = 0;
};

// A deep page of a list by deadline, issue date or ROL, with a status filter at most: the kept
// block counts tell how many orders come before the block that holds the page, and the walk
// starts at that block. From the top when the sort has no blocks or the page is past the end.
Inicio inicio_no_bloco(Db& db, int64_t empresa, const std::string& situacao, const Ordem& q) {
  const bool desc = q.order_sql.size() > 5 && q.order_sql.compare(q.order_sql.size() - 5, 5, " DESC") == 0;
  const std::string coluna = q.order_sql.empty() ? "prazo_ordem" : q.order_sql.substr(0, q.order_sql.rfind(' '));
  const char* ordem = coluna == "prazo_ordem" ? "P" : coluna == "dta_emissao" ? "E" : coluna == "rol" ? "R" : nullptr;
  if (!ordem) return {};
  Params pb{empresa, std::string(ordem)};
  std::string sql = "SELECT bloco, SUM(total) AS total FROM pedido_blocos WHERE empresa_id = ? AND ordem = ?";
  if (!situacao.empty()) {
    sql += " AND flg_situacao_pedido = ?";
    pb.push_back(situacao);
  }
  std::vector<std::pair<Value, int64_t>> blocos;  // the block's first key, its orders
  for (auto& r : db.query(sql + " GROUP BY bloco", pb)) {
    if (*ordem == 'R')
      blocos.emplace_back(Value(r.i64("bloco") * kRolsPorBloco), r.i64("total"));
    else
      blocos.emplace_back(Value(r.str("bloco")), r.i64("total"));
  }
  std::sort(blocos.begin(), blocos.end(), [](const auto& a, const auto& b) {
    return std::holds_alternative<int64_t>(a.first) ? std::get<int64_t>(a.first) < std::get<int64_t>(b.first)
                                                    : std::get<std::string>(a.first) < std::get<std::string>(b.first);
  });
  std::vector<int64_t> totais;
  for (auto& b : blocos) totais.push_back(b.second);
  auto salto = bloco_da_posicao(totais, desc, q.offset);
  if (!salto) return {};
  // Ascending, from the block's first key; descending, below the next block's first key.
  Inicio out;
  out.antes = salto->antes;
  if (!desc) {
    out.sql = " AND " + coluna + " >= ?";
    out.params.push_back(blocos[salto->bloco].first);
  } else if (salto->bloco + 1 < blocos.size()) {
    out.sql = " AND " + coluna + " < ?";
    out.params.push_back(blocos[salto->bloco + 1].first);
  }
  return out;
}

}  // namespace

std::optional<Completo> find(Db& db, int64_t empresa, int64_t rol) {
  // The order and its lines in one round trip (each row repeats the order's columns).
  static const std::string sql =
      "SELECT " + colunas_de_p() +
      ", i.item AS i_item, i.cod_produto AS i_cod_produto, i.des_produto AS i_des_produto, "
      "i.marca AS i_marca, i.cor AS i_cor, i.descricao_cor AS i_descricao_cor, i.url_foto AS i_url_foto, "
      "i.flg_tipo_servico AS i_flg_tipo_servico, i.preco_cents AS i_preco_cents, i.quantidade AS i_quantidade, "
      "i.peso AS i_peso, i.preco_kg_cents AS i_preco_kg_cents, i.flg_etapa AS i_flg_etapa, i.is_active AS i_is_active "
      "FROM pedidos p LEFT JOIN pedido_itens i ON i.empresa_id = p.empresa_id AND i.rol = p.rol "
      "WHERE p.empresa_id = ? AND p.rol = ? AND p.is_active = 'Y' ORDER BY i.item";
  auto linhas = db.query(sql, {empresa, rol});
  if (linhas.empty()) return std::nullopt;
  Completo out{from_row(linhas.front()), {}};
  for (auto& i : linhas) {
    if (i.is_null("i_item")) continue;
    Item it;
    it.item = i.i64("i_item");
    it.cod_produto = i.opt_i64("i_cod_produto");
    it.des_produto = i.str("i_des_produto");
    it.marca = i.str("i_marca");
    it.cor = i.str("i_cor");
    it.descricao_cor = i.str("i_descricao_cor");
    it.url_foto = i.str("i_url_foto");
    it.flg_tipo_servico = i.str("i_flg_tipo_servico");
    it.preco_cents = i.i64("i_preco_cents");
    it.quantidade = i.i64("i_quantidade");
    if (!i.is_null("i_peso")) it.peso = i.f64("i_peso");
    it.preco_kg_cents = i.opt_i64("i_preco_kg_cents");
    it.flg_etapa = i.str("i_flg_etapa");
    it.is_active = i.str("i_is_active");
    out.itens.push_back(std::move(it));
  }
  return out;
}

bool active(Db& db, int64_t empresa, int64_t rol) {
  return db.one("SELECT 1 AS x FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y'", {empresa, rol})
      .has_value();
}

std::optional<Pedido> lock(Db& db, int64_t empresa, int64_t rol) {
  auto r = db.one(std::string("UPDATE pedidos SET is_active = is_active WHERE empresa_id = ? AND rol = ? "
                              "AND is_active = 'Y' RETURNING ") +
                      kColunas,
                  {empresa, rol});
  if (!r) return std::nullopt;
  return from_row(*r);
}

unsigned listas_de(const Filtro& f, const Ordem& q) {
  unsigned out = f.situacao.empty() ? kListasSemSituacao : listas_da_situacao(f.situacao);
  const std::string coluna = q.order_sql.substr(0, q.order_sql.rfind(' '));
  // A status change moves an order in these orders, and in and out of a search (status labels).
  if (!f.busca.empty() || coluna == "flg_situacao_pedido" || coluna == "COALESCE(dta_conclusao, '')")
    out |= kListasPelaSituacao;
  return out;
}

Pagina list(Db& db, int64_t empresa, const Filtro& f, const Ordem& q) {
  std::string where = " WHERE empresa_id = ? AND is_active = 'Y'";
  Params p{empresa};
  // With no filter but status, payment and delivery, the kept counts give the total.
  std::string contagem = " WHERE empresa_id = ?";
  Params pc{empresa};
  bool contado = true;
  auto filtro_codigo = [&](const std::string& v, const char* coluna) {
    if (v.empty()) return;
    where += std::string(" AND ") + coluna + " = ?";
    p.push_back(v);
    contagem += std::string(" AND ") + coluna + " = ?";
    pc.push_back(v);
  };
  filtro_codigo(f.situacao, "flg_situacao_pedido");
  const size_t so_status = p.size();
  filtro_codigo(f.pagamento, "flg_situacao_pagamento");
  filtro_codigo(f.forma_entrega, "flg_forma_entrega");
  bool outro_filtro = p.size() > so_status;  // beyond the status: the search's total is counted
  if (f.rol) {
    where += " AND rol = ?";
    p.push_back(*f.rol);
    contado = false;
    outro_filtro = true;
  }
  if (f.cod_cliente) {
    where += " AND cod_cliente = ?";
    p.push_back(*f.cod_cliente);
    contado = false;
    outro_filtro = true;
  }
  // SQLite, a search by name only: how its page is read depends on how many orders it matches.
  size_t antes_do_nome = 0;
  bool so_nome = false;
  bool por_chave = false;   // a number typed: see below
  std::string total_busca;  // the search's total from the kept counts, when no other filter applies
  Params pt;
  if (!f.busca.empty()) {
    contado = false;
    // ROL, customer name or the label of the order status.
    Params pn;
    const std::string nomes = nomes_que_contem(db.dialect(), f.busca, pn, empresa);
    std::optional<int64_t> rol_buscado;
    if (f.busca.size() < 17 && f.busca.find_first_not_of("0123456789") == std::string::npos)
      rol_buscado = std::stoll(f.busca);
    // A number typed: one OR of the name and the ROL walks every order. The orders of the
    // names holding those digits (usually none) and the ROL's are gathered first when few.
    por_chave =
        rol_buscado && f.rotulos.empty() &&
        db.scalar_i64("SELECT COALESCE(SUM(ativos_e + ativos_s + ativos_c), 0) FROM pedido_nomes WHERE " + nomes, pn) <=
            kPoucosPedidos;
    if (por_chave) {
      where += std::string(" AND rol IN (SELECT rol FROM pedidos") +
               (db.dialect() == Dialect::Sqlite ? " INDEXED BY ix_pedidos_nome" : "") +
               " WHERE empresa_id = ? AND is_active = 'Y' AND nome_cliente IN (SELECT nome_cliente FROM pedido_nomes "
               "WHERE " +
               nomes + ") UNION ALL SELECT ?)";
      p.push_back(empresa);
      p.insert(p.end(), pn.begin(), pn.end());
      p.push_back(*rol_buscado);
    } else {
      where += " AND (";
      antes_do_nome = where.size();
      where += "nome_cliente IN (SELECT nome_cliente FROM pedido_nomes WHERE " + nomes + ")";
      p.insert(p.end(), pn.begin(), pn.end());
      if (rol_buscado) {
        where += " OR rol = ?";
        p.push_back(*rol_buscado);
      }
      for (auto& cod : f.rotulos) {  // statuses whose label holds the text: all their orders
        where += " OR flg_situacao_pedido = ?";
        p.push_back(cod);
      }
      where += ")";
    }
    so_nome = !rol_buscado && f.rotulos.empty();
    // Each name keeps its active orders per status: the total is the matching names' orders
    // of the statuses not matched by label, plus every order of those matched, plus the
    // order of the ROL when neither counted it.
    const std::string& status = f.situacao;
    if (!outro_filtro) {
      std::vector<std::string> por_nome, por_rotulo;
      for (std::string cod : {"E", "S", "C"}) {
        if (!status.empty() && status != cod) continue;
        (std::find(f.rotulos.begin(), f.rotulos.end(), cod) != f.rotulos.end() ? por_rotulo : por_nome).push_back(cod);
      }
      total_busca = "SELECT 0";
      if (!por_nome.empty()) {
        std::string soma;
        for (auto& cod : por_nome)
          soma += (soma.empty() ? "ativos_" : " + ativos_") + std::string(1, char(cod[0] + 32));
        total_busca += " + (SELECT COALESCE(SUM(" + soma + "), 0) FROM pedido_nomes WHERE " + nomes + ")";
        pt.insert(pt.end(), pn.begin(), pn.end());
      }
      auto lista = [](const std::vector<std::string>& cods, Params& ps) {
        std::string in;
        for (auto& cod : cods) {
          in += in.empty() ? "?" : ", ?";
          ps.push_back(cod);
        }
        return in;
      };
      if (!por_rotulo.empty()) {
        total_busca +=
            " + (SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ? AND flg_situacao_pedido IN (";
        pt.push_back(empresa);
        total_busca += lista(por_rotulo, pt) + "))";
      }
      if (rol_buscado && !por_nome.empty()) {
        total_busca +=
            " + (SELECT COUNT(*) FROM pedidos WHERE empresa_id = ? AND rol = ? AND is_active = 'Y' "
            "AND flg_situacao_pedido IN (";
        pt.push_back(empresa);
        pt.push_back(*rol_buscado);
        total_busca += lista(por_nome, pt) + ") AND nome_cliente NOT IN (SELECT nome_cliente FROM pedido_nomes WHERE " +
                       nomes + "))";
        pt.insert(pt.end(), pn.begin(), pn.end());
      }
    }
  }
  // Without an order asked: soonest deadline first, orders without one last, then ROL. Ties
  // of an asked order go by ROL in the same direction, which the sort indexes serve as is.
  std::string order = q.order_sql.empty() ? "prazo_ordem ASC, rol ASC"
                      : q.order_sql.size() > 5 && q.order_sql.compare(q.order_sql.size() - 5, 5, " DESC") == 0
                          ? q.order_sql + ", rol DESC"
                          : q.order_sql + ", rol ASC";
  // One round trip: the total rides along with the page. The page's ROLs come from the index
  // alone, so a deep page skips index entries and never reads the rows it skips.
  std::string total_sql = contado                ? "SELECT COALESCE(SUM(total), 0) FROM pedido_contagens" + contagem
                          : !total_busca.empty() ? total_busca
                                                 : "SELECT COUNT(*) FROM pedidos" + where;
  Params tp = contado ? pc : !total_busca.empty() ? pt : p;
  std::string origem = " FROM pedidos";
  if (so_nome && db.dialect() == Dialect::Sqlite) {
    // SQLite plans without statistics: tell it. A name matching few orders reads them all
    // by the name index and sorts them; one matching many walks the sort index and stops at
    // the page, after about (offset + page) x orders / matches entries. The default sort's
    // index holds the name; any other sort reads a row for each entry walked.
    if (total_busca.empty()) total_sql = "SELECT COUNT(*) FROM pedidos INDEXED BY ix_pedidos_nome" + where;
    int64_t casados = db.scalar_i64(total_sql, tp);
    int64_t todos =
        db.scalar_i64("SELECT COALESCE(SUM(total), 0) FROM pedido_contagens WHERE empresa_id = ?", {empresa});
    int64_t passos = (q.offset + q.limit) * (todos / std::max<int64_t>(casados, 1));
    if (q.order_sql.empty() ? passos < casados : passos * 4 < casados) {
      where.insert(antes_do_nome, "+");
      if (!f.rol && !f.cod_cliente)
        if (auto indice = indice_da_ordem(q.order_sql, f); !indice.empty())
          origem = " FROM pedidos INDEXED BY " + indice;
    } else {
      origem = " FROM pedidos INDEXED BY ix_pedidos_nome";
    }
    total_sql = "SELECT ?";
    tp = {casados};
  } else if (por_chave) {
    if (db.dialect() == Dialect::Sqlite) origem = std::string(" FROM pedidos INDEXED BY ") + kChave;
  } else if (db.dialect() == Dialect::Sqlite && !f.rol) {
    // Codes or a customer, or a search matching a status label: walk the order's index to the page.
    if (auto indice = indice_da_ordem(q.order_sql, f); !indice.empty()) origem = " FROM pedidos INDEXED BY " + indice;
  }
  Inicio inicio;
  if (q.offset >= kPassoLongo && contado && f.pagamento.empty() && f.forma_entrega.empty())
    inicio = inicio_no_bloco(db, empresa, f.situacao, q);
  Params args = tp;
  args.push_back(empresa);
  args.insert(args.end(), p.begin(), p.end());
  args.insert(args.end(), inicio.params.begin(), inicio.params.end());
  args.push_back(q.limit);
  args.push_back(q.offset - inicio.antes);
  // The page's rows by their key: an index that serves the order would walk every order.
  const std::string linhas = db.dialect() == Dialect::Sqlite ? std::string(" FROM pedidos INDEXED BY ") + kChave
                                                             : std::string(" FROM pedidos");
  auto rows = db.query(std::string("SELECT ") + kColunas + ", (" + total_sql + ") AS total_lista" + linhas +
                           " WHERE empresa_id = ? AND rol IN (SELECT rol" + origem + where + inicio.sql + " ORDER BY " +
                           order + " LIMIT ? OFFSET ?) ORDER BY " + order,
                       args);
  Pagina out;
  out.total = rows.empty() ? db.scalar_i64(total_sql, tp) : rows.front().i64("total_lista");
  for (auto& r : rows) out.itens.push_back(from_row(r));
  return out;
}

std::vector<Pedido> recent(Db& db, int64_t empresa, int64_t limit) {
  std::vector<Pedido> out;
  for (auto& r : db.query(std::string("SELECT ") + kColunas +
                              " FROM pedidos WHERE empresa_id = ? AND is_active = 'Y' "
                              "ORDER BY dta_emissao DESC, rol DESC LIMIT ?",
                          {empresa, limit}))
    out.push_back(from_row(r));
  return out;
}

void insert(Db& db, int64_t empresa, const Novo& n, const std::string& quando, const std::string& autor) {
  db.exec(
      "INSERT INTO pedidos (empresa_id, rol, cod_cliente, nome_cliente, cod_endereco, cod_tabelacao, "
      "valor_total_cents, dta_emissao, dta_prazo, prazo_ordem, dta_conclusao, flg_situacao_pedido, "
      "flg_situacao_pagamento, flg_forma_entrega, observacao, is_active, created_at, created_by, updated_at, "
      "updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, 'E', 'P', ?, ?, 'Y', ?, ?, ?, ?)",
      {empresa, n.rol, n.cod_cliente, n.nome_cliente, opt(n.cod_endereco), opt(n.cod_tabelacao), n.valor_total_cents,
       quando, opt(n.prazo), n.prazo.value_or(kSemPrazo), n.flg_forma_entrega, n.observacao, quando, autor, quando,
       autor});
}

void insert_item(Db& db, int64_t empresa, int64_t rol, const pedido::Linha& l, const std::string& des_produto) {
  db.exec(
      "INSERT INTO pedido_itens (empresa_id, rol, item, cod_produto, des_produto, marca, cor, descricao_cor, "
      "url_foto, flg_tipo_servico, preco_cents, quantidade, peso, preco_kg_cents, flg_etapa, is_active) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'Y')",
      {empresa, rol, int64_t{l.item}, l.lotePeso() ? Value(nullptr) : Value(l.codProduto), des_produto, l.marca, l.cor,
       l.descricaoCor, l.urlFoto, l.flgTipoServico, l.precoCents, int64_t{l.quantidade},
       l.peso ? Value(*l.peso) : Value(nullptr), opt(l.precoKgCents)});
}

bool address_active(Db& db, int64_t cod_endereco, int64_t cod_cliente) {
  return db
      .one(
          "SELECT 1 AS x FROM enderecos WHERE cod_endereco = ? AND cod_cliente = ? AND excluido = 'N' AND is_active = 'Y'",
          {cod_endereco, cod_cliente})
      .has_value();
}

void update(Db& db, int64_t empresa, int64_t rol, const std::optional<std::optional<std::string>>& prazo,
            const std::optional<std::string>& observacao, const std::string& quando, const std::string& autor) {
  std::string sets = "updated_at = ?, updated_by = ?";
  Params p{quando, autor};
  if (prazo) {
    sets += ", dta_prazo = ?, prazo_ordem = ?";
    p.push_back(opt(*prazo));
    p.push_back(prazo->value_or(kSemPrazo));
  }
  if (observacao) {
    sets += ", observacao = ?";
    p.push_back(*observacao);
  }
  p.push_back(empresa);
  p.push_back(rol);
  db.exec("UPDATE pedidos SET " + sets + " WHERE empresa_id = ? AND rol = ?", p);
}

void hide(Db& db, int64_t empresa, int64_t rol, const std::string& quando, const std::string& autor) {
  db.exec("UPDATE pedidos SET is_active = 'N', updated_at = ?, updated_by = ? WHERE empresa_id = ? AND rol = ?",
          {quando, autor, empresa, rol});
}

void set_situacao(Db& db, int64_t empresa, int64_t rol, const std::string& situacao, const std::string& quando,
                  const std::string& autor) {
  db.exec(
      "UPDATE pedidos SET flg_situacao_pedido = ?, dta_conclusao = ?, updated_at = ?, updated_by = ? "
      "WHERE empresa_id = ? AND rol = ?",
      {situacao, quando, quando, autor, empresa, rol});
}

void set_forma_entrega(Db& db, int64_t empresa, int64_t rol, const std::string& forma,
                       const std::optional<int64_t>& cod_endereco, const std::string& quando,
                       const std::string& autor) {
  db.exec(
      "UPDATE pedidos SET flg_forma_entrega = ?, cod_endereco = ?, updated_at = ?, updated_by = ? "
      "WHERE empresa_id = ? AND rol = ?",
      {forma, opt(cod_endereco), quando, autor, empresa, rol});
}

void touch(Db& db, int64_t empresa, int64_t rol, const std::string& quando, const std::string& autor) {
  db.exec("UPDATE pedidos SET updated_at = ?, updated_by = ? WHERE empresa_id = ? AND rol = ?",
          {quando, autor, empresa, rol});
}

bool has_approved_payment(Db& db, int64_t empresa, int64_t rol) {
  return db
      .one("SELECT 1 AS x FROM pagamento_transacoes WHERE empresa_id = ? AND rol = ? AND status = 'APROVADO' LIMIT 1",
           {empresa, rol})
      .has_value();
}

void insert_delivery(Db& db, int64_t empresa, int64_t rol, const std::string& forma,
                     const std::optional<int64_t>& cod_endereco, const std::string& observacao,
                     const std::string& usuario, const std::string& quando) {
  db.exec(
      "INSERT INTO pedido_entregas (empresa_id, rol, flg_tipo_entrega, cod_endereco, observacao, usuario, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {empresa, rol, forma, opt(cod_endereco), observacao, usuario, quando});
}

std::vector<Entrega> deliveries(Db& db, int64_t empresa, int64_t rol) {
  std::vector<Entrega> out;
  for (auto& r : db.query("SELECT e.id, e.flg_tipo_entrega, e.cod_endereco, e.observacao, e.usuario, e.created_at, "
                          "a.logradouro, a.numero, a.bairro, a.cidade, a.uf, a.cep, a.complemento "
                          "FROM pedido_entregas e LEFT JOIN enderecos a ON a.cod_endereco = e.cod_endereco "
                          "WHERE e.empresa_id = ? AND e.rol = ? ORDER BY e.created_at DESC, e.id DESC",
                          {empresa, rol})) {
    Entrega e{r.i64("id"),         r.str("flg_tipo_entrega"), r.opt_i64("cod_endereco"),
              r.str("observacao"), r.str("usuario"),          r.str("created_at"),
              std::nullopt};
    if (!r.is_null("logradouro"))
      e.endereco = Entrega::Endereco{r.str("logradouro"), r.str("numero"), r.str("bairro"),     r.str("cidade"),
                                     r.str("uf"),         r.str("cep"),    r.str("complemento")};
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<Alteracao> history(Db& db, int64_t empresa, int64_t rol, const std::string& tipo) {
  std::string sql =
      "SELECT id, tipo_alteracao, data_alteracao, usuario, valor_anterior, valor_novo, observacao "
      "FROM pedido_historico WHERE empresa_id = ? AND rol = ?";
  Params p{empresa, rol};
  if (!tipo.empty()) {
    sql += " AND tipo_alteracao = ?";
    p.push_back(tipo);
  }
  std::vector<Alteracao> out;
  for (auto& r : db.query(sql + " ORDER BY data_alteracao DESC, id DESC", p))
    out.push_back({r.i64("id"), r.str("tipo_alteracao"), r.str("data_alteracao"), r.str("usuario"),
                   r.opt_str("valor_anterior"), r.opt_str("valor_novo"), r.str("observacao")});
  return out;
}

std::optional<EtapaItem> item_stage(Db& db, int64_t empresa, int64_t rol, int64_t item) {
  auto r = db.one("SELECT flg_tipo_servico, flg_etapa FROM pedido_itens WHERE empresa_id = ? AND rol = ? AND item = ?",
                  {empresa, rol, item});
  if (!r) return std::nullopt;
  return EtapaItem{item, r->str("flg_tipo_servico"), r->str("flg_etapa")};
}

std::vector<EtapaItem> item_stages(Db& db, int64_t empresa, int64_t rol) {
  std::vector<EtapaItem> out;
  for (auto& r : db.query("SELECT item, flg_tipo_servico, flg_etapa FROM pedido_itens WHERE empresa_id = ? AND rol = ? "
                          "ORDER BY item",
                          {empresa, rol}))
    out.push_back({r.i64("item"), r.str("flg_tipo_servico"), r.str("flg_etapa")});
  return out;
}

bool item_exists(Db& db, int64_t empresa, int64_t rol, int64_t item) {
  return db.one("SELECT 1 AS x FROM pedido_itens WHERE empresa_id = ? AND rol = ? AND item = ?", {empresa, rol, item})
      .has_value();
}

void move_item(Db& db, int64_t empresa, int64_t rol, int64_t item, const std::string& de, const std::string& para,
               const std::string& usuario, const std::string& observacao, const std::string& quando) {
  db.exec("UPDATE pedido_itens SET flg_etapa = ? WHERE empresa_id = ? AND rol = ? AND item = ?",
          {para, empresa, rol, item});
  db.exec(
      "INSERT INTO pedido_etapas_historico (empresa_id, rol, item, etapa_anterior, etapa_nova, usuario, "
      "data_alteracao, observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {empresa, rol, item, de, para, usuario, quando, observacao});
}

std::vector<AlteracaoEtapa> stage_history(Db& db, int64_t empresa, int64_t rol, const std::optional<int64_t>& item) {
  std::string sql =
      "SELECT h.id, h.item, h.etapa_anterior, h.etapa_nova, h.usuario, h.data_alteracao, h.observacao, "
      "i.des_produto, i.flg_tipo_servico FROM pedido_etapas_historico h "
      "LEFT JOIN pedido_itens i ON i.empresa_id = h.empresa_id AND i.rol = h.rol AND i.item = h.item "
      "WHERE h.empresa_id = ? AND h.rol = ?";
  Params p{empresa, rol};
  if (item) {
    sql += " AND h.item = ?";
    p.push_back(*item);
  }
  std::vector<AlteracaoEtapa> out;
  for (auto& r : db.query(sql + " ORDER BY h.data_alteracao DESC, h.id DESC", p))
    out.push_back({r.i64("id"), r.i64("item"), r.str("des_produto"), r.str("flg_tipo_servico"), r.str("etapa_anterior"),
                   r.str("etapa_nova"), r.str("usuario"), r.str("data_alteracao"), r.str("observacao")});
  return out;
}

}  // namespace tw::store::pedidos

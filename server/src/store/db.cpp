#include "store/db.h"

#include <atomic>
#include <cctype>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

namespace tw::store {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

const Value& Row::at(std::string_view col) const {
  for (size_t i = 0; i < cols_->size(); ++i)
    if (iequals((*cols_)[i], col)) return vals_[i];
  throw std::out_of_range("coluna desconhecida: " + std::string(col));
}

bool Row::is_null(std::string_view col) const { return std::holds_alternative<std::nullptr_t>(at(col)); }

int64_t Row::i64(std::string_view col) const { return opt_i64(col).value_or(0); }

std::optional<int64_t> Row::opt_i64(std::string_view col) const {
  const Value& v = at(col);
  if (auto p = std::get_if<int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return static_cast<int64_t>(*p);
  if (auto p = std::get_if<std::string>(&v)) {
    int64_t out = 0;
    auto [ptr, ec] = std::from_chars(p->data(), p->data() + p->size(), out);
    if (ec == std::errc()) return out;
    return std::nullopt;
  }
  return std::nullopt;
}

double Row::f64(std::string_view col) const {
  const Value& v = at(col);
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::string>(&v)) {
    try {
      return std::stod(*p);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::string Row::str(std::string_view col) const { return opt_str(col).value_or(std::string()); }

std::optional<std::string> Row::opt_str(std::string_view col) const {
  const Value& v = at(col);
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", *p);
    return std::string(buf);
  }
  return std::nullopt;
}

namespace {
// Counters only grow, so the sum of the ones an answer depends on moves whenever any of them does.
constexpr size_t kSlots = 1024;  // companies share a slot past that: only extra invalidation
constexpr int kDomains = 4;
constexpr int kPedidosBit = 0;  // index of kPedidos
// Orders of one company take consecutive slots (its ROLs are consecutive), so two of its orders
// share one only 65,536 numbers apart; a shared slot only invalidates more.
constexpr size_t kOrderSlots = size_t{1} << 16;
std::atomic<uint64_t> g_all{1};
std::atomic<uint64_t> g_writes{0};  // every data-changing statement, any company
std::atomic<uint64_t> g_any_company[kDomains];
std::atomic<uint64_t> g_company[kSlots][kDomains];
std::atomic<uint64_t> g_company_orders[kSlots];   // order writes of the company, order not known
std::atomic<uint64_t> g_order[kOrderSlots];       // order writes of one (company, ROL)
constexpr int kListas = 5;                        // the bits of Listas
std::atomic<uint64_t> g_listas[kSlots][kListas];  // writes that change the company's lists of a kind

// The order the thread's order writes change: a ROL, OrderScope::kNova, or one of these.
constexpr int64_t kNoOrder = 0;   // outside any OrderScope: the order is not known
constexpr int64_t kSeveral = -2;  // scopes of different orders nested: not known either

thread_local int64_t t_empresa = 0;
thread_local int64_t t_rol = kNoOrder;
thread_local unsigned t_listas = kTodasAsListas;  // outside an OrderScope, a write may change any list

// What the thread's open transaction wrote, moved once more when it ends. The company and the
// order are taken at each write, so a scope closed before the commit still counts.
struct Pending {
  unsigned domains = 0;
  int64_t empresa = 0;
  int64_t rol = kNoOrder;  // of the order writes (meaningful with kPedidos)
  unsigned listas = 0;     // the lists the order writes change
};
thread_local Pending t_pending;

size_t slot(int64_t empresa) { return static_cast<size_t>(empresa) % kSlots; }
size_t order_slot(int64_t empresa, int64_t rol) {
  return static_cast<size_t>(static_cast<uint64_t>(rol) + static_cast<uint64_t>(empresa) * 0x9E3779B97F4A7C15ull) &
         (kOrderSlots - 1);
}

// Two order targets of one transaction, or of nested scopes, as one: the same order stays known,
// a new order's writes add nothing to another's, anything else is not known.
int64_t merge_orders(int64_t a, int64_t b) {
  if (a == b || b == OrderScope::kNova) return a;
  if (a == OrderScope::kNova) return b;
  return kNoOrder;
}

void bump(int64_t empresa, unsigned domains, int64_t rol, unsigned listas) {
  if (domains == kTodos && empresa <= 0) {
    g_all.fetch_add(1, std::memory_order_acq_rel);
    return;
  }
  for (int d = 0; d < kDomains; ++d) {
    unsigned bit = 1u << d;
    if (!(domains & bit)) continue;
    if (empresa <= 0) {
      g_any_company[d].fetch_add(1, std::memory_order_acq_rel);
      continue;
    }
    g_company[slot(empresa)][d].fetch_add(1, std::memory_order_acq_rel);
    if (d != kPedidosBit) continue;
    for (int l = 0; l < kListas; ++l)
      if (listas & (1u << l)) g_listas[slot(empresa)][l].fetch_add(1, std::memory_order_acq_rel);
    // What an answer of one order follows: that order's writes, or the company's whose order is
    // not known. The writes of an order being created change no answer kept for an order.
    if (rol > 0)
      g_order[order_slot(empresa, rol)].fetch_add(1, std::memory_order_acq_rel);
    else if (rol != OrderScope::kNova)
      g_company_orders[slot(empresa)].fetch_add(1, std::memory_order_acq_rel);
  }
}

std::string lower_word(std::string_view sql, size_t& i) {
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string w;
  while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
    w += char(std::tolower(static_cast<unsigned char>(sql[i++])));
  return w;
}
}  // namespace

uint64_t data_generation(int64_t empresa, unsigned domains) { return data_generation(Dependency{empresa, domains, 0}); }

uint64_t data_generation(const Dependency& dep) {
  uint64_t g = g_all.load(std::memory_order_acquire);
  for (int d = 0; d < kDomains; ++d) {
    unsigned bit = 1u << d;
    if (!(dep.domains & bit)) continue;
    g += g_any_company[d].load(std::memory_order_acquire);
    if (dep.empresa_id <= 0) continue;
    if (d == kPedidosBit && dep.rol > 0) {
      g += g_company_orders[slot(dep.empresa_id)].load(std::memory_order_acquire) +
           g_order[order_slot(dep.empresa_id, dep.rol)].load(std::memory_order_acquire);
    } else if (d == kPedidosBit && dep.listas) {
      // A list page: the writes that change its lists, and those of the orders it shows.
      for (int l = 0; l < kListas; ++l)
        if (dep.listas & (1u << l)) g += g_listas[slot(dep.empresa_id)][l].load(std::memory_order_acquire);
      g += g_company_orders[slot(dep.empresa_id)].load(std::memory_order_acquire);
      for (int64_t rol : dep.rols) g += g_order[order_slot(dep.empresa_id, rol)].load(std::memory_order_acquire);
    } else
      g += g_company[slot(dep.empresa_id)][d].load(std::memory_order_acquire);
  }
  return g;
}

void note_write(unsigned domains) {
  if (domains == 0) return;
  g_writes.fetch_add(1, std::memory_order_relaxed);
  const int64_t rol = t_rol == kSeveral ? kNoOrder : t_rol;
  const unsigned listas = (domains & kPedidos) ? t_listas : 0;
  bump(t_empresa, domains, rol, listas);
  Pending& p = t_pending;
  if (p.domains == 0) {
    p = {domains, t_empresa, (domains & kPedidos) ? rol : OrderScope::kNova, listas};
    return;
  }
  p.domains |= domains;
  if (p.empresa != t_empresa) p.empresa = 0;  // several companies: it counts for every company
  if (domains & kPedidos) p.rol = merge_orders(p.rol, rol);
  p.listas |= listas;
}

void end_of_transaction() {
  Pending p = t_pending;
  t_pending = {};
  if (p.domains) bump(p.empresa, p.domains, p.rol, p.listas);
}

unsigned listas_da_situacao(std::string_view situacao) {
  if (situacao == "E") return kListasDaSituacaoE;
  if (situacao == "S") return kListasDaSituacaoS;
  if (situacao == "C") return kListasDaSituacaoC;
  return kListasDaSituacaoE | kListasDaSituacaoS | kListasDaSituacaoC;
}

void note_outside_write() { g_all.fetch_add(1, std::memory_order_acq_rel); }
uint64_t writes_noted() { return g_writes.load(std::memory_order_relaxed); }

unsigned write_domains(std::string_view sql) {
  size_t i = 0;
  std::string verb = lower_word(sql, i), table;
  if (verb == "insert" || verb == "replace") {
    for (std::string w; !(w = lower_word(sql, i)).empty();)
      if (w == "into") {
        table = lower_word(sql, i);
        break;
      }
  } else if (verb == "update") {
    table = lower_word(sql, i);
    if (table == "or") {
      lower_word(sql, i);
      table = lower_word(sql, i);
    }
  } else if (verb == "delete") {
    if (lower_word(sql, i) == "from") table = lower_word(sql, i);
  }
  if (table.empty()) return kTodos;
  // A new session, a counted login failure or an intake draft's autosave invalidates nothing kept.
  if (table == "login_falhas" || table == "pedido_drafts" || (table == "sessoes" && verb == "insert")) return 0;
  if (table == "sessoes") return kSessoes;
  if (table == "usuarios" || table == "permissoes") return kUsuarios;
  if (table == "pedidos" || table.rfind("pedido_", 0) == 0 || table.rfind("pagamento_", 0) == 0 ||
      table == "contadores")
    return kPedidos;
  if (table == "clientes" || table == "enderecos" || table == "cliente_tabelacoes" || table == "produtos" ||
      table == "tabelacoes" || table == "tabelacao_produtos" || table.rfind("empresa", 0) == 0)
    return kCatalogo;
  return kTodos;
}

WriteScope::WriteScope(int64_t empresa_id) : previous_(t_empresa) { t_empresa = empresa_id; }
WriteScope::~WriteScope() { t_empresa = previous_; }
void WriteScope::set_company(int64_t empresa_id) { t_empresa = empresa_id; }

namespace {
int64_t nested_order(int64_t outer, int64_t rol) {
  if (rol <= 0 && rol != OrderScope::kNova) return kSeveral;  // no order named: not known
  if (outer == kNoOrder || outer == rol) return rol;
  return kSeveral;
}
}  // namespace

OrderScope::OrderScope(int64_t rol, unsigned listas) : previous_(t_rol), previous_listas_(t_listas) {
  t_rol = nested_order(previous_, rol);
  t_listas = previous_ == kNoOrder ? listas : (previous_listas_ | listas);
}
OrderScope::~OrderScope() {
  t_rol = previous_;
  t_listas = previous_listas_;
}
void OrderScope::set_rol(int64_t rol) { t_rol = nested_order(previous_, rol); }

bool reads_only(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '(')) ++i;
  std::string head;
  for (; i < sql.size() && head.size() < 6 && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
    head += char(std::toupper(static_cast<unsigned char>(sql[i])));
  return head == "SELECT";
}

std::optional<Row> Db::one(std::string_view sql, const Params& params) {
  Rows rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

int64_t Db::scalar_i64(std::string_view sql, const Params& params) {
  Rows rows = query(sql, params);
  if (rows.empty() || rows.front().size() == 0) return 0;
  const Value& v = rows.front().at(size_t{0});
  if (auto p = std::get_if<int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return static_cast<int64_t>(*p);
  if (auto p = std::get_if<std::string>(&v)) {
    int64_t out = 0;
    std::from_chars(p->data(), p->data() + p->size(), out);
    return out;
  }
  return 0;
}

Pool::Lease::~Lease() {
  if (pool_ && db_) {
    // A connection must never go back to the pool inside a transaction left open by a throw.
    if (db_->in_transaction()) {
      try {
        db_->rollback();
      } catch (...) {}
    }
    pool_->give_back(std::move(db_));
  }
}

namespace {
class FixedPool : public Pool {
public:
  FixedPool(std::function<std::unique_ptr<Db>()> factory, size_t size, Dialect dialect) : dialect_(dialect) {
    for (size_t i = 0; i < size; ++i) free_.push_back(factory());
  }
  Lease lease() override {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return !free_.empty(); });
    auto db = std::move(free_.front());
    free_.pop_front();
    return Lease(this, std::move(db));
  }
  Dialect dialect() const override { return dialect_; }
  void give_back(std::unique_ptr<Db> db) override {
    {
      std::lock_guard lock(mu_);
      free_.push_back(std::move(db));
    }
    cv_.notify_one();
  }

private:
  Dialect dialect_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<Db>> free_;
};
}  // namespace

std::unique_ptr<Pool> open_pool(const std::string& url, size_t size) {
  if (size == 0) size = 1;
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    if (path.empty()) throw DbError("caminho do banco SQLite vazio");
    // An in-memory database exists per connection: a pool of one keeps a single database.
    if (path == ":memory:") size = 1;
    return std::make_unique<FixedPool>([path] { return open_sqlite(path); }, size, Dialect::Sqlite);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0 ||
      url.find("dbname=") != std::string::npos || url.find("host=") != std::string::npos) {
    return std::make_unique<FixedPool>([url] { return open_postgres(url); }, size, Dialect::Postgres);
  }
  throw DbError("endereço de banco não reconhecido (use sqlite:CAMINHO ou postgresql://...)");
}

std::string to_dollar_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < sql.size()) {
        if (sql[j] == c) {
          if (j + 1 < sql.size() && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      out.append(sql.substr(i, j - i + 1));
      i = j;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t j = sql.find('\n', i);
      if (j == std::string_view::npos) j = sql.size() - 1;
      out.append(sql.substr(i, j - i + 1));
      i = j;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tw::store

// Storage interface shared by the SQLite and PostgreSQL back ends.
//
// One SQL dialect for both: `?` placeholders (rewritten to $n for PostgreSQL), lower-case
// snake_case identifiers, TEXT timestamps in UTC ISO 8601, 'Y'/'N' or 0/1 instead of BOOLEAN,
// BIGINT integers, INSERT ... RETURNING, INSERT ... ON CONFLICT ... DO UPDATE.
// Every statement is prepared and cached per connection; values are always bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tw::store {

using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
using Params = std::vector<Value>;

enum class Dialect { Sqlite, Postgres };

// Thrown for any database failure. `unique_violation` lets handlers answer 409 instead of 500.
class DbError : public std::runtime_error {
public:
  DbError(const std::string& msg, bool unique_violation = false, bool fk_violation = false)
      : std::runtime_error(msg), unique_violation(unique_violation), fk_violation(fk_violation) {}
  bool unique_violation;
  bool fk_violation;
};

// One result row. Column lookup ignores ASCII case (PostgreSQL folds unquoted aliases).
class Row {
public:
  Row(std::shared_ptr<const std::vector<std::string>> cols, std::vector<Value> vals)
      : cols_(std::move(cols)), vals_(std::move(vals)) {}

  const Value& at(std::string_view col) const;  // throws std::out_of_range for an unknown column
  const Value& at(size_t i) const { return vals_.at(i); }
  size_t size() const { return vals_.size(); }

  bool is_null(std::string_view col) const;
  int64_t i64(std::string_view col) const;      // null -> 0; text parsed; real truncated
  double f64(std::string_view col) const;       // null -> 0
  std::string str(std::string_view col) const;  // null -> ""; numbers formatted
  std::optional<int64_t> opt_i64(std::string_view col) const;
  std::optional<std::string> opt_str(std::string_view col) const;

private:
  std::shared_ptr<const std::vector<std::string>> cols_;
  std::vector<Value> vals_;
};
using Rows = std::vector<Row>;

class Db {
public:
  virtual ~Db() = default;
  virtual Dialect dialect() const = 0;

  // Runs one statement and returns its rows (SELECT, or anything with RETURNING).
  virtual Rows query(std::string_view sql, const Params& params = {}) = 0;
  // Runs one statement and returns the number of rows it changed.
  virtual int64_t exec(std::string_view sql, const Params& params = {}) = 0;
  // Several statements without parameters (migrations only).
  virtual void exec_script(std::string_view sql) = 0;

  // SQLite takes the write lock at BEGIN (BEGIN IMMEDIATE) so two writers never deadlock on
  // upgrade; PostgreSQL uses READ COMMITTED and row locks (UPDATE ... RETURNING, FOR UPDATE).
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool in_transaction() const = 0;

  std::optional<Row> one(std::string_view sql, const Params& params = {});
  int64_t scalar_i64(std::string_view sql, const Params& params = {});  // first column of first row, 0 when none

  // Runs fn inside a transaction: commit on return, rollback on exception (rethrown).
  // Nested calls join the outer transaction.
  template <class F>
  auto transaction(F&& fn) -> decltype(fn()) {
    if (in_transaction()) return fn();
    begin();
    try {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        commit();
      } else {
        auto result = fn();
        commit();
        return result;
      }
    } catch (...) {
      try {
        rollback();
      } catch (...) {}
      throw;
    }
  }
};

// Fixed-size pool of connections; lease() blocks until one is free.
class Pool {
public:
  class Lease {
  public:
    Lease(Pool* pool, std::unique_ptr<Db> db) : pool_(pool), db_(std::move(db)) {}
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) noexcept = default;
    ~Lease();
    Db& operator*() const { return *db_; }
    Db* operator->() const { return db_.get(); }

  private:
    Pool* pool_;
    std::unique_ptr<Db> db_;
  };

  virtual ~Pool() = default;
  virtual Lease lease() = 0;
  virtual Dialect dialect() const = 0;
  virtual void give_back(std::unique_ptr<Db> db) = 0;
};

// What kept answers are built from. Every statement that changes rows moves the generation of
// the data it touched (by its table), for the company of the request that runs it, and once more
// when its transaction ends; reads and writes that match nothing leave it alone. A cache reads the
// generation of the data an entry depends on before computing it and trusts the entry only while
// that generation is unchanged, so an order written in one shop keeps another shop's answers and
// the catalogue's.
enum DataDomain : unsigned {
  kPedidos = 1,   // orders, their lines and histories, payments, drafts, counters
  kCatalogo = 2,  // customers, addresses, products, price tables, company settings
  kUsuarios = 4,  // users and their page permissions
  kSessoes = 8,   // sessions ended or rotated
  kTodos = 15,
};
// The generation of `domains` for one company (0: no company, every company's writes count).
uint64_t data_generation(int64_t empresa_id, unsigned domains);
inline uint64_t data_generation() { return data_generation(0, kTodos); }

// The order lists a write can change (its order's writes are another matter: see Dependency).
// A list is of one status, or of none; a list whose order or search follows the status (sorted by
// status or completion, or searched by text, which finds status labels) is also kPelaSituacao.
enum Listas : unsigned {
  kListasSemSituacao = 1,
  kListasDaSituacaoE = 2,
  kListasDaSituacaoS = 4,
  kListasDaSituacaoC = 8,
  kListasPelaSituacao = 16,
  kTodasAsListas = 31,
};
// The lists of one status code (every status list for a code outside E, S, C).
unsigned listas_da_situacao(std::string_view situacao);

// What one kept value is built from: the company's data of `domains`, and of the orders, with a
// `rol`, that one order only. Such a value follows the writes of that order (see OrderScope) and
// the company's order writes whose order is not known; a write to another order leaves it valid.
// A page of an order list names the `listas` it belongs to and the orders it shows (`rols`): it
// follows the writes that change those lists (see OrderScope) and the writes of its own orders.
struct Dependency {
  int64_t empresa_id = 0;
  unsigned domains = kTodos;
  int64_t rol = 0;      // 0: every order of the company
  unsigned listas = 0;  // 0: not a list page (every order write of the company counts)
  std::vector<int64_t> rols{};
};
uint64_t data_generation(const Dependency& d);

// A write of `domains` under the calling thread's company (see WriteScope) and order (see
// OrderScope); kept as pending until the thread's transaction ends (end_of_transaction), which
// moves the same generations again.
void note_write(unsigned domains = kTodos);
void end_of_transaction();
// Another program changed the database (store/alteracoes_repo.h): nothing kept is trusted again.
void note_outside_write();
// How many data-changing statements this process has run, of any company.
uint64_t writes_noted();
// The data a data-changing statement touches, from its table; unknown tables touch everything.
unsigned write_domains(std::string_view sql);

// The company whose data the calling thread's writes change, for the life of the scope (the
// request's company; a write with none moves that data for every company).
class WriteScope {
public:
  explicit WriteScope(int64_t empresa_id);
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  static void set_company(int64_t empresa_id);  // once the request's company is known
private:
  int64_t previous_;
};

// The one order whose data the calling thread's order writes change, for the life of the scope:
// they move that order's generation (and the company's, which the lists follow) instead of the
// generation of every order of the company. Set around a use case that writes one order only;
// any order write outside such a scope counts for every order of the company, and a scope
// opened inside the scope of another order makes its writes count so too.
class OrderScope {
public:
  // An order being created: its number is not known yet, and no value kept for one order can
  // depend on what is written for it until then (only answers of existing orders are kept).
  static constexpr int64_t kNova = -1;

  // `listas`: the order lists the scope's writes can change besides the order's own rows (its
  // fields as a list shows them): none when only those change, the lists of the statuses a
  // status change moves the order between, and so on. A scope inside another adds to its lists.
  explicit OrderScope(int64_t rol, unsigned listas = kTodasAsListas);
  ~OrderScope();
  OrderScope(const OrderScope&) = delete;
  OrderScope& operator=(const OrderScope&) = delete;
  void set_rol(int64_t rol);  // the new order's number, once the counter gave it

private:
  int64_t previous_;
  unsigned previous_listas_;
};

// True for a statement that only reads (SELECT / WITH ... SELECT without a data-changing verb).
bool reads_only(std::string_view sql);

// url: "sqlite:/path/file.db" (or "sqlite::memory:" for tests) or "postgresql://..." /
// "postgres://..." / a libpq "host=... dbname=..." string. Throws DbError.
std::unique_ptr<Pool> open_pool(const std::string& url, size_t size);

// Internal factories used by open_pool.
std::unique_ptr<Db> open_sqlite(const std::string& path);
std::unique_ptr<Db> open_postgres(const std::string& conninfo);

// Rewrites `?` placeholders to $1..$n, leaving quoted text, identifiers and comments alone.
std::string to_dollar_placeholders(std::string_view sql);

}  // namespace tw::store

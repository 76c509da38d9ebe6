/*
 * Implements the Db interface over one libpq connection. SQL with `?` placeholders is rewritten to
 * numbered ones, prepared on first use and run with text parameters; the text results become typed
 * values according to each column's OID. Statement errors pass through check(), which turns
 * SQLSTATE codes into DbError or DiskFull. Changed rows are noted by write domain, and the end of
 * their transaction is signalled separately, so that answers computed from old rows are dropped.
 */
#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "store/db.h"
#include "store/disco_cheio.h"

namespace tw::store {
namespace {

// Type OIDs from pg_type.h (stable across versions).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// Frees the result on every way out of a scope, exceptions included; PQclear accepts null.
struct ResultGuard {
  PGresult* r;
  ~ResultGuard() { PQclear(r); }
};

class PgDb : public Db {
public:
  explicit PgDb(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    // A failed connection still yields an object holding the message. The destructor does not run
    // when a constructor throws, so the text is copied and the object freed here.
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw DbError("não foi possível conectar ao PostgreSQL: " + msg);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    exec_script("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC';");
  }
  ~PgDb() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::Postgres; }

  Rows query(std::string_view sql, const Params& params) override {
    ResultGuard res{run(sql, params)};
    // PQcmdTuples also counts the rows of a SELECT: without this test, reading 10 rows would pass
    // for changing 10. INSERT ... RETURNING must still be counted.
    if (!reads_only(sql)) changed(sql, PQcmdTuples(res.r));
    Rows rows;
    int nf = PQnfields(res.r), nt = PQntuples(res.r);
    if (nf == 0) return rows;
    auto cols = std::make_shared<std::vector<std::string>>();
    std::vector<Oid> types;
    for (int i = 0; i < nf; ++i) {
      cols->emplace_back(PQfname(res.r, i));
      types.push_back(PQftype(res.r, i));
    }
    rows.reserve(nt);
    for (int r = 0; r < nt; ++r) {
      std::vector<Value> vals;
      vals.reserve(nf);
      for (int c = 0; c < nf; ++c) {
        if (PQgetisnull(res.r, r, c)) {
          vals.emplace_back(nullptr);
          continue;
        }
        const char* s = PQgetvalue(res.r, r, c);
        size_t len = static_cast<size_t>(PQgetlength(res.r, r, c));
        vals.push_back(convert(types[c], s, len));
      }
      rows.emplace_back(cols, std::move(vals));
    }
    return rows;
  }

  int64_t exec(std::string_view sql, const Params& params) override {
    ResultGuard res{run(sql, params)};
    return changed(sql, PQcmdTuples(res.r));
  }

  void exec_script(std::string_view sql) override {
    std::string s(sql);
    ResultGuard res{PQexec(conn_, s.c_str())};
    // Noted before the check, so it holds even when the script fails.
    note_write(kTodos);
    check(res.r);
  }

  void begin() override {
    control("BEGIN");
    dirty_ = false;
  }
  void commit() override { end("COMMIT"); }
  void rollback() override { end("ROLLBACK"); }
  // A transaction that failed also counts as open: it still needs its ROLLBACK.
  bool in_transaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

private:
  // The data generation moves only when a statement changed rows, and once more when their
  // transaction ends, so an answer computed from the old rows meanwhile is not kept.
  int64_t changed(std::string_view sql, const char* tuples) {
    int64_t n = (tuples && *tuples) ? std::stoll(tuples) : 0;
    if (n > 0) {
      dirty_ = true;
      note_write(write_domains(sql));
      // Outside a transaction the statement has already committed by itself, and no commit() or
      // rollback() will follow to give this signal.
      if (!in_transaction()) end_of_transaction();
    }
    return n;
  }
  void control(const char* sql) {
    ResultGuard res{PQexec(conn_, sql)};
    check(res.r);
  }
  void end(const char* sql) {
    dirty_ = false;
    // The destructor signals after the COMMIT or ROLLBACK has run, and also when control() throws.
    struct End {
      ~End() { end_of_transaction(); }
    } done;
    control(sql);
  }
  bool dirty_ = false;

  static Value convert(Oid type, const char* s, size_t len) {
    switch (type) {
      case kBool:
        return int64_t{s[0] == 't' ? 1 : 0};
      case kInt2:
      case kInt4:
      case kInt8: {
        int64_t v = 0;
        std::from_chars(s, s + len, v);
        return v;
      }
      case kNumeric: {
        std::string_view sv(s, len);
        // PostgreSQL sums bigint columns as numeric, so a value without a point stays an integer:
        // "1500" gives int64 1500, "15.50" gives the double 15.5, and digits beyond the int64
        // range fall through to a double.
        if (sv.find('.') == std::string_view::npos) {
          int64_t v = 0;
          auto [p, ec] = std::from_chars(s, s + len, v);
          if (ec == std::errc()) return v;
        }
        return std::strtod(std::string(sv).c_str(), nullptr);
      }
      case kFloat4:
      case kFloat8:
        return std::strtod(s, nullptr);
      default:
        return std::string(s, len);
    }
  }

  // The caller owns the returned result and must clear it; on error it is cleared here before the
  // exception leaves.
  PGresult* run(std::string_view sql, const Params& params) {
    std::string key(sql);
    auto it = prepared_.find(key);
    std::string name;
    if (it == prepared_.end()) {
      name = "s" + std::to_string(prepared_.size() + 1);
      std::string text = to_dollar_placeholders(sql);
      ResultGuard prep{PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr)};
      check(prep.r, key);
      // Kept only once the server has accepted it, so SQL that fails to prepare is prepared again
      // next time.
      prepared_.emplace(std::move(key), name);
    } else {
      name = it->second;
    }
    // Sized in full up front because `values` points into these strings, which must not move
    // before the call. A null parameter keeps its null pointer, which libpq sends as SQL NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) continue;
      if (auto p = std::get_if<int64_t>(&v))
        texts[i] = std::to_string(*p);
      else if (auto p = std::get_if<double>(&v)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", *p);
        texts[i] = buf;
      } else
        texts[i] = std::get<std::string>(v);
      values[i] = texts[i].c_str();
    }
    PGresult* r =
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0);
    try {
      check(r, std::string(sql));
    } catch (...) {
      PQclear(r);
      throw;
    }
    return r;
  }

  void check(PGresult* r, const std::string& sql = {}) {
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    std::string code = state ? state : "";
    std::string msg = PQresultErrorMessage(r);
    // SQLSTATE class 23 is a constraint violation, reported without the SQL text. Below, 53100 is
    // a full disk, 23505 a duplicate key and 23503 a broken foreign key.
    if (!sql.empty() && code.rfind("23", 0) != 0) msg += " em: " + sql;
    if (code == "53100") throw DiskFull(msg);
    throw DbError(msg, code == "23505", code == "23503");
  }

  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;
};

}  // namespace

std::unique_ptr<Db> open_postgres(const std::string& conninfo) { return std::make_unique<PgDb>(conninfo); }

}  // namespace tw::store

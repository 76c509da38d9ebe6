// The store of kept values: what a write makes it forget (by company, kind of data and order),
// the race rule at put, and what a full store gives up.
#include "http/cache.h"

#include <gtest/gtest.h>

#include <functional>

namespace tw::http {
namespace {

using namespace store;

// A write, and for each value kept before it whether it is still trusted after.
struct Caso {
  // Printed when an expectation fails, to tell which case it was.
  const char* oque;
  // Runs once between the puts and the gets, opening whatever scopes it needs.
  std::function<void()> escrever;
  // One flag for each dependency, in the same order: true when the value must still be served.
  std::vector<bool> mantidos;
};

// Each case on a fresh store holding one value for each dependency.
void conferir(const std::vector<Dependency>& deps, const std::vector<Caso>& casos) {
  for (auto& k : casos) {
    // Room for more entries than there are dependencies and a lifetime long beside a case's run,
    // so a missing value points to the write and not to eviction or age.
    GenerationCache<std::string> cache(10, std::chrono::seconds(5));
    // The key is the position in deps. The generation is read right before the put, so the value
    // is accepted.
    for (size_t i = 0; i < deps.size(); ++i) cache.put(std::to_string(i), "v", deps[i], data_generation(deps[i]));
    k.escrever();
    for (size_t i = 0; i < deps.size(); ++i)
      EXPECT_EQ(bool(cache.get(std::to_string(i))), k.mantidos[i]) << k.oque << " " << i;
  }
}

TEST(GenerationCache, ForgetsWhatTheWriteTouchedAndRefusesStaleValues) {
  using namespace store;
  // Entries of company 7 (orders; orders and catalogue; catalogue) and a session-like entry.
  struct Caso {
    const char* oque;
    // 0 is a write whose company is not known.
    int64_t empresa;
    // Goes through write_domains, so each case also checks which kind of data a table counts as.
    std::string sql;
    std::vector<bool> mantidos;
  };
  // A customer counts as catalogue, so that write spares the entry of orders alone and drops both
  // that include the catalogue. Deleting a session drops the session-like entry while inserting
  // one drops nothing, and a table nobody knows drops everything.
  std::vector<Caso> casos = {
      {"order of another company", 8, "UPDATE pedidos SET x = 1", {true, true, true, true}},
      {"order of the company", 7, "INSERT INTO pedido_itens (a) VALUES (1)", {false, false, true, true}},
      {"payment of the company", 7, "UPDATE pagamento_transacoes SET x = 1", {false, false, true, true}},
      {"customer of the company", 7, "UPDATE clientes SET nome = 'x'", {true, false, false, true}},
      {"permission of another company", 8, "UPDATE permissoes SET flg_acesso = 'N'", {true, true, true, true}},
      {"user of the company", 7, "UPDATE usuarios SET nome = 'x'", {true, true, true, false}},
      {"permission, no company known", 0, "UPDATE permissoes SET flg_acesso = 'N'", {true, true, true, false}},
      {"session rotated, no company known", 0, "DELETE FROM sessoes WHERE id = 1", {true, true, true, false}},
      {"new session", 0, "INSERT INTO sessoes (a) VALUES (1)", {true, true, true, true}},
      {"intake draft saved", 7, "UPDATE pedido_drafts SET payload = 'x'", {true, true, true, true}},
      {"unknown table, no company", 0, "UPDATE outra SET x = 1", {false, false, false, false}},
  };
  // The kinds of data are bits: an entry holding two of them goes stale when either one is
  // written.
  const std::vector<Dependency> deps = {
      {7, kPedidos}, {7, kPedidos | kCatalogo}, {7, kCatalogo}, {7, kUsuarios | kSessoes}};
  for (auto& k : casos) {
    GenerationCache<std::string> cache(10, std::chrono::seconds(5));
    for (size_t i = 0; i < deps.size(); ++i) cache.put(std::to_string(i), "v", deps[i], data_generation(deps[i]));
    {
      WriteScope scope(k.empresa);
      note_write(write_domains(k.sql));
      // Ends the transaction while the scope is open, so this case's writes are settled before the
      // next one fills its store.
      end_of_transaction();
    }
    for (size_t i = 0; i < deps.size(); ++i)
      EXPECT_EQ(bool(cache.get(std::to_string(i))), k.mantidos[i]) << k.oque << " " << i;
  }

  GenerationCache<std::string> cache(2, std::chrono::seconds(5));
  // Read before the write on purpose: put compares it with the current generation, finds that
  // moved and stores nothing.
  uint64_t g = data_generation(7, kPedidos);
  note_write(kPedidos);                   // no company: every company's orders
  cache.put("b", "2", {7, kPedidos}, g);  // computed before the write: not kept
  EXPECT_FALSE(cache.get("b"));
  end_of_transaction();

  // A lifetime of zero turns the store off: both put and get return at once.
  GenerationCache<std::string> off(2, std::chrono::seconds(0));
  off.put("a", "1", {7, kPedidos}, data_generation(7, kPedidos));
  EXPECT_FALSE(off.get("a"));
}

// Company 7's order list, its answers of orders 1 and 2 (each embeds its customer), and the
// answer of order 1 of company 8.
TEST(GenerationCache, AnOrdersAnswerFollowsItsOwnOrderOnly) {
  // The third value names the order an answer shows. The list leaves it out, so a write to any
  // order of its company counts.
  const std::vector<Dependency> deps = {
      {7, kPedidos}, {7, kPedidos | kCatalogo, 1}, {7, kPedidos | kCatalogo, 2}, {8, kPedidos | kCatalogo, 1}};
  // Builds a case's write with the company and order scopes open until the transaction ends. The
  // copies made by [=] are needed because the returned lambda runs after this one is gone; sql
  // points to literals, which outlive both.
  auto do_pedido = [](int64_t empresa, int64_t rol, const char* sql) {
    return [=] {
      WriteScope e(empresa);
      OrderScope o(rol);
      note_write(write_domains(sql));
      end_of_transaction();
    };
  };
  // The customer's balance is catalogue data, which no order scope narrows: both order answers of
  // company 7 go although the scope names order 2, while the list, built from orders alone, stays.
  std::vector<Caso> casos = {
      {"a stage of order 2", do_pedido(7, 2, "UPDATE pedido_itens SET flg_etapa = 'L'"), {false, true, false, true}},
      {"a payment of order 2",
       do_pedido(7, 2, "INSERT INTO pagamento_transacoes (a) VALUES (1)"),
       {false, true, false, true}},
      {"order 1 of another company", do_pedido(8, 1, "UPDATE pedidos SET x = 1"), {true, true, true, false}},
      {"the customer's balance, paying order 2",
       do_pedido(7, 2, "UPDATE clientes SET creditos_cents = 0"),
       {true, false, false, true}},
      {"order 1, no company known", do_pedido(0, 1, "UPDATE pedidos SET x = 1"), {false, false, false, false}},
      {"an order write outside any order scope",
       [] {
         // With no order named, the write may concern any of them, so both order answers of the
         // company go along with the list.
         WriteScope e(7);
         note_write(write_domains("UPDATE pedidos SET x = 1"));
         end_of_transaction();
       },
       {false, false, false, true}},
      {"a scope naming no order", do_pedido(7, 0, "UPDATE pedidos SET x = 1"), {false, false, false, true}},
      {"the scope of order 1 opened inside order 2's",
       [] {
         WriteScope e(7);
         OrderScope dois(2);
         // The inner scope does not take the outer order off the write: the answers of orders 1
         // and 2 must both go.
         OrderScope um(1);
         note_write(kPedidos);
         end_of_transaction();
       },
       {false, false, false, true}},
      {"an order created (number 3)",
       [] {
         WriteScope e(7);
         // The order has no number until set_rol, and the counter's write before it must not drop
         // the answers of orders 1 and 2. Once it is number 3, the insert touches the list and
         // leaves those two alone.
         OrderScope o(OrderScope::kNova);
         note_write(write_domains("UPDATE contadores SET valor = valor + 1"));
         o.set_rol(3);
         note_write(write_domains("INSERT INTO pedidos (a) VALUES (1)"));
         end_of_transaction();
       },
       {false, true, true, true}},
      {"a draft saved", do_pedido(7, 2, "UPDATE pedido_drafts SET payload = 'x'"), {true, true, true, true}},
  };
  conferir(deps, casos);
}

// List pages of company 7: of status E showing order 1, of no status showing order 2, of status S
// showing order 3, a search (of no status) showing order 4.
TEST(GenerationCache, AListPageFollowsItsListsAndItsOwnOrders) {
  // A page goes stale when a write touches one of its lists or one of the orders it shows.
  auto pagina = [](unsigned listas, int64_t rol) {
    Dependency d{7, kPedidos};
    d.listas = listas;
    d.rols = {rol};
    return d;
  };
  const std::vector<Dependency> deps = {pagina(kListasDaSituacaoE, 1), pagina(kListasSemSituacao, 2),
                                        pagina(kListasDaSituacaoS, 3),
                                        pagina(kListasSemSituacao | kListasPelaSituacao, 4)};
  // Every list except those of no status: a status change does not alter which orders those hold,
  // so the page showing order 2 must survive it.
  const unsigned status = kTodasAsListas & ~unsigned{kListasSemSituacao};
  // With listas 0 only the order's own row changes, and just the pages showing that order go.
  // Otherwise pages of the named lists go too, even if the order is not on them.
  auto no_pedido = [](int64_t rol, unsigned listas) {
    return [=] {
      WriteScope e(7);
      OrderScope o(rol, listas);
      note_write(kPedidos);
      end_of_transaction();
    };
  };
  std::vector<Caso> casos = {
      {"the row of order 1 only", no_pedido(1, 0), {false, true, true, true}},
      {"the row of an order no page shows", no_pedido(9, 0), {true, true, true, true}},
      {"a status change of order 9", no_pedido(9, status), {false, true, false, false}},
      {"order 9 and every list", no_pedido(9, kTodasAsListas), {false, false, false, false}},
      {"an order created in E",
       [] {
         WriteScope e(7);
         // The new order enters the lists of no status and those of E, so only the S page stays.
         // No page shows order 10, so the lists alone decide.
         OrderScope o(OrderScope::kNova, kListasSemSituacao | kListasDaSituacaoE);
         o.set_rol(10);
         note_write(kPedidos);
         end_of_transaction();
       },
       {false, false, true, false}},
      {"a row-only scope inside one of every list",
       [] {
         WriteScope e(7);
         OrderScope fora(9);
         // A scope opened without lists, like the outer one, counts for all of them, and this
         // narrower one inside must not reduce that: all four pages go though none shows order 9.
         OrderScope dentro(9, 0);
         note_write(kPedidos);
         end_of_transaction();
       },
       {false, false, false, false}},
      {"an order write outside any order scope",
       [] {
         WriteScope e(7);
         note_write(kPedidos);
         end_of_transaction();
       },
       {false, false, false, false}},
      {"the row of order 1, in another company",
       [] {
         WriteScope e(8);
         // Order 1 of company 8 is not order 1 of company 7, so the page showing the latter stays.
         OrderScope o(1, 0);
         note_write(kPedidos);
         end_of_transaction();
       },
       {true, true, true, true}},
      {"a write of the catalogue",
       [] {
         WriteScope e(7);
         // These pages depend on orders alone.
         note_write(kCatalogo);
         end_of_transaction();
       },
       {true, true, true, true}},
  };
  conferir(deps, casos);
}

// A value computed between a write and the end of its transaction may have read the rows before
// the commit: the end moves again what was written, though the scopes were closed before it.
TEST(GenerationCache, TheEndOfATransactionMovesWhatItsScopesWrote) {
  struct Caso {
    const char* oque;
    std::function<void()> escrever;
    // What the single value depends on; it is put after the write and before the transaction ends.
    Dependency dep;
    // Expected after the end of the transaction; before it, the value must be there in every case.
    bool mantido;
  };
  std::vector<Caso> casos = {
      {"order 2, its answer",
       [] {
         // This scope closes when the lambda returns, so the end of the transaction has to
         // remember order 2 by itself.
         OrderScope o(2);
         note_write(kPedidos);
       },
       {7, kPedidos | kCatalogo, 2},
       false},
      {"order 2, order 1's answer",
       [] {
         OrderScope o(2);
         note_write(kPedidos);
       },
       {7, kPedidos | kCatalogo, 1},
       true},
      {"orders 1 and 2, order 1's answer",
       [] {
         {
           // Closed before order 2's scope opens: the end must remember both orders, not just the
           // last one.
           OrderScope a(1);
           note_write(kPedidos);
         }
         OrderScope b(2);
         note_write(kPedidos);
       },
       {7, kPedidos | kCatalogo, 1},
       false},
      {"orders 1 and 2, order 2's answer",
       [] {
         {
           OrderScope a(1);
           note_write(kPedidos);
         }
         OrderScope b(2);
         note_write(kPedidos);
       },
       {7, kPedidos | kCatalogo, 2},
       false},
      {"order 3 created, its answer",
       [] {
         OrderScope o(OrderScope::kNova);
         note_write(kPedidos);
         // The order is written both before and after it gets its number; its answer must go all
         // the same.
         o.set_rol(3);
         note_write(kPedidos);
       },
       {7, kPedidos | kCatalogo, 3},
       false},
      {"a company named inside the transaction, its list",
       [] {
         // Takes the place of company 7, opened by the loop below. The end must move company 9's
         // orders although this scope is closed by then.
         WriteScope e(9);
         note_write(kPedidos);
       },
       {9, kPedidos},
       false},
  };
  for (auto& k : casos) {
    // Open until after end_of_transaction, so it is the company of the cases that name none.
    WriteScope empresa(7);
    GenerationCache<std::string> cache(10, std::chrono::seconds(5));
    k.escrever();
    // The generation is read after the write, so put accepts the value, as it would from a request
    // that read in mid-transaction.
    cache.put("v", "v", k.dep, data_generation(k.dep));
    // Without this check, a value that was never kept would pass for one that was dropped.
    ASSERT_TRUE(cache.get("v")) << k.oque;
    end_of_transaction();
    EXPECT_EQ(bool(cache.get("v")), k.mantido) << k.oque;
  }
}

// The old store emptied itself when full, dropping the answers asked for most with the rest.
TEST(GenerationCache, AFullStoreGivesUpWhatWasNotAskedForAgain) {
  const Dependency dep{7, kCatalogo};
  GenerationCache<std::string> cache(100, std::chrono::seconds(60));
  auto put = [&](const std::string& k) { cache.put(k, "v" + k, dep, data_generation(dep)); };
  put("quente");
  // Each get gives "quente" a use, which the clock hand spends to pass over it. The numbered
  // entries are not asked for inside the loop, so they go the first time the hand reaches them.
  for (int i = 0; i < 1000; ++i) {
    put(std::to_string(i));
    auto v = cache.get("quente");  // asked for between every two new entries
    ASSERT_TRUE(v) << "given up after " << i << " new entries";
    ASSERT_EQ(*v, "vquente");
    ASSERT_LE(cache.size(), 100u);
  }
  EXPECT_EQ(cache.size(), 100u);
  // "quente" sits in slot 0 and "0" to "98" fill slots 1 to 99. Putting "99" takes a use from
  // "quente", moves on to slot 1 and gives up "0".
  EXPECT_FALSE(cache.get("0"));
  // The hand has only just passed the slots of the latest entries and must go round the others
  // before it returns to them.
  for (int i = 990; i < 1000; ++i) {
    auto v = cache.get(std::to_string(i));
    ASSERT_TRUE(v) << i;
    EXPECT_EQ(*v, "v" + std::to_string(i));
  }

  // Entries no longer valid go first, before any asked for.
  GenerationCache<std::string> small(3, std::chrono::seconds(60));
  const Dependency pedidos{9, kPedidos};
  small.put("a", "a", dep, data_generation(dep));
  small.put("b", "b", pedidos, data_generation(pedidos));
  small.put("c", "c", dep, data_generation(dep));
  // One use for each, so that only lost validity can set "b" apart.
  for (auto k : {"a", "b", "c"}) ASSERT_TRUE(small.get(k)) << k;
  {
    WriteScope e(9);
    note_write(kPedidos);
    end_of_transaction();
  }
  // The hand takes the use of "a" and moves on, then finds "b" stale and releases it despite its
  // use, so "d" lands in that slot and "c" is not reached.
  small.put("d", "d", dep, data_generation(dep));
  for (auto k : {"a", "c", "d"}) EXPECT_TRUE(small.get(k)) << k;
  EXPECT_EQ(small.size(), 3u);
}

TEST(GenerationCache, KeepsItsBytesWithinTheBudget) {
  using Cache = GenerationCache<std::string>;
  const Dependency dep{7, kCatalogo};
  // The cost put() works out for such an entry: 160 + 4 + 1000 = 1164 bytes.
  const size_t entry = Cache::kOverheadBytes + 4 + 1000;  // a 4-character key, 1000 bytes
  const size_t budget = 10 * entry;
  // The test puts far fewer than 1000 keys, so only the byte budget makes the store give anything
  // up.
  Cache cache(1000, budget, std::chrono::seconds(60));
  auto put = [&](const std::string& k, size_t n) { cache.put(k, std::string(n, 'x'), dep, data_generation(dep)); };
  put("hhhh", 1000);
  for (int i = 1000; i < 1200; ++i) {
    put(std::to_string(i), i % 7 == 0 ? 4000 : 1000);  // some take the room of four
    ASSERT_LE(cache.bytes(), budget) << i;
    ASSERT_TRUE(cache.get(std::to_string(i))) << i << ": the new entry itself was given up";
    // Asked for in each round, "hhhh" gathers up to three uses while a numbered entry gets just
    // one, so it outlasts them.
    ASSERT_TRUE(cache.get("hhhh")) << "given up after " << i;
  }

  // Too big for the whole budget: not kept, and nothing else given up for it.
  const size_t antes = cache.size();
  // The value alone equals the budget, so key and overhead push it over, and put returns before it
  // touches a slot.
  put("gigante", budget);
  EXPECT_FALSE(cache.get("gigante"));
  EXPECT_EQ(cache.size(), antes);

  // A value replaced counts at its new size.
  const size_t bytes = cache.bytes();
  // The old cost of 1164 comes off and 160 + 4 + 10 = 174 goes on, a drop of 990.
  put("hhhh", 10);
  EXPECT_EQ(cache.bytes(), bytes - 990);
  EXPECT_EQ(cache.get("hhhh")->size(), 10u);
}

}  // namespace
}  // namespace tw::http

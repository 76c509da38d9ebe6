/*
 * Pins the boundaries of the provider rules: the simulated delay, expiry, secret comparison and
 * the webhook body. Times are passed as plain numbers, so no test waits or depends on the real
 * clock.
 */
#include "domain/provider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tw::provider;
using nlohmann::json;

// One millisecond short of the delay must give nothing. A late query at 1010000 must still report
// 1003000, and asking twice must give the same digits.
TEST(Provider, SimulatedApprovesAfterDelay) {
  auto p = criar(3000);
  const Cobranca c{"id-1", "TX1", 1000, 1'000'000};
  EXPECT_FALSE(p->consultar(c, 1'002'999));
  auto d = p->consultar(c, 1'010'000);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, "APROVADO");
  EXPECT_EQ(d->momentoMs, 1'003'000);  // when the simulated customer paid, not when asked
  EXPECT_EQ(d->nsuTransacao->size(), 9u);
  EXPECT_EQ(p->consultar(c, 1'010'000)->nsuTransacao, d->nsuTransacao);  // stable

  auto webhook = criar(-1);
  EXPECT_EQ(webhook->nome(), "webhook");
  EXPECT_FALSE(webhook->consultar(c, 9'999'999'999));
}

// The limit itself counts as expired: 899999 is still open, 900000 is not.
TEST(Provider, Expiry) {
  EXPECT_FALSE(expirou(0, 899'999, 900'000));
  EXPECT_TRUE(expirou(0, 900'000, 900'000));
  EXPECT_FALSE(expirou(0, 1'000'000'000, 0));  // 0 turns expiry off
}

// The cases cover a changed last byte, a missing byte, an extra byte and nothing received.
TEST(Provider, SecretComparison) {
  struct Case {
    const char* conf;
    const char* recebido;
    bool ok;
  } cases[] = {
      {"s3cr3t", "s3cr3t", true},   {"s3cr3t", "s3cr3T", false}, {"s3cr3t", "s3cr3", false},
      {"s3cr3t", "s3cr3tt", false}, {"s3cr3t", "", false},       {"", "", false},  // no secret configured: webhook off
  };
  for (auto& c : cases) EXPECT_EQ(segredoConfere(c.conf, c.recebido), c.ok) << c.recebido;
  // The explicit length keeps the NUL in the configured secret; only the length check tells these
  // two apart.
  EXPECT_FALSE(segredoConfere(std::string_view("ab\0", 3), "ab"));
}

TEST(Provider, NotificationBody) {
  auto ok = lerNotificacao(json{{"txid", "TX1"}, {"status", "APROVADO"}, {"nsuTransacao", "123"}}, 42);
  ASSERT_TRUE(std::holds_alternative<Notificacao>(ok));
  auto& n = std::get<Notificacao>(ok);
  EXPECT_EQ(n.txid, "TX1");
  EXPECT_FALSE(n.transacaoId);
  EXPECT_EQ(n.desfecho.momentoMs, 42);
  EXPECT_EQ(n.desfecho.nsuTransacao, "123");

  // In order: not an object, no identifier, an unknown status, a txid that is a number, and no
  // status.
  for (const json& ruim : {json::array(), json{{"status", "APROVADO"}}, json{{"txid", "TX1"}, {"status", "ESTORNADO"}},
                           json{{"txid", 5}, {"status", "APROVADO"}}, json{{"txid", "TX1"}}})
    EXPECT_TRUE(std::holds_alternative<std::string>(lerNotificacao(ruim, 0))) << ruim.dump();
}

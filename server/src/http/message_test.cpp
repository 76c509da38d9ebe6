#include "http/message.h"

#include <gtest/gtest.h>

#include "http/cache.h"

namespace tw::http {
namespace {

TEST(Query, DecodesPercentPlusAndKeysWithoutValues) {
  auto q = parse_query("defFilter=Jo%C3%A3o+Silva&pageNum=2&vazio=&solto&%ZZ=1");
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0], std::make_pair(std::string("defFilter"), std::string("João Silva")));
  EXPECT_EQ(q[1].second, "2");
  EXPECT_EQ(q[2].second, "");
  EXPECT_EQ(q[3], std::make_pair(std::string("solto"), std::string()));
  EXPECT_EQ(q[4].first, "%ZZ");  // an invalid escape stays as text
  EXPECT_EQ(percent_decode("/a+b%2Fc", false), "/a+b/c");
}

TEST(Multipart, SplitsPartsAndRefusesBrokenBodies) {
  std::string ct = "multipart/form-data; boundary=----b0undary";
  std::string body =
      "------b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"foto.png\"\r\n"
      "Content-Type: image/png\r\n\r\n\x89PNG\r\n--quase\r\n------b0undary\r\n"
      "Content-Disposition: form-data; name=\"nota\"\r\n\r\noi\r\n------b0undary--\r\n";
  std::vector<UploadedFile> parts;
  ASSERT_TRUE(parse_multipart(body, multipart_boundary(ct), parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].filename, "foto.png");
  EXPECT_EQ(parts[0].content_type, "image/png");
  EXPECT_EQ(parts[0].content, "\x89PNG\r\n--quase");
  EXPECT_EQ(parts[1].content, "oi");
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=\"a b\""), "a b");
  std::vector<UploadedFile> none;
  EXPECT_FALSE(parse_multipart(body.substr(0, body.size() - 30), "----b0undary", none));
}

TEST(GenerationCache, ForgetsWhatTheWriteTouchedAndRefusesStaleValues) {
  using namespace store;
  // Entries of company 7 (orders; orders and catalogue; catalogue) and a session-like entry.
  struct Caso {
    const char* oque;
    int64_t empresa;
    std::string sql;
    std::vector<bool> mantidos;
  };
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
  const std::vector<std::pair<int64_t, unsigned>> deps = {
      {7, kPedidos}, {7, kPedidos | kCatalogo}, {7, kCatalogo}, {7, kUsuarios | kSessoes}};
  for (auto& k : casos) {
    GenerationCache<std::string> cache(10, std::chrono::seconds(5));
    for (size_t i = 0; i < deps.size(); ++i)
      cache.put(std::to_string(i), "v", deps[i].first, deps[i].second, data_generation(deps[i].first, deps[i].second));
    {
      WriteScope scope(k.empresa);
      note_write(write_domains(k.sql));
      end_of_transaction();
    }
    for (size_t i = 0; i < deps.size(); ++i)
      EXPECT_EQ(bool(cache.get(std::to_string(i))), k.mantidos[i]) << k.oque << " " << i;
  }

  GenerationCache<std::string> cache(2, std::chrono::seconds(5));
  uint64_t g = data_generation(7, kPedidos);
  note_write(kPedidos);                 // no company: every company's orders
  cache.put("b", "2", 7, kPedidos, g);  // computed before the write: not kept
  EXPECT_FALSE(cache.get("b"));

  GenerationCache<std::string> off(2, std::chrono::seconds(0));
  off.put("a", "1", 7, kPedidos, data_generation(7, kPedidos));
  EXPECT_FALSE(off.get("a"));
}

}  // namespace
}  // namespace tw::http

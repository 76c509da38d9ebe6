#include "domain/pix.h"

#include <gtest/gtest.h>

#include <map>

using namespace tw::pix;

namespace {

// Reads an EMV TLV string into id -> value; fails the test on a malformed field.
std::map<std::string, std::string> tlv(std::string_view s) {
  std::map<std::string, std::string> out;
  while (!s.empty()) {
    EXPECT_GE(s.size(), 4u) << "truncated field";
    if (s.size() < 4) break;
    const std::string id(s.substr(0, 2));
    const std::size_t len = std::stoul(std::string(s.substr(2, 2)));
    EXPECT_LE(4 + len, s.size()) << "field " << id << " overruns";
    if (4 + len > s.size()) break;
    out[id] = std::string(s.substr(4, len));
    s.remove_prefix(4 + len);
  }
  return out;
}

}  // namespace

TEST(Pix, Crc16CcittFalse) {
  EXPECT_EQ(crc16("123456789"), 0x29B1);  // the algorithm's published check value
  EXPECT_EQ(crc16(""), 0xFFFF);
}

TEST(Pix, PayloadFieldsAndCrc) {
  const Recebedor r{"12345678909", "Lavanderia São João da Mata Ltda", "São José dos Campos"};
  const std::string p = payload(r, 123450, txidDe("3f2a9c4e-1b7d-4e8a-9f00-abcdef012345"));
  EXPECT_TRUE(crcConfere(p)) << p;

  auto f = tlv(p);
  EXPECT_EQ(f["00"], "01");
  auto conta = tlv(f["26"]);
  EXPECT_EQ(conta["00"], "br.gov.bcb.pix");
  EXPECT_EQ(conta["01"], "12345678909");
  EXPECT_EQ(f["52"], "0000");
  EXPECT_EQ(f["53"], "986");
  EXPECT_EQ(f["54"], "1234.50");
  EXPECT_EQ(f["58"], "BR");
  EXPECT_EQ(f["59"], "Lavanderia Sao Joao da Ma");  // folded, cut to 25
  EXPECT_EQ(f["60"], "Sao Jose dos Ca");            // folded, cut to 15
  EXPECT_EQ(tlv(f["62"])["05"], "3f2a9c4e1b7d4e8a9f00abcde");
  EXPECT_EQ(f["63"].size(), 4u);
  // field order matters to bank apps: the CRC is last, the format indicator first
  EXPECT_EQ(p.rfind("6304", p.size() - 8), p.size() - 8);
  EXPECT_EQ(p.substr(0, 6), "000201");
}

TEST(Pix, CrcDetectsAnyChange) {
  const std::string p = payload({"+5511999998888", "Tidewell", "Sao Paulo"}, 1, "TX1");
  ASSERT_TRUE(crcConfere(p));
  std::string alterado = p;
  alterado[30] = alterado[30] == '1' ? '2' : '1';
  EXPECT_FALSE(crcConfere(alterado));
  EXPECT_FALSE(crcConfere(p.substr(0, p.size() - 1)));
  EXPECT_EQ(tlv(p)["54"], "0.01");
}

TEST(Pix, AsciiFold) {
  struct Case {
    const char* in;
    std::size_t max;
    const char* out;
  } cases[] = {
      {"Ação Çedilha ÑÖÜ", 40, "Acao Cedilha NOU"},
      {"  Lavanderia  ", 40, "Lavanderia"},
      {"€uro 日本 ok", 40, "uro  ok"},  // non-Latin-1 characters dropped
      {"Lavanderia Central", 10, "Lavanderia"},
      {"ab cd", 3, "ab"},            // no trailing blank after the cut
      {"tab\there", 40, "tabhere"},  // control characters dropped
      {"\xC3", 40, ""},              // truncated sequence
  };
  for (auto& c : cases) EXPECT_EQ(asciiFold(c.in, c.max), c.out) << c.in;
}

TEST(Pix, ReceiverChecks) {
  EXPECT_FALSE(validarRecebedor({"a@b.com", "Loja", "Cidade"}));
  EXPECT_TRUE(validarRecebedor({"", "Loja", "Cidade"}));
  EXPECT_TRUE(validarRecebedor({std::string(78, 'x'), "Loja", "Cidade"}));
  EXPECT_TRUE(validarRecebedor({"chave\xC3\xA7", "Loja", "Cidade"}));
  EXPECT_TRUE(validarRecebedor({"a@b.com", "日本", "Cidade"}));
  EXPECT_TRUE(validarRecebedor({"a@b.com", "Loja", " "}));
  // the longest key still yields a well-formed merchant account field
  const std::string p = payload({std::string(77, 'k'), "Loja", "Cidade"}, 100, "T");
  EXPECT_EQ(tlv(tlv(p)["26"])["01"].size(), 77u);
}

TEST(Pix, Txid) {
  EXPECT_EQ(txidDe("ab-cd_ef"), "abcdef");
  EXPECT_EQ(txidDe("---"), "***");
  EXPECT_EQ(txidDe(std::string(40, 'a')).size(), 25u);
}

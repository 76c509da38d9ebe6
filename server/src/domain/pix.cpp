/*
 * Builds and checks the text of a PIX charge as a run of fields, each a two-digit id, a two-digit
 * length and the value. payload folds name and city to plain ASCII, nests fields 26 and 62 through
 * campo, and closes with a checksum over all that precedes it. It does not check the receiver, so
 * validarRecebedor has to pass first; txidDe prepares the txid.
 */
#include "domain/pix.h"

#include <cctype>
#include <cstdio>

#include "domain/money.h"
#include "domain/pagamento.h"

namespace tw::pix {

namespace {

// Letters of Latin-1 (U+00C0..U+00FF) without their accents; '\0' drops the character.
constexpr char kLatin1[64 + 1] =
    "AAAAAAACEEEEIIII"      // C0..CF
    "\0NOOOOO\0OUUUUY\0\0"  // D0..DF (Ð × Ø Þ ß dropped or plain)
    "aaaaaaaceeeeiiii"      // E0..EF
    "\0nooooo\0ouuuuy\0y";  // F0..FF

// The value must stay under 100 bytes, as len has room for two digits: id 58 with "BR" gives
// 5802BR.
std::string campo(std::string_view id, std::string_view valor) {
  char len[3];
  std::snprintf(len, sizeof len, "%02zu", valor.size());
  std::string out(id);
  out += len;
  out += valor;
  return out;
}

bool asciiImprimivel(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

std::uint16_t crc16(std::string_view data) {
  std::uint16_t crc = 0xFFFF;
  for (unsigned char byte : data) {
    crc ^= static_cast<std::uint16_t>(byte) << 8;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

std::string asciiFold(std::string_view s, std::size_t maxLen) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Multi-byte sequence: decode its code point, keep only Latin-1 letters.
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    // The mask strips the length bits of the lead byte. For ã, bytes C3 A3, it keeps 3, then 3 <<
    // 6 | 0x23 = 0xE3, which the table maps to 'a'.
    std::uint32_t cp = c & (0x3F >> extra);
    std::size_t j = i + 1;
    for (int k = 0; k < extra && j < s.size(); ++k, ++j) {
      const unsigned char cc = static_cast<unsigned char>(s[j]);
      if ((cc & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (extra > 0 && cp >= 0xC0 && cp <= 0xFF && kLatin1[cp - 0xC0] != '\0') out += kLatin1[cp - 0xC0];
    i = j;
  }
  // Collapse the ends: payload fields are read as they stand.
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  // The cut can land on a blank, so the end is trimmed again: "ab cd" cut to 3 is "ab " and
  // becomes "ab".
  if (out.size() > maxLen) out.resize(maxLen);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::optional<std::string> validarRecebedor(const Recebedor& r) {
  if (r.chave.empty()) return "Chave PIX da empresa não configurada.";
  // Field 26 holds 18 characters of its own besides the key and can take 99.
  if (r.chave.size() > 77 || !asciiImprimivel(r.chave)) return "Chave PIX inválida.";
  // Tested after folding, since a name such as 日本 is not empty but folds to nothing.
  if (asciiFold(r.nome, 25).empty()) return "Nome do recebedor PIX não configurado.";
  if (asciiFold(r.cidade, 15).empty()) return "Cidade do recebedor PIX não configurada.";
  return std::nullopt;
}

std::string txidDe(std::string_view transacaoId) {
  std::string out;
  for (char c : transacaoId) {
    // The cast matters where char is signed: isalnum is undefined for the negative values that
    // bytes above 0x7F become.
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    if (out.size() == 25) break;
  }
  return out.empty() ? "***" : out;
}

std::string payload(const Recebedor& r, std::int64_t valorCentavos, std::string_view txid) {
  std::string p;
  p += campo("00", "01");
  // The first inner field takes 4 + 14 characters and the key's id and length 4 more, so a
  // 77-character key fills the value to exactly 99.
  p += campo("26", campo("00", "br.gov.bcb.pix") + campo("01", r.chave));
  p += campo("52", "0000");
  p += campo("53", "986");
  p += campo("54", tw::domain::format_decimal(valorCentavos));
  p += campo("58", "BR");
  p += campo("59", asciiFold(r.nome, 25));
  p += campo("60", asciiFold(r.cidade, 15));
  p += campo("62", campo("05", txid));
  // The checksum covers its own id and length, so they go in before crc16 runs.
  p += "6304";
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", crc16(p));
  return p + crc;
}

bool crcConfere(std::string_view p) {
  // Eight characters are the least that hold 6304 and four hex digits; checking the size first
  // also keeps the subtractions from wrapping below zero.
  if (p.size() < 8 || p.substr(p.size() - 8, 4) != "6304") return false;
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", crc16(p.substr(0, p.size() - 4)));
  return p.substr(p.size() - 4) == crc;
}

}  // namespace tw::pix

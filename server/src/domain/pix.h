#pragma once
// PIX "copia e cola": the EMV merchant-presented payload a bank app reads from the
// QR code, with the receiver's key, name, city, the amount and the charge's txid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::pix {

// CRC16-CCITT-FALSE (poly 0x1021, init 0xFFFF, no reflection, no final xor).
std::uint16_t crc16(std::string_view data);

// Drops accents and anything that is not printable ASCII ("São Paulo" -> "Sao Paulo"),
// then cuts to maxLen characters. Bank apps reject payloads with other bytes.
std::string asciiFold(std::string_view utf8, std::size_t maxLen);

// The receiver of a charge, kept per company.
struct Recebedor {
  std::string chave;   // the PIX key: CPF/CNPJ digits, e-mail, +55 phone or random key
  std::string nome;    // merchant name, folded to 25 characters
  std::string cidade;  // merchant city, folded to 15 characters
};

// Refusal text when the receiver cannot go into a payload; nullopt when it can.
std::optional<std::string> validarRecebedor(const Recebedor& r);

// A txid: letters and digits only, at most 25 (what the payload's field 62 allows).
std::string txidDe(std::string_view transacaoId);

// Builds the full payload ending with the CRC. valorCentavos must be above 0.
std::string payload(const Recebedor& r, std::int64_t valorCentavos, std::string_view txid);

// True when the payload's last four characters are the CRC of everything before them.
bool crcConfere(std::string_view payload);

}  // namespace tw::pix

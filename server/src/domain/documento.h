#pragma once
// Brazilian taxpayer numbers: CPF (people, 11 digits) and CNPJ (companies, 14 digits).
#include <string>
#include <string_view>

namespace tw::documento {

// Keeps only the digits of a masked number ("123.456.789-09" -> "12345678909").
std::string soDigitos(std::string_view text);

// Check digits and length; numbers made of one repeated digit are refused, as the
// Receita does, since they pass the arithmetic but are never issued.
bool cpfValido(std::string_view digits);
bool cnpjValido(std::string_view digits);

}  // namespace tw::documento

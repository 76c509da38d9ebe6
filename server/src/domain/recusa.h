// The one refusal type: why a rule or a use case said no, and the answer class it maps to.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tw::domain {

struct Recusa {
  int status = 409;      // 400 bad input, 404 missing, 409 conflicts with the stored state
  std::string mensagem;  // Portuguese, shown to the operator as it stands
};

// What a use case answers: its value, or a refusal (nothing was stored).
template <class T>
using Resultado = std::variant<T, Recusa>;

// For use cases with nothing to answer but success.
struct Feito {};

template <class T>
const Recusa* recusa_de(const Resultado<T>& r) {
  return std::get_if<Recusa>(&r);
}

}  // namespace tw::domain

// What every use case shares: who acts, and the transaction that a refusal rolls back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "domain/recusa.h"
#include "store/db.h"

namespace tw::app {

using domain::Feito;
using domain::Recusa;
using domain::Resultado;

// The caller, from the session: the company every key is looked up in, the user, and the name
// written into updated_by and the histories.
struct Ator {
  int64_t empresa_id = 0;
  int64_t user_id = 0;
  std::string nome;
};

// Runs fn (which answers a Resultado) inside one transaction: committed when fn answers a value,
// rolled back when it answers a refusal or throws, so a refusal never leaves half a change.
template <class F>
auto em_transacao(store::Db& db, F&& fn) -> decltype(fn()) {
  using R = decltype(fn());
  struct Desfeito {
    Recusa recusa;
  };
  try {
    return db.transaction([&]() -> R {
      R r = fn();
      if (auto* no = std::get_if<Recusa>(&r)) throw Desfeito{std::move(*no)};
      return r;
    });
  } catch (Desfeito& d) {
    return R{std::move(d.recusa)};
  }
}

}  // namespace tw::app

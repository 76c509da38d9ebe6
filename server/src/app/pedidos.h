// Orders: list, read, number, create, change the deadline and note, hide, change status and
// delivery, deliveries and history; the production stages of their lines.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/caso.h"
#include "app/clientes.h"
#include "domain/pedido.h"
#include "domain/timeline.h"
#include "store/pedidos_repo.h"

namespace tw::app::pedidos {

using store::pedidos::Alteracao;
using store::pedidos::AlteracaoEtapa;
using store::pedidos::Entrega;
using store::pedidos::Item;
using store::pedidos::Pedido;

// The company's time zone (setting "fuso.horario", an IANA name; America/Sao_Paulo by default).
timeline::OffsetFn fuso(store::Db& db, int64_t empresa);

// `filtro.rotulos` is filled here from the search text.
store::pedidos::Pagina listar(store::Db& db, int64_t empresa, store::pedidos::Filtro filtro,
                              const store::pedidos::Ordem& ordem);

// The order in full: lines and the customer as it stands (absent when it is gone).
struct Detalhe {
  Pedido pedido;
  std::vector<Item> itens;
  std::optional<clientes::Completo> cliente;
};
Resultado<Detalhe> obter(store::Db& db, int64_t empresa, int64_t rol);

// The number the next order would take (for display only).
int64_t proximo_rol(store::Db& db, int64_t empresa);

// `prazo`: the deadline already read as ISO (none when absent).
Resultado<Detalhe> criar(store::Db& db, const Ator& ator, const pedido::NovoPedido& novo,
                         const std::optional<std::string>& prazo);

// Only the fields sent change: `prazo` (set to none when it holds nullopt) and `observacao`;
// lines, customer and total are fixed once the order exists.
struct Campos {
  std::optional<std::optional<std::string>> prazo;
  std::optional<std::string> observacao;
};
Resultado<Detalhe> alterar(store::Db& db, const Ator& ator, int64_t rol, const Campos& campos);

// Hides the order: its number, lines and histories stay. Refused with approved payments.
Resultado<Feito> excluir(store::Db& db, const Ator& ator, int64_t rol);

Resultado<Feito> mudar_status(store::Db& db, const Ator& ator, int64_t rol, const std::string& novo,
                              const std::string& observacao);
Resultado<Feito> mudar_entrega(store::Db& db, const Ator& ator, int64_t rol, const std::string& nova,
                               std::optional<int64_t> cod_endereco, const std::string& observacao);

Resultado<std::vector<Entrega>> entregas(store::Db& db, int64_t empresa, int64_t rol);

// The history entries (newest first; every kind when `tipo` is empty) and the company's zone
// their moments are shown in.
struct Historico {
  std::vector<Alteracao> entradas;
  timeline::OffsetFn fuso;
};
Resultado<Historico> historico(store::Db& db, int64_t empresa, int64_t rol, const std::string& tipo);

// ---- production stages of the lines ----

// Moves one line to `nova`. Answers false when the line was already there as a piece checked
// at the conference (nothing written).
Resultado<bool> mover_item(store::Db& db, const Ator& ator, int64_t rol, int64_t item, const std::string& nova,
                           const std::string& observacao);
// Moves the chosen lines (all when `escolhidos` is absent) to `nova`; lines already there stay.
// Any other line that cannot reach it in one step refuses the whole request. Answers the lines
// moved.
Resultado<std::vector<int64_t>> mover_itens(store::Db& db, const Ator& ator, int64_t rol, const std::string& nova,
                                            const std::optional<std::set<int64_t>>& escolhidos,
                                            const std::string& observacao);

struct HistoricoEtapas {
  std::vector<AlteracaoEtapa> entradas;
  timeline::OffsetFn fuso;
};
Resultado<HistoricoEtapas> historico_etapas(store::Db& db, int64_t empresa, int64_t rol, std::optional<int64_t> item);

}  // namespace tw::app::pedidos

/*
 * Turns commands from the page, JSON text in and JSON text out, into an immediate answer or a
 * request to the platform. Bridge::handle checks the arguments and returns a Dispatch; for a print
 * job or a printer listing the platform does the work, then calls Bridge::printed or
 * Bridge::printers to word the answer. The settings held in memory choose the printer and fill the
 * script injected into the page; once loaded, they change only after the file has been saved.
 * Commands that handle does not recognise fall through to invoke.
 */
#include "bridge.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tw::bridge {
namespace {

using nlohmann::json;

Result argument_error(std::string_view command, std::string_view key, std::string_view why) {
  return {false,
          "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(why)};
}

Result greet(const json& args) {
  // The tests run in this order because JSON such as 5 or [] parses well but has no keys, and
  // indexing a const value with a key it lacks is undefined.
  if (!args.is_object() || !args.contains("name"))
    return argument_error("greet", "name", "command greet missing required key name");
  const auto& name = args["name"];
  if (!name.is_string()) return argument_error("greet", "name", "invalid type: expected a string");
  return {true, json("Hello, " + name.get<std::string>() + "!").dump()};
}

// Escapes everything outside ASCII. Invalid UTF-8 becomes U+FFFD instead of making the library
// throw, which matters when printed cuts a system message at 200 bytes in the middle of a
// character.
std::string dump(const json& j) { return j.dump(-1, ' ', true, json::error_handler_t::replace); }

Result answer(const json& j) { return {true, dump(j)}; }

Dispatch now(Result r, bool reload_page = false) {
  Dispatch d;
  d.reply = std::move(r);
  d.reload_page = reload_page;
  return d;
}

// Largest document the page may hand over: labels of a long order with their barcodes fit many
// times over.
constexpr std::size_t kMaxDocument = 8u << 20;

std::optional<std::string> string_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// NaN must not get out of here: the size test in handle rejects by comparison, and since less-than
// and greater-than are false for NaN, it would pass.
std::optional<double> number_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

const char* what_printed(const PrintJob& job) { return job.kind == "recibo" ? "Comprovante" : "Etiquetas"; }

}  // namespace

Result invoke(std::string_view command, std::string_view args_json) {
  json args = json::parse(args_json.begin(), args_json.end(), nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return {false, "invalid args for command `" + std::string(command) + "`: not JSON"};
  if (command == "greet") return greet(args);
  return {false, "command " + std::string(command) + " not found"};
}

Bridge::Bridge(std::string settings_path) : path_(std::move(settings_path)), settings_(settings::load(path_)) {}

std::string Bridge::update(const settings::Settings& s) {
  std::string error = settings::save(path_, s);
  if (error.empty()) settings_ = s;
  return error;
}

Dispatch Bridge::handle(std::string_view command, std::string_view args_json) {
  // Broken JSON is not reported at this point. It gives a discarded value, which is not an object,
  // so the commands that read arguments refuse it, while configuracoes, which reads none, still
  // works.
  const json args = json::parse(args_json.begin(), args_json.end(), nullptr, false);
  if (command == "imprimir") {
    if (!args.is_object()) return now(Result{false, "invalid args for command `imprimir`"});
    PrintJob job;
    const auto kind = string_arg(args, "documento");
    const auto title = string_arg(args, "titulo");
    const auto html = string_arg(args, "html");
    const auto width = number_arg(args, "larguraMm");
    const auto height = number_arg(args, "alturaMm");
    // From here on kind is one of two words, so later code can test for recibo alone and take the
    // rest as labels.
    if (!kind || (*kind != "etiquetas" && *kind != "recibo"))
      return now(argument_error("imprimir", "documento", "expected \"etiquetas\" or \"recibo\""));
    if (!html || html->empty() || html->size() > kMaxDocument)
      return now(argument_error("imprimir", "html", "expected the document, at most 8 MiB"));
    // The limits are inclusive: 80 x 5000 mm passes, a width of 9.9 mm does not. A missing or
    // non-numeric size is refused by the same test.
    if (!width || !height || *width < 10 || *width > 500 || *height < 10 || *height > 5000)
      return now(argument_error("imprimir", "larguraMm", "page size out of range (10-500 x 10-5000 mm)"));
    job.kind = *kind;
    // kind has to be set before this line, because what_printed reads it for the default title.
    job.title = title ? title->substr(0, 200) : what_printed(job);
    job.html = *html;
    job.width_mm = *width;
    job.height_mm = *height;
    // A bad page count does not stop the job: 0 or 20000 leaves the default of 1, and 2.7 becomes
    // 2. Testing the range before the cast keeps the value within int.
    if (auto pages = number_arg(args, "paginas"); pages && *pages >= 1 && *pages <= 10000)
      job.pages = static_cast<int>(*pages);
    const std::string& chosen = job.kind == "recibo" ? settings_.impressora_recibos : settings_.impressora_etiquetas;
    // The dialog opens when the page asks for it or direct printing is off. With direct printing
    // on but no printer chosen, printer stays empty, and that too means the dialog.
    const bool dialog = args.value("dialogo", false) == true || !settings_.imprimir_direto;
    if (dialog)
      job.suggested_printer = chosen;
    else
      job.printer = chosen;
    Dispatch d;
    d.print = std::move(job);
    return d;
  }
  if (command == "configuracoes") {
    Dispatch d;
    d.list_printers = true;
    return d;
  }
  if (command == "salvarImpressoras") {
    if (!args.is_object()) return now(Result{false, "invalid args for command `salvarImpressoras`"});
    // From the file: a second start may have changed the server meanwhile.
    settings::Settings next = settings::load(path_);
    // All three values are required and checked before next is changed, so a refused request saves
    // nothing. An empty printer name is accepted and clears the choice.
    const auto etiquetas = string_arg(args, "impressoraEtiquetas");
    const auto recibos = string_arg(args, "impressoraRecibos");
    auto direto = args.find("imprimirDireto");
    if (!etiquetas || (!etiquetas->empty() && !settings::valid_printer_name(*etiquetas)))
      return now(argument_error("salvarImpressoras", "impressoraEtiquetas", "not a printer name"));
    if (!recibos || (!recibos->empty() && !settings::valid_printer_name(*recibos)))
      return now(argument_error("salvarImpressoras", "impressoraRecibos", "not a printer name"));
    if (direto == args.end() || !direto->is_boolean())
      return now(argument_error("salvarImpressoras", "imprimirDireto", "expected a boolean"));
    next.impressora_etiquetas = *etiquetas;
    next.impressora_recibos = *recibos;
    next.imprimir_direto = direto->get<bool>();
    if (std::string error = update(next); !error.empty())
      return now(Result{false, "Não foi possível salvar as impressoras: " + error});
    return now(answer({{"salvo", true}}));
  }
  if (command == "salvarServidor") {
    const auto url = args.is_object() ? string_arg(args, "servidor") : std::nullopt;
    const auto normal = url ? settings::normalize_server(*url) : std::nullopt;
    if (!normal)
      return now(Result{false,
                        "Endereço do servidor inválido. Use http:// ou https:// seguido do nome ou IP, por "
                        "exemplo http://192.168.0.10:5013"});
    settings::Settings next = settings::load(path_);
    next.servidor = *normal;
    if (std::string error = update(next); !error.empty())
      return now(Result{false, "Não foi possível salvar o servidor: " + error});
    // The page reads the server from its injected config once, as it starts, so the new address
    // reaches it only through a fresh load with a new page_script.
    return now(answer({{"servidor", *normal}}), /*reload_page=*/true);
  }
  return now(invoke(command, args_json));
}

Result Bridge::printed(const PrintJob& job, const PrintOutcome& outcome) const {
  const std::string& p = job.printer.empty() ? job.suggested_printer : job.printer;
  const std::string after = " Escolha outra em Impressoras ou imprima pelo diálogo.";
  switch (outcome.status) {
    case PrintStatus::Printed: {
      // In the dialog the user may pick a printer other than the suggested one, so this answer
      // names none.
      if (job.printer.empty()) return answer({{"situacao", "dialogo"}});
      std::string text;
      if (job.kind == "recibo")
        text = "Comprovante enviado para " + p;
      else
        text =
            std::to_string(job.pages) + (job.pages == 1 ? " etiqueta enviada para " : " etiquetas enviadas para ") + p;
      return answer({{"situacao", "impresso"}, {"impressora", p}, {"mensagem", text}});
    }
    case PrintStatus::Cancelled:
      return answer({{"situacao", "cancelado"}});
    case PrintStatus::PrinterMissing:
      return answer({{"situacao", "falha"},
                     {"mensagem", "Impressora " + p + " não encontrada." + after},
                     {"oferecerDialogo", true}});
    case PrintStatus::PrinterStopped:
      return answer({{"situacao", "falha"},
                     {"mensagem", "Impressora " + p + " está parada." + after},
                     {"oferecerDialogo", true}});
    case PrintStatus::PrinterRefusing:
      return answer({{"situacao", "falha"},
                     {"mensagem", "Impressora " + p + " não está aceitando trabalhos." + after},
                     {"oferecerDialogo", true}});
    case PrintStatus::Failed:
    default: {
      // With printer P1 and detail "sem papel" the message begins: Impressora P1 recusou a
      // impressão (sem papel). Without a printer name, both the advice to choose another and the
      // offer of the dialog are dropped.
      std::string text = p.empty() ? "Erro ao imprimir" : "Impressora " + p + " recusou a impressão";
      if (!outcome.detail.empty()) text += " (" + outcome.detail.substr(0, 200) + ")";
      return answer({{"situacao", "falha"},
                     {"mensagem", text + "." + (p.empty() ? std::string() : after)},
                     {"oferecerDialogo", !p.empty()}});
    }
  }
}

Result Bridge::printers(const std::vector<PrinterInfo>& list) const {
  // By name: the order the print systems answer in changes from one listing to the next.
  std::vector<PrinterInfo> sorted = list;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  json names = json::array();
  for (const auto& p : sorted)
    names.push_back(
        {{"nome", p.name}, {"padrao", p.is_default}, {"parada", p.paused}, {"aceitaTrabalhos", p.accepting}});
  // The saved choices are not compared with the list, so a chosen printer may be absent from
  // impressoras.
  return answer({{"servidor", settings_.servidor},
                 {"impressoraEtiquetas", settings_.impressora_etiquetas},
                 {"impressoraRecibos", settings_.impressora_recibos},
                 {"imprimirDireto", settings_.imprimir_direto},
                 {"impressoras", std::move(names)}});
}

std::string Bridge::page_script() const {
  const json config = {{"servidor", settings_.servidor}};
  // The config is pasted in as a JavaScript literal, which works because dump writes plain JSON.
  // The handler name used in the script has to stay equal to kHandlerName.
  return R"JS((() => {
  const post = (message) => window.webkit.messageHandlers.tidewell.postMessage(message);
  Object.defineProperty(window, '__TIDEWELL__', {
    value: Object.freeze({
      invoke: (cmd, args) => post({ cmd: String(cmd), args: args === undefined ? {} : args }),
      config: Object.freeze()JS" +
         dump(config) + R"JS(),
    }),
  });
})();)JS";
}

}  // namespace tw::bridge

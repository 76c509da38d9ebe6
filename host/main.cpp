// tidewell: opens the one window and serves the embedded UI into it.
#include "app_config.h"
#include "asset_table.h"
#include "bridge.h"
#include "download_name.h"
#include "platform/shell.h"
#include "serving.h"
#include "url_policy.h"
#include "window_icon.h"

#include <cstdio>
#include <string>
#include <string_view>

#ifdef TIDEWELL_HOSTTEST
#include <cstdlib>

// The host test build only: the window test starts its report server on a port of its choosing
// and hands it to the test page in the query (digits only, anything else is ignored).
static std::string hosttest_entry_url() {
  std::string url = tw::config::kEntryUrl;
  const char* port = std::getenv("TIDEWELL_CHECK_PORT");
  if (port && *port && std::string_view(port).find_first_not_of("0123456789") == std::string_view::npos)
    url += std::string("?report=") + port;
  return url;
}
#endif

// Used as a printf format: the one %s takes the settings path, and any other percent sign added to
// the text must be doubled.
static const char kHelp[] =
    "Uso: tidewell [opções]\n"
    "\n"
    "Abre o Tidewell, o sistema de gestão de lavanderia.\n"
    "\n"
    "Opções:\n"
    "  --servidor URL  endereço do servidor da loja, por exemplo https://lavanderia.exemplo.com.br\n"
    "                  ou http://127.0.0.1:5013; fica salvo neste computador e vale a partir deste\n"
    "                  início. --servidor \"\" volta ao servidor com que o programa foi construído.\n"
    "                  Também se muda em \"Servidor\", na tela de login.\n"
    "  --version       mostra a versão e sai\n"
    "  --help          mostra esta ajuda e sai\n"
    "\n"
    "As impressoras de etiquetas e de recibos escolhem-se no programa, em \"Impressoras\".\n"
    "Configurações deste computador: %s\n";

int main(int argc, char** argv) {
  using namespace tw;
  const std::string settings_path = platform::user_config_dir() + "/" + config::kIdentifier + "/configuracoes.json";
  bridge::Bridge host_bridge(settings_path);

  // The toolkit gets no options of ours.
  for (int i = 1; i < argc; ++i) {
    // Options act in the order given, each as soon as it is read: --servidor X --version saves X,
    // then prints the version and exits. The exit code is 2 for a bad command line and 1 when
    // saving fails.
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--ajuda") {
      std::printf(kHelp, settings_path.c_str());
      return 0;
    }
    if (arg == "--version" || arg == "--versao") {
      std::printf("%s %s\n", "tidewell", config::kVersion);
      return 0;
    }
    std::string_view value;
    if (arg == "--servidor") {
      if (i + 1 >= argc) {
        std::fprintf(stderr,
                     "tidewell: --servidor precisa de um endereço, por exemplo --servidor http://127.0.0.1:5013\n");
        return 2;
      }
      // Takes the next argument as the value, whatever it looks like, and steps past it so that
      // the loop does not read it as an option.
      value = argv[++i];
    } else if (arg.rfind("--servidor=", 0) == 0) {
      // The prefix is 11 characters long. With nothing after it the value is empty, the same as
      // --servidor followed by an empty argument.
      value = arg.substr(11);
    } else {
      std::fprintf(stderr, "tidewell: opção desconhecida: %s (veja tidewell --help)\n", argv[i]);
      return 2;
    }
    const auto url = settings::normalize_server(value);
    if (!url) {
      std::fprintf(stderr,
                   "tidewell: endereço do servidor inválido: %.*s (use http:// ou https:// seguido do nome ou IP, "
                   "sem usuário, senha, ? ou #)\n",
                   static_cast<int>(value.size()), value.data());
      return 2;
    }
    // Starts from a copy of the loaded settings so that the printer choices survive. Saving before
    // the window opens puts the new server into the first page_script.
    settings::Settings next = host_bridge.current();
    next.servidor = *url;
    if (const std::string error = host_bridge.update(next); !error.empty()) {
      std::fprintf(stderr, "tidewell: %s\n", error.c_str());
      return 1;
    }
  }
  const assets::Table& table = tidewell_embedded_assets();
#ifdef TIDEWELL_HOSTTEST
  const std::string entry_url = hosttest_entry_url();
#else
  const std::string entry_url = config::kEntryUrl;
#endif
  // entry_url has to be a named string that lives as long as the window, because win is given only
  // the pointer from c_str().
  const platform::WindowSettings win{
      .app_id = config::kIdentifier,
      .label = config::kWindowLabel,
      .title = config::kWindowTitle,
      .width = config::kInitialWidth,
      .height = config::kInitialHeight,
      .min_width = config::kMinWidth,
      .min_height = config::kMinHeight,
      .icon_rgba = kWindowIcon,
      .icon_size = kWindowIconSize,
      .scheme = config::kScheme,
      .entry_url = entry_url.c_str(),
  };
  // The callbacks refer to table and host_bridge without owning them, so they may be called only
  // while main is still running. printed and printers finish the requests that invoke handed to
  // the platform in its Dispatch.
  const platform::HostServices services{
      .serve = [&table](std::string_view path) { return serve(table, path); },
      .invoke = [&host_bridge](std::string_view command,
                               std::string_view args) { return host_bridge.handle(command, args); },
      .printed = [&host_bridge](const bridge::PrintJob& job,
                                const bridge::PrintOutcome& outcome) { return host_bridge.printed(job, outcome); },
      .printers = [&host_bridge](const std::vector<bridge::PrinterInfo>& list) { return host_bridge.printers(list); },
      .page_script = [&host_bridge] { return host_bridge.page_script(); },
      .may_open_externally = may_open_externally,
      .download_name = download_base_name,
  };
  // A count of 1 leaves only the program name for the toolkit. argv itself still holds our
  // options, so the platform code has to go by the count.
  return platform::run(1, argv, win, services);
}

#pragma once
// This computer's own settings, kept by the host (not on the server): the shop server's address
// and the station's printers. One JSON file in the user's config folder; the page gets them from
// the host, never stores them itself.
#include <optional>
#include <string>
#include <string_view>

namespace tw::settings {

struct Settings {
  std::string servidor;              // shop server, e.g. "https://lavanderia.local"; empty: the build's own
  std::string impressora_etiquetas;  // printer names as the system (CUPS) knows them; empty: none chosen
  std::string impressora_recibos;
  bool imprimir_direto = true;  // with a printer chosen: print at once, no dialog

  bool operator==(const Settings&) const = default;
};

// An address the client may talk to: http or https, a host, an optional port and path; no user
// name or password in it, no query or fragment. Returns it without trailing slashes, or nullopt.
// The empty text is valid (no address: the build's own).
std::optional<std::string> normalize_server(std::string_view url);

// A printer name as CUPS accepts it: printable, no spaces, quotes, '/', '\\', '?' or '#', at most 127 bytes.
bool valid_printer_name(std::string_view name);

// Reads the file; a missing file gives the defaults; a damaged one gives the defaults and `error`.
Settings load(const std::string& path, std::string* error = nullptr);

// Writes the whole file through a temporary and a rename, so a crash never leaves half a file.
// Creates the folder (0700). Returns an empty text, or the reason it failed.
std::string save(const std::string& path, const Settings& s);

std::string to_json(const Settings& s);

}  // namespace tw::settings

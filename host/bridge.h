#pragma once
// Native commands callable from the page. Arguments and results travel as JSON text so the
// platform layer only moves strings between the web view and this code; the work only the
// platform can do (printing, asking the system for its printers) comes back to it as a request,
// and its outcome is turned into the page's answer here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

namespace tw::bridge {

struct Result {
  bool ok;
  std::string payload;  // JSON value when ok, error message otherwise
};

// Stateless commands (greet).
Result invoke(std::string_view command, std::string_view args_json);

// A document to print at its own page size: labels (one a page) or the 80 mm receipt.
struct PrintJob {
  std::string kind;   // "etiquetas" | "recibo"
  std::string title;  // job title
  std::string html;   // the whole document, laid out by the page; no script runs in it
  double width_mm = 0, height_mm = 0;
  int pages = 1;
  std::string printer;            // print at once to this printer; empty: the system print dialog
  std::string suggested_printer;  // preselected in the dialog
};

struct PrinterInfo {
  std::string name;
  bool is_default = false;
  bool paused = false;
  bool accepting = true;
};

enum class PrintStatus { Printed, Cancelled, PrinterMissing, PrinterStopped, PrinterRefusing, Failed };

struct PrintOutcome {
  PrintStatus status;
  std::string detail;  // the system's own words for a failure
};

// What one message from the page asks of the platform.
struct Dispatch {
  std::optional<Result> reply;    // answer now
  std::optional<PrintJob> print;  // print, then answer with Bridge::printed
  bool list_printers = false;     // list the printers, then answer with Bridge::printers
  bool reload_page = false;       // after answering: the page script changed, load the page again
};

class Bridge {
public:
  explicit Bridge(std::string settings_path);

  const settings::Settings& current() const { return settings_; }
  // Saves new settings (command line); empty text or the reason it failed.
  std::string update(const settings::Settings& s);

  Dispatch handle(std::string_view command, std::string_view args_json);
  Result printed(const PrintJob& job, const PrintOutcome& outcome) const;
  Result printers(const std::vector<PrinterInfo>& list) const;

  // Injected at document start, before the page's own script: window.__TIDEWELL__ with invoke()
  // and the frozen config (the server address) the page reads once as it starts.
  std::string page_script() const;

private:
  std::string path_;
  settings::Settings settings_;
};

inline constexpr const char* kHandlerName = "tidewell";

}  // namespace tw::bridge

/*
 * Lists printers and prints HTML documents as chains of callbacks on GTK's main loop, each chain
 * held together by a heap record that frees itself at the end. A job naming a printer first goes
 * through list_printers and stops there if that printer is missing, paused or refusing jobs; a job
 * without one skips the check. The document then loads in an offscreen view, the end of loading
 * starts the print operation, and finish() passes on a single outcome. The caller's context and
 * parent window are borrowed and must last until then.
 */
#include "printing.h"

#include <gtk/gtkunixprint.h>

#include <memory>
#include <string>
#include <utility>

namespace tw::platform::gtk {
namespace {

// How long to wait for the print systems to list their printers. GTK's CUPS backend keeps
// retrying while no CUPS answers and would never say it is done.
constexpr guint kListTimeoutMs = 4000;

// Two events can end a listing: GTK's final callback and the timeout. Whichever comes first
// answers, but only on_listed deletes the record, because GTK still holds the pointer after a
// timeout.
struct Listing {
  std::function<void(std::vector<bridge::PrinterInfo>)> done;
  std::vector<bridge::PrinterInfo> found;
  bool finished = false;
  guint timeout = 0;

  void finish() {
    if (finished) return;
    finished = true;
    if (timeout) g_source_remove(timeout);
    timeout = 0;
    // Moving the callback out releases whatever it captured as soon as it has run, even if the
    // record lives on for GTK.
    auto cb = std::move(done);
    cb(found);
  }
};

gboolean on_printer(GtkPrinter* printer, gpointer data) {
  auto* l = static_cast<Listing*>(data);
  // Returning FALSE asks for the next printer; TRUE would stop the enumeration. Printers that turn
  // up after the timeout are ignored, as the answer has already gone out.
  if (l->finished || gtk_printer_is_virtual(printer)) return FALSE;  // "Print to File" is not a station printer
  l->found.push_back({.name = gtk_printer_get_name(printer),
                      .is_default = gtk_printer_is_default(printer) != FALSE,
                      .paused = gtk_printer_is_paused(printer) != FALSE,
                      .accepting = gtk_printer_is_accepting_jobs(printer) != FALSE});
  return FALSE;
}

// Only called when every backend finished listing; the timeout answers first otherwise, and the
// record stays until GTK lets go of it.
void on_listed(gpointer data) {
  auto* l = static_cast<Listing*>(data);
  l->finish();
  delete l;
}

// Owns itself from print_document until the idle callback set by finish() deletes it. The
// operation is released before the view it prints from.
struct Printing {
  bridge::PrintJob job;
  std::function<void(bridge::PrintOutcome)> done;
  GtkWindow* parent = nullptr;
  GtkWidget* offscreen = nullptr;
  WebKitWebView* view = nullptr;
  WebKitPrintOperation* operation = nullptr;
  std::string error;
  bool started = false;
  bool answered = false;

  ~Printing() {
    if (operation) g_object_unref(operation);
    if (offscreen) gtk_widget_destroy(offscreen);  // takes the view with it
  }
};

// Ends the job: answers once and lets the view go from the main loop, not from inside one of its
// own signals.
void finish(Printing* p, bridge::PrintOutcome outcome) {
  if (p->answered) return;
  p->answered = true;
  auto done = std::move(p->done);
  done(std::move(outcome));
  g_idle_add(
      [](gpointer data) -> gboolean {
        delete static_cast<Printing*>(data);
        return G_SOURCE_REMOVE;
      },
      p);
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* p = static_cast<Printing*>(data);
  // Only records the first error: WebKit emits "finished" after "failed", and on_finished gives
  // the answer.
  if (p->error.empty()) p->error = error && error->message ? error->message : "falha desconhecida";
}

void on_finished(WebKitPrintOperation*, gpointer data) {
  auto* p = static_cast<Printing*>(data);
  if (p->error.empty())
    finish(p, {bridge::PrintStatus::Printed, {}});
  else
    finish(p, {bridge::PrintStatus::Failed, p->error});
}

void start_operation(Printing* p) {
  const bridge::PrintJob& job = p->job;
  GtkPaperSize* paper =
      gtk_paper_size_new_custom("tidewell", job.title.c_str(), job.width_mm, job.height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_paper_size(settings, paper);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_scale(settings, 100.0);
  // A suggested printer is only preselected. The test further down looks at job.printer alone, so
  // a job with just a suggestion still opens the dialog.
  const std::string& printer = job.printer.empty() ? job.suggested_printer : job.printer;
  if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());

  p->operation = webkit_print_operation_new(p->view);
  webkit_print_operation_set_page_setup(p->operation, setup);
  webkit_print_operation_set_print_settings(p->operation, settings);
  g_object_unref(settings);
  g_object_unref(setup);
  gtk_paper_size_free(paper);
  g_signal_connect(p->operation, "failed", G_CALLBACK(on_failed), p);
  g_signal_connect(p->operation, "finished", G_CALLBACK(on_finished), p);

  if (!job.printer.empty()) {
    webkit_print_operation_print(p->operation);
    return;
  }
  // Without a confirmed dialog nothing is printed and no "finished" signal comes, so the answer
  // has to be given here.
  if (webkit_print_operation_run_dialog(p->operation, p->parent) != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT)
    finish(p, {bridge::PrintStatus::Cancelled, {}});
  // else "finished" (or "failed") follows
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* p = static_cast<Printing*>(data);
  if (event != WEBKIT_LOAD_FINISHED || p->started) return;
  p->started = true;
  // Out of the load signal: the dialog path runs a nested loop.
  g_idle_add(
      [](gpointer data) -> gboolean {
        start_operation(static_cast<Printing*>(data));
        return G_SOURCE_REMOVE;
      },
      p);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* p = static_cast<Printing*>(data);
  // WebKit reports the load as finished even after a failure; setting `started` keeps
  // on_load_changed from printing the failed document.
  p->started = true;
  finish(p, {bridge::PrintStatus::Failed, error && error->message ? error->message : "documento não carregou"});
  return TRUE;
}

void load_document(Printing* p, WebKitWebContext* context) {
  // The document is the page's own markup; nothing in it may run.
  WebKitSettings* settings = webkit_settings_new_with_settings("enable-javascript", FALSE, "enable-page-cache", FALSE,
                                                               "auto-load-images", TRUE, nullptr);
  p->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  // The offscreen window gives the view a size and lets it lay out without appearing on screen.
  p->offscreen = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(p->offscreen), 800, 600);
  gtk_container_add(GTK_CONTAINER(p->offscreen), GTK_WIDGET(p->view));
  gtk_widget_show_all(p->offscreen);
  g_signal_connect(p->view, "load-changed", G_CALLBACK(on_load_changed), p);
  g_signal_connect(p->view, "load-failed", G_CALLBACK(on_load_failed), p);
  webkit_web_view_load_html(p->view, p->job.html.c_str(), "about:blank");
}

}  // namespace

void list_printers(std::function<void(std::vector<bridge::PrinterInfo>)> done) {
  auto* l = new Listing;
  l->done = std::move(done);
  l->timeout = g_timeout_add(
      kListTimeoutMs,
      [](gpointer data) -> gboolean {
        auto* l = static_cast<Listing*>(data);
        // The source ends through the return value below, so the id is cleared first to keep
        // finish() from removing it too.
        l->timeout = 0;
        l->finish();
        return G_SOURCE_REMOVE;
      },
      l);
  // Does not wait for the printers. With nothing to wait for, GTK may call on_listed before this
  // returns, so the record is complete beforehand and is not touched afterwards.
  gtk_enumerate_printers(on_printer, l, on_listed, FALSE);
}

void print_document(WebKitWebContext* context, GtkWindow* parent, const bridge::PrintJob& job,
                    std::function<void(bridge::PrintOutcome)> done) {
  auto* p = new Printing;
  p->job = job;
  p->done = std::move(done);
  p->parent = parent;
  if (job.printer.empty()) {
    load_document(p, context);
    return;
  }
  // Straight to the station's printer: only once the system says it is there and takes jobs.
  list_printers([p, context](std::vector<bridge::PrinterInfo> printers) {
    const bridge::PrinterInfo* found = nullptr;
    for (const auto& info : printers)
      if (info.name == p->job.printer) found = &info;
    // `found` points into `printers`, which lasts only for this callback. A printer not reported
    // before the listing times out also counts as missing.
    if (!found) return finish(p, {bridge::PrintStatus::PrinterMissing, {}});
    if (found->paused) return finish(p, {bridge::PrintStatus::PrinterStopped, {}});
    if (!found->accepting) return finish(p, {bridge::PrintStatus::PrinterRefusing, {}});
    load_document(p, context);
  });
}

}  // namespace tw::platform::gtk

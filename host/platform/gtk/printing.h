#pragma once
// Printing a document at its own page size through WebKitGTK's print operation, and the list of
// the system's printers (CUPS, through GTK's print backends).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "../../bridge.h"

namespace tw::platform::gtk {

// Calls `done` once with the real printers (not "Print to File"); gives up waiting for a print
// system that does not answer after a few seconds, with what it has.
void list_printers(std::function<void(std::vector<bridge::PrinterInfo>)> done);

// Lays the document out in a view of its own (no script runs in it) and prints it on a page of
// the job's size with no margins: straight to `job.printer` after checking it is there and takes
// jobs, or through the system print dialog when no printer is given. `done` is called once.
void print_document(WebKitWebContext* context, GtkWindow* parent, const bridge::PrintJob& job,
                    std::function<void(bridge::PrintOutcome)> done);

}  // namespace tw::platform::gtk

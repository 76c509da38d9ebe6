// Baseline for the host benchmark: the least a WebKitGTK window can do, one static page, painted
// the way the host paints on this machine (the host's own rendering choice, GPU or CPU).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/rendering.h"

static const char* kPage =
    "<!doctype html><html><head><meta charset='utf-8'><title>bare</title><style>"
    "body{margin:0;font:16px sans-serif;background:#f6f7f9;color:#1f2633}"
    "header{background:linear-gradient(90deg,#2f4883,#5b80d4);color:#fff;padding:24px;font-size:28px}"
    "</style></head><body><header>Bare WebKitGTK</header><p style='margin:24px'>One static page.</p></body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare-webkit");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new();
  tw::platform::gtk::configure_rendering(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer w) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(w));
        return G_SOURCE_REMOVE;
      },
      window);
  gtk_main();
  return 0;
}

// GTK 3 + WebKitGTK 4.1 implementation of the platform seam.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../shell.h"
#include "printing.h"
#include "rendering.h"

namespace tw::platform {
namespace {

// run() keeps this on its stack and passes its address as user data to the handlers, so it
// outlives the main loop they run in. `data`, `context` and `content` hold references that
// release() drops. `window` and `view` go stale once the window is destroyed, which is why
// on_window_destroyed clears them and the delayed reload and the dialogs test them first.
struct Host {
  const WindowSettings* win;
  const HostServices* services;
  GtkApplication* app = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitWebsiteDataManager* data = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool printing = false;  // one document at a time: a second press while one prints is refused
};

// std::exit does not unwind the stack, so release() is not reached on this path; the one caller
// gets here before a window exists.
[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "tidewell: erro fatal: %s\n", what);
  std::exit(EXIT_FAILURE);
}

// `scheme` comes without its colon, and the case of letters is ignored. For "about:blank" and
// "about", n is 5 and uri[5] is ':'; "aboutx:y" fails on that last test. Reading uri[n] stays
// inside the string because the first n characters have already matched. A null `uri` matches no
// scheme.
bool has_scheme(const char* uri, const char* scheme) {
  const std::size_t n = std::strlen(scheme);
  return uri && g_ascii_strncasecmp(uri, scheme, n) == 0 && uri[n] == ':';
}

// Anything that would take the view off the app's own pages goes to the desktop instead.
void open_externally(Host* h, const char* uri) {
  // Null, empty and about: addresses are dropped without a warning. The rest must pass the
  // program's may_open_externally before the desktop sees them, and a refused one is cut to 200
  // bytes in the log.
  if (!uri || !*uri || has_scheme(uri, "about")) return;
  if (!h->services->may_open_externally(uri)) {
    g_warning("Endereço recusado pelo abridor de URL: %.200s", uri);
    return;
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    g_warning("Erro ao abrir endereço: %s", error->message);
    g_error_free(error);
  }
}

// --- serving ---------------------------------------------------------------------------------

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  // Answers one request for the app's own scheme: serve() builds the whole response in memory, and
  // the rest wraps it in the stream, status and headers that WebKit expects. A request without a
  // path is served as "/".
  auto* h = static_cast<Host*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // The body is handed to WebKit without a copy; the GBytes owns the Response until it is read.
  auto owned = std::make_unique<Response>(h->services->serve(path ? path : "/"));
  Response* response = owned.get();
  // release() hands the Response to the GBytes, whose free function deletes it. The raw `response`
  // pointer stays valid for the lines below because this function keeps its own reference to
  // `bytes` until the end.
  GBytes* bytes = g_bytes_new_with_free_func(
      response->body.data(), response->body.size(),
      [](gpointer r) { std::unique_ptr<Response> drop(static_cast<Response*>(r)); }, owned.release());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response->status), nullptr);
  const std::string& mime = response->mime;
  // "text/html; charset=utf-8" becomes "text/html" here, while the Content-Type header below
  // carries the full value. Without a ';', find returns npos and substr keeps the whole string.
  const std::string bare = mime.substr(0, mime.find(';'));
  webkit_uri_scheme_response_set_content_type(answer, bare.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer);
  // These drop only the local references; the body lives on until the last holder of the bytes
  // lets go.
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// --- bridge ----------------------------------------------------------------------------------

struct ReplyDeleter {
  void operator()(WebKitScriptMessageReply* r) const { webkit_script_message_reply_unref(r); }
};
using Reply = std::shared_ptr<WebKitScriptMessageReply>;

// On success the payload must be JSON text, which becomes the value the page's promise resolves
// to; otherwise it is a plain message that rejects the promise. The caller keeps its own reference
// to `reply`.
void send_reply(WebKitScriptMessageReply* reply, const bridge::Result& result) {
  if (result.ok) {
    // The page's context, from a fresh value: the reply may come long after the message.
    JSCContext* context = jsc_context_new();
    JSCValue* value = jsc_value_new_from_json(context, result.payload.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_object_unref(context);
  } else {
    webkit_script_message_reply_return_error_message(reply, result.payload.c_str());
  }
}

// Called at start-up and again before a settings reload. Old scripts are removed first, or each
// reload would run the outdated settings script alongside the new one. The change reaches the page
// only at its next load, since the script is injected at document start.
void install_page_script(Host* h) {
  webkit_user_content_manager_remove_all_scripts(h->content);
  const std::string source = h->services->page_script();
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(h->content, script);
  webkit_user_script_unref(script);
}

// Turns one page message into a call to invoke() and acts on the Dispatch it returns, tested in
// this order: an immediate reply, a printer listing, a print job, and last an unknown command.
// Every path sends or schedules an answer and returns TRUE to tell WebKit that the reply is taken
// care of.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* h = static_cast<Host*>(data);
  std::string command;
  // A message that is not an object, or whose `cmd` is not a string, still reaches invoke(), with
  // an empty command. `args` stays "null" when the property is absent, because undefined has no
  // JSON form and the conversion gives a null pointer.
  std::string args = "null";
  if (jsc_value_is_object(message)) {
    JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
    if (jsc_value_is_string(cmd)) {
      char* s = jsc_value_to_string(cmd);
      command = s;
      g_free(s);
    }
    g_object_unref(cmd);
    JSCValue* a = jsc_value_object_get_property(message, "args");
    if (char* json = jsc_value_to_json(a, 0)) {
      args = json;
      g_free(json);
    }
    g_object_unref(a);
  }
  bridge::Dispatch d = h->services->invoke(command, args);
  if (d.reply) {
    send_reply(reply, *d.reply);
    if (d.reload_page) {
      // The page reads its settings once, as it starts: it starts again with the new ones.
      install_page_script(h);
      // The reload waits 150 ms so that the reply just sent can reach the page before its document
      // is replaced. The window may close in the meantime, hence the test of `view`.
      g_timeout_add(
          150,
          [](gpointer data) -> gboolean {
            auto* h = static_cast<Host*>(data);
            if (h->view) webkit_web_view_load_uri(h->view, h->win->entry_url);
            return G_SOURCE_REMOVE;
          },
          h);
    }
    return TRUE;
  }
  // The outcome arrives after this handler has returned, so the reply needs a reference of its
  // own. It is a shared_ptr because std::function needs a callable it can copy; the last copy to
  // go drops the reference.
  Reply later(webkit_script_message_reply_ref(reply), ReplyDeleter{});
  if (d.list_printers) {
    gtk::list_printers(
        [h, later](std::vector<bridge::PrinterInfo> list) { send_reply(later.get(), h->services->printers(list)); });
    return TRUE;
  }
  if (d.print) {
    // The flag is set before print_document and cleared only in its callback, so it covers the
    // printer check, loading and the dialog as well as the printing itself. A callback that never
    // came would block printing until the program restarts.
    if (h->printing) {
      send_reply(later.get(), {false, "Uma impressão já está em andamento."});
      return TRUE;
    }
    h->printing = true;
    // Copied because `d` is gone by the time the callback needs the job to word its answer.
    bridge::PrintJob job = *d.print;
    gtk::print_document(
        h->context, h->window ? GTK_WINDOW(h->window) : nullptr, job, [h, later, job](bridge::PrintOutcome outcome) {
          h->printing = false;
          // printed() words the answer for every outcome, cancelling included; only outcomes other
          // than printed and cancelled also go to the log.
          const bridge::Result r = h->services->printed(job, outcome);
          if (outcome.status != bridge::PrintStatus::Printed && outcome.status != bridge::PrintStatus::Cancelled)
            g_warning("Erro ao imprimir: %s", r.payload.c_str());
          send_reply(later.get(), r);
        });
    return TRUE;
  }
  // Reached when the Dispatch carries neither a reply nor work for the platform.
  send_reply(reply, {false, "command " + command + " not found"});
  return TRUE;
}

// --- navigation and windows -------------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* h = static_cast<Host*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // Own pages, about:, blob: and data: addresses may load in the view. Anything else is
      // ignored and offered to the desktop: a link to an https page opens outside while the app
      // stays where it is. A new-window request for an own page is simply ignored, as the desktop
      // has no use for the app's private scheme.
      const bool own = has_scheme(uri, h->win->scheme);
      if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
          (own || has_scheme(uri, "about") || has_scheme(uri, "blob") || has_scheme(uri, "data"))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
        if (!own) open_externally(h, uri);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* res = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(res));
      // A blob or data document in the main frame would replace the UI: save it instead.
      if ((webkit_response_policy_decision_is_main_frame_main_resource(res) && !has_scheme(uri, h->win->scheme)) ||
          !webkit_response_policy_decision_is_mime_type_supported(res)) {
        // Turning the response into a download leads to on_download_started and then the save
        // dialog, and the current page stays in place.
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  open_externally(static_cast<Host*>(data), webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;  // never a second window
}

// Only editing entries: no reload, back/forward, "open in new window" or inspector.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Removing an item changes the menu's own list, so the loop walks a copy. The copy borrows the
  // items, and g_list_free frees only its nodes.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        break;
      // This is an allow list: an entry that a newer WebKit adds stays out of the menu until its
      // action is named above.
      default:
        webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  // drop separators left at the edges
  while (GList* first = webkit_context_menu_get_items(menu)) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(first->data);
    if (!webkit_context_menu_item_is_separator(item)) break;
    webkit_context_menu_remove(menu, item);
  }
  while (GList* last = g_list_last(webkit_context_menu_get_items(menu))) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(last->data);
    if (!webkit_context_menu_item_is_separator(item)) break;
    webkit_context_menu_remove(menu, item);
  }
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: no menu at all
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // A termination requested through the API is deliberate and must not bring the page back. After
  // a crash or an exceeded memory limit the view survives without its process, and loading the
  // entry page starts a new one.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_warning("Erro no processo web (motivo %d): recarregando a interface", static_cast<int>(reason));
  webkit_web_view_load_uri(view, static_cast<Host*>(data)->win->entry_url);
}

// --- downloads -------------------------------------------------------------------------------

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  // Settles where a download goes by asking the user. The dialog runs a nested main loop, so other
  // handlers can run before this one returns. TRUE tells WebKit that the destination has been
  // handled here.
  auto* h = static_cast<Host*>(data);
  const std::string name = h->services->download_name(suggested ? suggested : "");
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Salvar arquivo", h->window ? GTK_WINDOW(h->window) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvar", "_Cancelar");
  auto* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  // GLib returns null when no download folder is configured, and ~/Downloads stands in. `folder`
  // may point into `fallback`, so that string is freed only after its last use.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  char* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  const char* folder = downloads ? downloads : fallback;
  // The result is also 0 when the folder already exists. If it cannot be created, the dialog opens
  // wherever GTK chooses.
  if (g_mkdir_with_parents(folder, 0700) == 0) gtk_file_chooser_set_current_folder(fc, folder);
  g_free(fallback);
  gtk_file_chooser_set_current_name(fc, name.c_str());
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* uri = gtk_file_chooser_get_uri(fc);
    webkit_download_set_allow_overwrite(download, TRUE);  // the dialog already asked
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    // Cancelling makes WebKit emit "failed" with the cancelled-by-user code, which
    // on_download_failed leaves out of the log.
    webkit_download_cancel(download);
  }
  g_object_unref(chooser);
  return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer) {
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    g_warning("Erro ao salvar arquivo: %s", error->message);
}

// The handlers go on each download as it starts, before WebKit asks for a destination.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), data);
}

// --- set-up and tear-down --------------------------------------------------------------------

void build_context(Host* h) {
  const char* id = h->win->app_id;
  char* data_dir = g_build_filename(g_get_user_data_dir(), id, nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), id, nullptr);
  h->data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  // The page's own scheme makes the back end a different site, so its cookies count as
  // third-party. Tracking prevention is turned off and the accept policy below admits all cookies
  // so that the session cookies are kept.
  webkit_website_data_manager_set_itp_enabled(h->data, FALSE);
  h->context = webkit_web_context_new_with_website_data_manager(h->data);
  // One local page, never navigated back and forth: no page cache, small memory cache.
  webkit_web_context_set_cache_model(h->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Session cookies of the back end must survive a restart.
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(h->data);
  char* cookie_file = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  g_free(cookie_file);
  g_free(data_dir);
  g_free(cache_dir);

  // The scheme has to be registered before the entry page loads, as that address is answered by
  // on_scheme_request.
  webkit_web_context_register_uri_scheme(h->context, h->win->scheme, on_scheme_request, h, nullptr);
  // Secure and CORS-enabled so the page may fetch the back end with credentials; deliberately not
  // "local", which would break same-origin fetches of the page's own files.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(h->context);
  webkit_security_manager_register_uri_scheme_as_secure(security, h->win->scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, h->win->scheme);
  g_signal_connect(h->context, "download-started", G_CALLBACK(on_download_started), h);

  h->content = webkit_user_content_manager_new();
  install_page_script(h);
  webkit_user_content_manager_register_script_message_handler_with_reply(h->content, bridge::kHandlerName, nullptr);
  // Connected without a signal detail, so it receives messages of whatever handler name is
  // registered on this manager; only bridge::kHandlerName is.
  g_signal_connect(h->content, "script-message-with-reply-received", G_CALLBACK(on_script_message), h);
}

// The window goes first because its view still uses the other objects. Null members are skipped,
// so this also works when no window was ever built, as in a second start that only activated the
// first instance.
void release(Host* h) {
  if (h->window) gtk_widget_destroy(h->window);  // destroys the view with it
  h->window = nullptr;
  h->view = nullptr;
  g_clear_object(&h->content);
  g_clear_object(&h->context);
  g_clear_object(&h->data);
}

// Runs when the user closes the window and also from within release(). GTK destroys the view along
// with the window, so both pointers must be forgotten together.
void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* h = static_cast<Host*>(data);
  h->window = nullptr;
  h->view = nullptr;
}

// GLib calls this from the main loop, not from the signal itself, so GTK calls are allowed. The
// source stays installed so that a repeated signal is still caught and run() can remove it by its
// id.
gboolean on_terminate_signal(gpointer data) {
  auto* h = static_cast<Host*>(data);
  if (h->window) gtk_window_close(GTK_WINDOW(h->window));
  return G_SOURCE_CONTINUE;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* h = static_cast<Host*>(data);
  if (h->window) {  // exactly one window: a second start just raises it
    gtk_window_present(GTK_WINDOW(h->window));
    return;
  }
  build_context(h);
  // Context and content manager can be set only at construction, which is why the view is made
  // with g_object_new.
  h->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", h->context, "user-content-manager", h->content, nullptr));
  if (!h->view) fatal("não foi possível criar a visualização web (WebKitGTK)");

  WebKitSettings* settings = webkit_web_view_get_settings(h->view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  gtk::configure_rendering(settings);

  // Connected before the first load, so the entry page already goes through the same navigation
  // rules.
  g_signal_connect(h->view, "decide-policy", G_CALLBACK(on_decide_policy), h);
  g_signal_connect(h->view, "create", G_CALLBACK(on_create), h);
  g_signal_connect(h->view, "context-menu", G_CALLBACK(on_context_menu), h);
  g_signal_connect(h->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), h);

  h->window = gtk_application_window_new(app);
  GtkWindow* window = GTK_WINDOW(h->window);
  gtk_widget_set_name(h->window, h->win->label);
  gtk_window_set_title(window, h->win->title);
  gtk_window_set_default_size(window, h->win->width, h->win->height);
  // The minimum is set on the view, and the window cannot shrink below what its child requests.
  gtk_widget_set_size_request(GTK_WIDGET(h->view), h->win->min_width, h->win->min_height);
  // The pixels are wrapped without a copy, so the icon data must outlive the window's icon. Each
  // row takes icon_size * 4 bytes, one each for red, green, blue and alpha: a 64-pixel icon has
  // 256-byte rows and needs 16384 bytes.
  GBytes* pixels = g_bytes_new_static(h->win->icon_rgba.data(), h->win->icon_rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, h->win->icon_size, h->win->icon_size,
                                              h->win->icon_size * 4);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
  g_bytes_unref(pixels);
  g_signal_connect(h->window, "destroy", G_CALLBACK(on_window_destroyed), h);

  gtk_container_add(GTK_CONTAINER(h->window), GTK_WIDGET(h->view));
  webkit_web_view_load_uri(h->view, h->win->entry_url);
  gtk_widget_show_all(h->window);
  gtk_widget_grab_focus(GTK_WIDGET(h->view));
}

}  // namespace

// `win` and `services` are kept by address and must stay alive until this returns. The application
// id makes the program single-instance: a second start passes its activation to the first, whose
// on_activate raises the window, and then returns from g_application_run.
int run(int argc, char** argv, const WindowSettings& win, const HostServices& services) {
  Host host{&win, &services};
  g_set_prgname(win.app_id);
  g_set_application_name("Tidewell");
  host.app = gtk_application_new(win.app_id, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(host.app, "activate", G_CALLBACK(on_activate), &host);
  // A desktop logout or `kill` closes the window the normal way, releasing the web processes.
  const guint term = g_unix_signal_add(SIGTERM, on_terminate_signal, &host);
  const guint intr = g_unix_signal_add(SIGINT, on_terminate_signal, &host);
  const int status = g_application_run(G_APPLICATION(host.app), argc, argv);
  // The signal sources point at `host`, so they are removed before it is torn down.
  g_source_remove(term);
  g_source_remove(intr);
  release(&host);
  g_object_unref(host.app);
  return status;
}

std::string user_config_dir() { return g_get_user_config_dir(); }

}  // namespace tw::platform

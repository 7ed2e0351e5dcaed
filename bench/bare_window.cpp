// The start-up benchmark's yardstick: a bare WebKit2GTK window of the viewer's size loading an
// empty page, with nothing of the viewer. Like the viewer it evaluates the script named by
// QUILLMERE_STARTUP_PROBE once the page has loaded until that returns text, and prints the text.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

std::string probe_script;

gboolean poll_probe(gpointer view);

void on_probe_result(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value) {
        char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        g_object_unref(value);
        if (text && *text) {
            std::printf("%s\n", text);
            std::fflush(stdout);
            g_free(text);
            return;
        }
        g_free(text);
    }
    g_timeout_add(10, poll_probe, view);
}

gboolean poll_probe(gpointer view) {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), probe_script.c_str(), -1, nullptr,
                                        nullptr, nullptr, on_probe_result, nullptr);
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    static bool started = false;
    if (event == WEBKIT_LOAD_FINISHED && !started && !probe_script.empty()) {
        started = true;
        poll_probe(view);
    }
}

}  // namespace

int main() {
    if (const char* path = g_getenv("QUILLMERE_STARTUP_PROBE")) {
        char* contents = nullptr;
        if (g_file_get_contents(path, &contents, nullptr, nullptr)) {
            probe_script = contents;
            g_free(contents);
        }
    }
    // The same rule as the viewer: without a GPU render node WebKit's DMA-BUF renderer paints
    // nothing, so both windows draw through shared memory there.
    if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    }
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>",
                              nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

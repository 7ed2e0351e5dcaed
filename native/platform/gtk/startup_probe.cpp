/*
 * Repeatedly evaluates a script in the web view until it yields a non-empty string, then prints
 * that string to standard output. The script file is read once, up front, and the first finished
 * page load starts the polling. From there a poll starts an evaluation, and its callback either
 * prints and stops or arms a timer for the next poll. All of them share one heap-allocated probe,
 * passed along as the callback data.
 */
#include <cstdio>
#include <string>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

// Lives until the process ends: the load signal may fire again after the probe has answered.
struct Probe {
    GtkPlatform* platform;
    std::string script;
    bool started = false;
};

constexpr guint PROBE_INTERVAL_MS = 10;

gboolean poll_probe(gpointer data);

void on_probe_result(GObject* source, GAsyncResult* result, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GError* raw_error = nullptr;
    auto value = GObjectPtr<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
    // Takes over the error so that it is freed; a failed evaluation leaves no value and is retried
    // like an empty answer.
    GErrorPtr error(raw_error);
    if (value && jsc_value_is_string(value.get())) {
        GCharPtr text(jsc_value_to_string(value.get()));
        if (text && *text) {
            std::printf("%s\n", text.get());
            // Standard output is block-buffered when it is a pipe, so without the flush a reader
            // would wait while the program runs on.
            std::fflush(stdout);
            return;
        }
    }
    // One evaluation at a time: the next one starts only after this answer came back.
    g_timeout_add(PROBE_INTERVAL_MS, poll_probe, probe);
}

gboolean poll_probe(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    if (WebKitWebView* view = probe->platform->web_view()) {
        webkit_web_view_evaluate_javascript(view, probe->script.c_str(), -1, nullptr, nullptr,
                                            nullptr, on_probe_result, probe);
    }
    // Makes the timer one-shot: on_probe_result arms the next one, and a repeating timer would
    // overlap evaluations.
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    if (event == WEBKIT_LOAD_FINISHED && !probe->started) {
        // A later load must not start a second chain of polls beside the first.
        probe->started = true;
        poll_probe(probe);
    }
}

}  // namespace

void start_startup_probe(GtkPlatform& platform) {
    gchar* contents = nullptr;
    if (!g_file_get_contents(platform.options().startup_probe.c_str(), &contents, nullptr,
                             nullptr)) {
        std::fprintf(stderr, "quillmere: cannot read the start-up probe script\n");
        return;
    }
    GCharPtr owned(contents);
    // The script is copied, so the file buffer may go at the end of this function. The probe keeps
    // a plain pointer to the platform, which must outlive it.
    auto* probe = new Probe{&platform, owned.get()};
    g_signal_connect(platform.web_view(), "load-changed", G_CALLBACK(on_load_changed), probe);
}

}  // namespace qm::gtk

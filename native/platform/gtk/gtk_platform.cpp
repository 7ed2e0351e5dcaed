#include "gtk_platform.h"

#include <cstdio>
#include <string>

#include "file_watch.h"
#include "menu_tidy.h"

namespace qm::gtk {

namespace {

GdkRGBA to_gdk(Rgba color) {
    return GdkRGBA{color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0};
}

// The main frame shows the page it started with for the window's life: a document of its own
// origin that would replace it (a relative link in an SVG, a form, a link dragged onto the window)
// is refused here, where the engine tells the main frame's document from a frame's. Nothing is
// ever downloaded: what the web view cannot show is dropped.
gboolean decide_response(GtkPlatform& platform, WebKitResponsePolicyDecision* response) {
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        if (platform.page_shown()) {
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(response));
            return TRUE;
        }
    }
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(response));
        return TRUE;
    }
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(response));
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return decide_response(platform, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Only a click the reader made counts: a script's synthetic click is no reason to open the
    // browser.
    const NavigationCause cause = webkit_navigation_action_get_navigation_type(action) ==
                                              WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                                          webkit_navigation_action_is_user_gesture(action)
                                      ? NavigationCause::LinkClick
                                      : NavigationCause::Other;
    const NavigationVerdict verdict = platform.client().on_navigation(uri ? uri : "", cause);
    // A new window is never opened; what it would have shown is handled like a navigation.
    if (verdict == NavigationVerdict::Allow &&
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (verdict == NavigationVerdict::OpenInBrowser) {
        // The opener reports nothing to the page; a missing browser just means nothing opens.
        (void)platform.open_url(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        static_cast<GtkPlatform*>(data)->mark_page_shown();
    }
}

// Downloads start without a navigation too (the context menu's "download linked file", a link
// with a download attribute); none is wanted, so each is cancelled before it writes anything.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

// window.close() in the page, or a WebDriver session closing its browsing context.
void on_view_close(WebKitWebView*, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    if (platform.window()) {
        gtk_window_close(platform.window());
    }
}

// The window's place is kept before it goes, however it is closed.
gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkPlatform*>(data)->report_placement();
    return FALSE;
}

void on_app_activate(GApplication*, gpointer data) {
    static_cast<GtkPlatform*>(data)->activate({});
}

// Another start of the program passed a path (a running window only gets it through here).
void on_app_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    std::filesystem::path path;
    if (count > 0) {
        if (GCharPtr local{g_file_get_path(files[0])}) {
            path = local.get();
        }
    }
    static_cast<GtkPlatform*>(data)->activate(path);
}

// Items that stand in some desktops' menus but have nothing to act on here.
bool inert_here(StandardItem kind) {
    return kind == StandardItem::Services || kind == StandardItem::HideOthers ||
           kind == StandardItem::ShowAll;
}

// Closing the only window ends the program, always with exit code 0.
void on_window_destroy(GtkWidget*, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    platform.forget_window();
    platform.quit(0);
}

}  // namespace

GtkPlatform::GtkPlatform(PlatformOptions options) : m_options(std::move(options)) {}

GtkPlatform::~GtkPlatform() {
    if (m_window) {
        gtk_widget_destroy(m_window);
    }
}

int GtkPlatform::run(PlatformClient& client) {
    m_client = &client;
    // WebKit's DMA-BUF renderer needs a GPU render node; without one (a virtual display, a
    // container) it paints nothing at all, while shared-memory buffers work everywhere.
    if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    }
    g_set_prgname(m_options.app_name.c_str());
    g_set_application_name(m_options.app_name.c_str());
    // One window per user: a later start finds this one on the session bus and hands it its path.
    // Without a session bus to register on, the window still opens, just without that check.
    GApplication* app = nullptr;
    for (const bool unique : {!m_options.app_id.empty(), false}) {
        m_app = GObjectPtr<GtkApplication>::adopt(
            gtk_application_new(unique ? m_options.app_id.c_str() : nullptr,
                                unique ? G_APPLICATION_HANDLES_OPEN : G_APPLICATION_NON_UNIQUE));
        app = G_APPLICATION(m_app.get());
        g_signal_connect(app, "activate", G_CALLBACK(on_app_activate), this);
        g_signal_connect(app, "open", G_CALLBACK(on_app_open), this);
        GError* raw_error = nullptr;
        if (g_application_register(app, nullptr, &raw_error)) {
            break;
        }
        GErrorPtr error(raw_error);
        std::fprintf(stderr, "quillmere: cannot register with the session: %s\n",
                     error ? error->message : "unknown error");
    }
    if (g_application_get_is_remote(app)) {
        forward_to_running();
        // Kept alive to the end of the process: GLib only lets an application that ran its own
        // loop go quietly, and this one hands its work over instead.
        g_object_ref(app);
        m_client = nullptr;
        return 0;
    }
    // The path of this start is already the client's; the loop only needs to be started.
    g_application_run(app, 0, nullptr);
    m_client = nullptr;
    return m_exit_code;
}

void GtkPlatform::forward_to_running() {
    GApplication* app = G_APPLICATION(m_app.get());
    if (m_options.open_path.empty()) {
        g_application_activate(app);
    } else {
        GFile* file = g_file_new_for_path(m_options.open_path.c_str());
        g_application_open(app, &file, 1, "");
        g_object_unref(file);
    }
    // The request is only queued so far; it must have left before this process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

void GtkPlatform::activate(const std::filesystem::path& path) {
    if (m_started) {
        present_window();
        if (!path.empty()) {
            m_client->on_open_request(path);
        }
        return;
    }
    m_started = true;
    create_web_context();
    m_client->on_ready();
    // Shown once the setup is done, so it appears with its menu bar and at its final size.
    if (m_window) {
        gtk_widget_show_all(m_window);
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
    }
    if (m_quit_requested) {
        g_application_quit(G_APPLICATION(m_app.get()));
    }
}

void GtkPlatform::present_window() {
    if (m_window) {
        gtk_window_present(GTK_WINDOW(m_window));
    }
}

void GtkPlatform::report_placement() {
    if (m_window && m_client) {
        m_client->on_window_closing(placement_of(GTK_WINDOW(m_window)));
    }
}

void GtkPlatform::set_zoom(double level) {
    if (m_view) {
        webkit_web_view_set_zoom_level(m_view, level);
    }
}

void GtkPlatform::watch_folder(const std::filesystem::path& folder, std::function<void()> changed) {
    m_watch.reset();
    if (!folder.empty()) {
        m_watch = std::make_unique<FolderWatch>(folder, std::move(changed));
    }
}

void GtkPlatform::create_web_context() {
    // Ephemeral: the page keeps nothing in the web view's own storage (its settings live in the
    // settings file), so no caches or site data are written to disk.
    m_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    if (!m_options.page_scheme.empty()) {
        register_page_scheme(m_context.get(), m_options.page_scheme, *this);
    }
    g_signal_connect(m_context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
    if (m_options.automation == Automation::Allowed) {
        allow_automation(m_context.get(), *this);
    }
    m_content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    register_page_bridge(m_content.get(), *this);
}

void GtkPlatform::create_web_view() {
    GObjectPtr<WebKitSettings> settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), m_options.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);

    const gboolean automated = m_options.automation == Automation::Allowed;
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(),
                                          "user-content-manager", m_content.get(), "settings",
                                          settings.get(), "is-controlled-by-automation", automated,
                                          nullptr));
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    handle_printing(m_view, m_content.get(), *this);
    replace_context_menu(m_view, *this);
    accept_drops(GTK_WIDGET(m_view), *this);
}

void GtkPlatform::open_window(const WindowSpec& window_spec) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(m_window);
    if (m_app) {
        gtk_window_set_application(window, m_app.get());
    }
    gtk_window_set_title(window, window_spec.title.c_str());
    m_window_spec = window_spec;
    size_window(0);
    track_placement(window);

    if (!window_spec.icon.rgba.empty()) {
        // The pixels are static data of the program, so the pixbuf may point at them directly.
        m_icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
            window_spec.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, window_spec.icon.width,
            window_spec.icon.height, window_spec.icon.width * 4, nullptr, nullptr));
        // Also the default icon, so the About box and the dialogs show it too.
        gtk_window_set_default_icon(m_icon.get());
        gtk_window_set_icon(window, m_icon.get());
    }

    m_accels = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    gtk_window_add_accel_group(window, m_accels.get());

    const GdkRGBA background = to_gdk(window_spec.background);
    create_web_view();
    webkit_web_view_set_background_color(m_view, &background);

    m_layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(m_layout), GTK_WIDGET(m_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), m_layout);

    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_window_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroy), this);
    if (!m_options.startup_probe.empty()) {
        start_startup_probe(*this);
    }
    webkit_web_view_load_uri(m_view, window_spec.start_url.c_str());
}

Status GtkPlatform::install_menu(const MenuBar& menu) {
    Result<GObjectPtr<GtkWidget>> bar =
        build_menu_bar(without_items(menu, inert_here), m_accels.get(), *this);
    if (!bar.ok()) {
        return Error{bar.error()};
    }
    gtk_box_pack_start(GTK_BOX(m_layout), bar.value().get(), FALSE, FALSE, 0);
    gtk_widget_show_all(bar.value().get());
    int bar_height = 0;
    gtk_widget_get_preferred_height(bar.value().get(), nullptr, &bar_height);
    size_window(bar_height);
    return std::monostate{};
}

void GtkPlatform::size_window(int menu_height) {
    // The configured sizes are the page's area, as where the menu bar sits outside it; here the
    // bar is inside the window, so the window grows by its height.
    GtkWindow* window = GTK_WINDOW(m_window);
    GdkGeometry limits{};
    limits.min_width = m_window_spec.min_width;
    limits.min_height = m_window_spec.min_height + menu_height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    // A kept place is the whole window's, menu bar included.
    if (m_window_spec.placement) {
        apply_placement(window, *m_window_spec.placement, limits.min_width, limits.min_height);
        return;
    }
    gtk_window_set_default_size(window, m_window_spec.width, m_window_spec.height + menu_height);
    gtk_window_resize(window, m_window_spec.width, m_window_spec.height + menu_height);
}

void GtkPlatform::forget_window() {
    m_window = nullptr;
    m_view = nullptr;
}

void GtkPlatform::quit(int exit_code) {
    m_exit_code = exit_code;
    report_placement();
    m_watch.reset();
    if (GtkWidget* window = std::exchange(m_window, nullptr)) {
        m_view = nullptr;
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_widget_destroy(window);
    }
    if (m_started && m_app) {
        g_application_quit(G_APPLICATION(m_app.get()));
    } else {
        m_quit_requested = true;
    }
}

void GtkPlatform::run_page_script(std::string_view script) {
    if (!m_view) {
        return;
    }
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace qm::gtk

namespace qm {

std::unique_ptr<Platform> make_platform(const PlatformOptions& options) {
    return std::make_unique<gtk::GtkPlatform>(options);
}

}  // namespace qm

#pragma once

// The GTK 3 + WebKit2GTK 4.1 platform: one window whose web view shows the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "gobject_ptr.h"
#include "platform.h"

namespace qm::gtk {

class GtkPlatform final : public Platform {
public:
    explicit GtkPlatform(PlatformOptions options);
    ~GtkPlatform() override;

    int run(PlatformClient& client) override;
    void open_window(const WindowSpec& window_spec) override;
    Status install_menu(const MenuBar& menu) override;
    void quit(int exit_code) override;
    void run_page_script(std::string_view script) override;
    void pick_folder(const std::string& title,
                     std::function<void(std::optional<std::filesystem::path>)> done) override;
    void show_message(const MessageBox& box, std::function<void()> done) override;
    void ask(const QuestionBox& box, std::function<void(bool)> done) override;
    Status open_url(const std::string& url) override;
    void pick_folder_from(const std::string& title, const std::filesystem::path& start,
                          std::function<void(std::optional<std::filesystem::path>)> done) override;
    void set_zoom(double level) override;
    void watch_folder(const std::filesystem::path& folder, std::function<void()> changed) override;

    // The event loop handed the program control: the first time the window is made and shown;
    // later (another start of the program) the window comes to the front and shows `path` when
    // one was given.
    void activate(const std::filesystem::path& path);

    // Brings the window to the front.
    void present_window();

    // Tells the client where the window stands, before it closes.
    void report_placement();

    // The client the event loop reports to; set while run() is active.
    PlatformClient& client() { return *m_client; }
    WebKitWebView* web_view() const { return m_view; }
    GtkWindow* window() const { return m_window ? GTK_WINDOW(m_window) : nullptr; }
    const PlatformOptions& options() const { return m_options; }

    // Whether the main frame has committed its first document, after which it takes no other.
    bool page_shown() const { return m_page_shown; }
    void mark_page_shown() { m_page_shown = true; }

    // The window is being destroyed by GTK; nothing may touch it any more.
    void forget_window();

private:
    void create_web_context();
    void create_web_view();
    // Sizes the window so the page gets the configured size below a menu bar of that height.
    void size_window(int menu_height);

    // Hands this start's path to the window already running under the same identifier.
    void forward_to_running();

    PlatformOptions m_options;
    WindowSpec m_window_spec;
    PlatformClient* m_client = nullptr;
    int m_exit_code = 0;
    bool m_quit_requested = false;
    bool m_page_shown = false;
    bool m_started = false;

    GObjectPtr<GtkApplication> m_app;
    std::unique_ptr<class FolderWatch> m_watch;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitUserContentManager> m_content;
    GObjectPtr<GtkAccelGroup> m_accels;
    GObjectPtr<GdkPixbuf> m_icon;
    GtkWidget* m_window = nullptr;  // owned by GTK as a toplevel until destroyed
    GtkWidget* m_layout = nullptr;  // menu bar above the web view
    WebKitWebView* m_view = nullptr;
};

// Serves the page scheme from the client's page files.
void register_page_scheme(WebKitWebContext* context, const std::string& scheme,
                          GtkPlatform& platform);

// Hands page messages posted to `window.webkit.messageHandlers.qm` to the client.
void register_page_bridge(WebKitUserContentManager* content, GtkPlatform& platform);

// Answers window.print(): the print dialog on the book's paper, or (tests, `print_to`) a PDF file.
void handle_printing(WebKitWebView* view, WebKitUserContentManager* content, GtkPlatform& platform);

// Lets a WebDriver session drive the window's web view.
void allow_automation(WebKitWebContext* context, GtkPlatform& platform);

// Builds the menu bar widget, its shortcuts registered in `accels`; the first failure is the error.
Result<GObjectPtr<GtkWidget>> build_menu_bar(const MenuBar& menu, GtkAccelGroup* accels,
                                             GtkPlatform& platform);

// Evaluates the start-up probe script once the page has loaded (benchmark only).
void start_startup_probe(GtkPlatform& platform);

// Replaces the web view's own context menu with ours: copying and selecting text, opening an
// outside link, copying a link's or an image's address; nothing that moves the page.
void replace_context_menu(WebKitWebView* view, GtkPlatform& platform);

// Takes folders and files dropped from other programs on `target` (the web view) as requests to
// open them.
void accept_drops(GtkWidget* target, GtkPlatform& platform);

// Keeps track of the window's place as the user moves, resizes and maximises it.
void track_placement(GtkWindow* window);

// Where the window stands now (its last unmaximised frame while it is maximised).
WindowPlacement placement_of(GtkWindow* window);

// Puts the window where `placement` says, made to fit this run's monitors; call before showing.
void apply_placement(GtkWindow* window, const WindowPlacement& placement, int min_width,
                     int min_height);

// Full screen on when it is off, off when it is on.
void toggle_full_screen(GtkWindow* window);

}  // namespace qm::gtk

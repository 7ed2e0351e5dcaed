#pragma once

// The desktop layer the shell runs on: the event loop, one window with a web view, its menu bar,
// native dialogs and the URL opener. The shell only sees this interface; the toolkit code lives
// in native/platform/<toolkit>.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json_outline.h"
#include "menu_model.h"
#include "result.h"
#include "window_placement.h"

namespace qm {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Pixels in R, G, B, A byte order, rows from the top, alpha not premultiplied.
struct IconPixels {
    std::span<const std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

struct WindowSpec {
    std::string title;
    int width = 0;  // initial inner size, logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    Rgba background{};  // shown until the page paints
    IconPixels icon;
    std::string start_url;
    // Where the window stood when it last closed, already checked to be sound; nullopt for the
    // system's default place and the initial size.
    std::optional<WindowPlacement> placement;
};

enum class Automation { Off, Allowed };

// What the platform is set up with before its event loop starts.
struct PlatformOptions {
    std::string app_name;  // also the browser name a WebDriver session asks for
    std::string app_version;
    std::string page_scheme;  // custom scheme served from the page files; empty for none
    Automation automation = Automation::Off;
    bool developer_tools = false;
    // A script file evaluated in the page after it loaded, again every few milliseconds until it
    // returns a non-empty string, which is then printed on standard output (start-up benchmark).
    std::filesystem::path startup_probe;
    // Tests only: window.print() writes the page as a PDF to this file instead of asking for a
    // printer (empty: the print dialog).
    std::filesystem::path print_to;
    // One running window per user under this identifier: a later start hands its `open_path`
    // (absolute; empty for none) to the running one and ends. Empty: no such check.
    std::string app_id;
    std::filesystem::path open_path;
};

// A file answered to the web view.
struct ServedFile {
    std::string body;
    std::string content_type;
    std::string content_security_policy;  // sent as the response's header when not empty
};

// How a navigation of the web view came about.
enum class NavigationCause { LinkClick, Other };

enum class NavigationVerdict {
    Allow,          // the web view goes there
    OpenInBrowser,  // handed to the default browser; the web view stays
    Drop,           // nothing happens
};

// Exactly one answer to one page request; destroying it unanswered rejects the request.
class PageReply {
public:
    virtual ~PageReply() = default;

    // Answers with a JSON value, given as its JSON text with its outline where it has one (taken
    // over: a folder's text is megabytes).
    virtual void resolve(OutlinedJson value) = 0;

    // Answers with a failure whose text the page receives unchanged.
    virtual void reject(std::string_view text) = 0;
};

// The shell's side of the platform: called on the main thread from the event loop.
class PlatformClient {
public:
    virtual ~PlatformClient() = default;

    // Called once when the event loop is ready, before it handles any other event.
    virtual void on_ready() = 0;

    // A message the page posted; `page_uri` is the address of the page that sent it.
    virtual void on_page_message(std::string_view page_uri, std::string_view message_json,
                                 std::unique_ptr<PageReply> reply) = 0;

    // An item of our own menu was chosen.
    virtual void on_menu_item(std::string_view id) = 0;

    // Decides where the web view may go.
    virtual NavigationVerdict on_navigation(std::string_view uri, NavigationCause cause) = 0;

    // Answers a request of the web view for the page scheme; nullopt gives the web view an error.
    virtual std::optional<ServedFile> on_page_file(std::string_view uri) = 0;

    // Another start of the program, or a drop on the window, asks to show `path` (absolute);
    // the window has been brought to the front.
    virtual void on_open_request(const std::filesystem::path& path) { (void)path; }

    // The window is about to close, placed as given.
    virtual void on_window_closing(const WindowPlacement& placement) { (void)placement; }
};

enum class MessageKind { None, Info, Warning, Error };

struct MessageBox {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::None;
};

struct QuestionBox {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::None;
    std::string ok_label;
    std::string cancel_label;
};

using Status = Result<std::monostate>;

class Platform {
public:
    virtual ~Platform() = default;

    // Runs the event loop until quit() or the window closes; returns the exit code.
    virtual int run(PlatformClient& client) = 0;

    // Creates the window with its web view and starts loading `window_spec.start_url`; the window
    // shows when the event loop starts.
    virtual void open_window(const WindowSpec& window_spec) = 0;

    // Builds the menu bar and attaches it to the window; the first failure is the error.
    virtual Status install_menu(const MenuBar& menu) = 0;

    // Ends the event loop with `exit_code`.
    virtual void quit(int exit_code) = 0;

    // Runs a script in the page's main frame; its result is dropped.
    virtual void run_page_script(std::string_view script) = 0;

    // Shows the folder picker; `done` gets the chosen folder, or nullopt when cancelled.
    virtual void pick_folder(const std::string& title,
                             std::function<void(std::optional<std::filesystem::path>)> done) = 0;

    // Shows a modal box with one OK button; `done` runs when it closes.
    virtual void show_message(const MessageBox& box, std::function<void()> done) = 0;

    // Shows a modal box with two buttons; `done` gets true for the confirming one.
    virtual void ask(const QuestionBox& box, std::function<void(bool)> done) = 0;

    // Opens an address with the system's default handler.
    virtual Status open_url(const std::string& url) = 0;

    // The folder picker, opening in `start` (an existing folder; empty for the home folder).
    virtual void pick_folder_from(const std::string& title, const std::filesystem::path& start,
                                  std::function<void(std::optional<std::filesystem::path>)> done) {
        (void)start;
        pick_folder(title, std::move(done));
    }

    // Scales the page's content by `level` (1 is the actual size); printing keeps its own size.
    virtual void set_zoom(double level) { (void)level; }

    // Watches the Markdown files directly inside `folder`; `changed` runs once a burst of changes
    // (edits, new files, removals, renames) has settled. An empty folder stops watching; a new
    // folder replaces the last one.
    virtual void watch_folder(const std::filesystem::path& folder, std::function<void()> changed) {
        (void)folder;
        (void)changed;
    }
};

// The platform of this build, set up but with no window yet.
std::unique_ptr<Platform> make_platform(const PlatformOptions& options);

}  // namespace qm

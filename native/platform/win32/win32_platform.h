#pragma once

// The platform on Windows, with the Win32 API: the window, its menu bar with accelerators, the
// dialogs and the URL opener. The web view (WebView2) is not part of it yet; until it is, scripts
// meant for the page go to a sink given at construction (see README.md).

#include <windows.h>
// windows.h names a function MessageBox; here it is platform.h's struct.
#undef MessageBox

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform.h"

namespace qm::win32 {

// Receives each script the shell runs in the page.
using PageScriptSink = std::function<void(std::string_view script)>;

class Win32Platform final : public Platform {
public:
    Win32Platform(PlatformOptions options, PageScriptSink page);
    ~Win32Platform() override;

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

    // The window, or nullptr before open_window() and after it closed.
    HWND window() const { return m_window; }

    // Called by the window procedure.
    LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void run_menu_command(WORD command);
    void run_standard(StandardItem kind);
    void toggle_full_screen();

    PlatformOptions m_options;
    PageScriptSink m_page;
    PlatformClient* m_client = nullptr;
    HWND m_window = nullptr;
    HICON m_icon = nullptr;
    HBRUSH m_background = nullptr;
    HACCEL m_accelerators = nullptr;
    SIZE m_min_size{};  // outer size, device pixels
    AboutData m_about;
    std::map<WORD, std::string> m_command_ids;      // our own items
    std::map<WORD, StandardItem> m_standard_items;  // predefined items
    bool m_full_screen = false;
    WINDOWPLACEMENT m_placement_before_full_screen{};
    int m_exit_code = 0;
};

}  // namespace qm::win32

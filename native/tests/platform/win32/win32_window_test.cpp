// The Windows window without its web view, driven with real keys: the application opens its
// window with title, size and icon, installs the menu bar, and the menu's accelerators reach the
// page (a test double that records the scripts the shell runs in it); closing the window ends
// the program with exit code 0. Needs a display (xvfb-run under Wine).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_config.h"
#include "application.h"
#include "win32_platform.h"

namespace qm {
namespace {

// The keys a reader presses, and the menu event each must send to the page.
struct KeyCase {
    WORD key;
    const char* event;
};
constexpr KeyCase kKeys[] = {
    {'O', "menu:open-folder"},
    {'R', "menu:reload"},
    {'P', "menu:print"},
    {'F', "menu:find"},
};

void press_with_control(WORD key) {
    INPUT inputs[4]{};
    const WORD keys[4] = {VK_CONTROL, key, key, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    ::SendInput(4, inputs, sizeof(INPUT));
}

// Wraps the application: once it is ready, checks the window and presses the keys one after the
// other, each when the event of the one before has arrived; closes the window after the last.
class Driver : public PlatformClient {
public:
    Driver(win32::Win32Platform& platform, Application& application,
           const std::vector<std::string>& scripts)
        : m_platform(platform), m_application(application), m_scripts(scripts) {}

    void on_ready() override {
        m_application.on_ready();
        const HWND window = m_platform.window();
        ASSERT_NE(window, nullptr);
        wchar_t title[128] = {};
        ::GetWindowTextW(window, title, 128);
        EXPECT_STREQ(title, L"Quillmere \u2014 MD Viewer");
        RECT client{};
        ::GetClientRect(window, &client);
        const HDC screen = ::GetDC(nullptr);
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        EXPECT_EQ(client.right, ::MulDiv(1280, dpi, 96));
        EXPECT_EQ(client.bottom, ::MulDiv(800, dpi, 96));
        EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICON), 0) << "the window has its icon";
        const HMENU bar = ::GetMenu(window);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(::GetMenuItemCount(bar), 5);
        MINMAXINFO limits{};
        ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        RECT minimum{0, 0, 720, 500};
        ::AdjustWindowRectEx(&minimum, WS_OVERLAPPEDWINDOW, TRUE, 0);
        EXPECT_GE(limits.ptMinTrackSize.x, minimum.right - minimum.left);
        EXPECT_GE(limits.ptMinTrackSize.y, minimum.bottom - minimum.top);

        // Keys that never arrive end the test with a failure rather than a hang.
        s_window = window;
        ::SetTimer(nullptr, 0, 120'000, [](HWND, UINT, UINT_PTR, DWORD) {
            ADD_FAILURE() << "the key presses did not all arrive within two minutes";
            ::PostMessageW(s_window, WM_CLOSE, 0, 0);
        });
        ::SetForegroundWindow(window);
        ::SetFocus(window);
        press_next();
    }

    void on_page_message(std::string_view uri, std::string_view json,
                         std::unique_ptr<PageReply> reply) override {
        m_application.on_page_message(uri, json, std::move(reply));
    }
    void on_menu_item(std::string_view id) override {
        m_application.on_menu_item(id);
        press_next();
    }
    NavigationVerdict on_navigation(std::string_view uri, NavigationCause cause) override {
        return m_application.on_navigation(uri, cause);
    }
    std::optional<ServedFile> on_page_file(std::string_view uri) override {
        return m_application.on_page_file(uri);
    }

private:
    void press_next() {
        if (m_pressed < std::size(kKeys)) {
            press_with_control(kKeys[m_pressed++].key);
        } else {
            ::PostMessageW(m_platform.window(), WM_CLOSE, 0, 0);
        }
    }

    static inline HWND s_window = nullptr;
    win32::Win32Platform& m_platform;
    Application& m_application;
    const std::vector<std::string>& m_scripts;
    std::size_t m_pressed = 0;
};

TEST(Win32Window, OpensRunsTheMenusAcceleratorsAndExitsZeroWhenClosed) {
    std::vector<std::string> scripts;
    win32::Win32Platform platform(
        PlatformOptions{}, [&scripts](std::string_view script) { scripts.emplace_back(script); });
    Application application(platform, {});
    Driver driver(platform, application, scripts);

    EXPECT_EQ(platform.run(driver), 0);
    EXPECT_EQ(platform.window(), nullptr) << "the window is gone";
    ASSERT_EQ(scripts.size(), std::size(kKeys));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_NE(scripts[i].find(kKeys[i].event), std::string::npos) << scripts[i];
    }
}

}  // namespace
}  // namespace qm

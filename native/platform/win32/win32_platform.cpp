/*
 * Runs the program's single window on Win32, from creation through the message loop to clean-up.
 * The loop first offers each message to the accelerator table and then dispatches it; the window
 * procedure finds the platform object through the window's user data and passes the message on to
 * it. The window handle is null before opening and after destruction, and much of the code tests
 * it for that reason. Leaving the loop goes through quit(), which records the exit code that run()
 * returns.
 */
#include "win32_platform.h"

#include <objbase.h>

#include <utility>
#include <vector>

#include "wide_text.h"

namespace qm::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillmereWindow";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        // The creation parameter is the "this" given to CreateWindowExW. Storing it at WM_NCCREATE
        // lets the messages that follow reach the object.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* platform = reinterpret_cast<Win32Platform*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when there is no object
    // to ask yet.
    if (platform == nullptr) {
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return platform->handle_message(window, message, wparam, lparam);
}

// The icon from straight RGBA rows: a 32-bit top-down DIB in B, G, R, A order, and an empty mask
// (the alpha channel decides).
HICON make_icon(const IconPixels& pixels) {
    // The copy loop below relies on this size: 2 by 2 pixels need exactly 16 bytes. The cast comes
    // first so that the product is formed in size_t.
    if (pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
        return nullptr;
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = pixels.width;
    // A negative height makes the first row the top one, matching the order of the input.
    header.bV5Height = -pixels.height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (color == nullptr) {
        return nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(bits);
    // A pixel with R, G, B, A of 10, 20, 30, 255 is stored as 30, 20, 10, 255. Rows of 32-bit
    // pixels need no padding, so one index runs through the whole image.
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
        out[i] = pixels.rgba[i + 2];
        out[i + 1] = pixels.rgba[i + 1];
        out[i + 2] = pixels.rgba[i];
        out[i + 3] = pixels.rgba[i + 3];
    }
    const HBITMAP mask = ::CreateBitmap(pixels.width, pixels.height, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    // The icon gets its own copies of both bitmaps, which is why they can be deleted at once.
    const HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(color);
    return icon;
}

// Logical pixels to the screen's device pixels.
int scaled(int logical) {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    // At 144 dpi, 800 logical pixels become 800 * 144 / 96 = 1200. A failed query counts as 96
    // dpi, which leaves the size unchanged.
    return ::MulDiv(logical, dpi > 0 ? dpi : 96, 96);
}

}  // namespace

Win32Platform::Win32Platform(PlatformOptions options, PageScriptSink page)
    : m_options(std::move(options)), m_page(std::move(page)) {
    // The folder picker is a COM object that wants a single-threaded apartment.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

Win32Platform::~Win32Platform() {
    // The window goes first, while the icon and the brush it uses still exist. DestroyWindow
    // delivers WM_DESTROY before it returns, so handle_message still runs on this object.
    if (m_window != nullptr) {
        ::DestroyWindow(m_window);
    }
    if (m_accelerators != nullptr) {
        ::DestroyAcceleratorTable(m_accelerators);
    }
    if (m_icon != nullptr) {
        ::DestroyIcon(m_icon);
    }
    if (m_background != nullptr) {
        ::DeleteObject(m_background);
    }
    ::CoUninitialize();
}

int Win32Platform::run(PlatformClient& client) {
    // Set before on_ready, so that menu commands arising during that call already find the client.
    m_client = &client;
    client.on_ready();
    MSG message;
    // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (m_window != nullptr && m_accelerators != nullptr &&
            ::TranslateAcceleratorW(m_window, m_accelerators, &message)) {
            // The key press has already been turned into a WM_COMMAND; dispatching it too would
            // also hand it to the focused control.
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    m_client = nullptr;
    return m_exit_code;
}

void Win32Platform::open_window(const WindowSpec& window_spec) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    m_icon = make_icon(window_spec.icon);
    m_background = ::CreateSolidBrush(
        RGB(window_spec.background.r, window_spec.background.g, window_spec.background.b));
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hIcon = m_icon;
    window_class.hIconSm = m_icon;
    window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = m_background;
    window_class.lpszClassName = kWindowClass;
    ::RegisterClassExW(&window_class);

    // The sizes are of the inner area, as on the other systems; the frame and the menu bar come
    // on top.
    constexpr DWORD style = WS_OVERLAPPEDWINDOW;
    // AdjustWindowRectEx moves the left and top edges below zero, so sizes are taken as
    // differences afterwards. TRUE reserves room for a menu bar, although the menu is installed
    // only once the window exists.
    RECT outer{0, 0, scaled(window_spec.width), scaled(window_spec.height)};
    ::AdjustWindowRectEx(&outer, style, TRUE, 0);
    RECT minimum{0, 0, scaled(window_spec.min_width), scaled(window_spec.min_height)};
    ::AdjustWindowRectEx(&minimum, style, TRUE, 0);
    // Kept as an outer size, since that is what WM_GETMINMAXINFO expects.
    m_min_size = {minimum.right - minimum.left, minimum.bottom - minimum.top};

    // Messages already reach handle_message during this call, before m_window is set; that is why
    // the handler gets the window as a parameter.
    m_window = ::CreateWindowExW(0, kWindowClass, wide_from_utf8(window_spec.title).c_str(), style,
                                 CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                 outer.bottom - outer.top, nullptr, nullptr, instance, this);
    if (m_window != nullptr) {
        ::ShowWindow(m_window, SW_SHOWDEFAULT);
        ::UpdateWindow(m_window);
    }
}

// Only posts the request: the loop ends when it next fetches WM_QUIT, and the caller carries on
// until then.
void Win32Platform::quit(int exit_code) {
    m_exit_code = exit_code;
    ::PostQuitMessage(exit_code);
}

void Win32Platform::run_page_script(std::string_view script) {
    // The sink may be empty, as it is when make_platform creates the object; scripts are then
    // dropped.
    if (m_page) {
        m_page(script);
    }
}

LRESULT Win32Platform::handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // Limits dragging of the frame to the outer minimum size worked out in open_window.
            limits->ptMinTrackSize = {m_min_size.cx, m_min_size.cy};
            return 0;
        }
        case WM_COMMAND:
            // Menu items and accelerators alike.
            if (HIWORD(wparam) == 0 || HIWORD(wparam) == 1) {
                // The high word is 0 for a menu item and 1 for an accelerator; the low word is the
                // command number in both cases.
                run_menu_command(LOWORD(wparam));
                return 0;
            }
            break;
        case WM_DESTROY:
            // Closing the only window ends the program, always with exit code 0.
            m_window = nullptr;
            quit(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Platform::toggle_full_screen() {
    if (m_window == nullptr) {
        return;
    }
    const LONG_PTR style = ::GetWindowLongPtrW(m_window, GWL_STYLE);
    if (!m_full_screen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // GetWindowPlacement needs the length filled in beforehand.
        m_placement_before_full_screen.length = sizeof(WINDOWPLACEMENT);
        if (!::GetWindowPlacement(m_window, &m_placement_before_full_screen) ||
            !::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            // Both queries come before any change, so a failure leaves the window and the flag as
            // they were.
            return;
        }
        ::SetWindowLongPtrW(m_window, GWL_STYLE, style & ~WS_OVERLAPPEDWINDOW);
        // The full monitor area, not the work area, so that the window covers the taskbar too.
        // SWP_FRAMECHANGED is needed in both directions, because a new style takes effect on the
        // frame only when it is recalculated.
        const RECT& area = monitor.rcMonitor;
        ::SetWindowPos(m_window, HWND_TOP, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        ::SetWindowLongPtrW(m_window, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
        ::SetWindowPlacement(m_window, &m_placement_before_full_screen);
        ::SetWindowPos(
            m_window, nullptr, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    m_full_screen = !m_full_screen;
}

}  // namespace qm::win32

namespace qm {

std::unique_ptr<Platform> make_platform(const PlatformOptions& options) {
    return std::make_unique<win32::Win32Platform>(options, nullptr);
}

}  // namespace qm

/*
 * Shows the folder picker, messages and questions as modal Windows dialogs, and hands web
 * addresses to the shell. The dialog methods block until the user has answered and call their
 * callback once, before they return. A question prefers the task dialog, which can carry the
 * caller's button labels, and drops to a plain message box when that is unavailable or fails. The
 * folder picker needs COM initialised on the calling thread, which the platform's constructor sees
 * to.
 */
#include "win32_platform.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "page_policy.h"
#include "wide_text.h"

namespace qm::win32 {

namespace {

// Releases a COM interface at the end of the scope.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // A copy would release the same reference a second time.
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
        }
    }
    T* operator->() const { return m_pointer; }
    // For calls that hand back a new reference. Use it only while the pointer is empty, since a
    // reference already held would be overwritten without a Release.
    T** out() { return &m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T* m_pointer = nullptr;
};

UINT icon_flag(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
            return MB_ICONINFORMATION;
        case MessageKind::Warning:
            return MB_ICONWARNING;
        case MessageKind::Error:
            return MB_ICONERROR;
        case MessageKind::None:
            break;
    }
    return 0;
}

// The TD_ icons are resource numbers dressed as string pointers, so they are neither read as text
// nor freed. Null shows no icon.
PCWSTR task_icon(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
            return TD_INFORMATION_ICON;
        case MessageKind::Warning:
            return TD_WARNING_ICON;
        case MessageKind::Error:
            return TD_ERROR_ICON;
        case MessageKind::None:
            break;
    }
    return nullptr;
}

std::optional<std::filesystem::path> choose_folder(HWND owner, const std::string& title) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the options read before, so that the dialog's defaults stay. FOS_FORCEFILESYSTEM
    // limits the choice to items with a file-system path, which SIGDN_FILESYSPATH asks for below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(wide_from_utf8(title).c_str());
    if (FAILED(dialog->Show(owner))) {
        return std::nullopt;  // cancelled, among others
    }
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.out()))) {
        return std::nullopt;
    }
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
        return std::nullopt;
    }
    // The path object makes its own copy, so the shell's buffer can be freed right after it.
    std::filesystem::path folder(path);
    ::CoTaskMemFree(path);
    return folder;
}

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect is only in version 6 of the common controls, which a program gets through
// its manifest; without it, the question falls back to a box with OK and Cancel.
TaskDialogIndirectFunction task_dialog() {
    // The library is not freed again, so the function pointer stays valid for the caller.
    const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

void Win32Platform::pick_folder(const std::string& title,
                                std::function<void(std::optional<std::filesystem::path>)> done) {
    done(choose_folder(m_window, title));
}

void Win32Platform::show_message(const MessageBox& box, std::function<void()> done) {
    ::MessageBoxW(m_window, wide_from_utf8(box.message).c_str(), wide_from_utf8(box.title).c_str(),
                  MB_OK | icon_flag(box.kind));
    done();
}

void Win32Platform::ask(const QuestionBox& box, std::function<void(bool)> done) {
    const std::wstring title = wide_from_utf8(box.title);
    const std::wstring message = wide_from_utf8(box.message);
    if (const TaskDialogIndirectFunction show = task_dialog()) {
        const std::wstring ok = wide_from_utf8(box.ok_label);
        const std::wstring cancel = wide_from_utf8(box.cancel_label);
        // The buttons and the configuration only point at the strings, which therefore have to
        // live in this scope until the dialog closes.
        const TASKDIALOG_BUTTON buttons[] = {{IDOK, ok.c_str()}, {IDCANCEL, cancel.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = m_window;
        // Cancellation lets Escape and the close box end the dialog; both report IDCANCEL and so
        // answer false.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = title.c_str();
        config.pszMainIcon = task_icon(box.kind);
        config.pszContent = message.c_str();
        config.cButtons = 2;
        config.pButtons = buttons;
        config.nDefaultButton = IDOK;
        int pressed = IDCANCEL;
        // On failure nothing has been reported yet, so going on to the message box still calls the
        // callback just once.
        if (SUCCEEDED(show(&config, &pressed, nullptr, nullptr))) {
            done(pressed == IDOK);
            return;
        }
    }
    // The message box has the system's own button captions; the labels in the question are not
    // used here.
    done(::MessageBoxW(m_window, message.c_str(), title.c_str(),
                       MB_OKCANCEL | icon_flag(box.kind)) == IDOK);
}

Status Win32Platform::open_url(const std::string& url) {
    // The shell checks the address before it asks; checked again here because ShellExecute
    // would just as well start a program.
    if (!is_openable_url(url)) {
        return Error{"address not allowed: " + url};
    }
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        m_window, L"open", wide_from_utf8(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success as a value above 32 and errors as smaller ones: a missing file
    // gives 2, and the message ends in "(2)".
    if (result <= 32) {
        return Error{"the address could not be opened (" + std::to_string(result) + ")"};
    }
    return std::monostate{};
}

}  // namespace qm::win32

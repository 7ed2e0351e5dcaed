/*
 * Builds the window's menu bar and accelerator table from the menu model and carries out the
 * commands they send. Every entry except a separator gets a number, which leads through one of two
 * maps to a client's item id or to a predefined action. A new bar is assembled completely in a
 * builder before the window is touched, so an error leaves the previous menu working. Bar, table
 * and maps belong together and are replaced together, because the numbering starts afresh with
 * each bar. A window must exist before a menu can be installed.
 */
#include "win32_platform.h"

#include <richedit.h>

#include <optional>
#include <string>
#include <vector>

#include "accelerator.h"
#include "wide_text.h"

namespace qm::win32 {

namespace {

// Numbers run on across the submenus of one bar, so each names a single item.
constexpr WORD kFirstCommand = 1000;

// Label (with "&" before the access key) and shortcut of a predefined item, as on the other
// systems; the texts are the menu layer's own, untranslated.
struct StandardLook {
    const wchar_t* label;
    const char* accelerator;
};

// A null accelerator means that no shortcut is shown. The return after the switch covers values
// outside the enumeration.
StandardLook look_of(StandardItem kind) {
    switch (kind) {
        case StandardItem::About:
            return {L"About", nullptr};
        case StandardItem::Services:
            return {L"Services", nullptr};
        case StandardItem::Hide:
            return {L"&Hide", "Ctrl+H"};
        case StandardItem::HideOthers:
            return {L"Hide Others", "Ctrl+Alt+H"};
        case StandardItem::ShowAll:
            return {L"Show All", nullptr};
        case StandardItem::Quit:
            return {L"E&xit", nullptr};
        case StandardItem::CloseWindow:
            return {L"Close", "Alt+F4"};
        case StandardItem::Undo:
            return {L"Undo", "Ctrl+Z"};
        case StandardItem::Redo:
            return {L"Redo", "Ctrl+Y"};
        case StandardItem::Cut:
            return {L"Cu&t", "Ctrl+X"};
        case StandardItem::Copy:
            return {L"&Copy", "Ctrl+C"};
        case StandardItem::Paste:
            return {L"&Paste", "Ctrl+V"};
        case StandardItem::SelectAll:
            return {L"Select &All", "Ctrl+A"};
        case StandardItem::ToggleFullScreen:
            return {L"Toggle Full Screen", nullptr};
        case StandardItem::Minimize:
            return {L"&Minimize", "Ctrl+M"};
        case StandardItem::Maximize:
            return {L"Ma&ximize", nullptr};
    }
    return {L"", nullptr};
}

// The clipboard and undo items act on the focused control; the system already gives them their
// keys there (the web view will too), so they are shown but not added to the table. Alt+F4 is
// the system's own as well.
bool key_is_the_systems(StandardItem kind) {
    switch (kind) {
        case StandardItem::Undo:
        case StandardItem::Redo:
        case StandardItem::Cut:
        case StandardItem::Copy:
        case StandardItem::Paste:
        case StandardItem::SelectAll:
        case StandardItem::CloseWindow:
            return true;
        default:
            return false;
    }
}

// Collects the result for one menu bar. Nothing here reaches the platform until install_menu has
// succeeded with every entry.
struct MenuBuilder {
    std::vector<ACCEL> accelerators;
    std::map<WORD, std::string> command_ids;
    std::map<WORD, StandardItem> standard_items;
    WORD next = kFirstCommand;

    Status add(HMENU menu, const MenuEntry& entry) {
        if (std::holds_alternative<Separator>(entry)) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            return std::monostate{};
        }
        // Separators have returned by now and use up no number: a command, a separator and a
        // predefined item get 1000, none and 1001.
        const WORD command = next++;
        std::wstring label;
        std::optional<Accelerator> accelerator;
        bool in_table = true;
        if (const auto* item = std::get_if<CommandItem>(&entry)) {
            command_ids[command] = item->id;
            label = wide_from_utf8(item->label);
            if (!item->accelerator.empty()) {
                accelerator = parse_accelerator(item->accelerator);
                // An unreadable shortcut from the model fails the whole menu instead of quietly
                // losing the key. An empty text just means no shortcut.
                if (!accelerator) {
                    return Error{"invalid accelerator: " + item->accelerator};
                }
            }
        } else {
            const auto& predefined = std::get<PredefinedItem>(entry);
            standard_items[command] = predefined.kind;
            const StandardLook look = look_of(predefined.kind);
            // The model may replace the label only; the shortcut still comes from look_of.
            label = predefined.label.empty() ? std::wstring(look.label)
                                             : wide_from_utf8(predefined.label);
            if (look.accelerator) {
                accelerator = parse_accelerator(look.accelerator);
            }
            in_table = !key_is_the_systems(predefined.kind);
        }
        if (accelerator) {
            // The tab makes Windows set the shortcut in its own column: "Open\tCtrl+O".
            label += L"\t" + accelerator->text;
            if (in_table) {
                // With the same command number, the key press arrives as the same WM_COMMAND
                // number as a click on the item.
                accelerators.push_back(ACCEL{accelerator->flags, accelerator->key, command});
            }
        }
        ::AppendMenuW(menu, MF_STRING, command, label.c_str());
        return std::monostate{};
    }
};

}  // namespace

Status Win32Platform::install_menu(const MenuBar& menu) {
    if (m_window == nullptr) {
        return Error{"no window"};
    }
    MenuBuilder builder;
    const HMENU bar = ::CreateMenu();
    for (const Submenu& submenu : menu.menus) {
        // The submenu is attached to the bar before it is filled, so that destroying the bar on an
        // error also frees the submenu being built.
        const HMENU items = ::CreatePopupMenu();
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items),
                      wide_from_utf8(submenu.label).c_str());
        for (const MenuEntry& entry : submenu.entries) {
            if (Status added = builder.add(items, entry); !added.ok()) {
                ::DestroyMenu(bar);  // with every submenu attached so far
                return added;
            }
        }
    }
    const HACCEL table = ::CreateAcceleratorTableW(builder.accelerators.data(),
                                                   static_cast<int>(builder.accelerators.size()));
    // An empty list yields no table either, and that is no error: the menu simply has no keys of
    // its own.
    if (table == nullptr && !builder.accelerators.empty()) {
        ::DestroyMenu(bar);
        return Error{"the accelerator table could not be made"};
    }
    // SetMenu does not destroy the menu it replaces, so the old handle is fetched first and
    // destroyed once it is detached.
    const HMENU previous = ::GetMenu(m_window);
    ::SetMenu(m_window, bar);
    if (previous != nullptr) {
        ::DestroyMenu(previous);
    }
    ::DrawMenuBar(m_window);
    if (m_accelerators != nullptr) {
        ::DestroyAcceleratorTable(m_accelerators);
    }
    // From here on run() translates keys with the new table. The maps must change with it: number
    // 1000 may now stand for another item.
    m_accelerators = table;
    m_command_ids = std::move(builder.command_ids);
    m_standard_items = std::move(builder.standard_items);
    m_about = menu.about;
    return std::monostate{};
}

// A number is in one of the two maps at most, since the builder enters each in just one. Unknown
// numbers are ignored, and client items have an effect only while run() has a client set.
void Win32Platform::run_menu_command(WORD command) {
    if (const auto own = m_command_ids.find(command); own != m_command_ids.end()) {
        if (m_client != nullptr) {
            m_client->on_menu_item(own->second);
        }
    } else if (const auto standard = m_standard_items.find(command);
               standard != m_standard_items.end()) {
        run_standard(standard->second);
    }
}

void Win32Platform::run_standard(StandardItem kind) {
    // The editing commands go to whichever control has the keyboard focus on this thread; without
    // one they do nothing.
    const HWND focus = ::GetFocus();
    auto edit = [focus](UINT message) {
        if (focus != nullptr) {
            ::SendMessageW(focus, message, 0, 0);
        }
    };
    switch (kind) {
        case StandardItem::About: {
            const std::string text =
                m_about.name + " " + m_about.version + "\n\n" + m_about.legal_notice;
            ::MessageBoxW(m_window, wide_from_utf8(text).c_str(),
                          wide_from_utf8(m_about.name).c_str(), MB_OK | MB_ICONINFORMATION);
            break;
        }
        // Hiding has no counterpart of its own here and minimises the window as well.
        case StandardItem::Hide:
        case StandardItem::Minimize:
            if (m_window != nullptr) {
                ::ShowWindow(m_window, SW_MINIMIZE);
            }
            break;
        case StandardItem::Maximize:
            if (m_window != nullptr) {
                ::ShowWindow(m_window, SW_MAXIMIZE);
            }
            break;
        case StandardItem::Quit:
            quit(0);
            break;
        case StandardItem::CloseWindow:
            // Posted, not sent, so the window closes only after the current command has been
            // handled, by the same message as its close box.
            if (m_window != nullptr) {
                ::PostMessageW(m_window, WM_CLOSE, 0, 0);
            }
            break;
        case StandardItem::Undo:
            edit(WM_UNDO);
            break;
        case StandardItem::Redo:
            // Redo is a rich edit message; plain edit controls know only undo.
            edit(EM_REDO);
            break;
        case StandardItem::Cut:
            edit(WM_CUT);
            break;
        case StandardItem::Copy:
            edit(WM_COPY);
            break;
        case StandardItem::Paste:
            edit(WM_PASTE);
            break;
        case StandardItem::SelectAll:
            // A selection from 0 to -1 covers the whole text.
            if (focus != nullptr) {
                ::SendMessageW(focus, EM_SETSEL, 0, -1);
            }
            break;
        case StandardItem::ToggleFullScreen:
            toggle_full_screen();
            break;
        // These do nothing here; naming them keeps the switch complete without a default.
        case StandardItem::Services:
        case StandardItem::HideOthers:
        case StandardItem::ShowAll:
            break;
    }
}

}  // namespace qm::win32

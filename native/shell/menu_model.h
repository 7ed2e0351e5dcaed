#pragma once

// The menu bar as plain data: the shell decides what it holds, the platform layer draws it.

#include <string>
#include <variant>
#include <vector>

namespace qm {

// Items whose label, shortcut and action belong to the menu layer.
enum class StandardItem {
    About,
    Services,
    Hide,
    HideOthers,
    ShowAll,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Maximize,
};

// An item of our own: choosing it reports `id` to the shell.
struct CommandItem {
    std::string id;
    std::string label;
    std::string accelerator;  // "CmdOrCtrl+O" style (Ctrl on Linux and Windows), empty for none
};

// A predefined item; `label` replaces the menu layer's own label when it is not empty.
struct PredefinedItem {
    StandardItem kind;
    std::string label;
};

struct Separator {};

using MenuEntry = std::variant<CommandItem, PredefinedItem, Separator>;

struct Submenu {
    std::string label;
    std::vector<MenuEntry> entries;
};

// What the About box shows; every other field of the box stays empty.
struct AboutData {
    std::string name;
    std::string version;
    std::string legal_notice;
};

struct MenuBar {
    std::vector<Submenu> menus;
    AboutData about;
};

// The application's menu bar: application menu, "ファイル", "編集", "表示", "ウィンドウ".
MenuBar build_app_menu();

}  // namespace qm

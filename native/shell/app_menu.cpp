/*
 * Builds the whole menu bar as plain data, without touching the platform. Items are either
 * predefined ones, named by a StandardItem, or commands with an id, a label and a shortcut.
 * Application installs the result during its setup and later passes the id of a chosen command to
 * the page as an event.
 */
#include <string>

#include "app_config.h"
#include "menu_model.h"

namespace qm {

namespace {

// The label stays empty unless given; About is the one item here that sets its own.
PredefinedItem predefined(StandardItem kind, std::string label = {}) {
    return PredefinedItem{kind, std::move(label)};
}

}  // namespace

MenuBar build_app_menu() {
    const std::string product(PRODUCT_NAME);

    Submenu app_menu{product,
                     {
                         predefined(StandardItem::About, product + " について"),
                         Separator{},
                         predefined(StandardItem::Services),
                         Separator{},
                         predefined(StandardItem::Hide),
                         predefined(StandardItem::HideOthers),
                         predefined(StandardItem::ShowAll),
                         Separator{},
                         predefined(StandardItem::Quit),
                     }};

    // The ids double as the names of the events the page subscribes to.
    const CommandItem open_folder{"menu:open-folder", "フォルダを開く…", "CmdOrCtrl+O"};
    // Renaming an id also means changing the page's subscription, and an id that is not a valid
    // event name is dropped by Application::on_menu_item.
    const CommandItem reload{"menu:reload", "再読込", "CmdOrCtrl+R"};
    const CommandItem print{"menu:print", "印刷…", "CmdOrCtrl+P"};
    const CommandItem manual{"menu:manual", "取扱説明書を開く", ""};
    const CommandItem check_update{"menu:check-update", "更新を確認…", ""};
    const CommandItem find{"menu:find", "検索…", "CmdOrCtrl+F"};
    // Plus is spelled out because the + sign itself joins the parts of a shortcut.
    const CommandItem zoom_in{"menu:zoom-in", "拡大", "CmdOrCtrl+Plus"};
    const CommandItem zoom_out{"menu:zoom-out", "縮小", "CmdOrCtrl+-"};
    const CommandItem zoom_reset{"menu:zoom-reset", "実際のサイズ", "CmdOrCtrl+0"};

    Submenu file_menu{"ファイル",
                      {
                          open_folder,
                          reload,
                          Separator{},
                          print,
                          Separator{},
                          manual,
                          check_update,
                          Separator{},
                          predefined(StandardItem::CloseWindow),
                      }};

    // The predefined items carry no id; find is the one entry in this menu that reaches the page
    // as an event.
    Submenu edit_menu{"編集",
                      {
                          predefined(StandardItem::Undo),
                          predefined(StandardItem::Redo),
                          Separator{},
                          predefined(StandardItem::Cut),
                          predefined(StandardItem::Copy),
                          predefined(StandardItem::Paste),
                          predefined(StandardItem::SelectAll),
                          Separator{},
                          find,
                      }};

    // The zoom items only send events; the zoom itself changes when set_zoom in DesktopServices is
    // called.
    Submenu view_menu{"表示",
                      {
                          zoom_in,
                          zoom_out,
                          zoom_reset,
                          Separator{},
                          predefined(StandardItem::ToggleFullScreen),
                      }};

    Submenu window_menu{"ウィンドウ",
                        {
                            predefined(StandardItem::Minimize),
                            predefined(StandardItem::Maximize),
                        }};

    // The submenus are moved from and must not be used after this. The name is still intact
    // because the first submenu took a copy. The constants are string views, which do not turn
    // into std::string implicitly, hence the explicit conversions.
    return MenuBar{
        {std::move(app_menu), std::move(file_menu), std::move(edit_menu), std::move(view_menu),
         std::move(window_menu)},
        AboutData{product, std::string(APP_VERSION), std::string(LEGAL_NOTICE)},
    };
}

}  // namespace qm

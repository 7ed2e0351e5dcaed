/*
 * Builds the application menu and compares it, menu by menu, with the expected text. The describe
 * function flattens a submenu into one line per entry, so a whole menu can be checked in a single
 * comparison that covers order, labels, shortcuts and separators. The first test fixes the order
 * of the menus, and the others rely on it when they pick a menu by index. Items that send events
 * to the page also have their ids checked against the rule for event names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_model.h"
#include "page_policy.h"

namespace qm {
namespace {

// One line per entry: the id and accelerator of our items, "-" for a separator, "std:<n>" for a
// predefined item with its given label.
std::vector<std::string> describe(const Submenu& menu) {
    // The three parts of a command are joined by single spaces even when the accelerator is empty,
    // so an item without a shortcut ends in a space, as in "menu:manual 取扱説明書を開く ". Expected lines
    // must keep that trailing space.
    std::vector<std::string> lines;
    for (const MenuEntry& entry : menu.entries) {
        if (const auto* item = std::get_if<CommandItem>(&entry)) {
            lines.push_back(item->id + " " + item->label + " " + item->accelerator);
        } else if (const auto* standard = std::get_if<PredefinedItem>(&entry)) {
            // The label is added only when there is one: About gives its number followed by its
            // label, while Quit gives the number alone.
            lines.push_back("std:" + std::to_string(static_cast<int>(standard->kind)) +
                            (standard->label.empty() ? "" : " " + standard->label));
        } else {
            // Whatever is neither a command nor a predefined item lands here, so a new kind of
            // entry would show up as a separator until it gets a branch of its own.
            lines.push_back("-");
        }
    }
    return lines;
}

// Builds the line that describe gives for a predefined item without a label. Both take the number
// from the enum, so reordering its values does not break the expected lists.
std::string std_item(StandardItem kind) {
    return "std:" + std::to_string(static_cast<int>(kind));
}

TEST(AppMenu, HasTheFiveMenusInOrder) {
    const MenuBar bar = build_app_menu();
    std::vector<std::string> labels;
    for (const Submenu& menu : bar.menus) {
        labels.push_back(menu.label);
    }
    // This order is what gives the indexes used below their meaning: 0 application, 1 file, 2
    // edit, 3 view and 4 window. Inserting a menu shifts the ones after it.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Quillmere", "ファイル", "編集", "表示", "ウィンドウ"}));
    EXPECT_EQ(bar.about.name, "Quillmere");
    EXPECT_EQ(bar.about.version, QM_APP_VERSION);
}

TEST(AppMenu, FileMenuSendsTheFiveEventsWithTheirShortcuts) {
    const MenuBar bar = build_app_menu();
    EXPECT_EQ(describe(bar.menus[1]), (std::vector<std::string>{
                                          "menu:open-folder フォルダを開く… CmdOrCtrl+O",
                                          "menu:reload 再読込 CmdOrCtrl+R",
                                          "-",
                                          "menu:print 印刷… CmdOrCtrl+P",
                                          "-",
                                          "menu:manual 取扱説明書を開く ",
                                          "menu:check-update 更新を確認… ",
                                          "-",
                                          std_item(StandardItem::CloseWindow),
                                      }));
    // An id that is no valid event name would be dropped without a word.
    for (const MenuEntry& entry : bar.menus[1].entries) {
        // Separators and predefined items carry no event id, so they are passed over.
        if (const auto* item = std::get_if<CommandItem>(&entry)) {
            EXPECT_TRUE(is_valid_event_name(item->id)) << item->id;
        }
    }
}

TEST(AppMenu, PredefinedItemsStandWhereTheyBelong) {
    const MenuBar bar = build_app_menu();
    // About is the one predefined item in these lists with a label of its own, so its text is
    // appended to the expected line.
    EXPECT_EQ(describe(bar.menus[0]),
              (std::vector<std::string>{
                  std_item(StandardItem::About) + " Quillmere について", "-",
                  std_item(StandardItem::Services), "-", std_item(StandardItem::Hide),
                  std_item(StandardItem::HideOthers), std_item(StandardItem::ShowAll), "-",
                  std_item(StandardItem::Quit)}));
    EXPECT_EQ(describe(bar.menus[3]), (std::vector<std::string>{
                                          "menu:zoom-in 拡大 CmdOrCtrl+Plus",
                                          "menu:zoom-out 縮小 CmdOrCtrl+-",
                                          "menu:zoom-reset 実際のサイズ CmdOrCtrl+0",
                                          "-",
                                          std_item(StandardItem::ToggleFullScreen),
                                      }));
    EXPECT_EQ(describe(bar.menus[4]), (std::vector<std::string>{std_item(StandardItem::Minimize),
                                                                std_item(StandardItem::Maximize)}));
}

TEST(AppMenu, EditMenuEndsWithFindAfterASeparator) {
    const MenuBar bar = build_app_menu();
    EXPECT_EQ(
        describe(bar.menus[2]),
        (std::vector<std::string>{std_item(StandardItem::Undo), std_item(StandardItem::Redo), "-",
                                  std_item(StandardItem::Cut), std_item(StandardItem::Copy),
                                  std_item(StandardItem::Paste), std_item(StandardItem::SelectAll),
                                  "-", "menu:find 検索… CmdOrCtrl+F"}));
    // std::get throws if the last entry is not a command, so Find has to stay at the end of the
    // menu for the name check to run.
    const auto& find = std::get<CommandItem>(bar.menus[2].entries.back());
    EXPECT_TRUE(is_valid_event_name(find.id));
}

}  // namespace
}  // namespace qm

#include "menu_tidy.h"

namespace qm {

MenuBar without_items(const MenuBar& menu, const std::function<bool(StandardItem)>& drop) {
    MenuBar tidy{{}, menu.about};
    for (const Submenu& submenu : menu.menus) {
        Submenu kept{submenu.label, {}};
        for (const MenuEntry& entry : submenu.entries) {
            if (const auto* item = std::get_if<PredefinedItem>(&entry); item && drop(item->kind)) {
                continue;
            }
            const bool separator = std::holds_alternative<Separator>(entry);
            if (separator &&
                (kept.entries.empty() || std::holds_alternative<Separator>(kept.entries.back()))) {
                continue;
            }
            kept.entries.push_back(entry);
        }
        if (!kept.entries.empty() && std::holds_alternative<Separator>(kept.entries.back())) {
            kept.entries.pop_back();
        }
        tidy.menus.push_back(std::move(kept));
    }
    return tidy;
}

}  // namespace qm

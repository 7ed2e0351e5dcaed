#pragma once

// Menus without the items a desktop cannot act on.

#include <functional>

#include "menu_model.h"

namespace qm {

// `menu` without the predefined items for which `drop` is true; separators left at the start or
// the end of a menu, or next to another separator, go too.
MenuBar without_items(const MenuBar& menu, const std::function<bool(StandardItem)>& drop);

}  // namespace qm

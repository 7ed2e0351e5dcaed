/*
 * Turns the toolkit-neutral menu description into a GTK menu bar and carries out what its items
 * ask for. build_menu_bar walks the submenus and lets build_entry make one widget per entry. A
 * command item carries an id that goes to the client, while a predefined item carries a
 * StandardAction that run_standard applies to the window or the web view. Shortcuts land in the
 * caller's accelerator group, which open_window attaches to the window before install_menu fills
 * it. The first shortcut that cannot be registered ends the build with an error.
 */
#include <string>
#include <vector>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

// Label (with "_" before the access key), shortcut in GTK's syntax, and action of a predefined
// item; the texts are the menu layer's own, untranslated.
struct StandardLook {
    const char* label;
    // Null means the item has no shortcut; build_entry then skips add_accelerator.
    const char* accelerator;
};

// These labels are a fallback: build_entry uses one only when the predefined item brings no label
// of its own, but the shortcut applies either way.
StandardLook look_of(StandardItem kind) {
    switch (kind) {
        case StandardItem::About:
            return {"About", nullptr};
        case StandardItem::Services:
            return {"Services", nullptr};
        case StandardItem::Hide:
            return {"_Hide", "<Control>h"};
        case StandardItem::HideOthers:
            return {"Hide Others", "<Control><Alt>h"};
        case StandardItem::ShowAll:
            return {"Show All", nullptr};
        case StandardItem::Quit:
            return {"_Exit", nullptr};
        case StandardItem::CloseWindow:
            return {"Close", "<Alt>F4"};
        case StandardItem::Undo:
            return {"Undo", "<Control>z"};
        case StandardItem::Redo:
            return {"Redo", "<Control>y"};
        case StandardItem::Cut:
            return {"Cu_t", "<Control>x"};
        case StandardItem::Copy:
            return {"_Copy", "<Control>c"};
        case StandardItem::Paste:
            return {"_Paste", "<Control>v"};
        case StandardItem::SelectAll:
            return {"Select _All", "<Control>a"};
        case StandardItem::ToggleFullScreen:
            return {"Toggle Full Screen", "F11"};
        case StandardItem::Minimize:
            return {"_Minimize", "<Control>m"};
        case StandardItem::Maximize:
            return {"Ma_ximize", nullptr};
    }
    // Reached only by a value outside the enumerators above, since each of those returns from the
    // switch.
    return {"", nullptr};
}

// "CmdOrCtrl+O" -> "<Control>o"; empty when the text is no accelerator we know how to write.
std::string gtk_accelerator(std::string_view accelerator) {
    constexpr std::string_view prefix = "CmdOrCtrl+";
    if (!accelerator.starts_with(prefix)) {
        return {};
    }
    const std::string_view key = accelerator.substr(prefix.size());
    // GTK's parser knows keys by name, so the two signs have to be spelled out as "plus" and
    // "minus".
    if (key == "Plus") {
        return "<Control>plus";
    }
    if (key == "-") {
        return "<Control>minus";
    }
    // The size test comes first because front() needs a non-empty key, and "CmdOrCtrl+" alone
    // leaves none. Longer keys are refused too: "CmdOrCtrl+Shift+O" leaves "Shift+O", seven
    // characters, and yields the empty result that build_entry reports as an error.
    if (key.size() != 1 || !g_ascii_isalnum(key.front())) {
        return {};
    }
    return std::string("<Control>") + static_cast<char>(g_ascii_tolower(key.front()));
}

// Keys that do the same as a shown shortcut: "+" is typed with Shift on most layouts, so the
// unshifted key beside it counts too, and so do the keypad's.
std::vector<std::string> same_keys_as(const std::string& accelerator) {
    // The match is on the exact text, so these spellings must stay in step with what
    // gtk_accelerator returns: "CmdOrCtrl+Plus" becomes "<Control>plus" and gains three extra
    // keys.
    if (accelerator == "<Control>plus") {
        return {"<Control>equal", "<Control><Shift>equal", "<Control>KP_Add"};
    }
    if (accelerator == "<Control>minus") {
        return {"<Control>KP_Subtract"};
    }
    if (accelerator == "<Control>0") {
        return {"<Control>KP_0"};
    }
    return {};
}

Status add_accelerator(GtkWidget* item, const std::string& accelerator, GtkAccelGroup* accels) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
    // GTK reports text it cannot parse by setting the key to 0, not through an error value.
    if (key == 0) {
        return Error{"invalid accelerator: " + accelerator};
    }
    // Only the main shortcut is flagged visible, so the label shows that one; the equivalents
    // below activate the item without being displayed.
    gtk_widget_add_accelerator(item, "activate", accels, key, modifiers, GTK_ACCEL_VISIBLE);
    for (const std::string& same : same_keys_as(accelerator)) {
        gtk_accelerator_parse(same.c_str(), &key, &modifiers);
        // An equivalent that does not parse is skipped, since the main shortcut is registered by
        // now.
        if (key != 0) {
            gtk_widget_add_accelerator(item, "activate", accels, key, modifiers, GtkAccelFlags{});
        }
    }
    return std::monostate{};
}

void show_about(GtkPlatform& platform, const AboutData& about) {
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* box = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(box, about.name.c_str());
    gtk_about_dialog_set_version(box, about.version.c_str());
    gtk_about_dialog_set_copyright(box, about.legal_notice.c_str());
    if (GtkWindow* parent = platform.window()) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Closing the dialog's window also emits "response", so the dialog is destroyed however it is
    // dismissed. No nested loop runs here: the function returns while the dialog is still open.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

void run_standard(GtkPlatform& platform, StandardItem kind, const AboutData& about) {
    // Both are looked up at each activation, not stored with the item, because forget_window and
    // quit set them to null.
    GtkWindow* window = platform.window();
    WebKitWebView* view = platform.web_view();
    auto edit = [view](const char* command) {
        if (view) {
            webkit_web_view_execute_editing_command(view, command);
        }
    };
    switch (kind) {
        case StandardItem::About:
            show_about(platform, about);
            break;
        // GTK has no application-wide hiding; the one window is minimised instead.
        case StandardItem::Hide:
        case StandardItem::Minimize:
            if (window) {
                gtk_window_iconify(window);
            }
            break;
        case StandardItem::Maximize:
            if (window) {
                gtk_window_maximize(window);
            }
            break;
        case StandardItem::Quit:
            platform.quit(0);
            break;
        case StandardItem::CloseWindow:
            // Goes through "delete-event", where the placement is reported, and then "destroy",
            // which quits with code 0. Destroying the window directly would skip the report, as
            // forget_window has cleared the pointer by the time quit runs.
            if (window) {
                gtk_window_close(window);
            }
            break;
        case StandardItem::Undo:
            edit(WEBKIT_EDITING_COMMAND_UNDO);
            break;
        case StandardItem::Redo:
            edit(WEBKIT_EDITING_COMMAND_REDO);
            break;
        case StandardItem::Cut:
            edit(WEBKIT_EDITING_COMMAND_CUT);
            break;
        case StandardItem::Copy:
            edit(WEBKIT_EDITING_COMMAND_COPY);
            break;
        case StandardItem::Paste:
            edit(WEBKIT_EDITING_COMMAND_PASTE);
            break;
        case StandardItem::SelectAll:
            edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
            break;
        case StandardItem::ToggleFullScreen:
            if (window) {
                toggle_full_screen(window);
            }
            break;
        // Not shown on this desktop (see install_menu); nothing to do.
        case StandardItem::Services:
        case StandardItem::HideOthers:
        case StandardItem::ShowAll:
            break;
    }
}

// Per-item data of a predefined item, owned by the item widget.
struct StandardAction {
    // Not owned; the platform must outlive the menu item.
    GtkPlatform* platform;
    StandardItem kind;
    // A copy, so the About box does not depend on the MenuBar that was passed in for building.
    AboutData about;
};

void on_standard_activate(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<StandardAction*>(data);
    run_standard(*action->platform, action->kind, action->about);
}

void on_command_activate(GtkMenuItem* item, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    // The key must match the one build_entry stores the id under. The id sits on the widget
    // because the handler's data pointer already carries the platform.
    const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), "qm-id"));
    if (id) {
        platform.client().on_menu_item(*id);
    }
}

using Widget = GObjectPtr<GtkWidget>;

// The widget stays in an owning pointer throughout, so an early error return releases it together
// with the data attached to it.
Result<Widget> build_entry(const MenuEntry& entry, const AboutData& about, GtkAccelGroup* accels,
                           GtkPlatform& platform) {
    if (std::holds_alternative<Separator>(entry)) {
        return Widget::adopt(gtk_separator_menu_item_new());
    }
    if (const auto* command = std::get_if<CommandItem>(&entry)) {
        // Made without mnemonics, so an underscore in a command's label is shown as it is.
        Widget owned = Widget::adopt(gtk_menu_item_new_with_label(command->label.c_str()));
        GtkWidget* item = owned.get();
        // The item owns this heap copy of the id and deletes it through the callback when the item
        // is finalized.
        g_object_set_data_full(G_OBJECT(item), "qm-id", new std::string(command->id),
                               [](gpointer id) { delete static_cast<std::string*>(id); });
        g_signal_connect(item, "activate", G_CALLBACK(on_command_activate), &platform);
        if (!command->accelerator.empty()) {
            const std::string accelerator = gtk_accelerator(command->accelerator);
            // Two steps can fail: translating the text to GTK's syntax, where the error quotes it
            // as the menu wrote it, and parsing the result.
            Status added = accelerator.empty()
                               ? Status(Error{"invalid accelerator: " + command->accelerator})
                               : add_accelerator(item, accelerator, accels);
            if (!added.ok()) {
                return Error{added.error()};
            }
        }
        return owned;
    }
    const auto& predefined = std::get<PredefinedItem>(entry);
    const StandardLook look = look_of(predefined.kind);
    // Only the built-in label treats "_" as the access key marker: "Cu_t" underlines the t. A
    // label supplied by the menu is taken literally.
    Widget owned = Widget::adopt(predefined.label.empty()
                                     ? gtk_menu_item_new_with_mnemonic(look.label)
                                     : gtk_menu_item_new_with_label(predefined.label.c_str()));
    GtkWidget* item = owned.get();
    auto* action = new StandardAction{&platform, predefined.kind, about};
    // From here the signal connection owns the action and deletes it when the handler goes away,
    // which also covers the error return below.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_standard_activate), action,
        [](gpointer data, GClosure*) { delete static_cast<StandardAction*>(data); },
        GConnectFlags{});
    if (look.accelerator) {
        if (Status added = add_accelerator(item, look.accelerator, accels); !added.ok()) {
            return Error{added.error()};
        }
    }
    return owned;
}

}  // namespace

Result<GObjectPtr<GtkWidget>> build_menu_bar(const MenuBar& menu, GtkAccelGroup* accels,
                                             GtkPlatform& platform) {
    // The bar is owned here until it is complete, so a failure leaves no partial menu behind.
    auto bar = Widget::adopt(gtk_menu_bar_new());
    for (const Submenu& submenu : menu.menus) {
        // New widgets start with a floating reference that their parent takes over, so the raw
        // pointers need no unref: the bar owns the top item, which owns its menu. Both are
        // attached before any entry is built, so an error return frees them with the bar.
        GtkWidget* top = gtk_menu_item_new_with_label(submenu.label.c_str());
        GtkWidget* items = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(items), accels);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar.get()), top);
        for (const MenuEntry& entry : submenu.entries) {
            Result<Widget> item = build_entry(entry, menu.about, accels, platform);
            if (!item.ok()) {
                return Error{item.error()};
            }
            // The menu takes its own reference, so the item survives when the Result drops its one
            // at the end of this pass.
            gtk_menu_shell_append(GTK_MENU_SHELL(items), item.value().get());
        }
    }
    return bar;
}

}  // namespace qm::gtk

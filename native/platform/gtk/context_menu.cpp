/*
 * Replaces the web view's context menu with a short Japanese one, rebuilt on every request from
 * what lies under the pointer. Editing fields get the editing commands and nothing else; elsewhere
 * link, image and selection entries are combined. Stock entries are carried out by WebKit, while
 * the others run closures that hold their own copy of the address, because they are chosen after
 * the handler has returned.
 */
#include <string>

#include "app_config.h"
#include "gtk_platform.h"
#include "link_address.h"
#include "page_policy.h"

namespace qm::gtk {

namespace {

void copy_text(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                           static_cast<gint>(text.size()));
}

// An item that runs `action` when chosen; the menu owns the item, the item its action.
template <class Action>
void append_action(WebKitContextMenu* menu, const char* name, const char* label, Action action) {
    GSimpleAction* simple = g_simple_action_new(name, nullptr);
    auto* owned = new Action(std::move(action));
    // The heap copy of the action lives as long as the signal connection; the destroy callback
    // deletes it when the GSimpleAction goes away.
    g_signal_connect_data(
        simple, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
            (*static_cast<Action*>(data))();
        }),
        owned, [](gpointer data, GClosure*) { delete static_cast<Action*>(data); },
        GConnectFlags{});
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(simple), label, nullptr));
    g_object_unref(simple);
}

void append_stock(WebKitContextMenu* menu, WebKitContextMenuAction action, const char* label) {
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_stock_action_with_label(action, label));
}

// Skipped while the menu is empty, so a menu never starts with a line.
void append_separator(WebKitContextMenu* menu) {
    if (webkit_context_menu_get_n_items(menu) > 0) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    // Drops WebKit's proposed entries; what is appended below is the whole menu.
    webkit_context_menu_remove_all(menu);
    const guint context = webkit_hit_test_result_get_context(hit);

    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE) {
        append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_CUT, "切り取り");
        append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_COPY, "コピー");
        append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_PASTE, "貼り付け");
        append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "すべて選択");
        // FALSE lets WebKit show the menu as filled here; TRUE would suppress it.
        return FALSE;
    }
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK) {
        const std::string uri = webkit_hit_test_result_get_link_uri(hit);
        // Links inside the book move the page; only outside addresses are opened, elsewhere.
        if (is_openable_url(uri)) {
            append_action(menu, "qm-open-link", "リンクを開く",
                          [&platform, uri] { (void)platform.open_url(uri); });
        }
        append_action(menu, "qm-copy-link", "リンクのアドレスをコピー",
                      [address = address_for_copy(uri, PAGE_ORIGIN)] { copy_text(address); });
    }
    // Tested apart from the link, since a linked picture sets both flags and then gets both groups
    // with a separator between them.
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_IMAGE) {
        append_separator(menu);
        const std::string uri = webkit_hit_test_result_get_image_uri(hit);
        append_action(menu, "qm-copy-image", "画像のアドレスをコピー",
                      [address = address_for_copy(uri, PAGE_ORIGIN)] { copy_text(address); });
    }
    append_separator(menu);
    if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION) {
        append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_COPY, "コピー");
    }
    append_stock(menu, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "すべて選択");
    return FALSE;
}

}  // namespace

// The handler keeps a bare pointer to the platform, which must outlive the view's signals.
void replace_context_menu(WebKitWebView* view, GtkPlatform& platform) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &platform);
}

}  // namespace qm::gtk

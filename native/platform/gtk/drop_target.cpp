#include <string>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

constexpr const char* kUriList = "text/uri-list";

// Set on the widget while a drop of ours waits for its data.
constexpr const char* kPendingKey = "qm-drop-pending";

// A drag from another program that carries files; drags inside the page stay the page's.
bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
    if (gtk_drag_get_source_widget(context)) {
        return false;
    }
    GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
    if (target == GDK_NONE) {
        // The web view's own target list is not known to us; look at the drag's offers instead.
        for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
            if (GDK_POINTER_TO_ATOM(item->data) == gdk_atom_intern_static_string(kUriList)) {
                return true;
            }
        }
        return false;
    }
    return target == gdk_atom_intern_static_string(kUriList);
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                        gpointer) {
    if (!is_file_drag(widget, context)) {
        return FALSE;  // the web view's own handling
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                      gpointer) {
    if (!is_file_drag(widget, context)) {
        return FALSE;
    }
    g_object_set_data(G_OBJECT(widget), kPendingKey, GINT_TO_POINTER(1));
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint time, gpointer user_data) {
    if (!g_object_get_data(G_OBJECT(widget), kPendingKey)) {
        return;  // the web view's own drag
    }
    g_object_set_data(G_OBJECT(widget), kPendingKey, nullptr);
    // The web view would take the data as a navigation to the dropped file.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    auto& platform = *static_cast<GtkPlatform*>(user_data);
    std::string path;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        // The first local item is the one opened; a folder and its files in one drop would be
        // the same book anyway.
        for (gchar** uri = uris; *uri && path.empty(); ++uri) {
            if (GCharPtr file{g_filename_from_uri(*uri, nullptr, nullptr)}) {
                path = file.get();
            }
        }
        g_strfreev(uris);
    }
    gtk_drag_finish(context, !path.empty(), FALSE, time);
    if (!path.empty()) {
        platform.present_window();
        platform.client().on_open_request(path);
    }
}

}  // namespace

void accept_drops(GtkWidget* target, GtkPlatform& platform) {
    g_signal_connect(target, "drag-motion", G_CALLBACK(on_drag_motion), &platform);
    g_signal_connect(target, "drag-drop", G_CALLBACK(on_drag_drop), &platform);
    g_signal_connect(target, "drag-data-received", G_CALLBACK(on_drag_data_received), &platform);
}

}  // namespace qm::gtk

/*
 * Reads, restores and switches the placement of a GTK window, including the frame it has when it
 * is neither maximised, full-screen, iconified nor tiled. That normal frame hangs on the window
 * object itself as keyed data, kept up to date by the configure handler. Tracking has to be set up
 * before the window leaves its normal state; otherwise a reading falls back to the current frame.
 * Restoring first fits the saved placement to the monitors' work areas and changes nothing if no
 * fit is found.
 */
#include <vector>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

constexpr const char* kNormalKey = "qm-normal-frame";

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    // Before the widget is realised there is no GdkWindow; the empty state then counts as normal.
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

bool is_normal(GtkWindow* window) {
    const GdkWindowState state = window_state(window);
    return !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                      GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED));
}

ScreenRect current_frame(GtkWindow* window) {
    ScreenRect frame;
    gtk_window_get_position(window, &frame.x, &frame.y);
    gtk_window_get_size(window, &frame.width, &frame.height);
    return frame;
}

ScreenRect* normal_frame(GtkWindow* window) {
    return static_cast<ScreenRect*>(g_object_get_data(G_OBJECT(window), kNormalKey));
}

gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer) {
    GtkWindow* window = GTK_WINDOW(widget);
    // A maximised or full-screen window keeps the frame it will return to.
    if (is_normal(window)) {
        *normal_frame(window) = current_frame(window);
    }
    // FALSE lets the event go on to the other handlers, GTK's own among them.
    return FALSE;
}

// The primary monitor comes first, the others follow in display order: with monitors 0, 1, 2 and 1
// as primary, the result is 1, 0, 2. Without a primary monitor the display order stands.
std::vector<ScreenRect> work_areas(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    std::vector<ScreenRect> areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    auto add = [&areas](GdkMonitor* monitor) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        areas.push_back(ScreenRect{area.x, area.y, area.width, area.height});
    };
    if (primary) {
        add(primary);
    }
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        if (GdkMonitor* monitor = gdk_display_get_monitor(display, i); monitor != primary) {
            add(monitor);
        }
    }
    return areas;
}

}  // namespace

void track_placement(GtkWindow* window) {
    // The data must be attached before the signal is connected, because on_configure writes
    // through the pointer without a null check. The window owns the rectangle and deletes it
    // through the callback.
    g_object_set_data_full(G_OBJECT(window), kNormalKey, new ScreenRect(current_frame(window)),
                           [](gpointer data) { delete static_cast<ScreenRect*>(data); });
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
}

WindowPlacement placement_of(GtkWindow* window) {
    WindowPlacement placement;
    placement.maximized = (window_state(window) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    const ScreenRect* normal = normal_frame(window);
    placement.frame = normal && !is_normal(window) ? *normal : current_frame(window);
    return placement;
}

void apply_placement(GtkWindow* window, const WindowPlacement& placement, int min_width,
                     int min_height) {
    const auto fitted = fit_to_monitors(placement, work_areas(window), min_width, min_height);
    if (!fitted) {
        return;
    }
    // The default size counts only for the first showing; the resize also reaches a window that is
    // already shown.
    gtk_window_set_default_size(window, fitted->frame.width, fitted->frame.height);
    gtk_window_resize(window, fitted->frame.width, fitted->frame.height);
    gtk_window_move(window, fitted->frame.x, fitted->frame.y);
    // Stored at once, so that placement_of has the right frame even if the window is maximised
    // before a configure event arrives in the normal state.
    if (ScreenRect* normal = normal_frame(window)) {
        *normal = fitted->frame;
    }
    // Maximising comes last, after the normal frame has been requested, so that the window has
    // that frame to return to.
    if (fitted->maximized) {
        gtk_window_maximize(window);
    }
}

void toggle_full_screen(GtkWindow* window) {
    if (window_state(window) & GDK_WINDOW_STATE_FULLSCREEN) {
        gtk_window_unfullscreen(window);
    } else {
        gtk_window_fullscreen(window);
    }
}

}  // namespace qm::gtk

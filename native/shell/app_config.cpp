/*
 * Supplies the update feed address fixed at build time and fills in the main window's title,
 * sizes, colour, icon and start page from compiled-in values.
 */
#include "app_config.h"

#include <string>

#include "window_icon.h"

namespace qm {

std::string_view update_feed_url() {
    return QM_UPDATE_FEED_URL;
}

WindowSpec main_window_spec() {
    WindowSpec window_spec;
    window_spec.title = "Quillmere — MD Viewer";
    window_spec.width = 1280;
    window_spec.height = 800;
    window_spec.min_width = 720;
    window_spec.min_height = 500;
    window_spec.background = Rgba{0x21, 0x21, 0x21, 0xFF};
    window_spec.icon = IconPixels{window_icon_rgba(), WINDOW_ICON_WIDTH, WINDOW_ICON_HEIGHT};
    // PAGE_ORIGIN ends without a slash, so the path brings its own.
    window_spec.start_url = std::string(PAGE_ORIGIN) + "/index.html";
    return window_spec;
}

}  // namespace qm

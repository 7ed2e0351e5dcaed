#include "app_config.h"

#include <string>

#include "window_icon.h"

namespace qm {

WindowSpec main_window_spec() {
    WindowSpec spec;
    spec.title = "Quillmere — MD Viewer";
    spec.width = 1280;
    spec.height = 800;
    spec.min_width = 720;
    spec.min_height = 500;
    spec.background = Rgba{0x21, 0x21, 0x21, 0xFF};
    spec.icon = IconPixels{window_icon_rgba(), WINDOW_ICON_WIDTH, WINDOW_ICON_HEIGHT};
    spec.start_url = std::string(PAGE_ORIGIN) + "/index.html";
    return spec;
}

}  // namespace qm

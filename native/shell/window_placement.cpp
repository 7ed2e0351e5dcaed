/*
 * Converts the window's place to and from its kept JSON form and fits a kept place to the current
 * monitors. Reading accepts a place whole or not at all, with no defaults for single fields.
 * Fitting first picks a monitor by shared area, then limits the size, and last moves the window.
 */
#include "window_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qm {

namespace {

std::optional<int> whole_number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = found->get<std::int64_t>();
    // Beyond any screen; also keeps the arithmetic below far from overflowing.
    constexpr std::int64_t limit = 1'000'000;
    // Negative values are allowed because a monitor left of or above the primary has negative
    // coordinates.
    if (value < -limit || value > limit) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Gives the shared area, 0 for rectangles that merely touch. It is computed in 64 bits because two
// sides of 1,000,000 multiply to more than an int holds.
std::int64_t overlap(const ScreenRect& a, const ScreenRect& b) {
    const std::int64_t width =
        std::min<std::int64_t>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const std::int64_t height =
        std::min<std::int64_t>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

Json placement_to_json(const WindowPlacement& placement) {
    return Json{{"x", placement.frame.x},
                {"y", placement.frame.y},
                {"width", placement.frame.width},
                {"height", placement.frame.height},
                {"maximized", placement.maximized}};
}

std::optional<WindowPlacement> placement_from_json(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto x = whole_number(value, "x");
    const auto y = whole_number(value, "y");
    const auto width = whole_number(value, "width");
    const auto height = whole_number(value, "height");
    const auto maximized = value.find("maximized");
    // `!x` asks whether the number was read, so a position of 0 is fine. The sizes are
    // dereferenced only after all four are known to be present.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0 || maximized == value.end() ||
        !maximized->is_boolean()) {
        return std::nullopt;
    }
    return WindowPlacement{{*x, *y, *width, *height}, maximized->get<bool>()};
}

std::optional<WindowPlacement> fit_to_monitors(const WindowPlacement& placement,
                                               const std::vector<ScreenRect>& work_areas,
                                               int min_width, int min_height) {
    if (work_areas.empty()) {
        return std::nullopt;
    }
    // The primary stands unless another area shares more than 0, and the earlier area wins a tie.
    // A frame at 1800,100 sized 800 × 600 shares 120 × 600 with a 1920 × 1080 primary but 680 ×
    // 600 with its right neighbour, so it moves to 1920,100.
    const ScreenRect* area = &work_areas.front();
    std::int64_t best = 0;
    for (const ScreenRect& candidate : work_areas) {
        if (const std::int64_t shared = overlap(placement.frame, candidate); shared > best) {
            best = shared;
            area = &candidate;
        }
    }
    WindowPlacement fitted = placement;
    ScreenRect& frame = fitted.frame;
    // The minimum is applied last and wins over the area: with a minimum of 800 on an area 600
    // wide, the window reaches 200 past the right edge. The position below depends on these final
    // sizes.
    frame.width = std::max(std::min(frame.width, area->width), min_width);
    frame.height = std::max(std::min(frame.height, area->height), min_height);
    // Right and bottom edges first, so a window larger than the area keeps its top-left corner
    // (and with it the title bar) on the screen.
    frame.x = std::max(std::min(frame.x, area->x + area->width - frame.width), area->x);
    frame.y = std::max(std::min(frame.y, area->y + area->height - frame.height), area->y);
    return fitted;
}

}  // namespace qm

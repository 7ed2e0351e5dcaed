#pragma once

// Where the window stands on the screen, as kept between runs, and how a kept place is made to
// fit the monitors of this run. No toolkit here.

#include <optional>
#include <string_view>
#include <vector>

#include "json_text.h"

namespace qm {

// The settings key the window's place is kept under. The shell alone writes it; the page's saves
// leave keys they do not know as they are.
inline constexpr std::string_view WINDOW_SETTINGS_KEY = "window";

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

struct WindowPlacement {
    ScreenRect frame;  // the window's position and size while not maximised
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The kept form: { "x", "y", "width", "height", "maximized" }.
Json placement_to_json(const WindowPlacement& placement);

// Reads the kept form; nullopt when anything is missing, not a whole number or the size is not
// positive (a hand-edited or foreign value is ignored rather than trusted).
std::optional<WindowPlacement> placement_from_json(const Json& value);

// Moves and shrinks `placement` so the window lies wholly on one of `work_areas` (the monitors'
// usable areas, the first one the primary): the one it overlaps most, or the primary when it
// overlaps none. The size never goes below `min_width` × `min_height`. Nullopt when there is no
// monitor to place it on.
std::optional<WindowPlacement> fit_to_monitors(const WindowPlacement& placement,
                                               const std::vector<ScreenRect>& work_areas,
                                               int min_width, int min_height);

}  // namespace qm

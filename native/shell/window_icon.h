#pragma once

// The window's default icon, compiled into the program.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

inline constexpr int WINDOW_ICON_WIDTH = 32;
inline constexpr int WINDOW_ICON_HEIGHT = 32;
inline constexpr std::size_t WINDOW_ICON_BYTES = WINDOW_ICON_WIDTH * WINDOW_ICON_HEIGHT * 4;

// The icon's pixels: rows from the top, 4 bytes per pixel in the order R, G, B, A, alpha not
// premultiplied; the row stride is WINDOW_ICON_WIDTH * 4.
std::span<const std::uint8_t, WINDOW_ICON_BYTES> window_icon_rgba();

}  // namespace qm

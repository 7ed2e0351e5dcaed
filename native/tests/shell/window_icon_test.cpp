#include "window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

std::array<std::uint8_t, 4> pixel(int x, int y) {
    const auto rgba = qm::window_icon_rgba();
    const std::size_t at = (static_cast<std::size_t>(y) * qm::WINDOW_ICON_WIDTH + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace

// The platform layer hands these bytes on as straight RGBA rows; a wrong channel order or row
// layout shows up as a coloured or see-through background.
TEST(WindowIcon, IsStraightRgbaRowsOfTheDarkTile) {
    EXPECT_EQ(qm::window_icon_rgba().size(), 4096u);
    using Pixel = std::array<std::uint8_t, 4>;
    EXPECT_EQ(pixel(0, 0), (Pixel{0, 0, 0, 0}));  // rounded corner
    EXPECT_EQ(pixel(31, 31), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(2, 16), (Pixel{0x21, 0x21, 0x21, 0xff}));  // the #212121 tile
    EXPECT_EQ(pixel(3, 3), (Pixel{0x21, 0x21, 0x21, 0xff}));
    EXPECT_EQ(pixel(16, 16), (Pixel{0x19, 0xc3, 0x7d, 0xff}));  // the accent-green quill
}

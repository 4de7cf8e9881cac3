/*
 * Converts colours by swapping the red and blue bytes, and replaces system colour constants by
 * fixed values instead of asking the running desktop. The way back always gives a plain RGB
 * colour, so a system constant does not survive a round trip.
 */
#include "core/theme/wincolor.h"

#include <array>

namespace {

constexpr WinColor kSystemColourFlag = 0x80000000u;

// The classic default of each Windows system colour (COLOR_SCROLLBAR .. COLOR_MENUBAR), as RGB.
constexpr std::array<std::uint32_t, 31> kSystemColours = {
    0xC8C8C8, 0x3A6EA5, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0000FF, 0x1084D0, 0xB5B5B5, 0x000080, 0xC0C0C0,
};

} // namespace

std::uint32_t WinColorToRgb(WinColor colour) {
    // The whole top byte must equal 0x80: 0x80000005 has index 5 and becomes opaque white,
    // 0xFFFFFFFF. An index past the table falls back to light grey.
    if ((colour & 0xFF000000u) == kSystemColourFlag) {
        const std::uint32_t index = colour & 0xFFu;
        const std::uint32_t rgb = index < kSystemColours.size() ? kSystemColours[index] : 0xC0C0C0u;
        return 0xFF000000u | rgb;
    }
    const std::uint32_t red = colour & 0xFFu;
    const std::uint32_t green = (colour >> 8) & 0xFFu;
    const std::uint32_t blue = (colour >> 16) & 0xFFu;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

WinColor RgbToWinColor(std::uint32_t rgb) {
    const std::uint32_t red = (rgb >> 16) & 0xFFu;
    const std::uint32_t green = (rgb >> 8) & 0xFFu;
    const std::uint32_t blue = rgb & 0xFFu;
    return red | (green << 8) | (blue << 16);
}

#pragma once

#include <cstdint>

// Windows colour values, as theme records store them, and the QRgb layout (0xAARRGGBB) the windows
// draw with. This is the one place that converts between the two.
//
// A Windows colour is either an RGB colour (red in the lowest byte, then green, then blue, top byte
// zero) or a system colour constant (top byte 0x80, the low byte naming the system colour). A
// system colour is drawn as the classic Windows default of that colour.
using WinColor = std::uint32_t;

// Opaque QRgb of a Windows colour.
std::uint32_t WinColorToRgb(WinColor colour);
// The Windows RGB colour of a QRgb (alpha dropped).
WinColor RgbToWinColor(std::uint32_t rgb);

#pragma once

#include <cstdint>

// The seven colours of the theme in force that the chart and the indicators read. Values are in
// QRgb layout (0xAARRGGBB, alpha 0xFF) so a widget can hand them to QColor::fromRgb directly; the
// core layer does not link Qt Gui, hence the plain integer type. Defaults are the built-in theme.
struct SCurrentColors {
    using Rgb = std::uint32_t;

    static constexpr Rgb rgb(int r, int g, int b) {
        return 0xFF000000u | (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
    }

    Rgb FirstGraph = rgb(0, 0, 128);  // torque
    Rgb SecondGraph = rgb(0, 0, 0);   // power
    Rgb ThirdGraph = rgb(0, 64, 0);   // rotation speed
    Rgb FourthGraph = rgb(0, 255, 0); // marker series
    Rgb Alarm = rgb(255, 0, 0);
    Rgb LitDigit = rgb(0, 255, 0);
    Rgb UnlitDigit = rgb(63, 63, 63);

    // By position, as the theme lists them: 0..3 graphs, 4 alarm, 5 lit digit, 6 unlit digit.
    Rgb operator[](int index) const {
        switch (index) {
        case 0:
            return FirstGraph;
        case 1:
            return SecondGraph;
        case 2:
            return ThirdGraph;
        case 3:
            return FourthGraph;
        case 4:
            return Alarm;
        case 5:
            return LitDigit;
        default:
            return UnlitDigit;
        }
    }
};

// The process-wide instance; the colour theme writes it, everything else reads it.
inline SCurrentColors& CurrentColors() {
    static SCurrentColors colors;
    return colors;
}

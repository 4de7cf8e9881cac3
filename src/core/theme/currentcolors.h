#pragma once

#include <array>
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
    // The series of slots 2 to 4 on a bench with several sensors, one colour per slot whatever the
    // quantity. Slot 1 keeps the graph colours above, so a one-sensor chart is what it always was.
    // Not part of a stored theme: these are the program's own, readable on dark and light charts.
    std::array<Rgb, 3> SlotGraphs = {rgb(255, 140, 0), rgb(230, 0, 230), rgb(0, 190, 230)};

    // The colour of a slot's series of a quantity (0 torque, 1 power, 2 speed, as the graphs list
    // them): slot 0 by quantity, slots 1 to 3 their own.
    Rgb SlotGraph(int slot, int quantity) const {
        if (slot >= 1 && slot <= 3)
            return SlotGraphs[static_cast<std::size_t>(slot - 1)];
        return (*this)[quantity < 0 || quantity > 2 ? 0 : quantity];
    }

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

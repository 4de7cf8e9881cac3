#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/theme/wincolor.h"

// One colour theme: the colours of the main window, its indicators and its chart, and the theme's
// name. 156 bytes in the themes file, little-endian, read and written field by field; the reserved
// bytes are carried unchanged from the file (zero in a new record).
struct SColorTheme {
    static constexpr std::size_t kSize = 156;
    static constexpr std::size_t kNameSize = 20; // at most 19 characters and the terminator
    static constexpr int kNameLength = 19;

    std::array<char, kNameSize> Name{}; // Windows-1251, zero-terminated
    WinColor MainColor = 0;
    WinColor EditColor = 0;
    std::array<char, 12> Reserved28{};
    WinColor IndicatorBackground = 0;
    WinColor LitDigit = 0;
    WinColor CaptionText = 0;
    WinColor Alarm = 0;
    WinColor UnlitDigit = 0;
    std::array<char, 8> Reserved60{};
    WinColor ChartOuterBackground = 0;
    WinColor ChartInnerBackground = 0;
    WinColor AxisLine = 0;
    WinColor AxisTitle = 0;
    WinColor AxisValues = 0;
    WinColor AxisGrid = 0;
    WinColor FirstGraph = 0;  // torque
    WinColor SecondGraph = 0; // power
    WinColor ThirdGraph = 0;  // rotation speed
    WinColor FourthGraph = 0;
    std::array<char, 48> Reserved108{};

    QString name() const;
    void setName(const QString& name); // cut to 19 characters

    std::array<char, kSize> encode() const;
    static SColorTheme decode(std::span<const char, kSize> bytes);

    bool operator==(const SColorTheme&) const = default;
};

// Fills the record with the built-in theme "Стандартная".
void MakeBuiltInTheme(SColorTheme& theme);
SColorTheme BuiltInTheme();

// The colour lists of the colour dialog, one per tab, and the field each entry edits.
enum class ThemeColourList { Common = 0, Indicator = 1, Graphik = 2 };
// The field of the theme an entry edits, or null for a position the list does not have.
WinColor* ThemeColourField(SColorTheme& theme, ThemeColourList list, int position);

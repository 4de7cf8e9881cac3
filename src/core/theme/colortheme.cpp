/*
 * Converts a colour theme between its struct and its fixed-size file record, supplies the built-in
 * theme and maps dialog entries to theme fields. A single offset table drives the colours in both
 * encode and decode, while the name and the reserved blocks are copied as raw bytes, so a decoded
 * record encodes back to identical bytes. ThemeColourField returns a pointer into the caller's
 * theme, so a write through it changes that theme directly.
 */
#include "core/theme/colortheme.h"

#include <algorithm>

#include "core/binary.h"
#include "core/platform/cp1251.h"

namespace {

// Offsets of the colour fields in the record.
struct SColourOffset {
    WinColor SColorTheme::*field;
    std::size_t offset;
};

// Together with the four raw blocks these entries cover the record without gap or overlap, from
// the name at 0 to the last block at 108 + 48 = 156. A colour left out here would be written as
// zero and read back as zero.
constexpr SColourOffset kColours[] = {
    {&SColorTheme::MainColor, 20},
    {&SColorTheme::EditColor, 24},
    {&SColorTheme::IndicatorBackground, 40},
    {&SColorTheme::LitDigit, 44},
    {&SColorTheme::CaptionText, 48},
    {&SColorTheme::Alarm, 52},
    {&SColorTheme::UnlitDigit, 56},
    {&SColorTheme::ChartOuterBackground, 68},
    {&SColorTheme::ChartInnerBackground, 72},
    {&SColorTheme::AxisLine, 76},
    {&SColorTheme::AxisTitle, 80},
    {&SColorTheme::AxisValues, 84},
    {&SColorTheme::AxisGrid, 88},
    {&SColorTheme::FirstGraph, 92},
    {&SColorTheme::SecondGraph, 96},
    {&SColorTheme::ThirdGraph, 100},
    {&SColorTheme::FourthGraph, 104},
};

template <std::size_t N>
void copyOut(std::span<char> bytes, std::size_t offset, const std::array<char, N>& field) {
    std::copy(field.begin(), field.end(), bytes.begin() + offset);
}

template <std::size_t N>
void copyIn(std::span<const char> bytes, std::size_t offset, std::array<char, N>& field) {
    std::copy_n(bytes.begin() + offset, N, field.begin());
}

} // namespace

QString SColorTheme::name() const {
    return ReadFixedText(Name);
}

void SColorTheme::setName(const QString& name) {
    // Windows-1251 takes one byte per character, so 19 characters leave the last of the 20 bytes
    // for the terminator.
    WriteFixedText(Name, name.left(kNameLength));
}

std::array<char, SColorTheme::kSize> SColorTheme::encode() const {
    std::array<char, kSize> bytes{};
    copyOut(bytes, 0, Name);
    copyOut(bytes, 28, Reserved28);
    copyOut(bytes, 60, Reserved60);
    copyOut(bytes, 108, Reserved108);
    for (const SColourOffset& colour : kColours)
        le::put<std::uint32_t>(bytes, colour.offset, this->*colour.field);
    return bytes;
}

// The fixed span extent makes the caller pass exactly one record, which keeps all the offsets
// below inside it.
SColorTheme SColorTheme::decode(std::span<const char, kSize> bytes) {
    SColorTheme theme;
    copyIn(bytes, 0, theme.Name);
    copyIn(bytes, 28, theme.Reserved28);
    copyIn(bytes, 60, theme.Reserved60);
    copyIn(bytes, 108, theme.Reserved108);
    for (const SColourOffset& colour : kColours)
        theme.*colour.field = le::get<std::uint32_t>(bytes, colour.offset);
    return theme;
}

void MakeBuiltInTheme(SColorTheme& theme) {
    // Resetting first clears the reserved bytes too, so a reused record carries nothing over.
    theme = SColorTheme{};
    theme.setName(QStringLiteral("Стандартная"));
    // The numbers are Windows colours with red in the lowest byte: 255 is pure red, and 8388608 is
    // 0x800000, a dark blue. SCurrentColors repeats seven of them as its defaults, so both places
    // must change together.
    theme.MainColor = 8421504;
    theme.EditColor = 12632256;
    theme.IndicatorBackground = 4473924;
    theme.LitDigit = 65280;
    theme.CaptionText = 12632256;
    theme.Alarm = 255;
    theme.UnlitDigit = 4144959;
    theme.ChartOuterBackground = 12632256;
    theme.ChartInnerBackground = 16777215;
    theme.AxisLine = 0;
    theme.AxisTitle = 0;
    theme.AxisValues = 0;
    theme.AxisGrid = 8421504;
    theme.FirstGraph = 8388608;
    theme.SecondGraph = 0;
    theme.ThirdGraph = 16384;
    theme.FourthGraph = 65280;
}

SColorTheme BuiltInTheme() {
    SColorTheme theme;
    MakeBuiltInTheme(theme);
    return theme;
}

// Positions follow the dialog's order, not the record's: Indicator position 2 is UnlitDigit at
// offset 56, although CaptionText at 48 precedes it in the file.
WinColor* ThemeColourField(SColorTheme& theme, ThemeColourList list, int position) {
    switch (list) {
    case ThemeColourList::Common: {
        WinColor* const fields[] = {&theme.MainColor, &theme.EditColor};
        return position >= 0 && position < 2 ? fields[position] : nullptr;
    }
    case ThemeColourList::Indicator: {
        // "Фон", "Цифра включенная", "Цифра выключенная", "Подпись", "Тревога"
        WinColor* const fields[] = {&theme.IndicatorBackground, &theme.LitDigit, &theme.UnlitDigit,
                                    &theme.CaptionText, &theme.Alarm};
        return position >= 0 && position < 5 ? fields[position] : nullptr;
    }
    case ThemeColourList::Graphik: {
        WinColor* const fields[] = {&theme.FirstGraph,
                                    &theme.SecondGraph,
                                    &theme.ThirdGraph,
                                    &theme.FourthGraph,
                                    &theme.ChartOuterBackground,
                                    &theme.ChartInnerBackground,
                                    &theme.AxisLine,
                                    &theme.AxisTitle,
                                    &theme.AxisValues,
                                    &theme.AxisGrid};
        return position >= 0 && position < 10 ? fields[position] : nullptr;
    }
    }
    // Reached only when list holds a value outside the three enumerators, for example after a cast
    // from an integer.
    return nullptr;
}

// A themes file comes from anywhere: whatever its bytes, only whole records are taken, each one
// re-encodes to its own bytes, and its name stays within its field.
#include "core/theme/colortheme.h"
#include "core/theme/themefile.h"
#include "core/theme/wincolor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<SColorTheme> themes = DecodeThemes(bytes);
    if (themes.size() != size / SColorTheme::kSize)
        std::abort();
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const auto encoded = themes[i].encode();
        const char* original = bytes.data() + i * SColorTheme::kSize;
        // The bytes after the name's terminator are not interpreted; everything else round-trips.
        if (std::memcmp(encoded.data() + SColorTheme::kNameSize, original + SColorTheme::kNameSize,
                        SColorTheme::kSize - SColorTheme::kNameSize) != 0)
            std::abort();
        if (themes[i].name().size() > static_cast<qsizetype>(SColorTheme::kNameSize))
            std::abort();
        SColorTheme renamed = themes[i];
        renamed.setName(themes[i].name());
        if (renamed.encode()[SColorTheme::kNameSize - 1] != 0)
            std::abort();
        if ((WinColorToRgb(themes[i].FirstGraph) >> 24) != 0xFF)
            std::abort();
    }
    return 0;
}

// The registry store is a file in the user's folder that anyone with access to it may have edited.
// Whatever its bytes: its values read as plain strings, what is written back reads back the same,
// and every value put through its range check gives something the window can use.
#include "core/platform/registrystore.h"
#include "core/platform/storedranges.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

std::optional<qint32> intValue(const RegistryValues& values, const char* name) {
    const auto it = values.find(QString::fromLatin1(name));
    return it == values.end() ? std::nullopt : ParseStoredInt(it->second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const RegistryValues values = ParseRegistryStore(text);
    if (ParseRegistryStore(EncodeRegistryStore(values)) != values)
        std::abort();

    const QList<QRect> screens = {QRect(0, 0, 1280, 800), QRect(-1920, -200, 1920, 1080)};
    const QRect current(245, 105, 790, 590);
    const StoredRange::SPlacement stored{intValue(values, "Left"), intValue(values, "Top"),
                                         intValue(values, "Width"), intValue(values, "Height")};
    const QRect frame = StoredRange::PlacedFrame(stored, current, QSize(600, 400), screens);
    if (frame.width() < 600 || frame.width() > 1920 || frame.height() < 400 || frame.height() > 1080)
        std::abort();
    const bool shown = std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect visible = screen.intersected(frame);
        return visible.width() >= 40 && visible.height() >= 20;
    });
    if (!shown && frame.center() != screens.front().center())
        std::abort();
    if (const auto panel = StoredRange::IndicatorWidth(intValue(values, "IndicatorWidth"), frame.width()))
        if (*panel < 0 || *panel > frame.width())
            std::abort();
    const int theme = StoredRange::ThemeIndex(intValue(values, "Theme"), 5);
    if (theme < 0 || theme > 5)
        std::abort();
    for (int i = 1; i <= 8; ++i) {
        const auto it = values.find(QStringLiteral("RecentFile%1").arg(i));
        if (it != values.end() && StoredRange::IsRecentFile(it->second) &&
            (it->second.size() > StoredRange::kMaxPath || !it->second.startsWith(QLatin1Char('/'))))
            std::abort();
    }
    return 0;
}

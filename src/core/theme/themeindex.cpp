/*
 * Keeps the theme position in the registry and in one process-wide copy, which starts at 0 and
 * lets ThemeIndex answer without registry access.
 */
#include "core/theme/themeindex.h"

#include "core/platform/registry.h"
#include "core/platform/storedranges.h"

namespace {

const QString kThemeValue = QStringLiteral("Theme");

int& StoredIndex() {
    static int index = 0;
    return index;
}

} // namespace

int ReadThemeIndex(int count) {
    const CRegistryKey key = CRegistryKey::openReadOnly();
    StoredIndex() = key.isOpen() ? StoredRange::ThemeIndex(key.readInt(kThemeValue), count) : 0;
    return StoredIndex();
}

CStatus WriteThemeIndex(int index) {
    CRegistryKey key = CRegistryKey::openOrCreate();
    if (key.isOpen()) {
        key.writeInt(kThemeValue, index);
        // The copy is updated only after a successful flush, so it never runs ahead of what the
        // registry accepted.
        if (key.flush()) {
            StoredIndex() = index;
            return CStatus::ok();
        }
    }
    return SError{QStringLiteral("Failed to set data for '%1'").arg(kThemeValue)};
}

int ThemeIndex() {
    return StoredIndex();
}

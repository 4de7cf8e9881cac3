#include "core/theme/themeindex.h"

#include "core/platform/registry.h"

namespace {

const QString kThemeValue = QStringLiteral("Theme");

int& StoredIndex() {
    static int index = 0;
    return index;
}

} // namespace

int ReadThemeIndex() {
    const RegistryKey key = RegistryKey::openReadOnly();
    StoredIndex() = key.isOpen() ? key.readInt(kThemeValue).value_or(0) : 0;
    return StoredIndex();
}

Status WriteThemeIndex(int index) {
    RegistryKey key = RegistryKey::openOrCreate();
    if (key.isOpen()) {
        key.writeInt(kThemeValue, index);
        if (key.flush()) {
            StoredIndex() = index;
            return Status::ok();
        }
    }
    return Error{QStringLiteral("Failed to set data for '%1'").arg(kThemeValue)};
}

int ThemeIndex() {
    return StoredIndex();
}

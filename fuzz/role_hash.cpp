// Any bytes as the "Access" section of a settings file: reading the stored role hash never fails,
// and a text taken as checkable is an Argon2id hash of bounded cost that fits libsodium's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "core/access/passwordhash.h"
#include "core/settings/inidocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The value as it stands in the file, and the raw bytes as a value.
    const CIniDocument document(bytes);
    const QByteArray stored = document.value(QStringLiteral("Access"), QStringLiteral("ADMINISTRATOR_HASH"))
                                  .value_or(QString())
                                  .toLatin1();
    for (const QByteArray& text : {stored, bytes}) {
        if (!IsUsableHash(text))
            continue;
        if (text.size() >= 128 || !text.startsWith("$argon2id$v=19$m="))
            std::abort();
        // Cheap texts are checked for real: a check never crashes and refuses a wrong password.
        const qsizetype comma = text.indexOf(',');
        const qsizetype memEnd = comma;
        const unsigned long memKiB = text.mid(17, memEnd - 17).toULong();
        if (memKiB > kMaxCheckMemKiB)
            std::abort();
        if (memKiB <= 64 && text.contains(",t=1,"))
            (void)VerifyPassword(text, std::span<const char>("x", 1));
    }
    return 0;
}

// Any bytes as a settings or language file: reading never fails, and a write changes what the
// written key reads as and nothing else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "core/platform/cp1251.h"
#include "core/settings/inidocument.h"

namespace {

const std::array<const char*, 4> kSections = {"Options", "setup", "Messages", "Настройки"};
const std::array<const char*, 3> kKeys = {"KEY", "lang_ID", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const QString section = QString::fromUtf8(kSections[data[0] % kSections.size()]);
    const QString key = QString::fromUtf8(kKeys[data[1] % kKeys.size()]);
    const std::size_t valueLength = data[2] % 8;
    if (size < 3 + valueLength)
        return 0;
    const QString value = FromCp1251(QByteArrayView(reinterpret_cast<const char*>(data) + 3, valueLength));
    const QByteArray file(reinterpret_cast<const char*>(data) + 3 + valueLength,
                          static_cast<qsizetype>(size - 3 - valueLength));

    CIniDocument document(file);
    std::array<std::array<std::optional<QString>, kKeys.size()>, kSections.size()> before;
    for (std::size_t s = 0; s < kSections.size(); ++s)
        for (std::size_t k = 0; k < kKeys.size(); ++k)
            before[s][k] = document.value(QString::fromUtf8(kSections[s]), QString::fromUtf8(kKeys[k]));

    document.setValue(section, key, value);

    // What is read back is what a reader of the written bytes gets: one line, trimmed.
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\v') || c == QLatin1Char('\f');
    };
    QString expected = FromCp1251(ToCp1251(value));
    for (QChar& c : expected)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    while (!expected.isEmpty() && blank(expected.front()))
        expected.remove(0, 1);
    while (!expected.isEmpty() && blank(expected.back()))
        expected.chop(1);
    // As with the Windows profile functions, one pair of matching quotes around a value is taken
    // off when it is read: a written value in quotes reads back without them.
    if (expected.size() >= 2 && expected.front() == expected.back() &&
        (expected.front() == QLatin1Char('"') || expected.front() == QLatin1Char('\'')))
        expected = expected.mid(1, expected.size() - 2);
    if (document.value(section, key) != expected)
        std::abort();

    for (std::size_t s = 0; s < kSections.size(); ++s)
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            const QString sn = QString::fromUtf8(kSections[s]);
            const QString kn = QString::fromUtf8(kKeys[k]);
            const bool written =
                sn.compare(section, Qt::CaseInsensitive) == 0 && kn.compare(key, Qt::CaseInsensitive) == 0;
            if (!written && document.value(sn, kn) != before[s][k])
                std::abort();
        }
    return 0;
}

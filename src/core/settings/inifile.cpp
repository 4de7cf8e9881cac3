#include "core/settings/inifile.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <QFileInfo>

#include "core/platform/applocale.h"
#include "core/platform/filelock.h"
#include "core/platform/savefile.h"
#include "core/settings/inidocument.h"

namespace {

// Decimal text with an optional sign, as the platform's integer conversion takes it; a value that
// does not fit 32 bits does not convert.
std::optional<int> parseInt(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

CIniFile::CIniFile(QString path) : m_path(std::move(path)) {}

QString CIniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return CIniDocument::load(m_path).value(section, key).value_or(def);
}

int CIniFile::readInt(const QString& section, const QString& key, int def) const {
    return parseInt(readString(section, key, QString())).value_or(def);
}

double CIniFile::readReal(const QString& section, const QString& key, double def) const {
    // Infinities and NaN are no settings anyone typed, and would poison every calculation after.
    const std::optional<double> value = AppLocale::parseReal(readString(section, key, QString()));
    return value && std::isfinite(*value) ? *value : def;
}

bool CIniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readReal(section, key, def ? 1.0 : 0.0) != 0.0;
}

void CIniFile::writeString(const QString& section, const QString& key, const QString& value) const {
    update([&](CIniDocument& document) { document.setValue(section, key, value); });
}

void CIniFile::update(const std::function<void(CIniDocument&)>& change) const {
    // Another program (the command line, a second window) may change the file between our read and
    // our write; under the file's lock the read sees its change and our write keeps it.
    const CExpected<CFileUpdateLock> lock = CFileUpdateLock::acquire(m_path);
    if (!lock)
        throw CSettingsWriteError(m_path);
    CIniDocument document;
    if (QFileInfo::exists(m_path)) {
        // A file that exists but cannot be read must not be replaced by one holding only this key,
        // and a read-only file refuses the write as it would to the system's profile functions.
        CExpected<CIniDocument> read = CIniDocument::read(m_path);
        if (!read || !QFileInfo(m_path).isWritable())
            throw CSettingsWriteError(m_path);
        document = std::move(*read);
    }
    change(document);
    if (!SaveBytesAtomically(m_path, document.bytes()))
        throw CSettingsWriteError(m_path);
}

void CIniFile::writeInt(const QString& section, const QString& key, int value) const {
    writeString(section, key, QString::number(value));
}

void CIniFile::writeReal(const QString& section, const QString& key, double value) const {
    writeString(section, key, AppLocale::formatReal(value, 15));
}

void CIniFile::writeBool(const QString& section, const QString& key, bool value) const {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

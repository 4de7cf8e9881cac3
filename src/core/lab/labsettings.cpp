/*
 * Stores a bench's network settings as plain texts and turns them into values a connection can
 * use. Reading and writing judge none of the texts. ParseBrokerUrl, BenchNameOf and
 * ReadPasswordFile check them when the value is needed and answer a bad one with an SError that
 * quotes the value or path. IsBenchChar defines the permitted characters both for checking a given
 * name and for making a default one.
 */
#include "core/lab/labsettings.h"

#include "core/platform/readfile.h"
#include "core/settings/inidocument.h"
#include "core/settings/inifile.h"
#include "core/settings/settings.h"

#include <QSysInfo>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kUrl = QStringLiteral("MQTT_URL");
const QString kBench = QStringLiteral("BENCH");
const QString kUser = QStringLiteral("MQTT_USER");
const QString kPasswordFile = QStringLiteral("MQTT_PASSWORD_FILE");
const QString kCaFile = QStringLiteral("MQTT_CAFILE");

constexpr qsizetype kMaxBenchName = 64;
constexpr qint64 kMaxPasswordFile = 4096;

// ASCII ranges are spelled out because QChar::isLetter would also accept letters of other scripts.
bool IsBenchChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_' || c == u'.';
}

} // namespace

QString NetworkSection() {
    return QStringLiteral("Network");
}

SLabSettings ReadLabSettings() {
    const CIniFile file(SettingsPath());
    const QString section = NetworkSection();
    SLabSettings s;
    s.url = file.readString(section, kUrl, QString()).trimmed();
    s.bench = file.readString(section, kBench, QString()).trimmed();
    // Not trimmed here, unlike the other four: blanks around a user name are handed on.
    s.user = file.readString(section, kUser, QString());
    s.passwordFile = file.readString(section, kPasswordFile, QString()).trimmed();
    s.caFile = file.readString(section, kCaFile, QString()).trimmed();
    return s;
}

void WriteLabSettings(const SLabSettings& s) {
    CIniFile(SettingsPath()).update([&s](CIniDocument& document) {
        const QString section = NetworkSection();
        document.setValue(section, kUrl, s.url);
        document.setValue(section, kBench, s.bench);
        document.setValue(section, kUser, s.user);
        document.setValue(section, kPasswordFile, s.passwordFile);
        document.setValue(section, kCaFile, s.caFile);
    });
}

CExpected<SBrokerAddress> ParseBrokerUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")))
        return SError{
            QStringLiteral("%1 is no broker address (mqtt://host:1883 or mqtts://host:8883)").arg(text)};
    if (url.host().isEmpty())
        return SError{QStringLiteral("%1 names no host").arg(text)};
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return SError{
            QStringLiteral("%1: only the scheme, the host and the port belong in the address").arg(text)};
    SBrokerAddress address;
    address.tls = scheme == QLatin1String("mqtts");
    address.host = url.host();
    address.port = url.port(address.tls ? 8883 : 1883);
    if (address.port < 1 || address.port > 65535)
        return SError{QStringLiteral("%1: no such port").arg(text)};
    return address;
}

bool IsBenchName(const QString& name) {
    if (name.isEmpty() || name.size() > kMaxBenchName || name.startsWith(u'.'))
        return false;
    for (const QChar c : name)
        if (!IsBenchChar(c))
            return false;
    return true;
}

QString DefaultBenchName() {
    QString name = QSysInfo::machineHostName().left(kMaxBenchName);
    // One character replaces one, so the name stays within the length cut above: "büro 2" becomes
    // "b-ro-2".
    for (QChar& c : name)
        if (!IsBenchChar(c))
            c = u'-';
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // After these steps only an empty name can fail, left by a host name that was empty or all
    // dots.
    return IsBenchName(name) ? name : QStringLiteral("bench");
}

CExpected<QString> BenchNameOf(const SLabSettings& settings) {
    if (settings.bench.isEmpty())
        return DefaultBenchName();
    // A bad name is an error and not replaced by the default, so the bench never publishes under a
    // name the settings do not give.
    if (!IsBenchName(settings.bench))
        return SError{QStringLiteral("\"%1\" is no bench name (letters, digits, '-', '_' and '.', up to 64)")
                          .arg(settings.bench)};
    return settings.bench;
}

CExpected<QByteArray> ReadPasswordFile(const QString& path) {
    CExpected<std::unique_ptr<QFile>> opened = OpenRegularFile(path, kMaxPasswordFile);
    if (!opened)
        return SError{QStringLiteral("%1: %2").arg(path, opened.error())};
    QFile& file = **opened;
#ifdef Q_OS_UNIX
    // Checked on the opened file, so a name swapped after the check cannot slip through.
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        return SError{QStringLiteral("%1: %2").arg(path, SystemErrorText(errno))};
    if (info.st_uid != ::geteuid())
        return SError{QStringLiteral("%1 belongs to another user; the password is not read").arg(path)};
    // 077 picks the group and other bits: 0600 and 0400 leave 0 and pass, 0640 leaves 040 and is
    // refused.
    if ((info.st_mode & 077) != 0)
        return SError{
            QStringLiteral("%1 may be read or written by others (mode %2); the password is not read "
                           "(chmod 600 it)")
                .arg(path, QString::number(info.st_mode & 0777, 8).rightJustified(4, u'0'))};
#endif
    // One byte past the limit is asked for, to tell a file of exactly 4096 bytes, which passes,
    // from a longer one.
    QByteArray password = file.read(kMaxPasswordFile + 1);
    if (password.size() > kMaxPasswordFile)
        return SError{QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxPasswordFile)};
    // At most one line end goes, "\n" before "\r": "abc\r\n" gives "abc", while blanks and a
    // second newline stay.
    if (password.endsWith('\n'))
        password.chop(1);
    if (password.endsWith('\r'))
        password.chop(1);
    return password;
}

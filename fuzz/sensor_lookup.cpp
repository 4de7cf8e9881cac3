// Any bytes as the factory table sensors.dat (and as one sensor file beside it), looked up by an ID
// the input chooses: the look-up stays in bounds, and whatever it copies out of the table lands as a
// sensor file inside the program folder, never anywhere else.
#include "core/sensors/sensorparams.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct SFolders {
    QTemporaryDir root;
    QString home;
    QString outside;
    QString link;
    SFolders() {
        home = root.filePath(QStringLiteral("home"));
        outside = root.filePath(QStringLiteral("outside"));
        QDir().mkpath(home);
        QDir().mkpath(outside);
        QFile sentinel(outside + QStringLiteral("/sentinel"));
        if (sentinel.open(QIODevice::WriteOnly))
            sentinel.write("keep");
        qputenv("MOMENTRIX_HOME", QFile::encodeName(home));
    }
};

SFolders& folders() {
    static SFolders f;
    return f;
}

void write(const QString& path, const char* data, std::size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data, static_cast<qint64>(size));
}

void clear(const QString& dir) {
    QDir d(dir);
    for (const QString& name :
         d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        d.remove(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    SFolders& f = folders();
    clear(f.home);
    std::int32_t id = 0;
    std::memcpy(&id, data, sizeof id);
    const std::size_t sensorFileLength = data[4] % 2 == 0 ? 0 : std::min<std::size_t>(size - 6, 212);
    const bool plantLink = data[5] % 3 == 0;
    const char* rest = reinterpret_cast<const char*>(data) + 6;
    if (sensorFileLength > 0)
        write(f.home + QStringLiteral("/given.p"), rest, sensorFileLength);
    write(f.home + QStringLiteral("/sensors.dat"), rest + sensorFileLength, size - 6 - sensorFileLength);
    if (plantLink) {
        // A dangling link where table copies may go: the save helper must not create its target
        // outside the folder unless the link is ours, which it is here; so only links inside count.
        QFile::link(QStringLiteral("given.p"), f.home + QStringLiteral("/linked.p"));
    }

    CSensorParams params;
    if (params.count() < 0 || params.count() > CSensorParams::kTableSlots)
        std::abort();
    SSensorInfo record;
    LookupStore store = LookupStore::Unknown;
    const bool found = params.Lookup(id, record, &store);
    if (found == (store == LookupStore::Unknown))
        std::abort();

    // Outside: only the sentinel, unchanged.
    const QStringList outside =
        QDir(f.outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (outside != QStringList{QStringLiteral("sentinel")})
        std::abort();
    QFile sentinel(f.outside + QStringLiteral("/sentinel"));
    if (!sentinel.open(QIODevice::ReadOnly) || sentinel.readAll() != "keep")
        std::abort();
    const QStringList root =
        QDir(f.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (root.size() != 2)
        std::abort();
    // Inside: the inputs, and sensor files (no temporary left behind).
    for (const QFileInfo& entry :
         QDir(f.home).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!entry.fileName().endsWith(QStringLiteral(".p")) &&
            entry.fileName() != QStringLiteral("sensors.dat"))
            std::abort();
        if (entry.isDir())
            std::abort();
    }
    return 0;
}

#include "core/platform/savefile.h"

#include <QSaveFile>

Status SaveFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{file.errorString()};
    if (!writer(file)) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write failed");
        file.cancelWriting();
        return Error{reason};
    }
    if (!file.commit())
        return Error{file.errorString()};
    return Status::ok();
}

Status SaveBytesAtomically(const QString& path, const QByteArray& bytes) {
    return SaveFileAtomically(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}

// Any bytes as the calibration table: taking and listing never crash; a save either fails and
// leaves the file byte for byte, or succeeds and the record is found again with its values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QTemporaryDir>

#include "core/calibration/calibrationtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CalibrationDataBase.dbf"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    const QString key = QStringLiteral("Q63-0,5 19950");
    (void)calibration::TakeCalibration(path, key);
    (void)calibration::ReadCalibrationTable(path);

    const CStatus saved =
        calibration::SaveCalibration(path, key, {QStringLiteral("2,5"), QStringLiteral("10")});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    if (!saved) {
        if (file.readAll() != bytes)
            std::abort();
        return 0;
    }
    const calibration::STakeResult taken = calibration::TakeCalibration(path, key);
    if (taken.outcome != calibration::TakeOutcome::Found ||
        taken.values.koeficient != QStringLiteral("2,5") || taken.values.naprMosta != QStringLiteral("10"))
        std::abort();
    return 0;
}

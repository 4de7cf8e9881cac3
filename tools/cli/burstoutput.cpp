#include "burstoutput.h"

#include "core/platform/oledate.h"

#include <QDir>

#include <cstdio>

int CalculateAndWriteBurst(CRecordAllChannels& recorder, const SSensorInfo& sensor, bool negativePower,
                           const QString& dir) {
    int result = 0;
    const CStatus made = recorder.MakeCalculations();
    if (!made) {
        std::fprintf(stderr, "calculation failed: %s\n", qUtf8Printable(made.error()));
        result = 1;
    }
    const std::array<const SSensorInfo*, CRecordAllChannels::kSlotCount> records{&sensor, nullptr, nullptr,
                                                                                 nullptr};
    const CStatus converted = recorder.CalculateAll(records, negativePower);
    if (!converted) {
        std::fprintf(stderr, "conversion failed: %s\n", qUtf8Printable(converted.error()));
        result = 1;
    }

    const QDir out(dir);
    const QString summaryPath = out.filePath(QStringLiteral("temp.tzu"));
    const CStatus summary = recorder.WriteSummaryFile(summaryPath, OleNow());
    if (!summary) {
        std::fprintf(stderr, "cannot write %s: %s\n", qUtf8Printable(summaryPath),
                     qUtf8Printable(summary.error()));
        result = 1;
    } else {
        std::printf("written: %s\n", qUtf8Printable(summaryPath));
    }
    QString failure;
    for (const QString& path : recorder.WriteTextFiles(out.filePath(QStringLiteral("Record")), &failure))
        std::printf("written: %s\n", qUtf8Printable(path));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(failure));
        result = 1;
    }

    if (const CAccountSimple* calculation = recorder.channel(0).calculation()) {
        double torque = 0;
        double speed = 0;
        std::size_t moving = 0;
        for (const SAccountSample& s : calculation->samples()) {
            torque += s.torque;
            if (s.periodSpeed != 0) {
                speed += s.periodSpeed;
                ++moving;
            }
        }
        const auto n = calculation->samples().size();
        std::printf("samples: %zu, dTime %.12f s, mean torque %.4f, mean speed %.3f rpm over %zu samples\n",
                    n, static_cast<double>(calculation->dTime()), n ? torque / static_cast<double>(n) : 0.0,
                    moving ? speed / static_cast<double>(moving) : 0.0, moving);
    }
    return result;
}

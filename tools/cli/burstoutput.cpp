/*
 * Turns a finished raw recording into its results: calculates the samples, converts them with the
 * sensors' records, writes temp.tzu and the Record text files, and prints mean torque and speed
 * per slot. The call for one sensor is wrapped into the four-slot form, so both take the same
 * path. The steps share the one recorder and run in a fixed order; a failure sets the result to 1
 * and the later steps still run.
 */
#include "burstoutput.h"

#include "core/platform/oledate.h"

#include <QDir>

#include <cstdio>

int CalculateAndWriteBurst(CRecordAllChannels& recorder, const SSensorInfo& sensor, bool negativePower,
                           const QString& dir) {
    // The single sensor belongs to slot 1.
    const std::array<const SSensorInfo*, CRecordAllChannels::kSlotCount> records{&sensor, nullptr, nullptr,
                                                                                 nullptr};
    return CalculateAndWriteBurst(recorder, records, negativePower, dir);
}

int CalculateAndWriteBurst(CRecordAllChannels& recorder,
                           std::span<const SSensorInfo* const, CRecordAllChannels::kSlotCount> records,
                           bool negativePower, const QString& dir) {
    int result = 0;
    const CStatus made = recorder.MakeCalculations();
    if (!made) {
        std::fprintf(stderr, "calculation failed: %s\n", qUtf8Printable(made.error()));
        result = 1;
    }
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
    // The returned paths are listed as written even when failure names one that could not be.
    for (const QString& path : recorder.WriteTextFiles(out.filePath(QStringLiteral("Record")), &failure))
        std::printf("written: %s\n", qUtf8Printable(path));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(failure));
        result = 1;
    }

    // Slot 1 is left out of this test: if it alone has a record, its line carries no slot prefix.
    bool several = false;
    for (int slot = 1; slot < CRecordAllChannels::kSlotCount; ++slot)
        several = several || records[static_cast<std::size_t>(slot)] != nullptr;
    for (int slot = 0; slot < CRecordAllChannels::kSlotCount; ++slot) {
        const CAccountSimple* calculation = recorder.channel(slot).calculation();
        if (!calculation || !records[static_cast<std::size_t>(slot)])
            continue;
        double torque = 0;
        double speed = 0;
        std::size_t moving = 0;
        for (const SAccountSample& s : calculation->samples()) {
            torque += s.torque;
            // Samples at speed 0 count for the torque but not for the speed: 0, 100 and 200 give a
            // mean speed of 150 over 2 samples, not 100 over 3.
            if (s.periodSpeed != 0) {
                speed += s.periodSpeed;
                ++moving;
            }
        }
        const auto n = calculation->samples().size();
        if (several)
            std::printf("slot %d: ", slot + 1);
        // Both divisions are guarded: without samples the means print as 0, and so does the speed
        // of a shaft that never turned.
        std::printf("samples: %zu, dTime %.12f s, mean torque %.4f, mean speed %.3f rpm over %zu samples\n",
                    n, static_cast<double>(calculation->dTime()), n ? torque / static_cast<double>(n) : 0.0,
                    moving ? speed / static_cast<double>(moving) : 0.0, moving);
    }
    return result;
}

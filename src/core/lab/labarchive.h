#pragma once

#include "core/lab/labmessages.h"
#include "core/lab/labtopics.h"
#include "core/result.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// A lab's archive: collects each bench's experiment from what it publishes and writes it into one
// folder as a data file, the same file the bench saves, when its "stopped" or "saved" event comes.
// Names come from the bench name and the start, "<bench>-<yyyyMMdd-HHmmss>.tzu" (with "-2", "-3" ...
// when taken), never from a text of the message, so no message writes outside the folder. A file
// this archive did not write is never replaced.
class CLabArchive final {
public:
    // More readings than this in one experiment are not kept (some 100 MB).
    static constexpr std::uint64_t kMaxReadings = std::uint64_t{1} << 22;

    explicit CLabArchive(QString dir);

    struct Written {
        QString path;
        std::uint64_t readings = 0;
        std::uint64_t missing = 0; // readings of the experiment the archive never got
    };
    // One message from the broker. A result when it wrote a file (or failed to).
    std::optional<CExpected<Written>> take(const LabTopic::Parsed& topic, QByteArrayView payload);

private:
    struct Run {
        QString start;
        SExperimentData data;
        std::uint64_t next = 0; // the seq expected next
        std::uint64_t got = 0;
        std::uint64_t missing = 0;
        QString path;                // once written
        std::uint64_t writtenAt = 0; // readings the file holds
    };
    CExpected<Written> write(const QString& bench, Run& run);
    QString freeName(const QString& bench, double oleStart) const;

    const QString m_dir;
    QHash<QString, Run> m_runs; // by bench
    QSet<QString> m_written;    // paths this archive wrote
};

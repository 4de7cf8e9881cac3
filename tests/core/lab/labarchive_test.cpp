// The lab archive: experiments collected from messages become data files in one folder, under
// names of the archive's own making.
#include "core/datafile/datafile.h"
#include "core/lab/labarchive.h"
#include "core/sensors/sensorparams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

LabTopic::Parsed Topic(const char* bench, LabTopic::Kind kind) {
    return {QString::fromUtf8(bench), kind, -1};
}

QByteArray Started(double ole, const QString& start = QStringLiteral("run")) {
    SLabExperiment x;
    x.header.StartTime = ole;
    x.header.Version = 1;
    for (std::size_t i = 0; i < x.titles.size(); ++i)
        x.titles[i] = QStringLiteral("t%1").arg(i);
    return EncodeLabEvent(SLabStarted{start, x});
}

QByteArray Reading(std::uint64_t seq, float torque, const QString& start = QStringLiteral("run")) {
    SLabReading r;
    r.start = start;
    r.seq = seq;
    r.values.time = 0.1 * static_cast<double>(seq + 1);
    r.values.torque = torque;
    return EncodeLabReading(r);
}

class LabArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CLabArchive archive{dir.path()};

    std::optional<CExpected<CLabArchive::Written>> send(const char* bench, LabTopic::Kind kind,
                                                        const QByteArray& payload) {
        return archive.take(Topic(bench, kind), payload);
    }
};

TEST_F(LabArchiveTest, DuplicatesAreDroppedAndGapsCounted) {
    send("b1", LabTopic::Kind::Experiment, Started(46375.25));
    for (const auto& [seq, torque] :
         std::vector<std::pair<int, float>>{{0, 1}, {1, 2}, {1, 2}, {3, 4}, {2, 9}})
        send("b1", LabTopic::Kind::Reading, Reading(static_cast<std::uint64_t>(seq), torque));
    const auto written =
        send("b1", LabTopic::Kind::Experiment, EncodeLabEvent(SLabStopped{QStringLiteral("run"), 5}));
    ASSERT_TRUE(written && *written);
    EXPECT_EQ((*written)->readings, 3u);
    EXPECT_EQ((*written)->missing, 2u); // seq 2 (came late, after 3) and seq 4
    EXPECT_EQ(QFileInfo((*written)->path).fileName(), QStringLiteral("b1-20261219-060000.tzu"));
    const auto file = LoadDataFile((*written)->path);
    ASSERT_TRUE(file);
    const CSeriesData& torque = file->data.series[ChartSeries::kTorque];
    ASSERT_EQ(torque.count(), 3u);
    EXPECT_EQ(torque.y(0), 1);
    EXPECT_EQ(torque.y(1), 2);
    EXPECT_EQ(torque.y(2), 4);
    EXPECT_EQ(file->data.series[0].title, QStringLiteral("t0"));
}

TEST_F(LabArchiveTest, ReadingsOfAnotherExperimentOrWithoutAStartAreNotTaken) {
    send("b1", LabTopic::Kind::Reading, Reading(0, 1));
    send("b1", LabTopic::Kind::Experiment, Started(46375.25));
    send("b1", LabTopic::Kind::Reading, Reading(0, 1, QStringLiteral("other")));
    const auto written =
        send("b1", LabTopic::Kind::Experiment, EncodeLabEvent(SLabStopped{QStringLiteral("run"), 0}));
    ASSERT_TRUE(written && *written);
    EXPECT_EQ((*written)->readings, 0u);
    // A stop of an experiment the archive never saw start writes nothing.
    EXPECT_FALSE(
        send("b2", LabTopic::Kind::Experiment, EncodeLabEvent(SLabStopped{QStringLiteral("run"), 0})));
}

TEST_F(LabArchiveTest, AFileItDidNotWriteIsNeverReplaced) {
    QFile other(dir.filePath(QStringLiteral("b1-20261219-060000.tzu")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();
    send("b1", LabTopic::Kind::Experiment, Started(46375.25));
    const auto written =
        send("b1", LabTopic::Kind::Experiment, EncodeLabEvent(SLabStopped{QStringLiteral("run"), 0}));
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(QFileInfo((*written)->path).fileName(), QStringLiteral("b1-20261219-060000-2.tzu"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
    // The save after the stop holds nothing new: no second file.
    EXPECT_FALSE(send("b1", LabTopic::Kind::Experiment,
                      EncodeLabEvent(SLabSaved{QStringLiteral("run"), QStringLiteral("x.tzu"), QString()})));
}

TEST_F(LabArchiveTest, HostileNamesNeverLeaveTheFolder) {
    // Texts from the network (the start's name, the saved file's name) never name a file; a bench
    // that is no bench name is refused before anything else.
    const QString sneaky = QStringLiteral("../../escape");
    send("..", LabTopic::Kind::Experiment, Started(46375.25, sneaky));
    EXPECT_FALSE(send("..", LabTopic::Kind::Experiment, EncodeLabEvent(SLabStopped{sneaky, 0})));
    send("b1", LabTopic::Kind::Experiment, Started(1e300, sneaky));
    const auto written = send("b1", LabTopic::Kind::Experiment,
                              EncodeLabEvent(SLabSaved{sneaky, QStringLiteral("../../x.tzu"), QString()}));
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(QFileInfo((*written)->path).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(QFileInfo((*written)->path).fileName(), QStringLiteral("b1-unknown.tzu"));
    QDir parent(dir.path());
    parent.cdUp();
    EXPECT_FALSE(QFileInfo::exists(parent.filePath(QStringLiteral("escape"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace

// The channel recorder against the simulated sensor: starting, completion, the text and summary
// files and what a slot that did not record contributes.
#include "core/recording/recordchannel.h"

#include "core/datafile/datafile.h"
#include "core/platform/applocale.h"
#include "core/platform/oledate.h"
#include "support/movingspeed.h"
#include "support/simulatedsensor.h"
#include "support/temphome.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Done {
    std::int32_t handle;
    std::int32_t recorded;
};

std::mutex g_lock;
std::condition_variable g_changed;
std::vector<Done> g_done;

void OnMessage(void*, std::uint32_t message, std::int32_t w, std::int32_t l) {
    if (message != SENSLINK_MSG_RECORD_DONE)
        return;
    {
        std::lock_guard guard(g_lock);
        g_done.push_back({w, l});
    }
    g_changed.notify_all();
}

class RecordChannelTest : public CTempHomeTest {
protected:
    void SetUp() override {
        {
            std::lock_guard guard(g_lock);
            g_done.clear();
        }
        SenslinkSetPostFunction(OnMessage);
    }
    void TearDown() override {
        if (handle >= 0)
            _ClosePort(handle);
        SenslinkSetPortDevice(1, nullptr);
        SenslinkSetPostFunction(nullptr);
    }

    // The simulated sensor on port 1, identified and streaming.
    void open(std::vector<std::string> arguments = {}) {
        simulator = std::make_unique<CSimulatedSensor>(std::move(arguments));
        ASSERT_TRUE(simulator->started());
        SenslinkSetPortDevice(1, simulator->path().c_str());
        handle = _OpenPort(1, nullptr);
        ASSERT_GE(handle, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (_GetSensorID(handle) <= 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(_GetSensorID(handle), 0);
    }

    std::vector<Done> waitForDone(std::size_t n) {
        std::unique_lock guard(g_lock);
        g_changed.wait_for(guard, std::chrono::seconds(60), [&] { return g_done.size() >= n; });
        return g_done;
    }

    std::unique_ptr<CSimulatedSensor> simulator;
    std::int32_t handle = -1;
};

SSensorInfo Record(std::int32_t teeth) {
    SSensorInfo r;
    r.SensorID = 12345;
    r.Coefficient = 0.5f;
    r.ToothCount = teeth;
    return r;
}

QByteArray Slurp(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(RecordChannelTest, OnlySlotZeroOpenGivesOneTextFileAndTwelveBlocksNineEmpty) {
    // Slot 1 names the same port: the library refuses a second recording there, so that slot
    // must contribute empty blocks and no text file, and its buffer must be gone.
    open({"--rpm", "900", "--teeth", "4", "--amplitude", "200"});
    CRecordAllChannels recorder;
    const std::array<std::int32_t, 4> handles{handle, handle, -1, -1};
    const std::int32_t count = 2 * kRawSamplesPerSecond;
    ASSERT_EQ(recorder.StartAll(handles, count), 1);
    EXPECT_TRUE(recorder.channel(0).started());
    EXPECT_FALSE(recorder.channel(1).started());
    EXPECT_EQ(recorder.channel(1).samples(), nullptr);
    EXPECT_EQ(recorder.PendingCount(), 1);

    const auto done = waitForDone(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(recorder.Finish(handle + 1000, count)); // no such channel
    ASSERT_TRUE(recorder.Finish(done[0].handle, done[0].recorded));
    EXPECT_FALSE(recorder.Finish(done[0].handle, done[0].recorded)); // reported once only
    EXPECT_EQ(recorder.PendingCount(), 0);

    ASSERT_TRUE(recorder.MakeCalculations());
    const SSensorInfo record = Record(4);
    const std::array<const SSensorInfo*, 4> records{&record, nullptr, nullptr, nullptr};
    ASSERT_TRUE(recorder.CalculateAll(records, false));

    QString failure;
    const QStringList texts = recorder.WriteTextFiles(home.file(QStringLiteral("Record")), &failure);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(texts, QStringList{home.file(QStringLiteral("Record1.txt"))});
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Record2.txt"))));

    const QList<QByteArray> lines = Slurp(texts[0]).split('\n');
    // Four header lines, a blank line, the heading, one line per sample, and the last line feed.
    ASSERT_EQ(lines.size(), 6 + count + 1);
    EXPECT_EQ(lines[0], QByteArray("Channel: 1"));
    EXPECT_TRUE(lines[1].startsWith("Date: "));
    const QDateTime start = FromOleDate(recorder.channel(0).info()->StartTime);
    EXPECT_EQ(lines[1],
              "Date: " +
                  QLocale(QLocale::Russian).toString(start.date(), AppLocale::shortDateFormat()).toUtf8());
    EXPECT_TRUE(lines[2].startsWith("Time: "));
    EXPECT_EQ(lines[3], QByteArray("dTime =  0.000190985491"));
    EXPECT_EQ(lines[4], QByteArray());
    EXPECT_EQ(lines[5], QByteArray("  Time,sec   Signal"));
    EXPECT_EQ(lines[6], QByteArray("   0.00000     100.0"));
    EXPECT_EQ(lines[6 + count], QByteArray());

    const QString summary = home.file(QStringLiteral("temp.tzu"));
    ASSERT_TRUE(recorder.WriteSummaryFile(summary, 46000.5));
    const CExpected<SLoadedDataFile> loaded = LoadDataFile(summary);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->end, LoadEnd::ShortCount); // twelve blocks; the reader looks for a thirteenth
    EXPECT_EQ(loaded->endSeries, 12);
    EXPECT_EQ(loaded->data.header.Version, 0);
    EXPECT_EQ(loaded->data.header.StartTime, 46000.5);
    EXPECT_EQ(loaded->data.header.SampleInterval, 0.0f);
    int empty = 0;
    for (int i = 0; i < 12; ++i) {
        const CSeriesData& s = loaded->data.series[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.title, i < 4   ? QStringLiteral("Moment")
                           : i < 8 ? QStringLiteral("Temper")
                                   : QStringLiteral("Freq"));
        if (s.count() == 0)
            ++empty;
        else
            EXPECT_EQ(s.count(), static_cast<std::size_t>(count)) << i;
    }
    EXPECT_EQ(empty, 9);
    // 900 rpm with four teeth: the mean of the samples with a speed is within 0.5 %.
    const CSeriesData& speed = loaded->data.series[8];
    const SMovingSpeed moving = MovingSpeedOf(speed);
    ASSERT_GT(moving.samples, count / 2);
    // The simulator drops what the line cannot take, as a UART does; samples lost that way (a
    // machine loaded enough to starve the reader) are held at the last value and bend the speed.
    EXPECT_FLOAT_EQ(loaded->data.series[0].y(100), 100.0f);
    std::uint64_t received = 0, lost = 0;
    SenslinkGetSampleCounts(handle, &received, &lost);
    if (lost != 0)
        GTEST_SKIP() << lost << " of " << received
                     << " samples were lost on a loaded machine: the mean speed is not comparable";
    EXPECT_NEAR(moving.mean, 900.0, 4.5);
}

TEST_F(RecordChannelTest, ReleasingARunningChannelClosesItsPortBeforeTheBufferGoes) {
    open();
    auto channel = std::make_unique<CRecordChannel>(0);
    ASSERT_TRUE(channel->Start(handle, 60 * kRawSamplesPerSecond));
    channel.reset(); // the library must not write into the freed buffer (the sanitizer run checks)
    EXPECT_EQ(_GetSensorID(handle), 0); // the port is closed
    const auto done = waitForDone(1);   // the library still reports the cut-short channel
    ASSERT_EQ(done.size(), 1u);
    EXPECT_LT(done[0].recorded, 60 * kRawSamplesPerSecond);
    handle = -1;
}

TEST(RecordChannelNoLibraryTest, ChannelThatNeverStartedContributesEmptyBlocksAndNoFile) {
    CTempHome home;
    CRecordAllChannels recorder;
    const std::array<std::int32_t, 4> handles{-1, -1, -1, -1};
    EXPECT_EQ(recorder.StartAll(handles, 5 * kRawSamplesPerSecond), 0);
    ASSERT_TRUE(recorder.MakeCalculations());
    const std::array<const SSensorInfo*, 4> records{};
    ASSERT_TRUE(recorder.CalculateAll(records, false));
    EXPECT_TRUE(recorder.WriteTextFiles(home.file(QStringLiteral("Record"))).isEmpty());
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(recorder.WriteSummary(out, 0));
    EXPECT_EQ(bytes.size(), 16 + 12 * 19);
}

TEST(RecordChannelNoLibraryTest, SamplesWithoutASensorRecordAreAReportedFailure) {
    CRecordAllChannels recorder;
    std::vector<SRawSample> samples(100);
    SRecInfo info{};
    info.SampleInterval = 1.0f / kRawSamplesPerSecond;
    ASSERT_TRUE(recorder.channel(2).SetRecorded(samples, info));
    ASSERT_TRUE(recorder.MakeCalculations());
    const std::array<const SSensorInfo*, 4> records{};
    const CStatus converted = recorder.CalculateAll(records, false);
    EXPECT_FALSE(converted);
    EXPECT_TRUE(converted.error().contains(QStringLiteral("3")));
}

TEST(RecordChannelNoLibraryTest, FailedSummaryWriteIsReportedAndLeavesNoFile) {
    CTempHome home;
    CRecordAllChannels recorder;
    ASSERT_TRUE(recorder.MakeCalculations());
    const QString blocked = home.file(QStringLiteral("no/such/folder/temp.tzu"));
    const CStatus failed = recorder.WriteSummaryFile(blocked, 0);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.error().isEmpty());
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST(RecordChannelNoLibraryTest, AllocationOfNothingIsRefused) {
    CRecordChannel channel(0);
    EXPECT_FALSE(channel.Allocate(0));
    EXPECT_FALSE(channel.Allocate(-5));
    EXPECT_FALSE(channel.Start(-1, 100));
    EXPECT_TRUE(channel.Allocate(10));
    EXPECT_EQ(channel.count(), 10);
    EXPECT_EQ(channel.info()->StartTime, 0.0);
    EXPECT_FALSE(channel.HasTextFile()); // allocated but never recorded
}

} // namespace

// What the window calculates after a raw recording goes through the same check as a raw file: a
// recording no sensor could make leaves its slot empty with the reason, the other slots are
// calculated, and no infinite time or value that is no number reaches a file.
TEST(RecordChannelNoLibraryTest, ARecordingTheSensorCouldNotHaveMadeLeavesItsSlotEmptyWithTheReason) {
    const float nominal = 1.0f / kRawSamplesPerSecond;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float interval;
        float value;
        bool fit;
    } cases[] = {
        {nominal, 1000, true},
        {nominal * 1.04f, 32767, true},
        {nominal * 0.96f, -32768, true},
        {nominal * 1.06f, 1000, false},
        {nominal * 0.94f, 1000, false},
        {3e38f, 1000, false},
        {0.001f, 1000, false},
        {nan, 1000, false},
        {inf, 1000, false},
        {-nominal, 1000, false},
        {0, 1000, false},
        {nominal, 3.4e38f, false},
        {nominal, -3.4e38f, false},
        {nominal, nan, false},
        {nominal, inf, false},
        {nominal, -inf, false},
        {nominal, 32768, false},
        {nominal, -32769, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.value);
        CRecordAllChannels recorder;
        std::vector<SRawSample> samples(200);
        for (SRawSample& s : samples)
            s.RawTorque = 100;
        samples[150].RawTorque = c.value;
        SRecInfo bad{};
        bad.SampleInterval = c.interval;
        SRecInfo good{};
        good.SampleInterval = nominal;
        ASSERT_TRUE(recorder.channel(1).SetRecorded(samples, bad));
        ASSERT_TRUE(recorder.channel(3).SetRecorded(std::vector<SRawSample>(200), good));
        const CStatus made = recorder.MakeCalculations();
        EXPECT_EQ(bool(made), c.fit) << made.error().toStdString();
        if (!c.fit) {
            EXPECT_TRUE(made.error().startsWith(QStringLiteral("channel 2: "))) << made.error().toStdString();
        }
        EXPECT_EQ(recorder.channel(1).calculation()->count(), c.fit ? 200 : 0);
        EXPECT_EQ(recorder.channel(3).calculation()->count(), 200);
        EXPECT_EQ(recorder.channel(1).HasTextFile(), c.fit);
    }
}

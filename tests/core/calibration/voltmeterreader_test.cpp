/*
 * Runs TReadVoltmetrData as a real thread against a simulated voltmeter and checks what it reads,
 * drops, retries and reports. A test starts the simulator, builds a reader with reader(), starts
 * it and polls with waitFor() until the awaited state shows. The reader's signals write into
 * Collected from its own thread, so the readings are looked at through a locked copy. A reading is
 * passed on only while the shared CalibrationRunning() flag is true, which the fixture sets before
 * a test and clears after it.
 */
#include "core/calibration/voltmeterreader.h"

#include <functional>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QThread>

#include "core/calibration/calibrationrunning.h"
#include "senslink/senslink.h"
#include "support/simulatedvoltmeter.h"
#include "support/temphome.h"

namespace {

// Polls a condition, letting queued events run, until it holds or the (generous) time is up.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that came true during the last sleep
    // still counts as met.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// The reader's signals come from its own thread; they are collected there directly.
struct Collected {
    // Taken by the signal handlers on the reader's thread and by snapshot(), as push_back may move
    // the vector's storage while the test reads it.
    std::mutex mutex;
    std::vector<double> readings;
    int opened = 0;
    int lost = 0;

    std::vector<double> snapshot() {
        std::lock_guard lock(mutex);
        return readings;
    }
};

class VoltmeterReaderTest : public CTempHomeTest {
protected:
    // An upper bound against a hang; a wait returns soon after its condition holds.
    static constexpr int kWaitMs = 30000;

    static void SetUpTestSuite() {
        // The reader's event loop wants an application object; the core suite has none of its own.
        if (!QCoreApplication::instance()) {
            // Static because QCoreApplication keeps referring to argc and argv for as long as it
            // lives.
            static int argc = 1;
            static char name[] = "test_core";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override { CalibrationRunning() = true; }
    void TearDown() override { CalibrationRunning() = false; }

    std::unique_ptr<TReadVoltmetrData> reader(const std::string& device, int index = 0) {
        auto r = std::make_unique<TReadVoltmetrData>(QString::fromStdString(device), index);
        // The reader object belongs to the test's thread though it emits from its own, so the
        // default connection type would queue the handlers until the test serves events;
        // Qt::DirectConnection runs them at the emit. They capture the fixture, which outlives a
        // reader held by a test body.
        QObject::connect(
            r.get(), &TReadVoltmetrData::readingReceived, r.get(),
            [this](int, double value) {
                std::lock_guard lock(collected.mutex);
                collected.readings.push_back(value);
            },
            Qt::DirectConnection);
        QObject::connect(
            r.get(), &TReadVoltmetrData::portOpened, r.get(),
            [this](int) {
                std::lock_guard lock(collected.mutex);
                ++collected.opened;
            },
            Qt::DirectConnection);
        QObject::connect(
            r.get(), &TReadVoltmetrData::linkLost, r.get(),
            [this](int) {
                std::lock_guard lock(collected.mutex);
                ++collected.lost;
            },
            Qt::DirectConnection);
        return r;
    }

    bool waitForReadings(std::size_t count) {
        return waitFor([&] { return collected.snapshot().size() >= count; }, kWaitMs);
    }

    Collected collected;
};

TEST_F(VoltmeterReaderTest, ReadsTheSimulatedVoltmetersValue) {
    CSimulatedVoltmeter voltmeter({"--value", "1.25", "--rate", "50", "--crlf"});
    ASSERT_TRUE(voltmeter.started());
    auto r = reader(voltmeter.path());
    r->start();
    ASSERT_TRUE(waitForReadings(5));
    for (const double value : collected.snapshot())
        EXPECT_DOUBLE_EQ(value, 1.25);
    EXPECT_DOUBLE_EQ(r->reading(), 1.25);
}

TEST_F(VoltmeterReaderTest, DropsShortLongAndNonNumberLinesAndReadsTheGoodOnes) {
    // Per tick: a good line with CR LF, a 12- and a 14-character line, one with a foreign character
    // at the separator's place; the good values alternate 1.5, 2.25.
    CSimulatedVoltmeter voltmeter({"--rate", "50", "--text",
                                   "+0001.5000000\\r\\n+001.500000\\r+00009.0000000\\rOVERLOAD     \\r"
                                   "+0002x2500000\\r"});
    ASSERT_TRUE(voltmeter.started());
    auto r = reader(voltmeter.path());
    r->start();
    ASSERT_TRUE(waitForReadings(12));
    const std::vector<double> readings = collected.snapshot();
    // The first tick may have been cut when the reader opened the port; from then on the order holds.
    for (std::size_t i = 2; i < readings.size(); ++i)
        EXPECT_NE(readings[i], readings[i - 1]) << i;
    for (const double value : readings)
        EXPECT_TRUE(value == 1.5 || value == 2.25) << value;
    // Twelve alternating readings hold at least five steps from 1.5 to 2.25. Between the two lie
    // the 12-character, the 14-character and the OVERLOAD line plus the empty line that the LF
    // makes, which gives 4 times 5 as a lower bound.
    EXPECT_GE(r->droppedLines(), 4u * 5u);
    EXPECT_TRUE(r->isRunning()); // a line that is no number never ends the reader
}

TEST_F(VoltmeterReaderTest, ReadingsAreNotPassedOnWhileNoCalibrationRuns) {
    CalibrationRunning() = false;
    CSimulatedVoltmeter voltmeter({"--value", "3", "--rate", "100"});
    ASSERT_TRUE(voltmeter.started());
    auto r = reader(voltmeter.path());
    r->start();
    // The value in reading() is updated with the flag off too; waiting for it proves that data
    // arrived before the list is checked to be empty.
    ASSERT_TRUE(waitFor([&] { return r->reading() == 3.0; }, kWaitMs));
    EXPECT_TRUE(collected.snapshot().empty());
    CalibrationRunning() = true;
    EXPECT_TRUE(waitForReadings(1));
}

TEST_F(VoltmeterReaderTest, StopEndsAPendingReadAtOnce) {
    CSimulatedVoltmeter voltmeter({"--pause-at", "0", "--pause-for", "1000"}); // silent
    ASSERT_TRUE(voltmeter.started());
    auto r = reader(voltmeter.path());
    r->start();
    // Waiting for the open port makes Stop() meet a reader that is past opening and gets no bytes.
    ASSERT_TRUE(waitFor([&] { return collected.opened == 1; }, kWaitMs));
    r->Stop();
    EXPECT_TRUE(r->wait(kWaitMs));
}

TEST_F(VoltmeterReaderTest, StopWhileThePortCannotBeOpenedEndsWithoutAFurtherAttempt) {
    auto r = reader((home.dir() + QStringLiteral("/no-such-tty")).toStdString());
    r->start();
    // Two attempts show that the reader is already retrying when Stop() comes.
    ASSERT_TRUE(waitFor([&] { return r->openAttempts() >= 2; }, kWaitMs));
    r->Stop();
    // Sampled after Stop(), so an attempt counted later would break the equality below.
    const std::uint64_t attempts = r->openAttempts();
    EXPECT_TRUE(r->wait(kWaitMs));
    EXPECT_EQ(r->openAttempts(), attempts);
    EXPECT_EQ(collected.opened, 0);
}

TEST_F(VoltmeterReaderTest, ASecondReaderOnTheSamePortKeepsTryingAndReadsNothing) {
    CSimulatedVoltmeter voltmeter({"--value", "2", "--rate", "50"});
    ASSERT_TRUE(voltmeter.started());
    auto first = reader(voltmeter.path(), 0);
    first->start();
    // The first reader must hold the port before the second one tries, or the second could win it.
    ASSERT_TRUE(waitForReadings(1));

    // Declared before the reader so that it is destroyed after it, as the handler holds a
    // reference to it.
    Collected second;
    TReadVoltmetrData other(QString::fromStdString(voltmeter.path()), 1);
    QObject::connect(
        &other, &TReadVoltmetrData::readingReceived, &other,
        [&](int, double value) {
            std::lock_guard lock(second.mutex);
            second.readings.push_back(value);
        },
        Qt::DirectConnection);
    other.start();
    // A third attempt means that the two before it did not get the port.
    ASSERT_TRUE(waitFor([&] { return other.openAttempts() >= 3; }, kWaitMs));
    EXPECT_TRUE(second.snapshot().empty());
    EXPECT_TRUE(other.isRunning());
}

TEST_F(VoltmeterReaderTest, AVoltmeterThatGoesAwayIsReopenedWhenItIsBack) {
    const QString link = home.file(QStringLiteral("voltmeter"));
    CSimulatedVoltmeter voltmeter(
        {"--value", "4", "--rate", "50", "--link", link.toStdString(), "--away-at", "1", "--away-for", "1"});
    ASSERT_TRUE(voltmeter.started());
    auto r = reader(link.toStdString());
    r->start();
    ASSERT_TRUE(waitFor(
        [&] {
            // One lock for both counters, so loss and reopening are judged at the same moment.
            std::lock_guard lock(collected.mutex);
            return collected.lost >= 1 && collected.opened >= 2;
        },
        kWaitMs));
    // Counted after the reopening, so the three further readings cannot come from the first
    // connection.
    const std::size_t before = collected.snapshot().size();
    EXPECT_TRUE(waitForReadings(before + 3)) << "opened " << collected.opened << " lost " << collected.lost
                                             << " attempts " << r->openAttempts() << " readings " << before;
}

TEST(VoltmeterPorts, PortNumbersReachTheirDevicesThroughTheSensorPortTable) {
    SenslinkSetPortDevice(42, "/dev/pts/77");
    EXPECT_EQ(TReadVoltmetrData::DeviceOfPort(42), QStringLiteral("/dev/pts/77"));
    // With a null device the port must still lead to some name, while the numbers 0 and 101 give
    // an empty one.
    SenslinkSetPortDevice(42, nullptr);
    EXPECT_FALSE(TReadVoltmetrData::DeviceOfPort(42).isEmpty());
    EXPECT_TRUE(TReadVoltmetrData::DeviceOfPort(0).isEmpty());
    EXPECT_TRUE(TReadVoltmetrData::DeviceOfPort(101).isEmpty());
}

} // namespace

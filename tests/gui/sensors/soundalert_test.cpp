/*
 * Checks an alarm that is raised and cleared per numbered slot and repeated by a timer the fixture
 * lends it. The first active slot starts the timer at 10 ms, the first tick stretches it to 1000
 * ms, and clearing the last slot stops it. Play() is also called directly, and its result tells
 * whether the sound was off or a beep was used instead of the wave file. Tests that load a sample
 * wait for the load, let the alert go out of scope and then flush the deferred deletions.
 */
#include "gui/sensors/soundalert.h"

#include "core/platform/programdir.h"
#include "support/temphome.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// The sound system loads samples in the background and frees them by deferred deletion; let both
// finish before the test ends so nothing is left half-released.
void waitForLoad(const TSoundAlert& alert) {
    // qWaitFor keeps the event loop running, so load notifications can arrive during the wait of
    // up to 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&alert] { return !alert.soundLoading(); }, 30000));
}

void settleAudio() {
    // Deferred deletions are sent explicitly, since a plain processEvents() does not carry them
    // out. A null receiver means those of all objects in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class SoundAlertTest : public CTempHomeTest {
protected:
    // Each alert gets this timer's address and lives in a test body, so the timer outlasts it.
    QTimer timer;
};

} // namespace

TEST_F(SoundAlertTest, StartsIdleWithTheProgramsWaveFile) {
    TSoundAlert alert(&timer);
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(alert.IsEnabled());
    EXPECT_EQ(alert.activeCount(), 0);
    EXPECT_EQ(alert.waveFile(), ProgramFile(QStringLiteral("alarm.WAV")));
}

TEST_F(SoundAlertTest, EachSlotCountsOnce) {
    TSoundAlert alert(&timer);
    alert.StartAlert(0);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 10);
    // A slot is a flag, not a counter: starting slot 0 twice leaves the count at 1, and one
    // StopAlert(0) clears it.
    alert.StartAlert(0);
    EXPECT_EQ(alert.activeCount(), 1);
    alert.StartAlert(1);
    EXPECT_EQ(alert.activeCount(), 2);
    // One slot back to normal: the sound goes on.
    alert.StopAlert(0);
    EXPECT_EQ(alert.activeCount(), 1);
    EXPECT_TRUE(timer.isActive());
    // Stopping slot 0 again must not take slot 1's place in the count, or the alarm would go
    // silent while slot 1 is still active.
    alert.StopAlert(0);
    EXPECT_EQ(alert.activeCount(), 1);
    alert.StopAlert(1);
    EXPECT_EQ(alert.activeCount(), 0);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(SoundAlertTest, StopForASlotNeverStartedChangesNothing) {
    TSoundAlert alert(&timer);
    alert.StartAlert(2);
    alert.StopAlert(3);
    EXPECT_EQ(alert.activeCount(), 1);
    EXPECT_TRUE(alert.isSlotActive(2));
    EXPECT_TRUE(timer.isActive());
}

TEST_F(SoundAlertTest, FirstSoundSoonThenOncePerSecond) {
    TSoundAlert alert(&timer);
    // Keeps the test silent; the timer and its intervals work the same with the sound off.
    alert.SetEnabled(false);
    alert.StartAlert(0);
    EXPECT_EQ(timer.interval(), 10);
    // The first timeout lengthens the interval.
    EXPECT_TRUE(QTest::qWaitFor([this] { return timer.interval() == 1000; }, 10000));
    // A new overload after all slots were normal starts with the short interval again.
    alert.StopAlert(0);
    // The count went from 1 to 0 and back to 1, so this start counts as a first one and brings
    // back the 10 ms interval.
    alert.StartAlert(1);
    EXPECT_EQ(timer.interval(), 10);
}

TEST_F(SoundAlertTest, SoundOffStillRunsTheTimer) {
    TSoundAlert alert(&timer);
    alert.SetEnabled(false);
    EXPECT_FALSE(alert.IsEnabled());
    alert.StartAlert(0);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(alert.Play(), TSoundAlert::PlayResult::Disabled);
}

TEST_F(SoundAlertTest, SetEnabledResetsTheIntervalButNotTheState) {
    TSoundAlert alert(&timer);
    alert.StartAlert(0);
    // Called directly in place of a timeout, so the interval is already 1000 when SetEnabled is
    // tried.
    alert.TimerTick();
    ASSERT_EQ(timer.interval(), 1000);
    alert.SetEnabled(true);
    EXPECT_EQ(timer.interval(), 10);
    EXPECT_TRUE(timer.isActive());
}

TEST_F(SoundAlertTest, ResetClearsEverySlot) {
    TSoundAlert alert(&timer);
    alert.StartAlert(0);
    // 19 is the last valid slot, so the reset is checked at both ends of the table.
    alert.StartAlert(19);
    alert.Reset();
    EXPECT_EQ(alert.activeCount(), 0);
    EXPECT_FALSE(alert.isSlotActive(19));
    EXPECT_FALSE(timer.isActive());
}

TEST_F(SoundAlertTest, ResetFromTheMeasurementThreadEndsWithTheTimerOff) {
    TSoundAlert alert(&timer);
    alert.StartAlert(0);
    // A QTimer may only be stopped in its own thread. The join makes sure Reset has returned, and
    // the events processed afterwards let a stop handed over to this thread take effect.
    std::thread measurement([&alert] { alert.Reset(); });
    measurement.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(alert.activeCount(), 0);
}

TEST_F(SoundAlertTest, SlotsOutsideTheTableAreIgnored) {
    TSoundAlert alert(&timer);
    // Valid slots are 0 to 19, so 20 and -1 are the nearest values outside on either side.
    alert.StartAlert(20);
    alert.StartAlert(-1);
    EXPECT_EQ(alert.activeCount(), 0);
    alert.StopAlert(20);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(SoundAlertTest, MissingWaveFileFallsBackToTheBeep) {
    TSoundAlert alert(&timer);
    // The temporary home holds no alarm.WAV yet, so the default path already leads to the beep.
    EXPECT_EQ(alert.Play(), TSoundAlert::PlayResult::Beeped);
    alert.SetWaveFile(home.file(QStringLiteral("nothing.wav")));
    EXPECT_EQ(alert.Play(), TSoundAlert::PlayResult::Beeped);
}

TEST_F(SoundAlertTest, ShippedWaveFilePlaysOrBeepsWithoutAnError) {
    home.copyShipped(QStringLiteral("alarm.WAV"));
    {
        // The inner scope destroys the alert before settleAudio(), which can then finish whatever
        // its destruction left pending.
        TSoundAlert alert(&timer);
        const TSoundAlert::PlayResult first = alert.Play();
        // Whether the sample plays depends on the machine's audio, so only Disabled is ruled out.
        EXPECT_NE(first, TSoundAlert::PlayResult::Disabled);
        QCoreApplication::processEvents();
        // Played again while (perhaps) still playing: replaced, no error either way.
        EXPECT_NE(alert.Play(), TSoundAlert::PlayResult::Disabled);
        waitForLoad(alert);
    }
    settleAudio();
}

TEST_F(SoundAlertTest, UnplayableFileBeepsOnceKnown) {
    home.write(QStringLiteral("alarm.WAV"), QByteArray("not a wave file at all"));
    {
        TSoundAlert alert(&timer);
        // The file exists but has not been loaded yet, so the first result is left open; only
        // after waitForLoad() is the beep certain.
        EXPECT_NE(alert.Play(), TSoundAlert::PlayResult::Disabled);
        waitForLoad(alert);
        // Known now to be unplayable: the beep.
        EXPECT_EQ(alert.Play(), TSoundAlert::PlayResult::Beeped);
    }
    settleAudio();
}

// The reading road: each shown reading is published once, on the user-interface thread, with the
// slot's rated value; every change of the measurement state is published too.
#include <QThread>

#include "core/session/livereadings.h"
#include "livefixture.h"
#include "support/control.h"

TEST_F(LiveTest, EachReadingIsPublishedOnceOnTheUserInterfaceThread) {
    startSimulator();
    openWindow();
    int published = 0;
    bool offThread = false;
    float rated = 0;
    int slot = -1;
    std::vector<bool> states;
    CLiveReadings& road = window->liveReadings();
    QObject::connect(&road, &CLiveReadings::readingShown, window.get(),
                     [&](const SLiveReading& reading, float ratedValue) {
                         ++published;
                         offThread = offThread || QThread::currentThread() != window->thread();
                         rated = ratedValue;
                         slot = reading.slot;
                     });
    QObject::connect(&road, &CLiveReadings::measuringChanged, window.get(),
                     [&](bool on) { states.push_back(on); });

    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->Measuring) << messageTexts();
    ASSERT_TRUE(waitForPoints(0, 5));
    ASSERT_TRUE(window->StopMeasurement(false));
    ASSERT_TRUE(waitFor([&] { return window->ViewThreadCount() == 0; }));
    QCoreApplication::processEvents();

    // One publication per point of the torque series: every reading shown was plotted once.
    EXPECT_EQ(published, points(0));
    EXPECT_FALSE(offThread);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(rated, 2000.0f);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

/*
 * Raises termination signals in the test's own process and expects them, in order, as
 * `quitRequested` from the event loop. The CQuitSignals object must exist before the first raise,
 * or the default action would end the program.
 */
#include <csignal>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "gui/main/quitsignals.h"

TEST(QuitSignals, TerminationSignalsArriveOnTheEventLoop) {
    CQuitSignals quitSignals;
    std::vector<int> received;
    QObject::connect(&quitSignals, &CQuitSignals::quitRequested,
                     [&](int number) { received.push_back(number); });
    for (int number : {SIGTERM, SIGINT}) {
        ASSERT_EQ(std::raise(number), 0);
        // The notifier reports the pipe on the next pass of the event loop.
        for (int pass = 0; pass < 100 && (received.empty() || received.back() != number); ++pass)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
}

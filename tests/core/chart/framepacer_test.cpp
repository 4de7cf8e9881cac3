#include "core/chart/framepacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

class FramePacerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The pacer's timer wants an application object; the core suite has none of its own.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_core";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // Serves events until the pacer has nothing pending (a generous bound against a hang only).
    static void waitIdle(const CFramePacer& pacer) {
        QDeadlineTimer deadline(10000);
        while (pacer.pending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(FramePacerTest, RequestsBeforeTheFrameJoinOneRun) {
    int work = 0;
    CFramePacer pacer([&work] { ++work; });
    for (int i = 0; i < 100; ++i)
        pacer.request();
    EXPECT_EQ(work, 0); // nothing runs inside the request itself
    waitIdle(pacer);
    EXPECT_EQ(work, 1);
    EXPECT_EQ(pacer.runs(), 1);
}

TEST_F(FramePacerTest, ARequestAfterARunGetsTheNextFrame) {
    int work = 0;
    CFramePacer pacer([&work] { ++work; });
    pacer.request();
    waitIdle(pacer);
    for (int i = 0; i < 10; ++i)
        pacer.request();
    EXPECT_TRUE(pacer.pending());
    waitIdle(pacer);
    EXPECT_EQ(work, 2);
}

TEST_F(FramePacerTest, ARequestFromInsideTheWorkIsServedOnceMore) {
    int work = 0;
    CFramePacer* self = nullptr;
    CFramePacer pacer([&] {
        if (++work == 1)
            self->request();
    });
    self = &pacer;
    pacer.request();
    waitIdle(pacer);
    waitIdle(pacer);
    EXPECT_EQ(work, 2);
}

} // namespace

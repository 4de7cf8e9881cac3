/*
 * Runs an event loop on the calling thread until a condition holds, so the session's queued
 * signals are delivered while a command waits. A timer tick first passes a stop from CRunStopper
 * to the session and then asks whether the work is over. Connecting is served before measuring,
 * and a measurement ends with a second wait for its readers.
 */
#include "sessionloop.h"

#include <QEventLoop>
#include <QTimer>

#include "core/session/measurementsession.h"
#include "runstop.h"

namespace {
constexpr int kPollMs = 10;
}

void ServeUntil(const std::function<bool()>& done, const std::function<void()>& poll) {
    if (done())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(kPollMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // An empty std::function throws when called, so a caller without a poll must be allowed
        // for. Polling before asking lets a stop that takes effect at once end the loop in the
        // same tick.
        if (poll)
            poll();
        if (done())
            loop.quit();
    });
    timer.start();
    loop.exec();
}

namespace {

// From the ID wait on, a stop is passed to the session, which closes its ports: that ends a waiting
// library call at once.
std::function<void()> PassStop(CMeasurementSession& session, const CRunStopper& stopper) {
    return [&session, &stopper] {
        if (!stopper.stopped())
            return;
        // Called again on each tick from the stop until the loop ends, so both calls must bear
        // repetition.
        session.cancelConnect();
        session.stop();
    };
}

} // namespace

void ServeConnect(CMeasurementSession& session, const CRunStopper& stopper) {
    ServeUntil([&] { return !session.connecting(); }, PassStop(session, stopper));
}

void ServeMeasurement(CMeasurementSession& session, CRunStopper& stopper, const SLinkOptions& link,
                      double seconds) {
    if (!stopper.stopped() && session.start(link)) {
        // The time limit counts from a successful start, so time spent on connecting and starting
        // does not shorten the run.
        stopper.limitTo(seconds);
        ServeUntil([&] { return !session.measuring(); }, PassStop(session, stopper));
    }
    session.stop();
    // The events must still be served here: readings queued by the readers would otherwise stay
    // undelivered when the command goes on.
    ServeUntil([&] { return session.readerCount() == 0; });
}

#include "sessionloop.h"

#include <QEventLoop>
#include <QTimer>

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
        if (poll)
            poll();
        if (done())
            loop.quit();
    });
    timer.start();
    loop.exec();
}

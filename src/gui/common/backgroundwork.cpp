#include "gui/common/backgroundwork.h"

#include <exception>
#include <thread>

#include <QEventLoop>

void RunWhileResponsive(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: delivered once the loop below runs, even if the work ended before it started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // exec() also returns when the application is asked to quit; the work still has to end before
    // its results (and the captured references) go away, so join in every case.
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

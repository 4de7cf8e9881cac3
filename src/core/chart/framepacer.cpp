/*
 * A single-shot timer holds the one pending frame: request() arms it, and run() restarts the clock
 * that the next request() measures from.
 */
#include "core/chart/framepacer.h"

#include <algorithm>

CFramePacer::CFramePacer(std::function<void()> work, QObject* parent)
    : QObject(parent), m_work(std::move(work)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CFramePacer::run);
}

void CFramePacer::request() {
    if (m_timer.isActive())
        return;
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : kFrameMs;
    // 5 ms after a run this waits 11 ms, after 20 ms none.
    m_timer.start(static_cast<int>(std::max<qint64>(0, kFrameMs - since)));
}

void CFramePacer::run() {
    m_sinceRun.start();
    ++m_runs;
    if (m_work)
        m_work();
}

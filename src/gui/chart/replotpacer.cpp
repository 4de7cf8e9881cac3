/*
 * Requests for a replot are spaced by the refresh interval of the chart's screen. request()
 * replots at once when a frame has passed since the last replot, and otherwise arms m_timer for
 * the remainder; notePoints() arms m_noticeTimer, which ends in pointsAdded. Every finished replot
 * restarts the clock and cancels both timers, so the two paths share one state.
 */
#include "gui/chart/replotpacer.h"

#include <algorithm>
#include <cmath>

#include <QScreen>

#include <qcustomplot.h>

CReplotPacer::CReplotPacer(QCustomPlot* chart) : QObject(chart), m_chart(chart) {
    setObjectName(QStringLiteral("replotPacer"));
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CReplotPacer::replotNow);
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, &CReplotPacer::pointsAdded);
    // Any replot, whoever asked for it, draws the points added so far: the frame is served.
    connect(chart, &QCustomPlot::afterReplot, this, [this] {
        m_sinceReplot.start();
        m_timer.stop();
        m_noticeTimer.stop();
    });
}

int CReplotPacer::frameMs() const {
    const QScreen* screen = m_chart->screen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    // 60 Hz gives 17 ms and 144 Hz gives 7 ms; a missing screen or a rate below 1 gives 16. The
    // lower bound of 1 matters above 2000 Hz, where rounding would give 0.
    return rate >= 1.0 ? std::max(1, static_cast<int>(std::lround(1000.0 / rate))) : 16;
}

void CReplotPacer::request() {
    if (m_timer.isActive())
        return;
    // Before the first replot the clock is invalid; a full frame is assumed, so the first request
    // is served at once.
    const qint64 since = m_sinceReplot.isValid() ? m_sinceReplot.elapsed() : frameMs();
    if (since >= frameMs())
        replotNow();
    else
        m_timer.start(static_cast<int>(frameMs() - since));
}

void CReplotPacer::notePoints() {
    // A pending replot makes a notice needless, as its afterReplot informs the followers.
    if (!m_noticeTimer.isActive() && !m_timer.isActive())
        m_noticeTimer.start(frameMs());
}

void CReplotPacer::replotNow() {
    // Queued: QCustomPlot serves every request of one pass of the event loop with one replot.
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

CReplotPacer* CReplotPacer::of(const QCustomPlot* chart) {
    // The constructor makes the pacer a direct child of its chart, which is what this search
    // relies on.
    return chart ? chart->findChild<CReplotPacer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PointsAdded(QCustomPlot* chart, bool shown) {
    CReplotPacer* pacer = CReplotPacer::of(chart);
    if (!pacer) {
        if (shown)
            chart->replot(QCustomPlot::rpQueuedReplot);
    } else if (shown) {
        pacer->request();
    } else {
        pacer->notePoints();
    }
}

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QCustomPlot;

// Replots the chart for new readings at most once per displayed frame. Readings can come faster
// than the screen shows them (several slots, short averaging, a burst of hand-overs after a busy
// moment); each asks for a replot, and they are served together by the next frame's one.
class CReplotPacer final : public QObject {
    Q_OBJECT

public:
    explicit CReplotPacer(QCustomPlot* chart);

    void request();
    // New points that change nothing in view: no replot, but those who follow the points hear of
    // them (pointsAdded), once per frame at most.
    void notePoints();
    // A replot or a notice is still to come.
    bool pending() const { return m_timer.isActive() || m_noticeTimer.isActive(); }

signals:
    // Points were added without a replot; a replot (QCustomPlot::afterReplot) says the same.
    void pointsAdded();

public:
    // The pacer of a chart (SetupChartSeries gives each main chart one), or null.
    static CReplotPacer* of(const QCustomPlot* chart);

private:
    void replotNow();
    int frameMs() const;

    QCustomPlot* m_chart;
    QTimer m_timer;
    QTimer m_noticeTimer;
    QElapsedTimer m_sinceReplot;
};

// New points on a chart: a replot when they show (through the chart's pacer when it has one, else
// queued), else a notice to those who follow the points.
void PointsAdded(QCustomPlot* chart, bool shown);

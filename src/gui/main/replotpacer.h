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

    // The pacer of a chart (SetupChartSeries gives each main chart one), or null.
    static CReplotPacer* of(const QCustomPlot* chart);

private:
    void replotNow();
    int frameMs() const;

    QCustomPlot* m_chart;
    QTimer m_timer;
    QElapsedTimer m_sinceReplot;
};

// A replot for new points: through the chart's pacer when it has one, else queued.
void RequestReplot(QCustomPlot* chart);

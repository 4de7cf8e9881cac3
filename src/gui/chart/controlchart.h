#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "core/chart/charttitles.h"
#include "core/chart/chartview.h"

class QCustomPlot;

// What every chart controller offers: a chart to work on and a way back to its initial scale.
class CControlChartSimple {
public:
    explicit CControlChartSimple(QCustomPlot* chart) : m_chart(chart) {}
    virtual ~CControlChartSimple() = default;
    Q_DISABLE_COPY_MOVE(CControlChartSimple)

    virtual void RestoreInitialScale() = 0;

protected:
    QCustomPlot* m_chart; // not owned; the window that holds the chart outlives the controller
};

// Decides which quantity the main chart shows, its vertical range, the time page on the bottom
// axis and how that page follows new readings. The points are added by others; this switches the
// series on and off, clears them and sets the axes. It sets no colours: the theme does.
//
// The chart must hold the thirteen graphs of Chart::kSeriesCount in their fixed order. Series are
// addressed by index, as the data file and the exports do.
class CControlChart final : public CControlChartSimple {
public:
    // Where the values that change at run time come from: the chart ranges of the program options
    // (read at every restore, so a changed option takes effect with the next reset), the units of
    // the sensor read last, and the language's speed axis title. Missing ones give the defaults.
    struct Sources {
        std::function<Chart::SChartRanges()> ranges;
        std::function<Chart::SUnits()> units;
        std::function<QString()> speedTitle;
    };

    explicit CControlChart(QCustomPlot* chart, Sources sources = {});
    ~CControlChart() override;
    Q_DISABLE_COPY_MOVE(CControlChart)

    void ClearSeries();
    void Reset();
    void RestoreInitialScale() override;

    void ShowTorqueChart();
    void ShowSpeedChart();
    void ShowPowerChart();
    void RefreshQuantity();
    void ShowLeftAxis();
    void SetGrid(bool on);

    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();

    void ZoomHorizontal(bool zoomIn);
    void ZoomVertical(bool zoomIn);
    void FitAll();
    // The vertical range of every quantity to hold its values (a burst's torque and speed lie far
    // outside the ranges of a live measurement).
    void FitValues();

    bool IsFollowing() const { return m_view.following(); }
    void FollowIfNeeded();
    // The chart's scroll notification: the paging operations end with it, and a horizontal pan
    // with the mouse reaches it through the bottom axis' range change (so does any change of the
    // bottom range not made by this controller; its zoom and fit are not scrolls).
    void OnScrolled();

    int Quantity() const { return static_cast<int>(m_view.quantity()); }
    const Chart::CChartView& View() const { return m_view; }
    // First and last time over every series that holds points, shown or not.
    Chart::STimeSpan DataSpan() const;

private:
    Chart::SChartRanges ranges() const;
    void showOnly(int series);
    void setBottom(Chart::SAxisRange range);
    void setLeft(Chart::SAxisRange range);
    void scrollTo(Chart::SAxisRange range);
    void refresh();

    Chart::CChartView m_view;
    Sources m_sources;
    bool m_settingBottom = false;
    // Receiver of the chart's signals; destroying it with the controller cuts the connections
    // even when the chart lives on.
    QObject m_signalContext;
};

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "core/chart/chartview.h"
#include "core/chart/framepacer.h"
#include "core/chart/rangestatistics.h"
#include "core/chart/statisticstext.h"
#include "gui/chart/chartpoints.h"

class QAction;
class QCPItemRect;
class QCPItemStraightLine;
class QCPItemText;
class QCPLayer;
class QCustomPlot;
class QMenu;
class CRangeStatsPanel;

// What the mouse does on the main chart beyond panning: a cursor line that follows it and shows
// the time, torque, speed and power of the nearest reading; Shift + drag selects a time range
// whose statistics a small table shows; the wheel zooms the time axis (with Ctrl the value axis);
// the context menu offers the scale panel's commands. Attached to the chart from outside, it reads
// the points and triggers the commands it is given, and changes nothing else of the chart.
//
// The cursor and the range band are drawn on a layer of their own with its own paint buffer, so
// a mouse move redraws that layer alone, and at most once per display frame.
class CChartCursor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CChartCursor)

public:
    // The captions of the three quantities, as the chart's value axis names them.
    struct Titles {
        std::function<QString()> torque;
        std::function<QString()> speed;
        std::function<QString()> power;
    };
    // The commands the wheel steps through and the context menu offers: the scale panel's own.
    struct Commands {
        QAction* zoomIn = nullptr;
        QAction* zoomOut = nullptr;
        QAction* zoomInVertical = nullptr;
        QAction* zoomOutVertical = nullptr;
        QList<QAction*> menu;
    };

    static constexpr int kWheelStep = 120;        // angle delta of one notch of a mouse wheel
    static constexpr int kMinSelectionPixels = 3; // a shorter Shift + drag is a click

    CChartCursor(QCustomPlot* chart, Titles titles, Commands commands, QObject* parent = nullptr);
    ~CChartCursor() override;

    // The title of a slot 0..3 in the read-out and the table of a chart with several slots;
    // without one, GetSlotTitle of the settings.
    void SetSlotTitles(std::function<QString(int)> titles) { m_slotTitles = std::move(titles); }

    // Forgets the selected range and hides its table (the experiment on screen was replaced).
    void ClearSelection();

    // ---- what is shown ----
    bool CursorShown() const { return m_cursorShown; }
    const std::optional<SChartReading>& CursorReading() const { return m_reading; }
    // With two or more slots holding points: the reading of each of them under the cursor.
    const std::vector<SSlotChartReading>& CursorSlotReadings() const { return m_slotReadings; }
    QString ReadoutText() const;
    std::optional<Chart::SAxisRange> Selection() const { return m_selection; }
    // Torque, speed and power over the selected range.
    const std::array<Chart::SRangeStatistics, 3>& Statistics() const { return m_statistics; }
    // Every row of the table: torque, speed and power of each slot that holds points.
    const std::vector<Chart::SStatisticsRow>& StatisticsRows() const { return m_rows; }
    CRangeStatsPanel* StatsPanel() const { return m_panel; }
    QMenu* ContextMenu() const { return m_menu; }
    // Redraws of the cursor layer alone (full replots of the chart are the chart's to count).
    int LayerReplots() const { return m_layerReplots; }
    const CFramePacer& Pacer() const { return m_pacer; }

signals:
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void frame();
    void placeItems();
    void placeCursor();
    void placeBand();
    void placePanel();
    void refreshTitles();
    void beginSelection(double time);
    void finishSelection(const QPointF& at);
    void computeStatistics();
    bool statisticsStale() const;
    void wheel(int angle, bool valueAxis);
    void showContextMenu(const QPoint& globalPos);
    bool overPlot(const QPointF& pos) const;
    void requestReplot();
    QString slotTitle(int slot) const;

    QCustomPlot* m_chart;
    Titles m_titles;
    std::function<QString(int)> m_slotTitles;
    Commands m_commands;
    QString m_torqueTitle;
    QString m_speedTitle;
    QString m_powerTitle;
    QString m_timeTitle;

    QCPLayer* m_layer = nullptr;
    QCPItemStraightLine* m_line = nullptr;
    QCPItemText* m_readout = nullptr;
    QCPItemRect* m_band = nullptr;
    CRangeStatsPanel* m_panel = nullptr;
    QPointer<QMenu> m_menu;

    CFramePacer m_pacer;
    int m_layerReplots = 0;

    std::optional<QPointF> m_mouse; // over the plotting area
    bool m_cursorShown = false;
    std::optional<SChartReading> m_reading;
    std::vector<SSlotChartReading> m_slotReadings;

    bool m_selecting = false;
    double m_anchorTime = 0;
    double m_anchorPixel = 0;
    double m_edgeTime = 0;
    std::optional<Chart::SAxisRange> m_selection;
    std::array<Chart::SRangeStatistics, 3> m_statistics{};
    std::vector<Chart::SStatisticsRow> m_rows;
    // The number of torque points when the statistics were computed: a range that reaches past the
    // newest reading takes in the readings that arrive later.
    std::size_t m_pointsCounted = 0;
    double m_lastTimeCounted = 0;

    // Wheel angle not yet making a whole step, and whole steps waiting for the next frame; for
    // the time axis (0) and the value axis (1). Positive: zoom in.
    std::array<int, 2> m_wheelAngle{};
    std::array<int, 2> m_wheelSteps{};
};

#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;

// The sensor's rated limit as dashed lines across the torque chart, at plus and minus the rated
// value, so an overload shows on the chart without resting on colour. They show while the torque
// series is on and a rated value is known; both are looked at before every replot, so no caller has
// to tell the lines about a new sensor, a file opened or a change of the quantity shown.
class CRatedLines final : public QObject {
    Q_DISABLE_COPY_MOVE(CRatedLines)

public:
    // ratedValue: the rated value of the experiment on screen, 0 or less when none. colour: the pen's
    // colour (the theme's alarm colour), asked for at the same time.
    CRatedLines(QCustomPlot* chart, int torqueSeries, std::function<float()> ratedValue,
                std::function<QRgb()> colour, QObject* parent = nullptr);
    ~CRatedLines() override;

    // Positions and shows or hides the lines now (also done before each replot).
    void Update();

    // 0 the upper line (+rated), 1 the lower (-rated).
    QCPItemStraightLine* line(int index) const { return m_lines[static_cast<std::size_t>(index)]; }

private:
    QPointer<QCustomPlot> m_chart;
    int m_torqueSeries;
    std::function<float()> m_ratedValue;
    std::function<QRgb()> m_colour;
    std::array<QPointer<QCPItemStraightLine>, 2> m_lines;
};

/*
 * Two chart items are made once, hidden, and afterwards only moved, shown or hidden. The
 * constructor ties Update to beforeReplot, so each replot asks the two callbacks for the rated
 * value and colour and draws the result in that same pass. Chart and lines are held by QPointer,
 * because the chart owns the items and either can go before this object does.
 */
#include "gui/chart/ratedlines.h"

#include <cmath>

#include "qcustomplot.h"

CRatedLines::CRatedLines(QCustomPlot* chart, int torqueSeries, std::function<float()> ratedValue,
                         std::function<QRgb()> colour, QObject* parent)
    : QObject(parent), m_chart(chart), m_torqueSeries(torqueSeries), m_ratedValue(std::move(ratedValue)),
      m_colour(std::move(colour)) {
    const char* names[] = {"RatedLineUpper", "RatedLineLower"};
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto* line = new QCPItemStraightLine(chart);
        line->setObjectName(QString::fromLatin1(names[i]));
        line->setSelectable(false);
        line->setClipToAxisRect(true);
        // Plot coordinates tie the points to axis values, so the lines keep their height in data
        // units when the value axis is scaled.
        for (QCPItemPosition* point : {line->point1, line->point2}) {
            point->setType(QCPItemPosition::ptPlotCoords);
            point->setAxes(chart->xAxis, chart->yAxis);
        }
        line->setVisible(false);
        m_lines[i] = line;
    }
    connect(chart, &QCustomPlot::beforeReplot, this, &CRatedLines::Update);
}

CRatedLines::~CRatedLines() {
    // A chart destroyed first has already deleted its items, and the null m_chart then skips the
    // removal.
    if (m_chart)
        for (QCPItemStraightLine* line : m_lines)
            if (line)
                m_chart->removeItem(line);
}

void CRatedLines::Update() {
    if (!m_chart)
        return;
    // Without a source the value is 0, which hides the lines below.
    const float rated = m_ratedValue ? m_ratedValue() : 0.0f;
    const QCPGraph* torque = m_torqueSeries >= 0 && m_torqueSeries < m_chart->graphCount()
                                 ? m_chart->graph(m_torqueSeries)
                                 : nullptr;
    const bool shown = torque && torque->visible() && std::isfinite(rated) && rated > 0;
    QPen pen(QColor::fromRgb(m_colour ? m_colour() : qRgb(255, 0, 0)), 1, Qt::DashLine);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        QCPItemStraightLine* line = m_lines[i];
        if (!line)
            continue;
        line->setVisible(shown);
        if (!shown)
            continue;
        const double y = i == 0 ? rated : -static_cast<double>(rated);
        // A straight line through two points of the same height: horizontal across the whole
        // axis rect, wherever the time axis is.
        line->point1->setCoords(0, y);
        line->point2->setCoords(1, y);
        if (line->pen() != pen)
            line->setPen(pen);
    }
}

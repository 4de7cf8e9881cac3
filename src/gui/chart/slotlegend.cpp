#include "gui/chart/slotlegend.h"

#include <algorithm>

#include <qcustomplot.h>

#include "core/settings/settings.h"
#include "gui/chart/slotseries.h"

namespace {

// One entry: a line in the series' pen and the slot's title. The series' own name is what a data
// file stores, so the entry keeps a text of its own instead of renaming the series.
class CSlotLegendItem final : public QCPAbstractLegendItem {
public:
    CSlotLegendItem(QCPLegend* legend, QCPGraph* graph, QString text)
        : QCPAbstractLegendItem(legend), m_graph(graph), m_text(std::move(text)) {}

    const QString& text() const { return m_text; }

protected:
    void draw(QCPPainter* painter) override {
        painter->setFont(font());
        painter->setPen(QPen(textColor()));
        const QSize icon = mParentLegend->iconSize();
        const QRect textRect =
            painter->fontMetrics().boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, m_text);
        const int height = qMax(textRect.height(), icon.height());
        painter->drawText(mRect.x() + icon.width() + mParentLegend->iconTextPadding(), mRect.y(),
                          textRect.width(), height, Qt::TextDontClip, m_text);
        QPen pen = m_graph->pen();
        pen.setWidth(qMax(2, pen.width()));
        painter->setPen(pen);
        const int y = mRect.y() + height / 2;
        painter->drawLine(QLineF(mRect.x(), y, mRect.x() + icon.width(), y));
    }

    QSize minimumOuterSizeHint() const override {
        const QSize icon = mParentLegend->iconSize();
        const QRect textRect =
            QFontMetrics(font()).boundingRect(0, 0, 0, icon.height(), Qt::TextDontClip, m_text);
        return {icon.width() + mParentLegend->iconTextPadding() + textRect.width() + mMargins.left() +
                    mMargins.right(),
                qMax(textRect.height(), icon.height()) + mMargins.top() + mMargins.bottom()};
    }

private:
    QCPGraph* m_graph;
    QString m_text;
};

} // namespace

CSlotLegend::CSlotLegend(QCustomPlot* chart, TitleSource titles, QObject* parent)
    : QObject(parent), m_chart(chart), m_titles(std::move(titles)) {
    m_alignment = m_chart->axisRect()->insetLayout()->insetAlignment(0);
    m_brush = m_chart->legend->brush();
    m_textColour = m_chart->legend->textColor();
    connect(m_chart, &QCustomPlot::beforeReplot, this, &CSlotLegend::update);
}

CSlotLegend::~CSlotLegend() {
    if (m_chart)
        removeEntries();
}

QString CSlotLegend::TitleOf(int slot) const {
    QString title = m_titles ? m_titles(slot) : GetSlotTitle(slot);
    return title.isEmpty() ? QString::number(slot + 1) : title;
}

QString CSlotLegend::EntryText(int slot) const {
    for (std::size_t i = 0; i < m_listed.size() && i < m_entries.size(); ++i)
        if (m_listed[i] == slot)
            return static_cast<const CSlotLegendItem*>(m_entries[i])->text();
    return {};
}

void CSlotLegend::removeEntries() {
    for (QCPAbstractLegendItem* entry : m_entries)
        m_chart->legend->removeItem(entry);
    m_entries.clear();
}

bool CSlotLegend::seriesInLegend() const {
    for (int i = 0; i < m_chart->graphCount(); ++i)
        if (m_chart->legend->hasItemWithPlottable(m_chart->graph(i)))
            return true;
    return false;
}

void CSlotLegend::update() {
    SlotSeries::FollowSlotZero(m_chart);
    // While the slots' entries show, the series' own entries are out of the legend; one back in
    // means a picture is being drawn with its own legend of the series: leave it alone.
    if (m_shown && seriesInLegend())
        return;
    std::vector<int> listed;
    for (const int slot : SlotSeries::SlotsWithPoints(m_chart))
        if (SlotSeries::ShownSeriesOf(m_chart, slot) >= 0)
            listed.push_back(slot);
    if (listed.size() < 2)
        listed.clear();
    // The entries are made again only when the slots or their series change, not at every replot.
    std::vector<int> series;
    for (const int slot : listed)
        series.push_back(SlotSeries::ShownSeriesOf(m_chart, slot));
    bool same = listed == m_listed && series == m_series && m_entries.size() == listed.size();
    for (std::size_t i = 0; same && i < listed.size(); ++i)
        same = static_cast<const CSlotLegendItem*>(m_entries[i])->text() == TitleOf(listed[i]);
    if (!same) {
        removeEntries();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            auto* item = new CSlotLegendItem(m_chart->legend, m_chart->graph(series[i]), TitleOf(listed[i]));
            m_chart->legend->addItem(item);
            m_entries.push_back(item);
        }
        m_listed = listed;
        m_series = series;
    }
    const bool show = !m_listed.empty();
    if (show == m_shown)
        return;
    m_shown = show;
    // Every series has an entry of its own in the chart's legend (hidden with it); those go out
    // while the slots' entries show and come back after, so a one-slot chart is as it was.
    for (int i = 0; i < m_chart->graphCount(); ++i) {
        if (show)
            m_chart->graph(i)->removeFromLegend();
        else
            m_chart->graph(i)->addToLegend();
    }
    if (show) {
        // Top left: the range statistics take the top right corner.
        m_chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
        QColor back = m_chart->axisRect()->backgroundBrush().color();
        back.setAlpha(200);
        m_chart->legend->setBrush(back);
        m_chart->legend->setTextColor(m_chart->xAxis->labelColor());
    } else {
        m_chart->axisRect()->insetLayout()->setInsetAlignment(0, m_alignment);
        m_chart->legend->setBrush(m_brush);
        m_chart->legend->setTextColor(m_textColour);
    }
    m_chart->legend->setVisible(show);
}

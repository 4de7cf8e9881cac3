#pragma once

#include <functional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QString>

class QCPAbstractLegendItem;
class QCustomPlot;

// The legend of a chart with several slots: each slot that holds points by its title, beside a
// line in its series' colour. It shows only while two or more slots hold points; with one sensor
// the legend stays hidden as it always was. Attached to the chart from outside, it brings the
// legend and the slots' series (SlotSeries::FollowSlotZero) up to date before every replot, so
// neither the live view nor the file loading has to call it.
class CSlotLegend final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSlotLegend)

public:
    // The title of a slot 0..3; without a source, GetSlotTitle of the settings.
    using TitleSource = std::function<QString(int slot)>;

    explicit CSlotLegend(QCustomPlot* chart, TitleSource titles = {}, QObject* parent = nullptr);
    ~CSlotLegend() override;

    // Slots the legend lists now, in slot order.
    const std::vector<int>& ListedSlots() const { return m_listed; }
    // The text of the legend's entry of a slot; empty when it is not listed.
    QString EntryText(int slot) const;
    QString TitleOf(int slot) const;

private:
    void update();
    void removeEntries();
    bool seriesInLegend() const;

    QCustomPlot* m_chart;
    TitleSource m_titles;
    std::vector<int> m_listed;
    std::vector<int> m_series;
    std::vector<QCPAbstractLegendItem*> m_entries;
    bool m_shown = false;
    // The legend's look before it first showed, given back when it hides.
    Qt::Alignment m_alignment;
    QBrush m_brush;
    QColor m_textColour;
};

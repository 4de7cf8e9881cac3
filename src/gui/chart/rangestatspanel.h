#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include <QFrame>
#include <QString>

#include "core/chart/statisticstext.h"

namespace Ui {
class CRangeStatsPanel;
}

// The small table over the chart with the statistics of the selected time range: minimum,
// maximum, mean, RMS and the number of readings of torque, speed and power, and a button that
// copies it to the clipboard as tab-separated lines.
class CRangeStatsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CRangeStatsPanel)

public:
    static constexpr int kRows = 3; // torque, speed, power of one slot

    explicit CRangeStatsPanel(QWidget* parent = nullptr);
    ~CRangeStatsPanel() override;

    // The range [from, to] in seconds and one row per quantity (of each slot shown); texts of the
    // language in force.
    void Fill(double from, double to, std::span<const Chart::SStatisticsRow> rows);
    // What the copy button puts on the clipboard.
    QString ClipboardText() const;

signals:
    void closeRequested();

private:
    void btn_CopyStatsClick();

    std::unique_ptr<Ui::CRangeStatsPanel> ui;
    double m_from = 0;
    double m_to = 0;
    std::vector<Chart::SStatisticsRow> m_rows = std::vector<Chart::SStatisticsRow>(kRows);
    Chart::SStatisticsColumns m_columns;
    QString m_rangeCaption;
};

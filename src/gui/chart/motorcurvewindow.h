#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>

#include "core/chart/seriespoints.h"
#include "qcustomplot.h"

namespace Ui {
class CMotorCurveWindow;
}

class CLanguageReader;

// Torque (or power) against rotation speed of the experiment on screen: the motor's curve, drawn
// from the main chart's own series of slot 1, reading for reading (points of equal time paired).
// It follows the chart: new readings are added as the chart shows them, and an experiment replaced
// on the chart ("Новый", a file opened, a new start) is read again. Nothing of the main window but
// its chart is known here.
class CMotorCurveWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMotorCurveWindow)

public:
    enum class Quantity { Torque, Power };
    // Above this many points they are drawn as dots instead of discs.
    static constexpr int kDiscPoints = 50000;

    // source: the main chart, holding the thirteen series in their fixed order.
    explicit CMotorCurveWindow(QCustomPlot* source, QWidget* parent = nullptr);
    ~CMotorCurveWindow() override;

    // Brings the curve up to date with the chart's series.
    void Sync();
    void ShowQuantity(Quantity quantity);
    Quantity quantity() const { return m_quantity; }

    QCPCurve* curve() const { return m_curve; }
    QCustomPlot* plot() const;
    int PointCount() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyLanguage(CLanguageReader& reader);
    void sourceReplotted();
    void reload();
    void appendNew();
    void fit();
    void copyLook();
    void refreshTitles();
    void showPointCount();
    void applyScatter();
    const Chart::CChunkedPoints* speedSeries() const;
    const Chart::CChunkedPoints* valueSeries() const;

    std::unique_ptr<Ui::CMotorCurveWindow> ui;
    QPointer<QCustomPlot> m_source;
    QCPCurve* m_curve = nullptr;
    Quantity m_quantity = Quantity::Torque;
    // How far the two series were read: positions in each and the keys just before them, by which
    // a replaced experiment is told from a grown one.
    std::size_t m_speedRead = 0;
    std::size_t m_valueRead = 0;
    double m_speedLastKey = 0;
    double m_valueLastKey = 0;
    // Bounds of the points read.
    bool m_empty = true;
    QCPRange m_speedRange;
    QCPRange m_valueRange;
    bool m_autoFit = true;
    bool m_stale = true;
    int m_languageGroup = 0;
    QString m_pointsCaption = QStringLiteral("Показаний:");
};

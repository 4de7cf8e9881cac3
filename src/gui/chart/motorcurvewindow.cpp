#include "gui/chart/motorcurvewindow.h"

#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

#include "core/chart/charttitles.h"
#include "core/chart/chartseries.h"
#include "core/language/language.h"
#include "core/sensors/currentunits.h"
#include "core/settings/inidocument.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/replotpacer.h"
#include "gui/common/icons.h"
#include "qcustomplot.h"
#include "ui_motorcurvewindow.h"

namespace {

void copyAxisLook(const QCPAxis* from, QCPAxis* to) {
    to->setBasePen(from->basePen());
    to->setTickPen(from->tickPen());
    to->setSubTickPen(from->subTickPen());
    to->setTickLabelColor(from->tickLabelColor());
    to->setLabelColor(from->labelColor());
    to->grid()->setPen(from->grid()->pen());
    to->grid()->setSubGridVisible(false);
    to->grid()->setZeroLinePen(from->grid()->zeroLinePen());
    to->grid()->setVisible(from->grid()->visible());
}

} // namespace

CMotorCurveWindow::CMotorCurveWindow(QCustomPlot* source, QWidget* parent)
    : QDialog(parent, Qt::Window), ui(std::make_unique<Ui::CMotorCurveWindow>()), m_source(source) {
    ui->setupUi(this);
    setModal(false);
    ui->btn_CurveFit->setIcon(MakeIcon(IconKind::ZoomOnePage));
    ui->btn_CurveFit->setIconSize(QSize(20, 20));

    QCustomPlot* plot = ui->Chart_Curve;
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->setNoAntialiasingOnDrag(true);
    m_curve = new QCPCurve(plot->xAxis, plot->yAxis);
    m_curve->setLineStyle(QCPCurve::lsNone);
    m_curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    plot->xAxis->setRange(0, 1000);
    plot->yAxis->setRange(-1, 1);

    // Dragging or wheeling the plot is the user's view; the fit button returns to the whole curve.
    connect(plot, &QCustomPlot::mousePress, this, [this] { m_autoFit = false; });
    connect(plot, &QCustomPlot::mouseWheel, this, [this] { m_autoFit = false; });
    connect(ui->btn_CurveFit, &QToolButton::clicked, this, [this] {
        m_autoFit = true;
        fit();
        ui->Chart_Curve->replot();
    });
    connect(ui->RB_CurveTorque, &QRadioButton::clicked, this, [this] { ShowQuantity(Quantity::Torque); });
    connect(ui->RB_CurvePower, &QRadioButton::clicked, this, [this] { ShowQuantity(Quantity::Power); });
    // The chart replots after new readings on its page and after every change of its series, at
    // most once per frame, and tells of readings off the page: the moments to look for new points.
    if (m_source) {
        connect(m_source, &QCustomPlot::afterReplot, this, &CMotorCurveWindow::sourceReplotted);
        // Readings off the page in view add points without a replot.
        if (CReplotPacer* pacer = CReplotPacer::of(m_source))
            connect(pacer, &CReplotPacer::pointsAdded, this, &CMotorCurveWindow::sourceReplotted);
    }

    m_languageGroup = RegisterLanguageGroup(160, [this](CLanguageReader& r) { applyLanguage(r); });
    // Created on first use, after the language was applied: the texts in force now.
    const CIniDocument document = CIniDocument::load(ActiveLanguagePath());
    CLanguageReader reader(document);
    applyLanguage(reader);
    refreshTitles();
}

CMotorCurveWindow::~CMotorCurveWindow() {
    UnregisterLanguageGroup(m_languageGroup);
}

QCustomPlot* CMotorCurveWindow::plot() const {
    return ui->Chart_Curve;
}

int CMotorCurveWindow::PointCount() const {
    return m_curve->dataCount();
}

void CMotorCurveWindow::applyLanguage(CLanguageReader& r) {
    if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_MotorCurve")))
        setWindowTitle(QString(*caption).remove(QStringLiteral("...")).remove(QLatin1Char('&')).trimmed());
    if (const auto text = r.keepIn(QStringLiteral("Titles"), QStringLiteral("tt_Moment")))
        ui->RB_CurveTorque->setText(*text);
    if (const auto text = r.keepIn(QStringLiteral("Titles"), QStringLiteral("tt_Power")))
        ui->RB_CurvePower->setText(*text);
    if (const auto hint = r.keepIn(QStringLiteral("Hints"), QStringLiteral("ht_ZoomOnePage")))
        ui->btn_CurveFit->setToolTip(*hint);
    m_pointsCaption = r.byDefault(QStringLiteral("Titles"), QStringLiteral("tt_CurvePoints"),
                                  QStringLiteral("Показаний"), QStringLiteral(":"));
    showPointCount();
    refreshTitles();
}

void CMotorCurveWindow::showPointCount() {
    ui->LabelCurvePoints->setText(m_pointsCaption + QLatin1Char(' ') + QString::number(m_curve->dataCount()));
}

void CMotorCurveWindow::refreshTitles() {
    QCustomPlot* plot = ui->Chart_Curve;
    plot->xAxis->setLabel(LookupMessage(QStringLiteral("msg_SpeedTitle"), Chart::kDefaultSpeedTitle));
    const SCurrentUnits& units = CurrentUnits();
    plot->yAxis->setLabel(
        m_quantity == Quantity::Torque
            ? Chart::TorqueAxisTitle(Chart::SUnits{units.QuantityName, units.UnitText, units.UnitScale})
            : Chart::PowerAxisTitle(units.UnitScale));
}

const Chart::CChunkedPoints* CMotorCurveWindow::speedSeries() const {
    const CChartGraph* graph = ChartGraph(m_source, Chart::SpeedSeries(0));
    return graph ? &graph->points() : nullptr;
}

const Chart::CChunkedPoints* CMotorCurveWindow::valueSeries() const {
    const int index = m_quantity == Quantity::Torque ? Chart::TorqueSeries(0) : Chart::PowerSeries(0);
    const CChartGraph* graph = ChartGraph(m_source, index);
    return graph ? &graph->points() : nullptr;
}

void CMotorCurveWindow::ShowQuantity(Quantity quantity) {
    ui->RB_CurveTorque->setChecked(quantity == Quantity::Torque);
    ui->RB_CurvePower->setChecked(quantity == Quantity::Power);
    if (quantity == m_quantity)
        return;
    m_quantity = quantity;
    m_autoFit = true;
    reload();
}

void CMotorCurveWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_stale)
        Sync();
}

void CMotorCurveWindow::sourceReplotted() {
    // Hidden, the window only notes that it has to look again when it shows.
    if (isVisible())
        Sync();
    else
        m_stale = true;
}

void CMotorCurveWindow::Sync() {
    m_stale = false;
    const Chart::CChunkedPoints* speed = speedSeries();
    const Chart::CChunkedPoints* value = valueSeries();
    if (!speed || !value) {
        if (m_curve->dataCount() > 0)
            reload();
        return;
    }
    // Grown series keep what was read; anything else (cleared, loaded anew) is read from the start.
    const Chart::CChunkedPoints& speedData = *speed;
    const Chart::CChunkedPoints& valueData = *value;
    const bool grown = m_speedRead <= speedData.size() && m_valueRead <= valueData.size() &&
                       (m_speedRead == 0 || speedData.time(m_speedRead - 1) == m_speedLastKey) &&
                       (m_valueRead == 0 || valueData.time(m_valueRead - 1) == m_valueLastKey);
    if (!grown) {
        reload();
        return;
    }
    if (m_speedRead == speedData.size() && m_valueRead == valueData.size())
        return;
    appendNew();
}

void CMotorCurveWindow::reload() {
    m_curve->data()->clear();
    m_empty = true;
    m_speedRead = m_valueRead = 0;
    m_speedLastKey = m_valueLastKey = 0;
    copyLook();
    refreshTitles();
    appendNew();
}

void CMotorCurveWindow::appendNew() {
    const Chart::CChunkedPoints* speed = speedSeries();
    const Chart::CChunkedPoints* value = valueSeries();
    if (speed && value) {
        const Chart::CChunkedPoints& speedData = *speed;
        const Chart::CChunkedPoints& valueData = *value;
        // Both series hold their points in ascending time: a merge pairs the points of equal time.
        std::size_t i = m_speedRead, j = m_valueRead;
        QVector<QCPCurveData> added;
        added.reserve(static_cast<qsizetype>(std::min(speedData.size() - i, valueData.size() - j)));
        while (i < speedData.size() && j < valueData.size()) {
            const Chart::SPoint s = speedData.point(i);
            const Chart::SPoint v = valueData.point(j);
            if (s.time == v.time) {
                added.append(QCPCurveData(s.time, s.value, v.value));
                ++i;
                ++j;
            } else if (s.time < v.time) {
                ++i;
            } else {
                ++j;
            }
        }
        if (i > 0)
            m_speedLastKey = speedData.time(i - 1);
        if (j > 0)
            m_valueLastKey = valueData.time(j - 1);
        m_speedRead = i;
        m_valueRead = j;
        // The bounds grow with the points, so fitting never walks the whole curve again.
        for (const QCPCurveData& point : added) {
            if (m_empty) {
                m_speedRange = QCPRange(point.key, point.key);
                m_valueRange = QCPRange(point.value, point.value);
                m_empty = false;
            } else {
                m_speedRange.expand(point.key);
                m_valueRange.expand(point.value);
            }
        }
        // Times rise, so the new points go to the end of the curve's data without a sort.
        m_curve->data()->add(added, true);
        applyScatter();
    }
    showPointCount();
    if (m_autoFit)
        fit();
    ui->Chart_Curve->replot(QCustomPlot::rpQueuedReplot);
}

void CMotorCurveWindow::fit() {
    if (m_empty)
        return;
    // A margin round the points, and some room for a curve that is flat.
    QCustomPlot* plot = ui->Chart_Curve;
    for (auto [axis, range] : {std::pair{plot->xAxis, m_speedRange}, std::pair{plot->yAxis, m_valueRange}}) {
        const double span = range.size() > 0 ? range.size() : std::max(1.0, std::abs(range.center()));
        axis->setRange(range.lower - span * 0.05, range.upper + span * 0.05);
    }
}

void CMotorCurveWindow::copyLook() {
    QCustomPlot* plot = ui->Chart_Curve;
    if (!m_source)
        return;
    plot->setBackground(m_source->axisRect()->backgroundBrush().style() != Qt::NoBrush
                            ? m_source->axisRect()->backgroundBrush()
                            : QBrush(Qt::black));
    plot->axisRect()->setBackground(m_source->axisRect()->backgroundBrush());
    copyAxisLook(m_source->xAxis, plot->xAxis);
    copyAxisLook(m_source->yAxis, plot->yAxis);
    const int index = m_quantity == Quantity::Torque ? Chart::TorqueSeries(0) : Chart::PowerSeries(0);
    if (const QCPGraph* value = ChartGraph(m_source, index))
        m_curve->setPen(QPen(value->pen().color(), 1));
    applyScatter();
}

void CMotorCurveWindow::applyScatter() {
    // Discs read well up to some tens of thousands of points; beyond that single dots keep a replot
    // quick (a curve is drawn point by point, without the sampling a time graph has).
    const QColor colour = m_curve->pen().color();
    const QCPScatterStyle wanted = m_curve->dataCount() > kDiscPoints
                                       ? QCPScatterStyle(QCPScatterStyle::ssDot, colour, colour, 1)
                                       : QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 4);
    const QCPScatterStyle& current = m_curve->scatterStyle();
    if (current.shape() != wanted.shape() || current.pen() != wanted.pen())
        m_curve->setScatterStyle(wanted);
}

/*
 * Follows the mouse over a QCustomPlot chart with a dashed line and a text of the readings there,
 * and lets Shift with the left button drag out a time range whose statistics appear in a small
 * table. An event filter on the chart takes the input and mostly just records it: mouse position,
 * wheel steps, selection edges. The pacer then runs frame(), which zooms, recomputes stale figures
 * and places the items, redrawing only the cursor layer when nothing was zoomed. The chart's own
 * replots place the items too, through beforeReplot, so line and band match the axis range being
 * drawn.
 */
#include "gui/chart/chartcursor.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <qcustomplot.h>

#include "core/chart/chartseries.h"
#include "core/chart/charttitles.h"
#include "core/chart/statisticstext.h"
#include "core/language/language.h"
#include "core/settings/settings.h"
#include "gui/chart/rangestatspanel.h"
#include "gui/chart/slotseries.h"

namespace {

const QString kLayerName = QStringLiteral("cursor");
constexpr int kReadoutGap = 8;  // pixels between the cursor line and its readout
constexpr int kPanelMargin = 6; // pixels between the statistics table and the plotting area's edge

// Readable over the black of the design and over the light backgrounds of the themes.
const QColor kLineColour(160, 160, 160);
// The band lies on a layer above the curves, so its fill must let them through: alpha 60 of 255 is
// about a quarter opaque.
const QColor kBandFill(90, 150, 255, 60);
const QColor kBandBorder(90, 150, 255, 160);
const QColor kReadoutBackground(255, 255, 255, 225);

// Calling an empty std::function throws, so a title source that was not set yields the fallback
// instead.
QString Call(const std::function<QString()>& source, const QString& fallback) {
    return source ? source() : fallback;
}

} // namespace

CChartCursor::CChartCursor(QCustomPlot* chart, Titles titles, Commands commands, QObject* parent)
    : QObject(parent), m_chart(chart), m_titles(std::move(titles)), m_commands(std::move(commands)),
      m_pacer([this] { frame(); }) {
    QCPLayer* top = m_chart->layer(m_chart->layerCount() - 1);
    m_chart->addLayer(kLayerName, top, QCustomPlot::limAbove);
    m_layer = m_chart->layer(kLayerName);
    // A buffered layer has its own paint buffer, which lets frame() redraw the cursor without
    // drawing the curves again.
    m_layer->setMode(QCPLayer::lmBuffered);

    // The chart takes ownership of items created on it, so they are not deleted through these
    // pointers; the destructor hands them to removeItem().
    m_band = new QCPItemRect(m_chart);
    m_line = new QCPItemStraightLine(m_chart);
    m_readout = new QCPItemText(m_chart);
    for (QCPAbstractItem* item : std::initializer_list<QCPAbstractItem*>{m_band, m_line, m_readout}) {
        item->setLayer(m_layer);
        item->setSelectable(false);
        item->setClipToAxisRect(true);
        item->setVisible(false);
    }
    // The band spans the plotting area's height between two times.
    m_band->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
    // An axis rect ratio runs from 0 at the top edge to 1 at the bottom, so the vertical
    // coordinates 0 and 1 span the full height whatever the value axis shows.
    m_band->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_band->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
    m_band->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_band->setPen(QPen(kBandBorder, 1));
    m_band->setBrush(kBandFill);

    m_line->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    m_line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_line->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    m_line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    m_line->setPen(QPen(kLineColour, 1, Qt::DashLine));

    // Placed in widget pixels, since placeCursor() works out the box's place from its size and the
    // room around it.
    m_readout->position->setType(QCPItemPosition::ptAbsolute);
    m_readout->setTextAlignment(Qt::AlignLeft);
    m_readout->setPadding(QMargins(5, 3, 5, 3));
    m_readout->setBrush(kReadoutBackground);
    m_readout->setPen(QPen(QColor(90, 90, 90)));
    m_readout->setColor(Qt::black);

    m_panel = new CRangeStatsPanel(m_chart);
    m_panel->hide();
    connect(m_panel, &CRangeStatsPanel::closeRequested, this, &CChartCursor::ClearSelection);

    // A replot for any reason (new readings, a page move) can move the times under the mouse.
    connect(m_chart, &QCustomPlot::beforeReplot, this, [this] {
        if (m_selection && CSeriesPoints(m_chart, Chart::TorqueSeries(0)).size() == 0) {
            // The points went (a new experiment); what the table says of them went with them.
            m_selection.reset();
            m_panel->hide();
            emit selectionChanged();
        } else if (statisticsStale()) {
            m_pacer.request(); // the frame computes the range's figures again
        }
        // Runs before the chart draws, so the items are placed by the same axis range as the
        // curves of this replot.
        placeItems();
    });

    // Without tracking, Qt sends mouse moves only while a button is held, and the line could not
    // follow a hovering pointer.
    m_chart->setMouseTracking(true);
    m_chart->installEventFilter(this);
    refreshTitles();
}

CChartCursor::~CChartCursor() {
    if (m_chart) {
        m_chart->removeEventFilter(this);
        for (QCPAbstractItem* item : std::initializer_list<QCPAbstractItem*>{m_band, m_line, m_readout})
            m_chart->removeItem(item);
    }
}

// Keeps the titles as plain strings, so that a mouse move does not look them up again. They are
// renewed when the pointer enters the chart and when a selection is finished, which is where a
// changed language or unit gets in.
void CChartCursor::refreshTitles() {
    m_timeTitle = LookupMessage(QStringLiteral("msg_CursorTime"), QStringLiteral("Время, сек"));
    m_torqueTitle = Call(m_titles.torque, QStringLiteral("Крутящий момент"));
    m_speedTitle = Call(m_titles.speed, Chart::kDefaultSpeedTitle);
    m_powerTitle = Call(m_titles.power, QStringLiteral("Мощность"));
}

bool CChartCursor::overPlot(const QPointF& pos) const {
    return m_chart->axisRect()->rect().contains(pos.toPoint());
}

void CChartCursor::requestReplot() {
    m_chart->replot(QCustomPlot::rpQueuedReplot);
}

// Returning true keeps an event from the chart, and falling through to the end passes it on.
// Ordinary moves and presses are passed on so the chart can still pan, while a range being
// dragged, the wheel and the context menu are handled here alone.
bool CChartCursor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_chart)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        refreshTitles();
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF pos = mouse->position();
        // During a drag the position is kept even outside the plotting area, so the range can be
        // pulled past its edge; placeCursor() still hides the line there.
        m_mouse = overPlot(pos) || m_selecting ? std::optional<QPointF>(pos) : std::nullopt;
        if (m_selecting)
            m_edgeTime = m_chart->xAxis->pixelToCoord(pos.x());
        m_pacer.request();
        if (m_selecting)
            return true;
        break;
    }
    case QEvent::Leave:
        // A drag goes on outside the widget while the button is held, so leaving the chart must
        // not drop the position then.
        if (!m_selecting) {
            m_mouse.reset();
            m_pacer.request();
        }
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Shift + the left button selects; the chart never sees the press, so it does not pan.
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ShiftModifier) &&
            overPlot(mouse->position())) {
            // The start is kept in pixels as well as in time: finishSelection() measures the
            // length of the drag on the screen, independent of the zoom.
            m_anchorPixel = mouse->position().x();
            beginSelection(m_chart->xAxis->pixelToCoord(mouse->position().x()));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_selecting && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            finishSelection(static_cast<QMouseEvent*>(event)->position());
            return true;
        }
        break;
    case QEvent::Wheel: {
        const auto* wheelEvent = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheelEvent->angleDelta();
        // A purely horizontal turn counts like a vertical one. Ctrl sends the steps to the
        // vertical zoom commands.
        wheel(angle.y() != 0 ? angle.y() : angle.x(), wheelEvent->modifiers() & Qt::ControlModifier);
        return true;
    }
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::KeyPress:
        // Escape is taken only when there is a range to drop; otherwise the key goes on to the
        // chart.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && (m_selection || m_selecting)) {
            m_selecting = false;
            ClearSelection();
            return true;
        }
        break;
    case QEvent::Resize:
        placePanel();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Gathers wheel angles into whole steps and leaves them in m_wheelSteps for the next frame. Each
// axis has its own remainder, so the small deltas of a fine wheel add up: two of half a step give
// one step and leave nothing over.
void CChartCursor::wheel(int angle, bool valueAxis) {
    int& rest = m_wheelAngle[valueAxis ? 1 : 0];
    // A turn the other way starts afresh rather than first undoing what was left of the last one.
    if ((rest > 0 && angle < 0) || (rest < 0 && angle > 0))
        rest = 0;
    rest += angle;
    // Integer division rounds toward zero, so the remainder keeps the sign of the turn: minus one
    // and a half steps gives -1 and leaves minus half a step.
    const int steps = rest / kWheelStep;
    rest -= steps * kWheelStep;
    if (steps == 0)
        return;
    m_wheelSteps[valueAxis ? 1 : 0] += steps;
    m_pacer.request();
}

void CChartCursor::frame() {
    // Wheel steps since the last frame, each one the scale panel's command; the chart coalesces
    // the replots they ask for into one.
    bool zoomed = false;
    // The order of the pairs must match the indexes of m_wheelSteps: 0 for the plain zoom, 1 for
    // the vertical one.
    const std::array<std::pair<QAction*, QAction*>, 2> zooms = {
        std::pair{m_commands.zoomIn, m_commands.zoomOut},
        std::pair{m_commands.zoomInVertical, m_commands.zoomOutVertical},
    };
    for (std::size_t axis = 0; axis < zooms.size(); ++axis) {
        int& steps = m_wheelSteps[axis];
        QAction* command = steps > 0 ? zooms[axis].first : zooms[axis].second;
        // Counts down to zero even when the command is missing or disabled, so steps that cannot
        // be carried out are dropped and not saved up for later. A value of 3 triggers the first
        // command of the pair three times, -2 the second one twice.
        for (; steps != 0; steps += steps > 0 ? -1 : 1) {
            if (command && command->isEnabled()) {
                command->trigger();
                zoomed = true;
            }
        }
    }
    // Brought up to date here, once per frame, however many replots or moves asked for it.
    if (statisticsStale())
        computeStatistics();
    placeItems();
    if (zoomed) {
        requestReplot(); // draws the cursor layer with the rest
        return;
    }
    m_layer->replot();
    ++m_layerReplots;
}

void CChartCursor::placeItems() {
    placeCursor();
    placeBand();
}

// A slot without a title is named by its number counted from 1, so slot 0 becomes "1".
QString CChartCursor::slotTitle(int slot) const {
    const QString title = m_slotTitles ? m_slotTitles(slot) : GetSlotTitle(slot);
    return title.isEmpty() ? QString::number(slot + 1) : title;
}

// Builds the text from what placeCursor() has left in m_cursorShown, m_reading and m_slotReadings,
// so it is only as current as the last placing. It is empty without a cursor, has a block per slot
// for two or more slots, and otherwise describes the single reading.
QString CChartCursor::ReadoutText() const {
    if (!m_cursorShown)
        return {};
    if (m_slotReadings.size() >= 2) {
        // Each slot under its title; the time is the first slot's, the others' nearest to it.
        QString text = m_timeTitle + QStringLiteral(": ") +
                       Chart::FormatStatistic(m_slotReadings.front().reading.time, Chart::kShownDigits);
        for (const SSlotChartReading& slot : m_slotReadings) {
            const SChartReading& r = slot.reading;
            text += QLatin1Char('\n') + slotTitle(slot.slot) + QLatin1Char(':');
            text += QStringLiteral("\n  ") + m_torqueTitle + QStringLiteral(": ") +
                    Chart::FormatStatistic(r.torque, Chart::kShownDigits);
            if (r.speed)
                text += QStringLiteral("\n  ") + m_speedTitle + QStringLiteral(": ") +
                        Chart::FormatStatistic(*r.speed, Chart::kShownDigits);
            if (r.power)
                text += QStringLiteral("\n  ") + m_powerTitle + QStringLiteral(": ") +
                        Chart::FormatStatistic(*r.power, Chart::kShownDigits);
        }
        return text;
    }
    // With no reading near, the time under the pointer stands alone and the value lines are left
    // out.
    const double time = m_reading ? m_reading->time : m_chart->xAxis->pixelToCoord(m_mouse->x());
    QString text = m_timeTitle + QStringLiteral(": ") + Chart::FormatStatistic(time, Chart::kShownDigits);
    if (!m_reading)
        return text;
    text += QLatin1Char('\n') + m_torqueTitle + QStringLiteral(": ") +
            Chart::FormatStatistic(m_reading->torque, Chart::kShownDigits);
    if (m_reading->speed)
        text += QLatin1Char('\n') + m_speedTitle + QStringLiteral(": ") +
                Chart::FormatStatistic(*m_reading->speed, Chart::kShownDigits);
    if (m_reading->power)
        text += QLatin1Char('\n') + m_powerTitle + QStringLiteral(": ") +
                Chart::FormatStatistic(*m_reading->power, Chart::kShownDigits);
    return text;
}

// Finds the readings for the pointer's time, then sets the line, the text and the text's place.
// The line snaps to the reading: if the one found for 3.07 s was taken at 3.10 s, the line stands
// at 3.10 s, so the line and the values shown belong together.
void CChartCursor::placeCursor() {
    m_cursorShown = m_mouse.has_value() && overPlot(*m_mouse);
    m_reading.reset();
    m_slotReadings.clear();
    if (m_cursorShown) {
        const QCPRange shown = m_chart->xAxis->range();
        const double time = m_chart->xAxis->pixelToCoord(m_mouse->x());
        if (SlotSeries::SlotsWithPoints(m_chart).size() >= 2) {
            m_slotReadings = SlotReadingsNear(m_chart, time);
            // A reading off the page is no reading of the place under the mouse.
            std::erase_if(m_slotReadings,
                          [&shown](const SSlotChartReading& r) { return !shown.contains(r.reading.time); });
            if (!m_slotReadings.empty())
                m_reading = m_slotReadings.front().reading;
            // One slot left on the page is shown in the plain form without a slot title; m_reading
            // already holds its values.
            if (m_slotReadings.size() < 2)
                m_slotReadings.clear();
        } else {
            m_reading = ReadingNear(m_chart, time);
        }
        // A reading off the page is no reading of the place under the mouse.
        if (m_reading && !shown.contains(m_reading->time))
            m_reading.reset();
        const double at = m_reading ? m_reading->time : time;
        m_line->point1->setCoords(at, 0);
        m_line->point2->setCoords(at, 1);

        const QRect area = m_chart->axisRect()->rect();
        const QString text = ReadoutText();
        m_readout->setText(text);
        // Beside the line at the pointer's height, on whichever side has room, so that neither the
        // pointer nor the range table in the upper corner covers it.
        const QRect box = QFontMetrics(m_readout->font()).boundingRect(QRect(), Qt::AlignLeft, text);
        // The 10 and 6 pixels are the readout's padding, 5 on the left and right and 3 above and
        // below; a change to setPadding() in the constructor must be repeated here.
        const int width = box.width() + 10;
        const int height = box.height() + 6;
        const double x = m_chart->xAxis->coordToPixel(at);
        // With the area's right edge at 600 and a box 120 wide, a line at 400 needs 528 and the
        // box goes right of it, starting at 408. A line at 500 would need 628, so the box goes
        // left and ends at 492.
        const bool right = x + kReadoutGap + width <= area.right();
        double y = m_mouse->y() + kReadoutGap;
        if (y + height > area.bottom())
            y = m_mouse->y() - kReadoutGap - height;
        // In a low plotting area the box may fit neither below nor above the pointer; its top then
        // stays inside, so the time in the first line remains readable.
        y = std::max<double>(y, area.top());
        m_readout->setPositionAlignment((right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
        m_readout->position->setCoords(right ? x + kReadoutGap : x - kReadoutGap, y);
    }
    m_line->setVisible(m_cursorShown);
    m_readout->setVisible(m_cursorShown);
}

void CChartCursor::placeBand() {
    std::optional<Chart::SAxisRange> band = m_selection;
    // While dragging, the band shows the new range in place of the finished one. The edges are
    // sorted because the drag may run to the left.
    if (m_selecting)
        band = Chart::SAxisRange{std::min(m_anchorTime, m_edgeTime), std::max(m_anchorTime, m_edgeTime)};
    m_band->setVisible(band.has_value());
    if (band) {
        m_band->topLeft->setCoords(band->lower, 0);
        m_band->bottomRight->setCoords(band->upper, 1);
    }
}

// An earlier selection and its table are left standing here; finishSelection() replaces or clears
// them.
void CChartCursor::beginSelection(double time) {
    m_selecting = true;
    m_anchorTime = time;
    m_edgeTime = time;
    m_pacer.request();
}

void CChartCursor::finishSelection(const QPointF& at) {
    m_selecting = false;
    m_edgeTime = m_chart->xAxis->pixelToCoord(at.x());
    // A Shift-click with hardly any movement selects nothing and removes the range there was.
    if (std::abs(at.x() - m_anchorPixel) < kMinSelectionPixels) {
        ClearSelection();
        return;
    }
    m_selection = Chart::SAxisRange{std::min(m_anchorTime, m_edgeTime), std::max(m_anchorTime, m_edgeTime)};
    // The order matters: computeStatistics() copies the titles into the rows, so they are renewed
    // first, and the signal comes last so that its receivers find the new figures.
    refreshTitles();
    computeStatistics();
    m_pacer.request();
    emit selectionChanged();
}

// Computes the figures of torque, speed and power for each slot shown, notes how much data they
// cover and fills the table. The series and the titles are matched by index, so their orders must
// stay the same.
void CChartCursor::computeStatistics() {
    if (!m_selection)
        return;
    const QString titles[] = {m_torqueTitle, m_speedTitle, m_powerTitle};
    // Slot 0 as ever; with several shownSlots holding points, every one of them, each row named with
    // its slot's title.
    std::vector<int> shownSlots = SlotSeries::SlotsWithPoints(m_chart);
    const bool several = shownSlots.size() >= 2;
    if (!several)
        shownSlots = {0};
    m_rows.clear();
    m_statistics = {};
    for (const int slot : shownSlots) {
        const int series[] = {Chart::TorqueSeries(slot), Chart::SpeedSeries(slot), Chart::PowerSeries(slot)};
        for (std::size_t i = 0; i < std::size(series); ++i) {
            const CSeriesPoints points(m_chart, series[i]);
            const Chart::SRangeStatistics stats = Chart::StatisticsOver(
                points, Chart::PointsBetween(points, m_selection->lower, m_selection->upper));
            // m_statistics holds slot 0's figures only and keeps its empty defaults when slot 0 is
            // not among several slots shown; m_rows has them all.
            if (slot == 0)
                m_statistics[i] = stats;
            m_rows.push_back(
                {several ? slotTitle(slot) + QStringLiteral(": ") + titles[i] : titles[i], stats});
        }
    }
    const CSeriesPoints torque(m_chart, Chart::TorqueSeries(0));
    // The marks statisticsStale() compares with later. The count is tested before 1 is taken from
    // it, since an unsigned 0 would wrap around.
    m_pointsCounted = torque.size();
    m_lastTimeCounted = m_pointsCounted > 0 ? torque.time(m_pointsCounted - 1) : 0;
    m_panel->Fill(m_selection->lower, m_selection->upper, m_rows);
    // Shown before it is placed, because placePanel() does nothing for a hidden panel.
    m_panel->show();
    m_panel->raise();
    placePanel();
}

// Tells whether the table no longer fits the data. With 100 points counted up to 9.9 s, a range
// from 2 to 5 s stays valid as points are added, while one from 2 to 12 s must be computed again.
// Fewer points than before always count as stale, since the data was then replaced or cut.
bool CChartCursor::statisticsStale() const {
    if (!m_selection)
        return false;
    const std::size_t points = CSeriesPoints(m_chart, Chart::TorqueSeries(0)).size();
    // Readings arrive in time order: only a range reaching the newest reading counted can gain.
    return points != m_pointsCounted && (points < m_pointsCounted || m_selection->upper >= m_lastTimeCounted);
}

void CChartCursor::placePanel() {
    if (!m_panel->isVisible())
        return;
    const QRect area = m_chart->axisRect()->rect();
    const QSize size = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    m_panel->resize(size);
    // The panel sits in the upper right corner of the plotting area: a right edge at 600 and a
    // width of 200 put its left edge at 394. In a narrow chart it stops at 0, so its left side
    // stays visible.
    m_panel->move(std::max(0, area.right() - size.width() - kPanelMargin), area.top() + kPanelMargin);
}

void CChartCursor::ClearSelection() {
    // Read before anything is reset, so that the signal is sent only if a range or its table was
    // really there.
    const bool had = m_selection.has_value() || m_panel->isVisible();
    m_selection.reset();
    m_statistics = {};
    m_rows.clear();
    m_pointsCounted = 0;
    m_panel->hide();
    m_pacer.request();
    // Sent last, when the selection, the figures and the panel are already cleared.
    if (had)
        emit selectionChanged();
}

void CChartCursor::showContextMenu(const QPoint& globalPos) {
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(m_chart);
    menu->setObjectName(QStringLiteral("ChartContextMenu"));
    // popup() returns at once, so the menu has to outlive this call and deletes itself on closing.
    // addActions() does not take ownership, so the shared actions survive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The very actions of the scale panel's buttons: their texts, icons, enabled state and handlers.
    menu->addActions(m_commands.menu);
    m_menu = menu;
    menu->popup(globalPos);
}

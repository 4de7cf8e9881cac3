/*
 * Shows the link losses of the current measurement as the difference between the ports' running
 * counters and a baseline. At the start measuringChanged stores the baseline in m_base and starts
 * the timer; each tick reads the counters again, subtracts the baseline and passes the result to
 * showTotals, which builds the text that paintEvent draws. At the stop a last reading is taken
 * before the timer ends, and m_shown keeps those figures.
 */
#include "gui/main/linklosspanel.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/diagnostics/linkcounters.h"
#include "core/language/language.h"
#include "core/session/livereadings.h"
#include "senslink/senslink.h"

CLinkLossPanel::CLinkLossPanel(CLiveReadings& live, std::function<std::int32_t(int slot)> portHandle,
                               QWidget* parent)
    : QFrame(parent), m_portHandle(std::move(portHandle)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("StatusBar1_Loss"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    setToolTip(QStringLiteral("Отбракованные кадры, потерянные показания, пропущенные отсчёты и перерывы "
                              "потока с начала измерений"));
    hide();
    m_timer->setObjectName(QStringLiteral("Timer_Loss"));
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &CLinkLossPanel::Refresh);
    connect(&live, &CLiveReadings::measuringChanged, this, &CLinkLossPanel::measuringChanged);
}

QString CLinkLossPanel::LossText(const Totals& t) {
    if (t.rejectedFrames == 0 && t.lostReadings == 0 && t.droppedSamples == 0 && t.restarts == 0)
        return {};
    // These two figures appear together even if one is 0: 3 rejected frames alone give "3" and
    // "0", while 2 restarts alone give "0", "0" and then the restarts.
    QString text = LookupMessage(QStringLiteral("msg_RejectedFrames"), QStringLiteral("Отбраковано кадров")) +
                   QStringLiteral(": ") + QString::number(t.rejectedFrames) + QStringLiteral(", ") +
                   LookupMessage(QStringLiteral("msg_LostReadings"), QStringLiteral("потеряно показаний")) +
                   QStringLiteral(": ") + QString::number(t.lostReadings);
    if (t.droppedSamples != 0)
        text += QStringLiteral(", ") +
                LookupMessage(QStringLiteral("msg_DroppedSamples"), QStringLiteral("пропущено отсчётов")) +
                QStringLiteral(": ") + QString::number(t.droppedSamples);
    if (t.restarts != 0)
        text += QStringLiteral(", ") +
                LookupMessage(QStringLiteral("msg_StreamRestarts"), QStringLiteral("перерывов потока")) +
                QStringLiteral(": ") + QString::number(t.restarts);
    return text;
}

bool CLinkLossPanel::readTotals(Totals& totals) const {
    // The loop only adds, so the sums must start from zero whatever the caller passed in, m_base
    // included.
    totals = {};
    bool any = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Asked for at each reading, not stored, so a slot whose port was closed or reopened is
        // seen with its present handle.
        const std::int32_t handle = m_portHandle(slot);
        if (handle < 0)
            continue;
        if (const auto info = ReadDiagnInfo(handle)) {
            any = true;
            totals.rejectedFrames += info->KadrErr;
            totals.lostReadings += info->NOverflowBuff;
            totals.restarts += info->Restart;
        }
        std::uint64_t received = 0, lost = 0;
        // The samples are added only when the call returns 1. They do not set the result: only a
        // diagnostic record makes the reading count as answered.
        if (SenslinkGetSampleCounts(handle, &received, &lost) == 1)
            totals.droppedSamples += static_cast<std::int64_t>(lost);
    }
    return any;
}

void CLinkLossPanel::Refresh() {
    Totals now;
    // Ports closed under the panel (a stop on its way): keep what was shown.
    if (!readTotals(now))
        return;
    const auto since = [](std::int64_t value, std::int64_t base) {
        // A baseline of 5 and a counter of 12 show 7. A slot that closes drops out of the sum,
        // which can then fall below the baseline: 2 against 5 shows 0, not -3.
        return std::max<std::int64_t>(0, value - base);
    };
    showTotals({since(now.rejectedFrames, m_base.rejectedFrames),
                since(now.lostReadings, m_base.lostReadings),
                since(now.droppedSamples, m_base.droppedSamples), since(now.restarts, m_base.restarts)});
}

void CLinkLossPanel::measuringChanged(bool measuring) {
    if (measuring) {
        // The ports were opened to identify the sensor before the start; what happened then is
        // not the measurement's.
        if (!readTotals(m_base))
            m_base = {};
        // Removes the previous measurement's figures at once; the first reading of the new one
        // comes a timer interval later.
        showTotals({});
        m_timer->start();
    } else {
        Refresh(); // the last figures, while the ports still answer
        m_timer->stop();
    }
}

void CLinkLossPanel::showTotals(const Totals& totals) {
    m_shown = totals;
    const QString text = LossText(totals);
    // The text is compared, not the totals, so a quiet link causes no layout or repaint on each
    // tick.
    if (text != m_text) {
        m_text = text;
        updateGeometry();
        update();
    }
    setVisible(!text.isEmpty());
}

QSize CLinkLossPanel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    // The full text width is also the minimum, since paintEvent draws the text without shortening
    // it.
    return {fontMetrics().horizontalAdvance(m_text) + margins.left() + margins.right() + frame,
            fontMetrics().height() + margins.top() + margins.bottom() + frame};
}

void CLinkLossPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xb0, 0x00, 0x00)); // the alarm red of a fault, readable on any theme's bar
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

#include "gui/main/linklosspanel.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/diagnostics/linkcounters.h"
#include "core/language/language.h"
#include "gui/main/livereadings.h"

CLinkLossPanel::CLinkLossPanel(CLiveReadings& live, std::function<std::int32_t(int slot)> portHandle,
                               QWidget* parent)
    : QFrame(parent), m_portHandle(std::move(portHandle)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("StatusBar1_Loss"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    setToolTip(QStringLiteral("Отбракованные кадры и потерянные показания с начала измерений"));
    hide();
    m_timer->setObjectName(QStringLiteral("Timer_Loss"));
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &CLinkLossPanel::Refresh);
    connect(&live, &CLiveReadings::measuringChanged, this, &CLinkLossPanel::measuringChanged);
}

QString CLinkLossPanel::LossText(std::int64_t rejectedFrames, std::int64_t lostReadings) {
    if (rejectedFrames == 0 && lostReadings == 0)
        return {};
    return LookupMessage(QStringLiteral("msg_RejectedFrames"), QStringLiteral("Отбраковано кадров")) +
           QStringLiteral(": ") + QString::number(rejectedFrames) + QStringLiteral(", ") +
           LookupMessage(QStringLiteral("msg_LostReadings"), QStringLiteral("потеряно показаний")) +
           QStringLiteral(": ") + QString::number(lostReadings);
}

bool CLinkLossPanel::readTotals(std::int64_t& rejected, std::int64_t& lost) const {
    rejected = 0;
    lost = 0;
    bool any = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::int32_t handle = m_portHandle(slot);
        if (handle < 0)
            continue;
        if (const auto info = ReadDiagnInfo(handle)) {
            any = true;
            rejected += info->KadrErr;
            lost += info->NOverflowBuff;
        }
    }
    return any;
}

void CLinkLossPanel::Refresh() {
    std::int64_t rejected = 0;
    std::int64_t lost = 0;
    // Ports closed under the panel (a stop on its way): keep what was shown.
    if (readTotals(rejected, lost))
        showTotals(std::max<std::int64_t>(0, rejected - m_baseRejected),
                   std::max<std::int64_t>(0, lost - m_baseLost));
}

void CLinkLossPanel::measuringChanged(bool measuring) {
    if (measuring) {
        // The ports were opened to identify the sensor before the start; what happened then is
        // not the measurement's.
        if (!readTotals(m_baseRejected, m_baseLost))
            m_baseRejected = m_baseLost = 0;
        showTotals(0, 0);
        m_timer->start();
    } else {
        Refresh(); // the last figures, while the ports still answer
        m_timer->stop();
    }
}

void CLinkLossPanel::showTotals(std::int64_t rejected, std::int64_t lost) {
    m_rejected = rejected;
    m_lost = lost;
    const QString text = LossText(rejected, lost);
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
    return {fontMetrics().horizontalAdvance(m_text) + margins.left() + margins.right() + frame,
            fontMetrics().height() + margins.top() + margins.bottom() + frame};
}

void CLinkLossPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0xb0, 0x00, 0x00)); // the alarm red of a fault, readable on any theme's bar
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

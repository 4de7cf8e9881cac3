/*
 * Holds the slot panels and the derived indicator in one grid layout and rearranges them when the
 * width crosses the limit for standing side by side. The constructor makes the widgets before the
 * first arrange, which places whatever m_panels holds. Follow connects the readings straight to
 * the panels and to the derived indicator, and SetPair decides whether the latter is visible.
 */
#include "gui/indicators/slotindicatorgrid.h"

#include <algorithm>

#include <QGridLayout>
#include <QResizeEvent>

#include "core/session/livereadings.h"
#include "gui/indicators/derivedindicator.h"
#include "gui/indicators/slotindicatorpanel.h"

CSlotIndicatorGrid::CSlotIndicatorGrid(int slotCount, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SlotIndicators"));
    const int count = std::clamp(slotCount, kMinSlots, kMaxSlots);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    for (int slot = 0; slot < count; ++slot)
        m_panels.push_back(new CSlotIndicatorPanel(slot, this));
    m_derived = new CDerivedIndicator(this);
    arrange(SideBySideAt(width(), count));
}

CSlotIndicatorGrid::~CSlotIndicatorGrid() = default;

CSlotIndicatorPanel* CSlotIndicatorGrid::Panel(int slot) const {
    return slot >= 0 && slot < SlotCount() ? m_panels[static_cast<std::size_t>(slot)] : nullptr;
}

void CSlotIndicatorGrid::Follow(CLiveReadings* readings) {
    for (CSlotIndicatorPanel* panel : m_panels)
        connect(readings, &CLiveReadings::readingShown, panel, &CSlotIndicatorPanel::ShowReading);
    // The signal also carries a rated value, which the derived indicator has no use for.
    connect(readings, &CLiveReadings::readingShown, m_derived,
            [this](const SLiveReading& reading, float) { m_derived->ShowReading(reading); });
}

void CSlotIndicatorGrid::SetPair(const SSlotPair& pair, const SSensorInfo* inputSensor) {
    m_derived->SetPair(pair, inputSensor);
    // Slots count from 0: with two panels, a pair naming slot 2 hides the indicator.
    m_derived->setVisible(pair.valid() && pair.input < SlotCount() && pair.output < SlotCount());
}

void CSlotIndicatorGrid::ClearValues() {
    for (CSlotIndicatorPanel* panel : m_panels)
        panel->ClearValues();
    m_derived->Clear();
}

void CSlotIndicatorGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Three panels stand side by side from 600 pixels and are stacked at 599; the layout is
    // rebuilt on crossing that limit alone.
    const bool sideBySide = SideBySideAt(event->size().width(), SlotCount());
    if (sideBySide != m_sideBySide)
        arrange(sideBySide);
}

void CSlotIndicatorGrid::arrange(bool sideBySide) {
    m_sideBySide = sideBySide;
    for (CSlotIndicatorPanel* panel : m_panels)
        m_layout->removeWidget(panel);
    m_layout->removeWidget(m_derived);
    const int count = SlotCount();
    for (int slot = 0; slot < count; ++slot) {
        if (sideBySide)
            m_layout->addWidget(m_panels[static_cast<std::size_t>(slot)], 0, slot);
        else
            m_layout->addWidget(m_panels[static_cast<std::size_t>(slot)], slot, 0);
    }
    // The derived channels under the panels, as wide as all of them.
    if (sideBySide)
        m_layout->addWidget(m_derived, 1, 0, 1, count);
    else
        m_layout->addWidget(m_derived, count, 0);
    // Columns and rows of the other arrangement must not keep their stretch.
    for (int i = 0; i < kMaxSlots + 1; ++i) {
        // One index more than kMaxSlots, as the derived indicator below four stacked panels is in
        // row 4; its stretch is 0, so spare height goes to the panels.
        m_layout->setColumnStretch(i, sideBySide && i < count ? 1 : 0);
        m_layout->setRowStretch(i, !sideBySide && i < count ? 1 : 0);
    }
}

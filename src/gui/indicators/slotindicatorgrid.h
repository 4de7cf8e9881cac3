#pragma once

#include <QWidget>

#include <vector>

#include "core/calculations/derivedchannels.h"

class CDerivedIndicator;
class CLiveReadings;
class CSlotIndicatorPanel;
class QGridLayout;
struct SSensorInfo;

// The indicators of a bench with two to four sensors: one compact panel per slot and, below them,
// the derived channels of the pair. The panels stand side by side while each of them has at least
// kSideBySideWidth pixels of the container's width, and are stacked one above the other when the
// container is narrower (the indicator column of a window of design size). A one-sensor bench does
// not use it: the large panel stays.
//
// Object name "SlotIndicators"; its panels are "SlotPanel_1" .. "SlotPanel_4", the derived
// indicator "DerivedPanel".
class CSlotIndicatorGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSlotIndicatorGrid)

public:
    static constexpr int kMinSlots = 2;
    static constexpr int kMaxSlots = 4;
    // Width per panel from which the panels stand side by side.
    static constexpr int kSideBySideWidth = 200;

    explicit CSlotIndicatorGrid(int slotCount, QWidget* parent = nullptr);
    ~CSlotIndicatorGrid() override;

    int SlotCount() const { return static_cast<int>(m_panels.size()); }
    CSlotIndicatorPanel* Panel(int slot) const;
    CDerivedIndicator* Derived() const { return m_derived; }
    bool SideBySide() const { return m_sideBySide; }

    // Every panel and the derived indicator show the published readings of their slots.
    void Follow(CLiveReadings* readings);
    // The pair of the derived channels and its input sensor (hidden when the pair names a slot
    // beyond the count).
    void SetPair(const SSlotPair& pair, const SSensorInfo* inputSensor);
    // Values of every panel and of the derived indicator cleared.
    void ClearValues();

    // Side by side for a width of at least count × kSideBySideWidth.
    static bool SideBySideAt(int width, int slotCount) { return width >= slotCount * kSideBySideWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    std::vector<CSlotIndicatorPanel*> m_panels;
    CDerivedIndicator* m_derived = nullptr;
    QGridLayout* m_layout = nullptr;
    bool m_sideBySide = false;
};

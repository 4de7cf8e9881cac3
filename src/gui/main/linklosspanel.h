#pragma once

#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>

class CLiveReadings;
class QTimer;
struct SDiagnInfo;

// A status-bar panel that shows, while it is not zero, how many frames the sensor link rejected and
// how many readings it lost since the start of the measurement, so a bad cable shows at a glance.
// Refreshed once a second while measuring; after a stop the last figures stay until the next start.
// It draws its own text rather than being a label: the status bar's labels are its four panels.
class CLinkLossPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLinkLossPanel)

public:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kSlotCount = 4;

    // portHandle: the library handle of a slot 0..3, -1 when closed.
    CLinkLossPanel(CLiveReadings& live, std::function<std::int32_t(int slot)> portHandle,
                   QWidget* parent = nullptr);

    // Reads the open slots' counters now and shows them (the timer's step).
    void Refresh();
    // The panel's text of the two totals; empty when both are 0.
    static QString LossText(std::int64_t rejectedFrames, std::int64_t lostReadings);

    const QString& text() const { return m_text; }
    std::int64_t rejectedFrames() const { return m_rejected; }
    std::int64_t lostReadings() const { return m_lost; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void measuringChanged(bool measuring);
    void showTotals(std::int64_t rejected, std::int64_t lost);
    // Rejected frames and lost readings of each open slot; false when no port answered.
    bool readTotals(std::int64_t& rejected, std::int64_t& lost) const;

    std::function<std::int32_t(int)> m_portHandle;
    QTimer* m_timer;
    std::int64_t m_baseRejected = 0; // the counters when the measurement started
    std::int64_t m_baseLost = 0;
    std::int64_t m_rejected = 0;
    std::int64_t m_lost = 0;
    QString m_text;
};

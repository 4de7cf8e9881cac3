#pragma once

#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>

class CLiveReadings;
class QTimer;
struct SDiagnInfo;

// A status-bar panel that shows, while it is not zero, how many frames the sensor link rejected, how
// many readings it lost, how many samples never came (gaps in the sensor's sample clock) and how often
// the stream was interrupted (a sensor restart, a silence) since the start of the measurement, so a
// bad cable or a restarting sensor shows at a glance.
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
    // What the panel counts, each since the start of the measurement.
    struct Totals {
        std::int64_t rejectedFrames = 0;
        std::int64_t lostReadings = 0;
        std::int64_t droppedSamples = 0;
        std::int64_t restarts = 0;
    };
    // The panel's text of the totals; empty when all are 0. The dropped samples and the restarts
    // are named only when not 0.
    static QString LossText(const Totals& totals);
    static QString LossText(std::int64_t rejectedFrames, std::int64_t lostReadings) {
        return LossText(Totals{rejectedFrames, lostReadings, 0, 0});
    }

    const QString& text() const { return m_text; }
    std::int64_t rejectedFrames() const { return m_shown.rejectedFrames; }
    std::int64_t lostReadings() const { return m_shown.lostReadings; }
    const Totals& totals() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void measuringChanged(bool measuring);
    void showTotals(const Totals& totals);
    // The counters of each open slot, summed; false when no port answered.
    bool readTotals(Totals& totals) const;

    std::function<std::int32_t(int)> m_portHandle;
    QTimer* m_timer;
    Totals m_base; // the counters when the measurement started
    Totals m_shown;
    QString m_text;
};

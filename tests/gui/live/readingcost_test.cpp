// What a reading leaves behind on the window besides new texts: no re-polished label (a style sheet
// set again), no layout asked to recompute. Either would cost more per reading than the rest of it.
#include <map>

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include "core/sensors/sensorparams.h"
#include "core/session/livereadings.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

// Counts, per event type, the events the window's widgets receive.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(EventCounter)

    int count(QEvent::Type type) const {
        const auto it = m_counts.find(type);
        return it == m_counts.end() ? 0 : it->second;
    }
    void reset() { m_counts.clear(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == &m_window || m_window.isAncestorOf(widget)))
            ++m_counts[event->type()];
        return false;
    }

private:
    QWidget& m_window;
    std::map<QEvent::Type, int> m_counts;
};

class ReadingCostTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        openWindow();
        SSensorInfo sensor;
        CSensorParams params;
        ASSERT_TRUE(params.Lookup(12345, sensor)); // decoded from the ID: 2000 N·m, rotating
        window->SlotSensors[0] = std::make_unique<SSensorInfo>(sensor);
        window->AdaptToSensor(sensor);
        window->SetIndicatorActive(0);
        QCoreApplication::processEvents();
    }

    // One reading as the measurement thread hands it over: indicators, chart points, follow step.
    void reading(float torque, float speed, float power, float temperature = 25) {
        window->ShowReading(SLiveReading{0, m_time, 0, speed, temperature, torque, power});
        window->AddPoints(0, m_time, torque, power, speed);
        window->FollowChart();
        QCoreApplication::processEvents();
        m_time += 0.2;
    }

    double m_time = 0;
};

} // namespace

TEST_F(ReadingCostTest, NewValuesOnlyRepaintTheLabels) {
    // The first reading shows the temperature row: the panel grows, and the window's layout follows
    // after it.
    reading(500, 1500, 78000);
    reading(510, 1500, 78000);
    EventCounter events(*window);
    // Texts of every length the fields take, the power in one unit (kW).
    const struct {
        float torque, speed, power;
    } readings[] = {
        {1.5f, 2.25f, 10500},     {1234.5f, 1500.6f, 2'000'000},
        {-12.25f, -0.5f, 99'000}, {1999.9f, 12346, 150'000},
        {0, 0, 10'000},           {-1999.5f, 800, 9'999'000},
    };
    QString previous = Control<QLabel>(*window, "LabelMoment1")->text();
    for (const auto& r : readings) {
        reading(r.torque, r.speed, r.power);
        EXPECT_NE(Control<QLabel>(*window, "LabelMoment1")->text(), previous) << r.torque;
        previous = Control<QLabel>(*window, "LabelMoment1")->text();
    }
    EXPECT_EQ(events.count(QEvent::LayoutRequest), 0);
    EXPECT_EQ(events.count(QEvent::StyleChange), 0);
    EXPECT_EQ(events.count(QEvent::PaletteChange), 0);
    EXPECT_GT(events.count(QEvent::Paint), 0); // the readings did reach the screen
}

TEST_F(ReadingCostTest, TheTorqueColourChangesOnlyWhenTheOverloadDoes) {
    reading(500, 1500, 78000);
    EventCounter events(*window);
    const auto styleChanges = [&] {
        const int n = events.count(QEvent::StyleChange);
        events.reset();
        return n;
    };
    const auto colour = [&] {
        return Control<QLabel>(*window, "LabelMoment1")->palette().color(QPalette::WindowText);
    };
    const QColor lit = colour();
    reading(600, 1500, 78000);
    EXPECT_EQ(styleChanges(), 0);
    reading(2100, 1500, 78000); // above the rated 2000 N·m
    EXPECT_EQ(colour(), QColor(Qt::red));
    EXPECT_GT(styleChanges(), 0);
    reading(2200, 1500, 78000);
    EXPECT_EQ(colour(), QColor(Qt::red));
    EXPECT_EQ(styleChanges(), 0);
    reading(1900, 1500, 78000);
    EXPECT_EQ(colour(), lit);
    EXPECT_GT(styleChanges(), 0);
    reading(1800, 1500, 78000);
    EXPECT_EQ(styleChanges(), 0);
}

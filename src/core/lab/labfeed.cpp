#include "core/lab/labfeed.h"

#include "core/session/livereadings.h"

CLabFeed::CLabFeed(CLiveReadings& live, std::shared_ptr<CLabPublisher> publisher,
                   std::function<SLabExperiment()> experiment,
                   std::function<std::array<std::optional<SSensorInfo>, 4>()> sensors, QObject* parent)
    : QObject(parent), m_publisher(std::move(publisher)), m_experiment(std::move(experiment)),
      m_sensors(std::move(sensors)) {
    connect(&live, &CLiveReadings::measuringChanged, this, &CLabFeed::measuringChanged);
    // On the measurement thread, as the journal: a busy window holds nothing up, and append() only
    // queues. The slot holds the publisher itself: a reading being handed over on a measurement
    // thread while this feed goes keeps it alive until the hand-over is done.
    connect(
        &live, &CLiveReadings::readingMeasured, this,
        [publisher = m_publisher](const SLiveReading& reading) { publisher->append(reading); },
        Qt::DirectConnection);
}

void CLabFeed::Saved(const QString& path) {
    m_publisher->experimentSaved(path);
}

void CLabFeed::measuringChanged(bool measuring) {
    if (!measuring) {
        m_publisher->experimentStopped();
        return;
    }
    const auto sensors = m_sensors();
    for (std::size_t slot = 0; slot < sensors.size(); ++slot)
        if (sensors[slot])
            m_publisher->publishSensor(static_cast<int>(slot), *sensors[slot]);
    m_publisher->experimentStarted(m_experiment());
}

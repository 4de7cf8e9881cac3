#pragma once

#include "core/lab/labpublisher.h"

#include <QObject>

#include <functional>
#include <memory>

class CLiveReadings;

// Follows the published reading and hands the bench's experiment to a lab publisher: a start of
// measurements is a new experiment (with the sensor records of the slots), every reading is queued
// on the measurement thread as it is measured, exactly as the journal takes it, and the end of
// measurements stops the experiment. Saves are told through Saved().
class CLabFeed final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CLabFeed)

public:
    // experiment: what the experiment is when measurements start (header, record, titles, options).
    // sensors: the slots' sensor records at that moment (absent for a slot without one).
    CLabFeed(CLiveReadings& live, std::shared_ptr<CLabPublisher> publisher,
             std::function<SLabExperiment()> experiment,
             std::function<std::array<std::optional<SSensorInfo>, 4>()> sensors, QObject* parent = nullptr);

    void Saved(const QString& path);
    CLabPublisher& publisher() const { return *m_publisher; }

private:
    void measuringChanged(bool measuring);

    const std::shared_ptr<CLabPublisher> m_publisher;
    const std::function<SLabExperiment()> m_experiment;
    const std::function<std::array<std::optional<SSensorInfo>, 4>()> m_sensors;
};

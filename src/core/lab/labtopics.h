#pragma once

#include <QString>

#include <optional>

// The topics a bench publishes under, version 1 (docs/lab.md): momentrix/v1/<bench>/status,
// .../sensor/<slot>, .../experiment and .../reading. A change that an older consumer would misread
// gets a new version prefix; fields added to a message keep it.
namespace LabTopic {

inline const QString kPrefix = QStringLiteral("momentrix/v1/");

enum class Kind { Status, Sensor, Experiment, Reading };

QString status(const QString& bench);
QString sensor(const QString& bench, int slot);
QString experiment(const QString& bench);
QString reading(const QString& bench);
// What a listener subscribes to: every topic of one bench, or of every bench when `bench` is empty.
QString filter(const QString& bench);

struct Parsed {
    QString bench;
    Kind kind = Kind::Status;
    int slot = -1; // Sensor only: 0..3
};
// A topic of version 1 with a valid bench name and a known kind; nullopt for anything else.
std::optional<Parsed> parse(const QString& topic);

} // namespace LabTopic

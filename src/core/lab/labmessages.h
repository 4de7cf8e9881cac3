#pragma once

#include "core/datafile/experiment.h"
#include "core/sensors/sensorinfo.h"
#include "core/session/livereadings.h"
#include "senslink/senslink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// The JSON payloads of the lab topics, version 1 (docs/lab.md), and their readers. The readers take
// bytes from the network: anything that is not a whole, well-formed message of its kind within its
// limits is nullopt, never a partial value.

// Payloads longer than this are no message of ours; a reader refuses them before parsing.
inline constexpr qsizetype kMaxLabPayload = 64 * 1024;

// What "started" carries: everything a data file of the experiment holds besides its points, so a
// listener can write the same file the bench saves.
struct SLabExperiment {
    SRecInfo header{};
    std::optional<SSensorInfo> sensor; // slot 0's record, as the data file holds it
    std::array<QString, ChartSeries::kCount> titles;
    float averaging = 0;        // seconds
    std::int32_t filter = 0;    // filter code (1 = 1000 Hz, 2 = 100 Hz, 3 = none)
    bool negativePower = false; // power keeps its sign
};

// The experiment's name in every message about it: its start as ISO 8601 local time with
// milliseconds.
QString LabExperimentName(double oleStart);

struct SLabStatus {
    bool online = false;
    QString version; // online only
    QString program;
};

struct SLabReading {
    QString start;         // the experiment's name
    std::uint64_t seq = 0; // the reading's position in the experiment (and in its journal), from 0
    SLiveReading values;   // temperature -50 when the sensor has none
};

struct SLabStarted {
    QString start;
    SLabExperiment experiment;
};
struct SLabStopped {
    QString start;
    std::uint64_t readings = 0; // how many the experiment measured (seq 0 .. readings-1)
};
struct SLabSaved {
    QString start;
    QString file; // the file's name, without its folder
    QString sha256;
};
// Readings seq from .. from+count-1 were never published: the bench could not keep them while the
// broker was away (docs/lab.md).
struct SLabLost {
    QString start;
    std::uint64_t from = 0;
    std::uint64_t count = 0;
};
using SLabEvent = std::variant<SLabStarted, SLabStopped, SLabSaved, SLabLost>;

QByteArray EncodeLabStatus(const SLabStatus& status);
QByteArray EncodeLabSensor(int slot, const SSensorInfo& record);
QByteArray EncodeLabEvent(const SLabEvent& event);
QByteArray EncodeLabReading(const SLabReading& reading);

std::optional<SLabStatus> ParseLabStatus(QByteArrayView payload);
std::optional<SSensorInfo> ParseLabSensor(QByteArrayView payload);
std::optional<SLabEvent> ParseLabEvent(QByteArrayView payload);
std::optional<SLabReading> ParseLabReading(QByteArrayView payload);

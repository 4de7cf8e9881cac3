#pragma once

#include "core/datafile/experiment.h"
#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

// The experiment as an HDF5 file for analysis tools (h5py, MATLAB's h5read, Julia, R): one group per
// slot that holds points ("slot1" .. "slot4") with the float32 datasets time (s), torque, speed (rpm)
// and power (W), chunked and deflate-compressed, their quantity names and units as attributes, the
// slot's sensor record as the attributes of its subgroup "sensor", the derived channels of a measured
// pair (efficiency, speed ratio, torque ratio) in the group "derived", and the experiment (start time
// in ISO 8601, sample interval, averaging, filter, program version) as attributes of the root group.
// docs/formats.md describes the layout.

// What the data file does not hold and the program may know besides: the averaging and filter the
// experiment was measured with. Empty for a file converted from a data file; the attributes are then
// left out rather than guessed. The other slots' records and the derived pair come with the
// experiment (SExperimentData::moreSensors, pair).
struct Hdf5Extras {
    std::optional<double> averagingSeconds;
    std::optional<std::int32_t> filterCode; // 1 = 1000 Hz, 2 = 100 Hz, 3 = none
};

// Called after every few hundred thousand values written with the values done and in all;
// returning false abandons the export.
using Hdf5Progress = std::function<bool(qint64 done, qint64 total)>;

// The whole file in memory: libhdf5 builds it in a memory image, which then goes to disk through
// the program's one atomic save. Fails with the library's reason, or "cancelled".
CExpected<QByteArray> Hdf5FileImage(const SExperimentData& data, const Hdf5Extras& extras = {},
                                    const Hdf5Progress& progress = {});

// Writes the file through a temporary file next to `path` (checked before the image is made, so an
// unwritable folder or a refused link is reported at once); a failed, cancelled or short write
// keeps the previous file.
CStatus ExportHdf5(const QString& path, const SExperimentData& data, const Hdf5Extras& extras = {},
                   const Hdf5Progress& progress = {});

// The name an HDF5 filter code is written with: "1000 Hz", "100 Hz", "none", or "code N".
QString Hdf5FilterName(std::int32_t code);

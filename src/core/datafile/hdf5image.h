#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A small writer over libhdf5 for the export: an HDF5 file built in memory (the library's core
// driver, no backing file), groups, typed attributes and compressed float32 datasets, and the file's
// bytes at the end. Identifiers are closed by their owners; no libhdf5 type leaks out of here.
//
// libhdf5 keeps global state, and a build of it without its thread-safe option must never be entered
// from two threads; Debian's takes one global lock anyway. So one image is built at a time in the
// whole process: constructing an Hdf5Image waits until no other exists.
class Hdf5Image final {
public:
    using Id = std::int64_t; // hid_t

    Hdf5Image();
    ~Hdf5Image();
    Hdf5Image(const Hdf5Image&) = delete;
    Hdf5Image& operator=(const Hdf5Image&) = delete;

    // The first failure is kept; every later call does nothing and returns false or -1, so a writer
    // may go on and check once at the end.
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    Id root() const { return m_file; }
    // A new group below `parent`, closed with the image; -1 after a failure.
    Id group(Id parent, const QString& name);

    bool attribute(Id object, const QString& name, const QString& value);
    bool attribute(Id object, const QString& name, double value);
    bool attribute(Id object, const QString& name, float value);
    bool attribute(Id object, const QString& name, std::int32_t value);
    bool attribute(Id object, const QString& name, std::uint32_t value);
    bool attribute(Id object, const QString& name, std::uint8_t value);

    // A one-dimensional float32 dataset (chunked, shuffled and deflated) filled from `values`, which
    // `at(i)` gives; its identifier is closed with the image. `progress` gets the number of values
    // written in this call so far after each piece; returning false abandons the dataset.
    using ValueAt = std::function<float(std::size_t i)>;
    Id floatDataset(Id parent, const QString& name, std::size_t count, const ValueAt& at,
                    const std::function<bool(std::size_t written)>& progress = {});

    // The finished file. Once only; the image is closed afterwards.
    CExpected<QByteArray> bytes();

    // Marks the build as failed (e.g. cancelled by the caller).
    void fail(const QString& reason);

private:
    bool check(bool success, const QString& what);
    Id keep(Id id, const QString& what);
    bool writeAttribute(Id object, const QString& name, Id fileType, Id memoryType, Id space,
                        const void* data);
    bool scalarAttribute(Id object, const QString& name, Id fileType, Id memoryType, const void* data);

    struct Lock;
    std::unique_ptr<Lock> m_lock;
    Id m_file = -1;
    std::vector<Id> m_objects; // groups and datasets, closed in reverse order
    QString m_error;
};

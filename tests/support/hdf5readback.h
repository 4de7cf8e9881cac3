#pragma once

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

// Reads an HDF5 file back with Python's h5py (tests/tools/hdf5_readback.py), a reader that shares no
// code with the program: with a CSV and a text export of the same data file it checks every value
// against them, and it returns the file's layout (attributes, groups, dataset types and storage).
struct Hdf5Readback {
    int exitCode = -1; // 0: every value agreed
    QJsonObject layout;
    QString errors; // the disagreements, or why the reader failed
};

Hdf5Readback ReadHdf5Back(const QString& h5, const QString& csv = {}, const QString& text = {});

// Why h5py cannot be used here, or nullopt when it can.
std::optional<QString> Hdf5ReaderMissing();

// In a test body or SetUp: without h5py the test is skipped on a developer's machine and fails in
// CI (CI set), where scripts/bootstrap has installed it.
#define REQUIRE_HDF5_READER()                                                                                \
    do {                                                                                                     \
        if (const std::optional<QString> missing = Hdf5ReaderMissing()) {                                    \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                          \
                FAIL() << "h5py is needed in CI: " << missing->toStdString();                                \
            GTEST_SKIP() << "python3-h5py is not installed (scripts/bootstrap installs it): "                \
                         << missing->toStdString();                                                          \
        }                                                                                                    \
    } while (false)

#pragma once

#include "core/datafile/datafile.h"

// What a read data file turned out to be, for the warning of the window and the status of the
// command line. The reader keeps what it could read in every case.
enum class DataFileKind {
    Complete,     // every block; a twelve-block file (the raw recording's) ending after its twelfth too
    Incomplete,   // a data file (Version 0 or 1) that ends early or breaks off (a negative count, no memory)
    NotADataFile, // no whole header, or another Version whose blocks do not read through (a text file)
};

DataFileKind KindOfLoad(std::int32_t version, LoadEnd end, int endSeries);
DataFileKind KindOfLoad(const SLoadedDataFile& loaded);
DataFileKind KindOfLoad(const SDataFileOutline& outline);

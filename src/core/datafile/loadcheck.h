#pragma once

#include "core/datafile/datafile.h"

// What a read data file turned out to be, for the warning of the window and the status of the
// command line. The reader keeps what it could read in every case.
enum class DataFileKind {
    Complete,     // every block; a twelve-block file (the raw recording's) ending after its twelfth too
    Incomplete,   // a data file that ends early or breaks off (a negative count, no memory)
    NotADataFile, // no whole header, or a Version neither 0 nor 1 (a text file, an empty file)
};

DataFileKind KindOfLoad(std::int32_t version, LoadEnd end, int endSeries);
DataFileKind KindOfLoad(const LoadedDataFile& loaded);
DataFileKind KindOfLoad(const DataFileOutline& outline);

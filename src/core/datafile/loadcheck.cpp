#include "core/datafile/loadcheck.h"

DataFileKind KindOfLoad(const LoadedDataFile& loaded) {
    const std::int32_t version = loaded.data.header.Version;
    if (loaded.end == LoadEnd::ShortHeader || (version != 0 && version != kDataFileVersion))
        return DataFileKind::NotADataFile;
    if (loaded.end == LoadEnd::Complete)
        return DataFileKind::Complete;
    // temp.tzu holds twelve blocks: its end before a thirteenth count is its regular end.
    if (loaded.end == LoadEnd::ShortCount && loaded.endSeries == ChartSeries::kMarker)
        return DataFileKind::Complete;
    return DataFileKind::Incomplete;
}

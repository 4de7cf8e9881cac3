#include "core/datafile/loadcheck.h"

DataFileKind KindOfLoad(std::int32_t version, LoadEnd end, int endSeries) {
    if (end == LoadEnd::ShortHeader || (version != 0 && version != kDataFileVersion))
        return DataFileKind::NotADataFile;
    if (end == LoadEnd::Complete)
        return DataFileKind::Complete;
    // temp.tzu holds twelve blocks: its end before a thirteenth count is its regular end.
    if (end == LoadEnd::ShortCount && endSeries == ChartSeries::kMarker)
        return DataFileKind::Complete;
    return DataFileKind::Incomplete;
}

DataFileKind KindOfLoad(const LoadedDataFile& loaded) {
    return KindOfLoad(loaded.data.header.Version, loaded.end, loaded.endSeries);
}

DataFileKind KindOfLoad(const DataFileOutline& outline) {
    return KindOfLoad(outline.header.Version, outline.end, outline.endSeries);
}

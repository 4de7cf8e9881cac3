#include "core/datafile/loadcheck.h"

DataFileKind KindOfLoad(std::int32_t version, LoadEnd end, int endSeries) {
    if (end == LoadEnd::ShortHeader)
        return DataFileKind::NotADataFile;
    // temp.tzu holds twelve blocks: its end before a thirteenth count is its regular end.
    const bool whole =
        end == LoadEnd::Complete || (end == LoadEnd::ShortCount && endSeries == ChartSeries::kMarker);
    if (version == 0 || version == kDataFileVersion)
        return whole ? DataFileKind::Complete : DataFileKind::Incomplete;
    // Any other Version only says that no sensor record follows; such a file is a data file when its
    // blocks read through whole. One that breaks off is nothing of ours that was damaged, but most
    // likely another kind of file (a text's first bytes make a Version of their own).
    return whole ? DataFileKind::Complete : DataFileKind::NotADataFile;
}

DataFileKind KindOfLoad(const SLoadedDataFile& loaded) {
    return KindOfLoad(loaded.data.header.Version, loaded.end, loaded.endSeries);
}

DataFileKind KindOfLoad(const SDataFileOutline& outline) {
    return KindOfLoad(outline.header.Version, outline.end, outline.endSeries);
}

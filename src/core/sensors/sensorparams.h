#pragma once

#include "core/display/unitwords.h"
#include "core/result.h"
#include "core/sensors/sensorinfo.h"

#include <QString>

#include <array>
#include <functional>
#include <cstdint>

// What the digits of a sensor ID say; all zero when the ID does not decode.
struct SSensorIdInfo {
    std::array<char, 10> ModelName{}; // Windows-1251, zero-terminated
    std::int16_t WorksNumber = 0;
    std::int16_t SensorID = 0;
    float RatedValue = 0;
    float SpeedMeasureTime = 0;
    std::int16_t ToothCount = 0;

    QString modelName() const;
    bool operator==(const SSensorIdInfo&) const = default;
};

// Which store gave the record of a lookup.
enum class LookupStore {
    SensorFile, // a sensor file in the program directory
    Table,      // sensors.dat (copied into a new sensor file on the way when possible)
    Decoded,    // built from the digits of the ID, not saved
    Unknown,    // nothing known: defaults carrying the ID
};

QString LookupStoreName(LookupStore store); // "sensor file", "table", "decoded", "unknown"

// The factory table sensors.dat and every operation on sensor records: sensor files in the program
// directory, defaults, lookup by ID and records built from an ID.
class CSensorParams final {
public:
    static constexpr int kTableSlots = 100;

    // Loads sensors.dat from the program directory. Unit words are those BuildFromId prefixes to
    // kilo and milli units.
    explicit CSensorParams(const SUnitWords& words = {});

    // Reads a table of 88- or 212-byte records; a file of any other length leaves the table empty,
    // and records past the hundredth are ignored. Returns the count.
    int LoadTable(const QString& fileName);
    int count() const { return m_count; }
    const SSensorInfo& slot(int index) const { return m_table[static_cast<std::size_t>(index)]; }

    // Reads one sensor file of the program directory (212, 156 or 88 bytes; any other length counts
    // as read and leaves the record as it was) and sets CurrentUnits from the record. False only
    // when the file cannot be opened.
    bool ReadSensorFile(const QString& fileName, SSensorInfo& record) const;

    // Writes the record to "<SensorFileName>.p" in the program directory. The failure reaches the
    // caller: a sensor file that could not be written is never taken as saved.
    CStatus WriteSensorFile(const SSensorInfo& record) const;

    // Writes the first table record with the ID as a sensor file; false when none has it or the
    // file cannot be written.
    bool ExportTableEntry(std::int32_t id) const;

    static void SetDefaults(SSensorInfo& record);

    // The first sensor file (in directory order) carrying the ID: returns the ID and fills the
    // record, or returns -1.
    std::int32_t FindSensorFile(std::int32_t id, SSensorInfo& record) const;

    // A sensor file first; then the table, copied into a new sensor file; then the digits of the ID
    // (not saved). False when none knows the ID: the record then holds defaults with that ID.
    bool Lookup(std::int32_t id, SSensorInfo& record, LookupStore* answeredBy = nullptr) const;
    // What Lookup finds, in the same order, as a question: nothing is written (a table record is
    // given as it is, no sensor file is made of it).
    bool Query(std::int32_t id, SSensorInfo& record, LookupStore* answeredBy = nullptr) const;

    static bool DecodeId(std::int32_t id, SSensorIdInfo& decoded);
    void BuildFromId(const SSensorIdInfo& decoded, SSensorInfo& record) const;
    static void BuildFromId(const SSensorIdInfo& decoded, SSensorInfo& record, const SUnitWords& words);

private:
    // The order both follow: a sensor file, the table (the first record with the ID, which `fromTable`
    // turns into the answer or refuses), the digits of the ID, the defaults.
    bool
    lookupInOrder(std::int32_t id, SSensorInfo& record, LookupStore* answeredBy,
                  const std::function<bool(const SSensorInfo& entry, SSensorInfo& record)>& fromTable) const;

    std::array<SSensorInfo, kTableSlots> m_table{};
    int m_count = 0;
    SUnitWords m_words;
};

// Reads a sensor file at any path the way ReadSensorFile does, without touching CurrentUnits.
// nullopt when it cannot be opened; `recognised` tells whether the length was one of the layouts.
std::optional<SSensorInfo> ReadSensorFileAt(const QString& path, const SSensorInfo& into,
                                            bool* recognised = nullptr);

#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The 212-byte description of one sensor: the record of sensor files, of sensors.dat and of the
// record embedded in a data file. Held as plain fields; encode()/decode() produce and read the
// little-endian byte layout field by field, so the in-memory struct never has to match it.
// Texts of a torque sensor, given to records that carry none of their own (UTF-8).
inline constexpr const char* kTorqueTitle = "Датчик крутящего момента";
inline constexpr const char* kTorqueQuantity = "Крутящий момент";
inline constexpr const char* kTorqueUnit = "Нм";

struct SSensorInfo {
    static constexpr std::size_t kSize = 212;
    static constexpr std::size_t kSize88 = 88;   // oldest sensor files and tables
    static constexpr std::size_t kSize156 = 156; // sensor files with short texts
    static constexpr std::size_t kTypeNameSize = 12;
    static constexpr std::size_t kTitleSize = 60;
    static constexpr std::size_t kQuantityNameSize = 40;
    static constexpr std::size_t kUnitTextSize = 22;

    std::int32_t SensorID = 0;
    float RatedValue = 0;
    std::uint32_t AdcFullScale = 0;
    std::array<char, kTypeNameSize> TypeName{};
    std::int32_t WorksNumber = 0;
    std::int32_t MaxSpeed = 0;
    float AccuracyClass = 0;
    float Coefficient = 0;
    float FactoryCoefficient = 0;
    float FactoryZero = 0;
    float ZeroOffset = 0;
    std::uint8_t TempCompensation = 0;
    std::array<char, 7> Reserved{}; // offsets 53..59, carried unchanged
    float TempCoefGain = 0;
    float TempCoefZero = 0;
    float AuxTemperature = 0;
    float RefTemperature = 0;
    std::int32_t ToothCount = 0;
    float SpeedMeasureTime = 0;
    std::int32_t UnitScale = 0;
    std::uint8_t NonRotating = 0;
    std::uint8_t ForceSensor = 0;
    std::array<char, kTitleSize> Title{};
    std::array<char, kQuantityNameSize> QuantityName{};
    std::array<char, kUnitTextSize> UnitText{};

    // Text fields as Unicode (stored in Windows-1251, zero-terminated within their width).
    QString typeName() const;
    void setTypeName(const QString& text);
    QString title() const;
    void setTitle(const QString& text);
    QString quantityName() const;
    void setQuantityName(const QString& text);
    QString unitText() const;
    void setUnitText(const QString& text);

    std::array<char, kSize> encode() const;
    static SSensorInfo decode(std::span<const char, kSize> bytes);

    // A sensor file's content, which may also be in the older layouts of 88 bytes (torque texts and
    // base unit filled in) or 156 bytes (short texts laid over the leading bytes of the record's
    // texts in `into`, base unit). Any other size gives nullopt: the caller keeps its record.
    static std::optional<SSensorInfo> decodeSensorFile(std::span<const char> bytes, const SSensorInfo& into);

    // An 88-byte record of sensors.dat: its fields, every later byte zero.
    static SSensorInfo decodeTableRecord88(std::span<const char, kSize88> bytes);

    bool operator==(const SSensorInfo&) const = default;
};

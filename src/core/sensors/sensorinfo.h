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
struct SSensorInfo {
    static constexpr std::size_t kSize = 212;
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

    // Sensor files may also be in the two older layouts of 88 and 156 bytes; fields the older layout
    // lacks keep the values already in `into`. Any other size gives nullopt.
    static std::optional<SSensorInfo> decodeSensorFile(std::span<const char> bytes, const SSensorInfo& into);

    bool operator==(const SSensorInfo&) const = default;
};

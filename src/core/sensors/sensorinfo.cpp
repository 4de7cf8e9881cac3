/*
 * Converts a sensor record between its in-memory fields and its stored bytes. encode writes the
 * full 212-byte layout and decode reads it back from the same offsets. decodeSensorFile picks one
 * of three layouts by the byte count alone, while decodeTableRecord88 serves table slots. All
 * decoding goes through decodeCommon for the leading fields and then treats the texts as its
 * layout needs. The offsets are written out once for each direction, so a change on one side must
 * be repeated on the other.
 */
#include "core/sensors/sensorinfo.h"

#include "core/binary.h"
#include "core/platform/cp1251.h"

#include <algorithm>

namespace {

// Copies the whole array, zero padding included. There is no bounds check, so offset + N must fit
// in bytes.
template <std::size_t N>
void copyIn(std::span<char> bytes, std::size_t offset, const std::array<char, N>& field) {
    std::copy(field.begin(), field.end(), bytes.begin() + offset);
}

// Replaces the first min(width, N) characters and leaves the rest of field alone. A 30-byte title
// laid over the 60-byte Title keeps bytes 30 to 59.
template <std::size_t N>
void overlay(std::span<const char> bytes, std::size_t offset, std::size_t width, std::array<char, N>& field) {
    std::copy_n(bytes.begin() + offset, std::min(width, N), field.begin());
}

template <std::size_t N>
void copyOut(std::span<const char> bytes, std::size_t offset, std::size_t width, std::array<char, N>& field) {
    // Clearing first leaves zeros, not old text, behind a stored width below N; this is the
    // difference from overlay.
    field.fill('\0');
    std::copy_n(bytes.begin() + offset, std::min(width, N), field.begin());
}

// Offsets 0..89 are common to all three layouts.
void decodeCommon(std::span<const char> b, SSensorInfo& s, bool withFlags) {
    s.SensorID = le::get<std::int32_t>(b, 0);
    s.RatedValue = le::get<float>(b, 4);
    s.AdcFullScale = le::get<std::uint32_t>(b, 8);
    copyOut(b, 12, 12, s.TypeName);
    s.WorksNumber = le::get<std::int32_t>(b, 24);
    s.MaxSpeed = le::get<std::int32_t>(b, 28);
    s.AccuracyClass = le::get<float>(b, 32);
    s.Coefficient = le::get<float>(b, 36);
    s.FactoryCoefficient = le::get<float>(b, 40);
    s.FactoryZero = le::get<float>(b, 44);
    s.ZeroOffset = le::get<float>(b, 48);
    s.TempCompensation = le::get<std::uint8_t>(b, 52);
    copyOut(b, 53, 7, s.Reserved);
    s.TempCoefGain = le::get<float>(b, 60);
    s.TempCoefZero = le::get<float>(b, 64);
    s.AuxTemperature = le::get<float>(b, 68);
    s.RefTemperature = le::get<float>(b, 72);
    s.ToothCount = le::get<std::int32_t>(b, 76);
    s.SpeedMeasureTime = le::get<float>(b, 80);
    s.UnitScale = le::get<std::int32_t>(b, 84);
    // An 88-byte record ends at offset 87, so reading the two flags from it would run past its
    // end. With false they keep what s held before.
    if (withFlags) {
        s.NonRotating = le::get<std::uint8_t>(b, 88);
        s.ForceSensor = le::get<std::uint8_t>(b, 89);
    }
}

} // namespace

QString SSensorInfo::typeName() const {
    return ReadFixedText(TypeName);
}
void SSensorInfo::setTypeName(const QString& text) {
    WriteFixedText(TypeName, text);
}
QString SSensorInfo::title() const {
    return ReadFixedText(Title);
}
void SSensorInfo::setTitle(const QString& text) {
    WriteFixedText(Title, text);
}
QString SSensorInfo::quantityName() const {
    return ReadFixedText(QuantityName);
}
void SSensorInfo::setQuantityName(const QString& text) {
    WriteFixedText(QuantityName, text);
}
QString SSensorInfo::unitText() const {
    return ReadFixedText(UnitText);
}
void SSensorInfo::setUnitText(const QString& text) {
    WriteFixedText(UnitText, text);
}

std::array<char, SSensorInfo::kSize> SSensorInfo::encode() const {
    std::array<char, kSize> out{};
    std::span<char> b(out);
    le::put(b, 0, SensorID);
    le::put(b, 4, RatedValue);
    le::put(b, 8, AdcFullScale);
    copyIn(b, 12, TypeName);
    le::put(b, 24, WorksNumber);
    le::put(b, 28, MaxSpeed);
    le::put(b, 32, AccuracyClass);
    le::put(b, 36, Coefficient);
    le::put(b, 40, FactoryCoefficient);
    le::put(b, 44, FactoryZero);
    le::put(b, 48, ZeroOffset);
    le::put(b, 52, TempCompensation);
    copyIn(b, 53, Reserved);
    le::put(b, 60, TempCoefGain);
    le::put(b, 64, TempCoefZero);
    le::put(b, 68, AuxTemperature);
    le::put(b, 72, RefTemperature);
    le::put(b, 76, ToothCount);
    le::put(b, 80, SpeedMeasureTime);
    le::put(b, 84, UnitScale);
    le::put(b, 88, NonRotating);
    le::put(b, 89, ForceSensor);
    // The texts follow the flags without a gap: 90 + 60 = 150, 150 + 40 = 190, and 190 + 22 = 212,
    // which is kSize.
    copyIn(b, 90, Title);
    copyIn(b, 150, QuantityName);
    copyIn(b, 190, UnitText);
    return out;
}

SSensorInfo SSensorInfo::decode(std::span<const char, kSize> bytes) {
    SSensorInfo s;
    decodeCommon(bytes, s, true);
    copyOut(bytes, 90, kTitleSize, s.Title);
    copyOut(bytes, 150, kQuantityNameSize, s.QuantityName);
    copyOut(bytes, 190, kUnitTextSize, s.UnitText);
    return s;
}

std::optional<SSensorInfo> SSensorInfo::decodeSensorFile(std::span<const char> bytes,
                                                         const SSensorInfo& into) {
    // The copy of into matters for the 156-byte layout, whose short texts cover only part of their
    // fields; a full-size record ignores it.
    SSensorInfo s = into;
    switch (bytes.size()) {
    case kSize:
        return decode(bytes.first<kSize>());
    case kSize88:
        // The oldest files knew only torque sensors, so the texts are the torque ones and the unit
        // is the base unit whatever the stored scale says.
        decodeCommon(bytes, s, false);
        s.NonRotating = 0;
        s.ForceSensor = 0;
        s.setTitle(QString::fromUtf8(kTorqueTitle));
        s.setQuantityName(QString::fromUtf8(kTorqueQuantity));
        s.setUnitText(QString::fromUtf8(kTorqueUnit));
        s.UnitScale = 1;
        return s;
    case kSize156:
        // Old widths: title 30, quantity 24, unit 10. Only those leading bytes are replaced; the
        // rest of each wider field keeps what the record held.
        decodeCommon(bytes, s, true);
        overlay(bytes, 90, 30, s.Title);
        overlay(bytes, 120, 24, s.QuantityName);
        overlay(bytes, 144, 10, s.UnitText);
        // Has to follow decodeCommon, which has just stored the scale from offset 84 here.
        s.UnitScale = 1;
        return s;
    default:
        return std::nullopt;
    }
}

SSensorInfo SSensorInfo::decodeTableRecord88(std::span<const char, kSize88> bytes) {
    // A table slot filled from an 88-byte record: those bytes, everything after them zero.
    SSensorInfo s;
    // The flags and texts stay zero and the stored UnitScale is kept, whereas decodeSensorFile
    // fills in torque texts and the base unit for an 88-byte file.
    decodeCommon(bytes, s, false);
    return s;
}

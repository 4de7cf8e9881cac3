#pragma once

#include <QString>

#include <optional>

// The checks `record` and `monitor` share. Only finite numbers in the documented ranges pass: a
// NaN, an infinity or a value beyond what a run can sensibly last is a usage error, not a run that
// never ends or ends at once.
namespace RunLimits {
inline constexpr double kMinSeconds = 0.1;
inline constexpr double kMaxSeconds = 31536000; // a year
inline constexpr double kMinAverage = 0.01;
inline constexpr double kMaxAverage = 3600;
} // namespace RunLimits

// --seconds: 0 (until stopped) or kMinSeconds..kMaxSeconds.
std::optional<double> ParseRunSeconds(const QString& text);
// --average: kMinAverage..kMaxAverage.
std::optional<double> ParseAverageSeconds(const QString& text);

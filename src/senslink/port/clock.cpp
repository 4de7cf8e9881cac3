#include "senslink/port/clock.h"

#include <chrono>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace senslink {

std::uint32_t TickNow() {
#if defined(_WIN32)
    // Windows callers pass GetTickCount() to _SetStartTime: the same clock, or times would be off.
    return static_cast<std::uint32_t>(::GetTickCount());
#endif
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

double OleDateNow() {
#if defined(_WIN32)
    // File times count 100 ns steps from 1601-01-01; the local one is what the user's clock shows.
    FILETIME utc{}, local{};
    ::GetSystemTimeAsFileTime(&utc);
    ::FileTimeToLocalFileTime(&utc, &local);
    const std::uint64_t ticks = (std::uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime;
    constexpr double kTicksPerDay = 864000000000.0;
    constexpr double kFileTimeEpochDays = -109205.0; // 1601-01-01 counted from 1899-12-30
    return kFileTimeEpochDays + static_cast<double>(ticks) / kTicksPerDay;
#else
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 counted from 1899-12-30
    const double localMs = static_cast<double>(ms) + static_cast<double>(local.tm_gmtoff) * 1000.0;
    return kUnixEpochDays + localMs / 86400000.0;
#endif
}

} // namespace senslink

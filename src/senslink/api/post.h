/*
 * Carries messages from the library to the program through one process-wide function.
 */
#pragma once

#include "senslink/senslink.h"

#include <cstdint>

namespace senslink {

void SetPostFunction(SenslinkPostFunction post);
void PostToProgram(void* target, std::uint32_t message, std::int32_t wParam, std::int32_t lParam);

} // namespace senslink

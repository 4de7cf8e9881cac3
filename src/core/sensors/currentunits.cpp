/*
 * Holds the one shared record in a function-local static, created at the first call.
 */
#include "core/sensors/currentunits.h"

SCurrentUnits& CurrentUnits() {
    static SCurrentUnits units;
    return units;
}

// Placeholder until the library lands: every call fails or does nothing.
#include "senslink/senslink.h"

extern "C" {
void SenslinkSetPostFunction(SenslinkPostFunction) {}
void SenslinkSetPortDevice(int32_t, const char*) {}
// The buffer is ended at its first byte when it has room for one, so a caller that prints buf
// without looking at the returned length of 0 gets an empty string.
int32_t SenslinkGetPortDevice(int32_t, char* buf, int32_t size) {
    if (buf && size > 0)
        buf[0] = 0;
    return 0;
}
// -1 is the value the header defines as no handle, so callers see a failed open.
int32_t _OpenPort(int32_t, void*) { return -1; }
int32_t _GetSensorID(int32_t) { return 0; }
int32_t _SetFilter(int32_t, int32_t) { return 0; }
int32_t _SetTimeAverage(int32_t, double, int32_t) { return 0; }
int32_t _SetPeriodFreq(int32_t, float) { return 0; }
int32_t _SetStartTime(int32_t, uint32_t) { return 0; }
int32_t _ClearBuffer(int32_t) { return 0; }
int32_t _ClosePort(int32_t) { return 0; }
int32_t _CloseAllPorts(void) { return 0; }
// Returns with item and flag untouched, so neither may be used after the -1.
int32_t _ReadItem(int32_t, SReadItem*, uint8_t*) { return -1; }
int32_t _StartRec(int32_t, SRawSample*, SRecInfo*, int32_t) { return 0; }
int32_t _GetDiagnInfo(int32_t, int32_t*) { return 0; }
int32_t _GetPortErrors(int32_t, int32_t*, int32_t*, int32_t*) { return 0; }
}

/* The sensor-link library: the program's only way to the sensors' serial protocol.
 *
 * Thirteen functions with 32-bit results (a boolean is the low byte). A handle is the value returned by
 * _OpenPort; -1 or a closed handle makes every call do nothing. Every function may be called from any
 * thread; _ReadItem is meant for one reader thread per open port.
 *
 * Messages (1030, 1031, 1033, 1044) are delivered through the post function registered with
 * SenslinkSetPostFunction, with the target given to _OpenPort. The post function is called from the
 * library's own threads and must only queue the message (e.g. post an event to the UI thread).
 * On Windows, with no post function registered, a target that is a window handle (HWND) gets the
 * messages through PostMessage, wParam and lParam as below. */
#ifndef SENSLINK_H
#define SENSLINK_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(SENSLINK_BUILDING)
#define SENSLINK_API __declspec(dllexport)
#else
#define SENSLINK_API __declspec(dllimport)
#endif
#else
#define SENSLINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SENSLINK_MSG_RECORD_DONE = 1030,     /* one raw-recording channel complete */
    SENSLINK_MSG_PORT_LOST = 1031,       /* the device went away */
    SENSLINK_MSG_RECORD_PROGRESS = 1033, /* wParam: record gauge position, 0 .. 2 x seconds */
    SENSLINK_MSG_PORT_EVENT = 1044       /* wParam: event code, lParam: a number (debug window) */
};

/* Message 1030: wParam = handle, lParam = samples recorded (less than asked when the port was closed or
 * lost first; the rest of the buffer is then zero). Message 1031: wParam = handle, lParam = system error
 * code (0 for a plain hang-up). Message 1033: wParam = gauge position, lParam = handle. */

/* Event codes of message 1044 (wParam); lParam as noted. Codes 1-3 and 7-11 are the ones the debug window
 * names; the others are logged with an empty text there. */
enum {
    SENSLINK_EVENT_THREAD_CREATED = 1,   /* lParam: handle */
    SENSLINK_EVENT_THREAD_DESTROYED = 2, /* lParam: handle */
    SENSLINK_EVENT_ID_TIMEOUT = 3,       /* no sensor ID within 8000 ms of opening; lParam: handle */
    SENSLINK_EVENT_PORT_LOST = 4,        /* the device went away; lParam: system error code */
    SENSLINK_EVENT_STREAM_RESTART = 5,   /* samples were lost (gap or stall); lParam: frames lost */
    SENSLINK_EVENT_QUEUE_OVERFLOW = 6,   /* the reading queue dropped its oldest reading; lParam: total */
    SENSLINK_EVENT_READ_ERROR = 7,       /* lParam: system error code of the failed read */
    SENSLINK_EVENT_READ_TIMEOUT = 8,     /* the sensor fell silent; lParam: read time-outs so far */
    SENSLINK_EVENT_READ_ERROR_TOTAL = 9, /* lParam: read errors so far */
    SENSLINK_EVENT_STOP_FAILED = 10,     /* the sensor did not acknowledge "stop streaming" */
    SENSLINK_EVENT_START_FAILED = 11     /* the sensor did not acknowledge "start streaming" */
};

#pragma pack(push, 4)
/* One averaged reading (20 bytes). */
typedef struct SReadItem {
    double Time;       /* seconds since _SetStartTime */
    float RawTorque;   /* averaged raw torque code */
    float Speed;       /* rpm */
    float Temperature; /* degrees Celsius; exactly -50 = none */
} SReadItem;
#pragma pack(pop)

/* Header of a raw recording (16 bytes): the same layout as a data file header. */
typedef struct SRecInfo {
    double StartTime; /* days since 30 December 1899, fraction = time of day */
    int32_t Version;
    float SampleInterval; /* seconds between two samples */
} SRecInfo;

/* One raw sample of a recording (8 bytes). */
typedef struct SRawSample {
    float RawTorque;
    uint8_t SpeedPulse; /* 1 while the speed pulse is present */
    int8_t Temperature; /* 0.5 degree C steps */
    uint8_t Unused[2];
} SRawSample;

typedef void (*SenslinkPostFunction)(void* target, uint32_t message, int32_t wParam, int32_t lParam);

/* Program-side set-up, not part of the thirteen. */
SENSLINK_API void SenslinkSetPostFunction(SenslinkPostFunction post);
/* Which device a port number (1-255) opens. Windows: \\.\COMn when nothing is set. Elsewhere a table the
 * program fills; defaults: the environment variable MOMENTRIX_PORTn (n = 1-255, read at first use), else
 * port 1 /dev/ttyUSB0, 2 /dev/ttyUSB1, 3 /dev/ttyACM0, 4 /dev/ttyACM1, n /dev/ttySn-1.
 * A null or empty device restores the default. Takes effect at the next _OpenPort. */
SENSLINK_API void SenslinkSetPortDevice(int32_t port, const char* device);
/* Writes the device name of a port into buf (zero-terminated); returns its length. */
SENSLINK_API int32_t SenslinkGetPortDevice(int32_t port, char* buf, int32_t size);
/* The same for the device the port opens when the program has set none (environment or built-in). */
SENSLINK_API int32_t SenslinkGetDefaultPortDevice(int32_t port, char* buf, int32_t size);

/* The thirteen functions. */
SENSLINK_API int32_t _OpenPort(int32_t comPort, void* target);
SENSLINK_API int32_t _GetSensorID(int32_t handle);
SENSLINK_API int32_t _SetFilter(int32_t handle, int32_t filterCode);
SENSLINK_API int32_t _SetTimeAverage(int32_t handle, double averagingSeconds, int32_t temperatureSeconds);
SENSLINK_API int32_t _SetPeriodFreq(int32_t handle, float speedMeasureTime);
SENSLINK_API int32_t _SetStartTime(int32_t handle, uint32_t startTick);
SENSLINK_API int32_t _ClearBuffer(int32_t handle);
SENSLINK_API int32_t _ClosePort(int32_t handle);
SENSLINK_API int32_t _CloseAllPorts(void);
SENSLINK_API int32_t _ReadItem(int32_t handle, SReadItem* item, uint8_t* flag);
SENSLINK_API int32_t _StartRec(int32_t handle, SRawSample* buffer, SRecInfo* info, int32_t count);
SENSLINK_API int32_t _GetDiagnInfo(int32_t handle, int32_t* counters /* [10] */);
SENSLINK_API int32_t _GetPortErrors(int32_t handle, int32_t* counters /* [12] */, int32_t* total,
                                    int32_t* waiting);

/* _ReadItem that also tells how many samples of the reading's averaging window were lost on the
 * line (a lossy line still gives its readings on time, each the mean of the samples that arrived). */
SENSLINK_API int32_t SenslinkReadItemWithLoss(int32_t handle, SReadItem* item, uint32_t* missingSamples);
/* Samples received in data frames and samples lost on the line since the port was opened; 0 for an
 * unknown handle. */
SENSLINK_API int32_t SenslinkGetSampleCounts(int32_t handle, uint64_t* received, uint64_t* lost);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(SReadItem) == 20, "SReadItem is 20 bytes");
static_assert(sizeof(SRecInfo) == 16, "SRecInfo is 16 bytes");
static_assert(sizeof(SRawSample) == 8, "SRawSample is 8 bytes");
#endif

#endif

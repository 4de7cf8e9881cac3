#pragma once

#include "senslink/dsp/pipeline.h"
#include "senslink/port/raw_recording.h"
#include "senslink/port/reading_queue.h"
#include "senslink/port/transport.h"
#include "senslink/senslink.h"
#include "senslink/wire/decoder.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace senslink {

// Delivers a message to the program (1030, 1031, 1033, 1044); called without any lock held.
using PostSink = std::function<void(std::uint32_t message, std::int32_t wParam, std::int32_t lParam)>;

// The ten counters of _GetDiagnInfo, in their order.
struct SDiagnCounters {
    std::array<std::int32_t, 10> values{};
};

// The twelve counters of _GetPortErrors, the error total and the bytes waiting.
struct SPortErrorReport {
    std::array<std::int32_t, 12> counters{};
    std::int32_t total = 0;
    std::int32_t waiting = 0;
};

// One open sensor line: its reader thread decodes the stream, filters and averages it, fills raw
// recordings and keeps the sensor streaming; the C API calls land in the public functions from any
// thread. Everything the two sides share sits under m_mutex.
class CSensorPort final {
public:
    CSensorPort(std::int32_t handle, std::unique_ptr<CTransport> transport, PostSink post);
    ~CSensorPort();
    CSensorPort(const CSensorPort&) = delete;
    CSensorPort& operator=(const CSensorPort&) = delete;

    void start();
    // Stops the reader thread and wakes every waiting _ReadItem; after it returns the port writes to no
    // caller buffer and posts nothing more. Safe to call twice.
    void close();

    std::int32_t sensorId();
    void setFilter(std::int32_t code);
    void setAveraging(double seconds, std::int32_t temperatureSeconds);
    void setSpeedGate(float seconds);
    void setStartTime(std::uint32_t startTick);
    void clearBuffer();
    // 1 with a reading; 0 once no sample frame has come for the silence limit (see silenceLimit) or
    // the line is gone; -1 once the port is closed. A reading that is merely late is waited for.
    // missing (optional): how many samples of the reading's window were lost on the line.
    std::int32_t readItem(SReadItem& item, std::uint32_t* missing = nullptr);
    bool startRecording(SRawSample* buffer, SRecInfo* info, std::int32_t count);
    SDiagnCounters diagnostics();
    // Samples received in data frames, and samples the frames' sequence numbers show were lost.
    struct SampleCounts {
        std::uint64_t received = 0;
        std::uint64_t lost = 0;
    };
    SampleCounts sampleCounts();
    SPortErrorReport portErrors();

    using Clock = std::chrono::steady_clock;
    // The reader thread's step for one read from the line, taken at `now`: under the lock, received
    // bytes go through the decoder to the frame handlers (sequence check, raw recording, filter and
    // averaging, reading queue), then the periodic checks; the messages raised leave once the lock is
    // released. False when the reader must end (closing, the line lost). The thread calls nothing
    // else per read, so a benchmark feeding this from memory measures what the thread does.
    bool handleRead(const SReadResult& result, const std::uint8_t* bytes, Clock::time_point now);

private:
    struct Post {
        std::uint32_t message;
        std::int32_t wParam;
        std::int32_t lParam;
    };
    struct PendingCommand {
        std::uint8_t seq;
        wire::FrameType type;
        std::uint32_t gateMs;
        Clock::time_point sentAt;
        int tries;
    };

    void run();
    void onFrame(const wire::SRawFrame& frame, Clock::time_point now);
    void onData(const wire::SDataFrame& frame, Clock::time_point now);
    void onStatus(const wire::SStatusFrame& frame, Clock::time_point now);
    void onAck(const wire::SAckFrame& frame);
    void housekeeping(Clock::time_point now);
    void markLost(int error);
    void finishRecording(); // posts 1030 for a recording that cannot complete
    void sendCommand(wire::FrameType type, std::uint32_t gateMs = 0, bool track = true);
    void writeCommand(const PendingCommand& command);
    void post(std::uint32_t message, std::int32_t wParam, std::int32_t lParam);
    void flushPosts();
    // How long the line may bring no sample frame before a waiting reader is told the link is lost:
    // 2 s, or two averaging periods when those are longer.
    Clock::duration silenceLimit() const;
    // True once the reader thread itself looked at the line after the silence limit had passed:
    // a reader thread kept from running (a busy machine) does not make a live sensor look lost.
    bool silenceEstablished() const;
    // When the bytes of a frame ending `consumed` bytes into the current read came off the line:
    // what is still behind it (in this read and in the driver) left the sensor later.
    Clock::time_point arrivalOf(Clock::time_point now) const;

    const std::int32_t m_handle;
    std::unique_ptr<CTransport> m_transport;
    PostSink m_postSink;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_readingReady;
    bool m_closing = false;
    bool m_lost = false;

    wire::CFrameDecoder m_decoder;
    dsp::CSamplePipeline m_pipeline;
    CReadingQueue m_queue;
    CRawRecording m_recording;
    std::vector<Post> m_posts;
    std::vector<PendingCommand> m_pending;
    std::uint8_t m_commandSeq = 0;

    std::int32_t m_sensorId = 0;
    std::uint32_t m_gateMs = 0; // 0: the sensor's own setting
    bool m_haveSeq = false;
    std::uint8_t m_nextSeq = 0;
    std::uint64_t m_sampleIndex = 0; // samples of the stream so far, lost ones included
    std::int8_t m_lastTemperature = wire::kNoTemperatureCode;
    float m_lastTorque = 0;
    bool m_lastPulse = false;
    std::uint64_t m_startSample = 0;
    double m_timeOffset = 0; // seconds from the start tick to the sample m_startSample

    Clock::time_point m_openedAt;
    Clock::time_point m_lastByteAt;
    Clock::time_point m_lastDataAt; // arrival of the last sample frame
    Clock::time_point m_lastPollAt; // the reader thread's last look at the line
    bool m_readerWasLate = false;   // the look before this one was long ago (a busy host)
    // Bytes of the current read not yet decoded into frames, and those still in the driver then.
    std::size_t m_readBytesLeft = 0;
    std::size_t m_driverBytes = 0;
    bool m_sensorRestarted = false; // a status frame said the stream is off while it was on
    Clock::time_point m_lastStartAt;
    Clock::time_point m_lastIdRequestAt;
    Clock::time_point m_lastErrorPostAt;
    int m_consecutiveErrors = 0; // read errors since the last read that brought bytes
    bool m_idTimeoutPosted = false;
    bool m_stalled = false;

    // Counters of what happened on this line.
    std::uint64_t m_restarts = 0;
    std::uint64_t m_readErrors = 0;
    std::uint64_t m_ioErrors = 0;
    std::uint64_t m_writeFailures = 0;
    std::uint64_t m_readTimeouts = 0;
    std::uint64_t m_unackedStartStop = 0;
    std::uint64_t m_readingsMade = 0;
    std::uint64_t m_samplesReceived = 0;
    std::uint64_t m_samplesLost = 0;
};

} // namespace senslink

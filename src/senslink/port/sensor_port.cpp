#include "senslink/port/sensor_port.h"

#include "senslink/port/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace senslink {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadPoll = 50ms;
constexpr auto kSilence = 250ms;       // no byte at all for this long counts as one read time-out
constexpr auto kStall = 500ms;         // no sample frame for this long: the stream has stopped
constexpr auto kReaderLate = 200ms;    // a reader this late between two looks was held up
constexpr auto kSilenceLimit = 2000ms; // no sample frame for this long (at least): the link is lost
constexpr auto kStartRetry = 1000ms;   // how often a stopped stream is asked to start again
constexpr auto kAckWait = 300ms;       // a command not acknowledged in this time is sent again ...
constexpr int kCommandTries = 3;       // ... up to this many times in all
constexpr auto kIdRequestEvery = 1000ms;
constexpr auto kIdTimeout = 8000ms;
constexpr auto kErrorPostEvery = 1000ms; // rate limit for repeated 1044 error events
constexpr int kLostAfterErrors = 50;     // consecutive read errors that mean the line is gone
constexpr std::size_t kQueueCapacity = 16384;
constexpr std::size_t kReadChunk = 4096; // bytes asked of the line per read
constexpr double kSampleRate = wire::kSampleRate;

std::int32_t Clamp32(std::uint64_t value) {
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

CSensorPort::CSensorPort(std::int32_t handle, std::unique_ptr<CTransport> transport, PostSink post)
    : m_handle(handle), m_transport(std::move(transport)), m_postSink(std::move(post)),
      m_pipeline(wire::kSampleRate), m_queue(kQueueCapacity) {}

CSensorPort::~CSensorPort() {
    close();
}

void CSensorPort::start() {
    const auto now = Clock::now();
    m_openedAt = m_lastByteAt = m_lastDataAt = m_lastPollAt = now;
    m_lastErrorPostAt = now - kErrorPostEvery;
    m_thread = std::thread([this] { run(); });
}

void CSensorPort::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_readingReady.notify_all();
    m_transport->cancel();
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        finishRecording();
    }
    flushPosts();
}

void CSensorPort::run() {
    {
        std::lock_guard lock(m_mutex);
        post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_THREAD_CREATED, m_handle);
        // Whatever the line held before we opened it belongs to nobody.
        m_transport->flushInput();
        const auto now = Clock::now();
        m_lastIdRequestAt = m_lastStartAt = now;
        sendCommand(wire::FrameType::IdRequest, 0, false);
        sendCommand(wire::FrameType::Start);
    }
    flushPosts();

    std::vector<std::uint8_t> buffer(kReadChunk);
    for (;;) {
        const SReadResult result =
            m_transport->read(buffer.data(), buffer.size(), static_cast<int>(kReadPoll.count()));
        if (!handleRead(result, buffer.data(), Clock::now()))
            break;
    }

    {
        std::lock_guard lock(m_mutex);
        // Leave the sensor quiet for the next opener; nobody is left to hear the acknowledgement.
        if (m_closing && !m_lost)
            sendCommand(wire::FrameType::Stop, 0, false);
        post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_THREAD_DESTROYED, m_handle);
    }
    flushPosts();
}

bool CSensorPort::handleRead(const SReadResult& result, const std::uint8_t* bytes, Clock::time_point now) {
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return false;
        // A reader that did not look at the line for a while was held up by a busy host: what piled
        // up meanwhile may have waited in the line (a sender that waits for room) rather than been
        // lost, so the time that passed is no evidence of lost frames.
        m_readerWasLate = now - m_lastPollAt > kReaderLate;
        m_lastPollAt = now;
        switch (result.status) {
        case ReadStatus::Data:
            m_consecutiveErrors = 0;
            m_lastByteAt = now;
            m_readBytesLeft = result.bytes + m_decoder.pendingBytes();
            // A full read may leave more in the driver; those bytes came off the line later still.
            m_driverBytes = result.bytes >= kReadChunk
                                ? static_cast<std::size_t>(std::max(0, m_transport->bytesWaiting()))
                                : 0;
            m_decoder.feed(bytes, result.bytes, [&](const wire::SRawFrame& frame) {
                const std::size_t size = wire::kHeaderSize + frame.size + wire::kTrailerSize;
                m_readBytesLeft -= std::min(m_readBytesLeft, size);
                onFrame(frame, now);
            });
            m_readBytesLeft = 0;
            break;
        case ReadStatus::Timeout:
            break;
        case ReadStatus::Cancelled:
            ended = true;
            break;
        case ReadStatus::Lost:
            markLost(result.error);
            ended = true;
            break;
        case ReadStatus::Error:
            ++m_readErrors;
            ++m_ioErrors;
            if (now - m_lastErrorPostAt >= kErrorPostEvery) {
                m_lastErrorPostAt = now;
                post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_READ_ERROR, result.error);
                post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_READ_ERROR_TOTAL, Clamp32(m_readErrors));
            }
            if (++m_consecutiveErrors >= kLostAfterErrors) {
                markLost(result.error);
                ended = true;
            }
            break;
        }
        if (!ended)
            housekeeping(now);
        if (ended || silenceEstablished())
            m_readingReady.notify_all();
    }
    flushPosts();
    return !ended;
}

void CSensorPort::onFrame(const wire::SRawFrame& frame, Clock::time_point now) {
    switch (static_cast<wire::FrameType>(frame.type)) {
    case wire::FrameType::Data:
        onData(wire::ParseData(frame.seq, frame.payload), now);
        break;
    case wire::FrameType::Status:
        onStatus(wire::ParseStatus(frame.seq, frame.payload), now);
        break;
    case wire::FrameType::Ack:
        onAck(wire::ParseAck(frame.seq, frame.payload));
        break;
    default: // our own commands echoed by a misconfigured line, or a newer sensor's frame: not for us
        break;
    }
}

void CSensorPort::onData(const wire::SDataFrame& frame, Clock::time_point now) {
    const Clock::time_point arrival = arrivalOf(now);
    std::uint64_t lostFrames = 0;
    if (m_haveSeq) {
        const std::uint8_t gap = static_cast<std::uint8_t>(frame.seq - m_nextSeq);
        lostFrames = gap;
        const double silent = std::chrono::duration<double>(arrival - m_lastDataAt).count();
        const double expected = silent * kSampleRate / wire::kSamplesPerFrame - 1.0;
        if (m_sensorRestarted) {
            // A restarted sensor counts its frames from zero again: only the time that passed says how
            // many samples of its clock went by unsent.
            lostFrames = static_cast<std::uint64_t>(std::max(0.0, std::round(expected)));
        } else if (silent > 0.2 && expected > 128.0 && !m_readerWasLate) {
            // After a long silence the 8-bit counter may have wrapped: of the counts that agree with
            // it, take the one nearest to what the elapsed time says, so time stamps keep pace.
            const double wraps = std::round((expected - gap) / 256.0);
            lostFrames = gap + 256 * static_cast<std::uint64_t>(std::max(0.0, wraps));
        }
    }
    m_sensorRestarted = false;
    if (lostFrames > 0 || m_stalled) {
        ++m_restarts;
        post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_STREAM_RESTART, Clamp32(lostFrames));
        // A raw recording keeps its time base: lost samples repeat the last one received.
        for (std::uint64_t i = 0; i < lostFrames * wire::kSamplesPerFrame && m_recording.active(); ++i) {
            const auto progress = m_recording.add(m_lastTorque, m_lastPulse, m_lastTemperature);
            if (progress.gauge >= 0)
                post(SENSLINK_MSG_RECORD_PROGRESS, progress.gauge, m_handle);
            if (progress.done)
                post(SENSLINK_MSG_RECORD_DONE, m_handle, m_recording.filled());
        }
        m_sampleIndex += lostFrames * wire::kSamplesPerFrame;
        m_samplesLost += lostFrames * wire::kSamplesPerFrame;
        m_stalled = false;
    }
    m_haveSeq = true;
    m_nextSeq = static_cast<std::uint8_t>(frame.seq + 1);
    m_lastDataAt = arrival;

    const std::int8_t temperature = frame.temperature;
    if (m_recording.active()) {
        for (int i = 0; i < wire::kSamplesPerFrame && m_recording.active(); ++i) {
            const std::int32_t count = m_recording.count();
            const auto progress = m_recording.add(static_cast<float>(frame.torque[i]),
                                                  ((frame.pulses >> i) & 1) != 0, temperature);
            if (progress.gauge >= 0)
                post(SENSLINK_MSG_RECORD_PROGRESS, progress.gauge, m_handle);
            if (progress.done)
                post(SENSLINK_MSG_RECORD_DONE, m_handle, count);
        }
    }
    m_pipeline.addFrame(frame, m_sampleIndex, [&](const dsp::SAveraged& averaged) {
        SReadItem item;
        item.Time =
            m_timeOffset +
            static_cast<double>(static_cast<std::int64_t>(averaged.endSample - m_startSample)) / kSampleRate;
        item.RawTorque = static_cast<float>(averaged.rawTorque);
        item.Speed = static_cast<float>(averaged.speedRpm);
        item.Temperature = static_cast<float>(averaged.temperature);
        const std::uint64_t overflows = m_queue.overflows();
        m_queue.push(item, averaged.missingSamples);
        ++m_readingsMade;
        if (m_queue.overflows() != overflows && now - m_lastErrorPostAt >= kErrorPostEvery) {
            m_lastErrorPostAt = now;
            post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_QUEUE_OVERFLOW, Clamp32(m_queue.overflows()));
        }
        m_readingReady.notify_one();
    });
    m_sampleIndex += wire::kSamplesPerFrame;
    m_samplesReceived += wire::kSamplesPerFrame;
    m_lastTorque = static_cast<float>(frame.torque[wire::kSamplesPerFrame - 1]);
    m_lastPulse = ((frame.pulses >> (wire::kSamplesPerFrame - 1)) & 1) != 0;
    m_lastTemperature = temperature;
}

void CSensorPort::onStatus(const wire::SStatusFrame& frame, Clock::time_point now) {
    if (frame.sensorId > 0 &&
        frame.sensorId <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        m_sensorId = static_cast<std::int32_t>(frame.sensorId);
    if (frame.flags & wire::StatusSpeedValid)
        m_pipeline.averager().addSpeed(frame.speedMilliRpm / 1000.0);
    // A sensor that restarted (power dip, watchdog) comes back quiet and with its own gate: put back what
    // the program asked for instead of waiting for the stream to be missed.
    const auto pending = [&](wire::FrameType type) {
        return std::any_of(m_pending.begin(), m_pending.end(),
                           [&](const PendingCommand& c) { return c.type == type; });
    };
    if (!(frame.flags & wire::StatusStreaming) && m_haveSeq)
        m_sensorRestarted = true;
    if (!(frame.flags & wire::StatusStreaming) && !pending(wire::FrameType::Start) &&
        now - m_lastStartAt >= kAckWait) {
        m_lastStartAt = now;
        sendCommand(wire::FrameType::Start);
    }
    if (m_gateMs != 0 && frame.gateMs != m_gateMs && !pending(wire::FrameType::SetGate))
        sendCommand(wire::FrameType::SetGate, m_gateMs);
}

void CSensorPort::onAck(const wire::SAckFrame& frame) {
    std::erase_if(m_pending, [&](const PendingCommand& command) {
        return command.seq == frame.commandSeq && static_cast<std::uint8_t>(command.type) == frame.command;
    });
}

void CSensorPort::housekeeping(Clock::time_point now) {
    if (now - m_lastByteAt >= kSilence) {
        ++m_readTimeouts;
        m_lastByteAt = now; // the next time-out is counted after another silent period
    }
    if (now - m_lastDataAt >= kStall) {
        if (!m_stalled) {
            m_stalled = true;
            post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_READ_TIMEOUT, Clamp32(m_readTimeouts));
        }
        const bool startPending =
            std::any_of(m_pending.begin(), m_pending.end(),
                        [](const PendingCommand& c) { return c.type == wire::FrameType::Start; });
        if (!startPending && now - m_lastStartAt >= kStartRetry) {
            m_lastStartAt = now;
            sendCommand(wire::FrameType::Start);
        }
    }
    if (m_sensorId == 0) {
        if (now - m_lastIdRequestAt >= kIdRequestEvery) {
            m_lastIdRequestAt = now;
            sendCommand(wire::FrameType::IdRequest, 0, false);
        }
        if (!m_idTimeoutPosted && now - m_openedAt >= kIdTimeout) {
            m_idTimeoutPosted = true;
            post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_ID_TIMEOUT, m_handle);
        }
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now - it->sentAt < kAckWait) {
            ++it;
            continue;
        }
        if (it->tries < kCommandTries) {
            ++it->tries;
            it->sentAt = now;
            writeCommand(*it);
            ++it;
            continue;
        }
        if (it->type == wire::FrameType::Start || it->type == wire::FrameType::Stop) {
            ++m_unackedStartStop;
            post(SENSLINK_MSG_PORT_EVENT,
                 it->type == wire::FrameType::Stop ? SENSLINK_EVENT_STOP_FAILED : SENSLINK_EVENT_START_FAILED,
                 m_handle);
        }
        it = m_pending.erase(it);
    }
}

void CSensorPort::markLost(int error) {
    if (m_lost)
        return;
    m_lost = true;
    post(SENSLINK_MSG_PORT_LOST, m_handle, error);
    post(SENSLINK_MSG_PORT_EVENT, SENSLINK_EVENT_PORT_LOST, error);
    finishRecording();
}

void CSensorPort::finishRecording() {
    const std::int32_t recorded = m_recording.abandon();
    if (recorded >= 0)
        post(SENSLINK_MSG_RECORD_DONE, m_handle, recorded);
}

void CSensorPort::sendCommand(wire::FrameType type, std::uint32_t gateMs, bool track) {
    PendingCommand command{m_commandSeq++, type, gateMs, Clock::now(), 1};
    writeCommand(command);
    if (!track)
        return;
    // A newer command of the same kind supersedes one still waiting for its acknowledgement.
    std::erase_if(m_pending, [&](const PendingCommand& c) { return c.type == type; });
    m_pending.push_back(command);
}

void CSensorPort::writeCommand(const PendingCommand& command) {
    std::uint8_t bytes[wire::kMaxFrameSize];
    const std::size_t size =
        wire::Encode(wire::SCommandFrame{command.seq, command.type, command.gateMs}, bytes);
    if (!m_transport->write(bytes, size))
        ++m_writeFailures;
}

// Called with m_mutex held; the messages leave in flushPosts, outside the lock.
void CSensorPort::post(std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    m_posts.push_back({message, wParam, lParam});
}

void CSensorPort::flushPosts() {
    std::vector<Post> posts;
    {
        std::lock_guard lock(m_mutex);
        posts.swap(m_posts);
    }
    if (!m_postSink)
        return;
    for (const Post& p : posts)
        m_postSink(p.message, p.wParam, p.lParam);
}

CSensorPort::Clock::duration CSensorPort::silenceLimit() const {
    const auto periods = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(2.0 * m_pipeline.averager().averagingSeconds()));
    return std::max<Clock::duration>(kSilenceLimit, periods);
}

bool CSensorPort::silenceEstablished() const {
    return m_lastPollAt - m_lastDataAt >= silenceLimit();
}

CSensorPort::Clock::time_point CSensorPort::arrivalOf(Clock::time_point now) const {
    // The sensor's stream: sample frames at the sample rate and about ten status frames a second.
    constexpr double kStreamBytesPerSecond =
        static_cast<double>(kSampleRate) / wire::kSamplesPerFrame *
            (wire::kHeaderSize + wire::kDataPayload + wire::kTrailerSize) +
        10.0 * (wire::kHeaderSize + wire::kStatusPayload + wire::kTrailerSize);
    const double behind = static_cast<double>(m_readBytesLeft + m_driverBytes) / kStreamBytesPerSecond;
    return now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(behind));
}

std::int32_t CSensorPort::sensorId() {
    std::lock_guard lock(m_mutex);
    return m_sensorId;
}

void CSensorPort::setFilter(std::int32_t code) {
    std::lock_guard lock(m_mutex);
    m_pipeline.filter().select(code);
}

void CSensorPort::setAveraging(double seconds, std::int32_t temperatureSeconds) {
    std::lock_guard lock(m_mutex);
    m_pipeline.averager().setPeriods(seconds, temperatureSeconds);
}

void CSensorPort::setSpeedGate(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    const double ms = std::clamp(std::round(static_cast<double>(seconds) * 1000.0), 10.0, 600000.0);
    std::lock_guard lock(m_mutex);
    m_gateMs = static_cast<std::uint32_t>(ms);
    sendCommand(wire::FrameType::SetGate, m_gateMs);
}

void CSensorPort::setStartTime(std::uint32_t startTick) {
    std::lock_guard lock(m_mutex);
    // The signed difference survives the 49.7-day wrap of the tick counter.
    m_timeOffset = static_cast<std::int32_t>(TickNow() - startTick) / 1000.0;
    m_startSample = m_sampleIndex;
}

void CSensorPort::clearBuffer() {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_pipeline.averager().restartWindow();
}

std::int32_t CSensorPort::readItem(SReadItem& item, std::uint32_t* missing) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_closing)
            return -1;
        if (m_queue.pop(item, missing))
            return 1;
        if (m_lost || silenceEstablished())
            return 0;
        // The reader thread wakes us with a reading, the silence, the loss or the close; the slice is
        // only a safety net.
        m_readingReady.wait_for(lock, kSilenceLimit);
    }
}

bool CSensorPort::startRecording(SRawSample* buffer, SRecInfo* info, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    if (m_closing || m_lost)
        return false;
    return m_recording.start(buffer, info, count);
}

SDiagnCounters CSensorPort::diagnostics() {
    const SLineCounters line = m_transport->lineCounters();
    std::lock_guard lock(m_mutex);
    const std::uint64_t lineErrors = static_cast<std::uint64_t>(line.breaks) + line.framing + line.overrun +
                                     line.parity + line.bufferOverrun;
    SDiagnCounters d;
    d.values[0] = Clamp32(m_decoder.counters().badFrames);                                // KadrErr
    d.values[1] = Clamp32(lineErrors + m_ioErrors);                                       // NComPortErrors
    d.values[2] = Clamp32(m_readErrors + m_writeFailures);                                // ComErrors
    d.values[3] = Clamp32(m_restarts);                                                    // Restart
    d.values[4] = Clamp32(static_cast<std::uint64_t>(line.overrun) + line.bufferOverrun); // NOverflowBuffPort
    d.values[5] = Clamp32(m_queue.overflows());                                           // NOverflowBuff
    d.values[6] = Clamp32(m_queue.size());                                                // NKadrInBuff
    d.values[7] = Clamp32(m_unackedStartStop);                                            // NErrorsClearDTR
    d.values[8] = Clamp32(m_decoder.counters().goodFrames);                               // NumFrames
    d.values[9] = Clamp32(m_readingsMade);                                                // WasPreparedValues
    return d;
}

CSensorPort::SampleCounts CSensorPort::sampleCounts() {
    std::lock_guard lock(m_mutex);
    return {m_samplesReceived, m_samplesLost};
}

SPortErrorReport CSensorPort::portErrors() {
    const SLineCounters line = m_transport->lineCounters();
    const int waiting = m_transport->bytesWaiting();
    std::lock_guard lock(m_mutex);
    SPortErrorReport r;
    // The order of the driver's error flags: break, device not selected, framing, I/O, mode, out of
    // paper, overrun, device time-out, receive overflow, parity, output full, then read time-outs.
    r.counters[0] = Clamp32(line.breaks);
    r.counters[1] = Clamp32(line.deviceNotSelected);
    r.counters[2] = Clamp32(line.framing);
    r.counters[3] = Clamp32(std::uint64_t{m_ioErrors} + line.ioError);
    r.counters[4] = Clamp32(line.mode);
    r.counters[5] = Clamp32(line.outOfPaper);
    r.counters[6] = Clamp32(line.overrun);
    r.counters[7] = Clamp32(line.deviceTimeout);
    r.counters[8] = Clamp32(line.bufferOverrun);
    r.counters[9] = Clamp32(line.parity);
    r.counters[10] = Clamp32(std::uint64_t{m_writeFailures} + line.txFull);
    r.counters[11] = Clamp32(m_readTimeouts);
    std::int64_t total = 0;
    for (int i = 0; i < 11; ++i)
        total += r.counters[i];
    r.total =
        static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
    r.waiting = Clamp32(static_cast<std::uint64_t>(std::max(waiting, 0)) + m_decoder.pendingBytes());
    return r;
}

} // namespace senslink

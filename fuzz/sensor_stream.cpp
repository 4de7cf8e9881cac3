// The sensor port's handling of whatever a line delivers, on a transport fed from the input: each
// step is valid data frames (with the sequence gaps the input picks), status and acknowledgement
// frames, raw garbage, a time-out or a read error, while a raw recording and the averaging run. The
// port stays in bounds, ends cleanly when the line goes, and its readings and counters stay sane.
#include "senslink/port/sensor_port.h"
#include "senslink/port/transport.h"
#include "senslink/wire/frames.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using namespace senslink;

// One outcome that a read will give. The bytes count for Data alone, and the other statuses are
// built with none.
struct SStep {
    ReadStatus status;
    std::vector<std::uint8_t> bytes;
};

// Plays the steps in order and then reports the line as lost, which is what ends a run. The mutex
// guards the place in the script and the cancel flag, so cancel() may come from another thread
// than read().
class CScriptedTransport final : public CTransport {
public:
    explicit CScriptedTransport(std::vector<SStep> steps) : m_steps(std::move(steps)) {}

    SReadResult read(std::uint8_t* buffer, std::size_t size, int) override {
        std::lock_guard lock(m_mutex);
        // Tested before the script, so a cancelled transport hands out no further step.
        if (m_cancelled)
            return {ReadStatus::Cancelled, 0, 0};
        // An empty script comes here on its first read, and a finished one on each read after its
        // last step, so the loss is reported however the input was cut.
        if (m_next >= m_steps.size())
            return {ReadStatus::Lost, 0, 5};
        SStep& step = m_steps[m_next];
        if (step.status != ReadStatus::Data) {
            ++m_next;
            return {step.status, 0, step.status == ReadStatus::Error ? 5 : 0};
        }
        // A step larger than the buffer is spread over several reads: 40 bytes into a 16-byte
        // buffer come as 16, 16 and 8, with m_offset keeping the place. The next step begins once
        // the last byte is out, so bytes of two steps never share a read.
        const std::size_t n = std::min(size, step.bytes.size() - m_offset);
        if (n > 0)
            std::memcpy(buffer, step.bytes.data() + m_offset, n);
        m_offset += n;
        if (m_offset >= step.bytes.size()) {
            ++m_next;
            m_offset = 0;
        }
        return {ReadStatus::Data, n, 0};
    }
    // What the port sends is dropped and gets no answer from the script; an empty write alone
    // fails.
    bool write(const std::uint8_t*, std::size_t size) override { return size > 0; }
    void cancel() override {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    void flushInput() override {}
    SLineCounters lineCounters() override { return {}; }
    int bytesWaiting() override { return 0; }

private:
    std::mutex m_mutex;
    std::vector<SStep> m_steps;
    std::size_t m_next = 0;
    std::size_t m_offset = 0;
    bool m_cancelled = false;
};

// Encode fills a buffer of the largest frame size and returns the length, so the vector holds just
// the frame's own bytes.
std::vector<std::uint8_t> encoded(const wire::SDataFrame& frame) {
    std::uint8_t bytes[wire::kMaxFrameSize];
    return {bytes, bytes + wire::Encode(frame, bytes)};
}

std::vector<std::uint8_t> encoded(const wire::SStatusFrame& frame) {
    std::uint8_t bytes[wire::kMaxFrameSize];
    return {bytes, bytes + wire::Encode(frame, bytes)};
}

// Hands out the fuzz input as numbers. Past the end it gives zeros, so a step whose bytes run out
// is still built whole and no caller has to check a length.
class CInput {
public:
    CInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int16_t word() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CInput in(data, size);
    // The first three bytes are the set-up and the rest are steps; changing this order changes
    // what saved inputs mean. The window runs from 0.001 to about 0.247 (63 / 256 + 0.001), so it
    // is never zero.
    const double averaging = 0.001 + (in.byte() % 64) / 256.0; // a few frames to a window
    const std::int32_t filter = in.byte() % 5;
    const std::int32_t recordCount = in.byte() % 64;
    std::vector<SStep> steps;
    std::uint8_t seq = 0;
    // Each pass takes at least one byte, so the loop ends with the input; the cap keeps a long
    // input from making a long run.
    while (!in.done() && steps.size() < 512) {
        const std::uint8_t op = in.byte();
        switch (op % 6) {
        case 0:
        case 1: { // data frames, the next after a gap of (op / 6) % 4 lost ones
            // With seq at 10, op 13 is a data step (13 % 6 = 1) with a gap of 2 (13 / 6 % 4): the
            // frame carries 12, numbers 10 and 11 are missing, and seq moves on to 13. The cast
            // wraps the count at 256.
            seq = static_cast<std::uint8_t>(seq + (op / 6) % 4);
            wire::SDataFrame frame;
            frame.seq = seq++;
            frame.temperature = static_cast<std::int8_t>(in.byte());
            frame.pulses = in.byte();
            for (auto& t : frame.torque)
                t = in.word();
            steps.push_back({ReadStatus::Data, encoded(frame)});
            break;
        }
        case 2: {
            wire::SStatusFrame status;
            // Taken from the input and not from seq, so a status frame leaves the numbering of the
            // data frames alone.
            status.seq = in.byte();
            // word() is signed, so the mask undoes the sign extension: -1 becomes 0xFFFF and not
            // 0xFFFFFFFF.
            status.sensorId = static_cast<std::uint32_t>(in.word()) & 0xFFFF;
            status.speedMilliRpm = static_cast<std::uint32_t>(in.word()) * 1000u;
            status.gateMs = in.byte() * 10u;
            status.flags = in.byte();
            steps.push_back({ReadStatus::Data, encoded(status)});
            break;
        }
        case 3: { // garbage, possibly cutting into the next frame
            std::vector<std::uint8_t> bytes(1 + in.byte() % 32);
            for (auto& b : bytes)
                b = in.byte();
            steps.push_back({ReadStatus::Data, std::move(bytes)});
            break;
        }
        case 4:
            steps.push_back({ReadStatus::Timeout, {}});
            break;
        default:
            steps.push_back({ReadStatus::Error, {}});
            break;
        }
    }

    // These, and the recording and its info below, stand outside the port's block because the port
    // is given references and raw pointers to them: they must outlive it.
    std::mutex mutex;
    std::condition_variable ended;
    bool lost = false;
    std::vector<SRawSample> recording(static_cast<std::size_t>(recordCount));
    SRecInfo info{};
    {
        CSensorPort port(1, std::make_unique<CScriptedTransport>(std::move(steps)),
                         [&](std::uint32_t message, std::int32_t, std::int32_t) {
                             if (message != SENSLINK_MSG_PORT_LOST)
                                 return;
                             std::lock_guard lock(mutex);
                             lost = true;
                             ended.notify_all();
                         });
        // Averaging, filter and recording are set before start(), so that they apply from the
        // first step; afterwards the script might already be partly played.
        port.setAveraging(averaging, 0);
        port.setFilter(filter);
        if (recordCount > 0 && !port.startRecording(recording.data(), &info, recordCount))
            std::abort();
        port.start();
        {
            std::unique_lock lock(mutex);
            // The flag is set under the same mutex and tested here before sleeping, so a loss
            // reported before this line is not missed. There is no time limit: the wait relies on
            // the port passing on the transport's Lost.
            ended.wait(lock, [&] { return lost; });
        }
        const SDiagnCounters counters = port.diagnostics();
        for (std::int32_t value : counters.values)
            if (value < 0)
                std::abort();
        // The readings made and still queued come out without waiting.
        for (std::int32_t queued = counters.values[6]; queued > 0; --queued) {
            SReadItem item{};
            if (port.readItem(item) != 1)
                std::abort();
            if (!std::isfinite(item.Time) || !std::isfinite(item.RawTorque) || !std::isfinite(item.Speed))
                std::abort();
            if (std::fabs(item.RawTorque) > 1e6f)
                std::abort();
        }
        port.close();
        // A closed port must answer -1, distinct from the 1 that comes with a reading.
        SReadItem item{};
        if (port.readItem(item) != -1)
            std::abort();
    }
    return 0;
}

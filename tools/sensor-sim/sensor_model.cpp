/*
 * Simulates a torque sensor with a toothed speed wheel and writes the bytes it would send. Host
 * bytes enter through receive, which decodes them and carries out each command but only queues its
 * acknowledgement. Output arises in advance, called with a rising time: queued acknowledgements
 * first, then finished speed gates are evaluated, then due data frames and a status. The signals
 * are functions of the sample number, so they stay in step with time however often advance runs.
 * Noise, dropped frames and corrupted bytes draw from one seeded generator, so changing the order
 * of draws changes a seeded run.
 */
#include "sensor_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

using namespace senslink;

namespace {

constexpr double kStatusEvery = 0.1;  // seconds
constexpr double kCaptureTick = 1e-6; // resolution of the sensor's edge capture timer

} // namespace

CSensorModel::CSensorModel(const Options& options)
    : m_o(options), m_rng(options.seed), m_gateMs(options.gateMs) {}

// m_sample, m_framesSent and m_lastStatus keep their values, so the sample clock and the
// waveform's phase run on through a restart. Acknowledgements still queued are lost, and the
// decoder forgets a half-received frame.
void CSensorModel::reboot(double now) {
    m_streaming = false;
    m_gateMs = m_o.gateMs;
    m_gateStart = now;
    m_speedValid = false;
    m_speedMilliRpm = 0;
    m_dataSeq = 0;
    m_otherSeq = 0;
    m_pendingAcks.clear();
    m_decoder.reset();
}

// An ID of 0 stands for one not yet reported. The delay counts from the start, so a reboot does
// not begin it again.
std::uint32_t CSensorModel::sensorIdAt(double now) const {
    return now >= m_o.idDelay ? m_o.id : 0;
}

std::int16_t CSensorModel::torqueAt(std::uint64_t k) {
    // timeShift moves the torque waveform only; pulseAt works from the unshifted sample number.
    const double t = static_cast<double>(k) / wire::kSampleRate + m_o.timeShift;
    const double phase = m_o.frequency * t;
    double w = 1.0;
    switch (m_o.waveform) {
    case Waveform::Constant:
        break;
    case Waveform::Sine:
        w = std::sin(2.0 * std::numbers::pi * phase);
        break;
    case Waveform::Square:
        w = phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
        break;
    case Waveform::Ramp:
        // Rises from -1 to just below 1 in each period: phase 3.75 has the fraction 0.75 and gives
        // 0.5.
        w = 2.0 * (phase - std::floor(phase)) - 1.0;
        break;
    }
    double value = m_o.offset + m_o.amplitude * w;
    // With noise on, each call draws from m_rng, so even a cross-check call changes the values
    // that follow.
    if (m_o.noise > 0)
        value += m_o.noise * m_noise(m_rng);
    // Limiting before the cast matters, because converting a double outside the 16-bit range is
    // undefined.
    return static_cast<std::int16_t>(std::clamp(std::round(value), -32768.0, 32767.0));
}

bool CSensorModel::pulseAt(std::uint64_t k) const {
    // The wheel's phase in teeth; the pulse is high for the first half of each tooth.
    const double teethPerSecond = m_o.rpm / 60.0 * m_o.teeth;
    const double phase = teethPerSecond * static_cast<double>(k) / wire::kSampleRate;
    return m_o.rpm > 0 && phase - std::floor(phase) < 0.5;
}

double CSensorModel::measureRpm(double from, double to) const {
    const double teethPerSecond = m_o.rpm / 60.0 * m_o.teeth;
    if (teethPerSecond <= 0)
        return 0;
    // Rising edges sit at whole phases; the capture timer stamps them with its own resolution.
    const double first = std::ceil(from * teethPerSecond);
    // The last edge strictly before the end, so an edge on the boundary belongs to the next gate.
    // At 1500 rpm and one tooth, 0 to 2 s holds edges 0 to 49: 49 intervals over 1.96 s give 25
    // per second, or 1500 rpm.
    const double last = std::ceil(to * teethPerSecond) - 1;
    // Fewer than two edges enclose no interval to time, so a slow wheel in a short gate reads 0.
    if (last - first < 1)
        return 0;
    const double t1 = std::round(first / teethPerSecond / kCaptureTick) * kCaptureTick;
    const double t2 = std::round(last / teethPerSecond / kCaptureTick) * kCaptureTick;
    return (last - first) / (t2 - t1) / m_o.teeth * 60.0;
}

void CSensorModel::receive(const std::uint8_t* data, std::size_t size, double now) {
    m_decoder.feed(data, size, [&](const wire::SRawFrame& frame) {
        if (frame.type & 0x80)
            handleCommand(wire::ParseCommand(frame.type, frame.seq, frame.payload), now);
    });
}

void CSensorModel::handleCommand(const wire::SCommandFrame& command, double now) {
    wire::SAckFrame ack;
    ack.command = static_cast<std::uint8_t>(command.type);
    ack.commandSeq = command.seq;
    switch (command.type) {
    case wire::FrameType::Start:
        m_streaming = true;
        break;
    case wire::FrameType::Stop:
        m_streaming = false;
        break;
    case wire::FrameType::SetGate:
        // A refused gate time leaves the running gate and its last speed as they were.
        if (command.gateMs < 10 || command.gateMs > 600000) {
            ack.result = wire::AckResult::BadParameter;
        } else {
            m_gateMs = command.gateMs;
            m_gateStart = now;
            m_speedValid = false;
        }
        break;
    case wire::FrameType::IdRequest:
        m_statusNow = true;
        break;
    default:
        ack.result = wire::AckResult::UnknownCommand;
        break;
    }
    // Unknown and refused commands are answered too. The answer waits here because m_out is set
    // only while advance runs; its own sequence number is given at sending.
    m_pendingAcks.push_back(ack);
}

void CSensorModel::send(std::size_t size) {
    m_out->insert(m_out->end(), m_frame, m_frame + size);
}

void CSensorModel::sendStatus(double now) {
    wire::SStatusFrame status;
    status.seq = m_otherSeq++;
    status.sensorId = sensorIdAt(now);
    status.speedMilliRpm = m_speedMilliRpm;
    status.gateMs = m_gateMs;
    status.toothCount = static_cast<std::uint16_t>(m_o.teeth);
    status.flags = static_cast<std::uint8_t>((m_streaming ? wire::StatusStreaming : 0) |
                                             (m_speedValid ? wire::StatusSpeedValid : 0) |
                                             (m_o.temperature ? wire::StatusHasTemperature : 0));
    status.firmware = 1;
    send(wire::Encode(status, m_frame));
    m_lastStatus = now;
}

void CSensorModel::advance(double now, std::vector<std::uint8_t>& out) {
    m_out = &out;
    for (wire::SAckFrame& ack : m_pendingAcks) {
        // Acknowledgements and status frames share this counter; data frames have their own.
        ack.seq = m_otherSeq++;
        send(wire::Encode(ack, m_frame));
    }
    m_pendingAcks.clear();

    // Speed gates that have ended by now.
    const double gate = m_gateMs / 1000.0;
    // A late call may find several gates ended, and the last one's speed stands. Stepping by the
    // gate length instead of jumping to now keeps the boundaries even: at 5 s with 2 s gates, two
    // are measured and the third runs from 4 s.
    while (now - m_gateStart >= gate) {
        const double rpm = measureRpm(m_gateStart, m_gateStart + gate);
        m_speedMilliRpm = static_cast<std::uint32_t>(std::llround(rpm * 1000.0));
        m_speedValid = true;
        m_gateStart += gate;
    }

    const std::uint64_t due = static_cast<std::uint64_t>(now * wire::kSampleRate);
    std::int8_t temperature = wire::kNoTemperatureCode;
    // The code counts half degrees: 25 becomes 50, and the limits correspond to -64 and 63.5
    // degrees.
    if (m_o.temperature)
        temperature = static_cast<std::int8_t>(std::clamp(std::round(*m_o.temperature * 2.0), -128.0, 127.0));
    while (m_sample + wire::kSamplesPerFrame <= due) {
        // The clock runs on while streaming is off, so Start resumes at the present time and does
        // not send a backlog.
        if (!m_streaming) {
            m_sample += wire::kSamplesPerFrame;
            continue;
        }
        wire::SDataFrame frame;
        frame.seq = m_dataSeq++;
        frame.temperature = temperature;
        for (int i = 0; i < wire::kSamplesPerFrame; ++i) {
            frame.torque[i] = torqueAt(m_sample + i);
            if (pulseAt(m_sample + i))
                frame.pulses |= static_cast<std::uint8_t>(1u << i);
        }
        m_sample += wire::kSamplesPerFrame;
        // The sequence number is already spent, so the host sees a gap, as with a real loss.
        if (m_o.dropRate > 0 && m_uniform(m_rng) < m_o.dropRate)
            continue;
        send(wire::Encode(frame, m_frame));
        ++m_framesSent;
    }

    if (m_statusNow || now - m_lastStatus >= kStatusEvery) {
        m_statusNow = false;
        sendStatus(now);
    }

    // The XOR value lies between 1 and 255, never 0, so a byte picked for corruption does change.
    if (m_o.corruptRate > 0)
        for (std::uint8_t& byte : out)
            if (m_uniform(m_rng) < m_o.corruptRate)
                byte ^= static_cast<std::uint8_t>(1 + m_rng() % 255);
    m_out = nullptr;
}

} // namespace sim

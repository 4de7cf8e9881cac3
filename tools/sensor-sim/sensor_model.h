#pragma once

#include "sim_options.h"

#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

#include <cstdint>
#include <random>
#include <vector>

namespace sim {

// The sensor itself: a sample clock at the family's rate, the torque signal, the toothed wheel and its
// speed gate, and the answers to host commands. Produces the bytes to send; knows nothing of the line.
class CSensorModel final {
public:
    explicit CSensorModel(const Options& options);

    // Feeds bytes received from the host.
    void receive(const std::uint8_t* data, std::size_t size, double now);
    // Advances the sample clock to now (seconds since the start) and appends what the sensor sends.
    void advance(double now, std::vector<std::uint8_t>& out);

    // What a watchdog reset does: streaming off, the default gate, counters from zero.
    void reboot(double now);

    bool streaming() const { return m_streaming; }
    std::uint64_t framesSent() const { return m_framesSent; }

    // Exposed for the tests' cross-checks: the torque code and pulse level of sample k.
    std::int16_t torqueAt(std::uint64_t k);
    bool pulseAt(std::uint64_t k) const;
    // Speed a capture timer would measure from the rising edges within [from, to) seconds.
    double measureRpm(double from, double to) const;

private:
    void handleCommand(const senslink::wire::SCommandFrame& command, double now);
    void sendStatus(double now);
    void send(std::size_t size);
    std::uint32_t sensorIdAt(double now) const;

    Options m_o;
    std::mt19937_64 m_rng;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    std::uniform_real_distribution<double> m_uniform{0.0, 1.0};
    senslink::wire::CFrameDecoder m_decoder;
    std::vector<std::uint8_t>* m_out = nullptr;
    std::uint8_t m_frame[senslink::wire::kMaxFrameSize] = {};

    bool m_streaming = false;
    std::uint64_t m_sample = 0; // next sample to generate
    std::uint8_t m_dataSeq = 0;
    std::uint8_t m_otherSeq = 0;
    std::uint32_t m_gateMs;
    double m_gateStart = 0;
    bool m_speedValid = false;
    std::uint32_t m_speedMilliRpm = 0;
    double m_lastStatus = -1;
    bool m_statusNow = false;
    std::uint64_t m_framesSent = 0;
    std::vector<senslink::wire::SAckFrame> m_pendingAcks;
};

} // namespace sim

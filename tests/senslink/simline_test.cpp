// The simulated sensor's side of the line: a host that reads late gets every frame, only later.
#include "simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "senslink/wire/decoder.h"
#include "senslink/wire/frames.h"

using namespace std::chrono_literals;
namespace wire = senslink::wire;

namespace {

// The host's end of the simulator's pseudo-terminal, raw, without the library in between.
class RawHost final {
public:
    explicit RawHost(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~RawHost() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    bool opened() const { return m_fd >= 0; }

    bool send(const wire::SCommandFrame& command) const {
        std::uint8_t bytes[wire::kMaxFrameSize];
        const std::size_t size = wire::Encode(command, bytes);
        return ::write(m_fd, bytes, size) == static_cast<ssize_t>(size);
    }

    // Reads and decodes until `frames` sample frames came or nothing came for 10 s.
    std::vector<std::uint8_t> dataSequence(std::size_t frames) {
        std::vector<std::uint8_t> seqs;
        std::uint8_t buffer[4096];
        while (seqs.size() < frames) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            m_decoder.feed(buffer, static_cast<std::size_t>(got), [&](const wire::SRawFrame& frame) {
                if (static_cast<wire::FrameType>(frame.type) == wire::FrameType::Data)
                    seqs.push_back(frame.seq);
            });
        }
        return seqs;
    }

private:
    int m_fd;
    wire::CFrameDecoder m_decoder;
};

} // namespace

namespace {

// The gaps in the numbering of the frames a host finds after it did not read for six seconds, longer
// than the pseudo-terminal's buffers hold at the sensor's rate (about 16 kB a second), then read on.
std::size_t GapsAfterALateRead(std::vector<std::string> arguments) {
    Simulator sim(std::move(arguments));
    EXPECT_TRUE(sim.started());
    RawHost host(sim.path());
    EXPECT_TRUE(host.opened());
    EXPECT_TRUE(host.send({0, wire::FrameType::Start, 0}));
    // The stimulus, not a wait for a result: a host kept from reading.
    std::this_thread::sleep_for(6s);
    // Seven seconds of the stream and a little more: everything held back, then the live stream.
    const std::size_t frames = 7 * wire::kSampleRate / wire::kSamplesPerFrame;
    const std::vector<std::uint8_t> seqs = host.dataSequence(frames);
    EXPECT_GE(seqs.size(), frames);
    std::size_t gaps = 0;
    for (std::size_t i = 1; i < seqs.size(); ++i)
        gaps += static_cast<std::uint8_t>(seqs[i] - seqs[i - 1]) != 1 ? 1 : 0;
    return gaps;
}

} // namespace

TEST(SimulatedLine, AHostThatReadsLateLosesNoFrame) {
    EXPECT_EQ(GapsAfterALateRead({}), 0u);
}

TEST(SimulatedLine, DroppingWhenFullStaysAFaultToAskFor) {
    EXPECT_GT(GapsAfterALateRead({"--drop-when-full"}), 0u);
}

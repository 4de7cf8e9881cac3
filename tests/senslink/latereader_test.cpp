// The reader's step fed from memory at chosen times: a host held up between two looks at the line
// (a busy machine) finds the frames that waited there whole, and counts no loss for the time that
// passed; a reader that kept looking and found the line silent still takes that time as frames the
// line lost, when the counter agrees.
#include "senslink/port/sensor_port.h"
#include "senslink/port/transport.h"
#include "senslink/wire/frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace senslink;
using namespace std::chrono_literals;

namespace {

// Data frames numbered from `first`, with a status frame now and then as the sensor sends them.
std::vector<std::uint8_t> Stream(int first, int frames) {
    std::vector<std::uint8_t> stream;
    std::uint8_t buf[wire::kMaxFrameSize];
    for (int f = first; f < first + frames; ++f) {
        wire::SDataFrame frame;
        frame.seq = static_cast<std::uint8_t>(f);
        frame.temperature = 50;
        const std::size_t n = wire::Encode(frame, buf);
        stream.insert(stream.end(), buf, buf + n);
        if (f % 65 == 0) {
            wire::SStatusFrame status;
            status.sensorId = 12345;
            status.flags = wire::StatusStreaming;
            const std::size_t m = wire::Encode(status, buf);
            stream.insert(stream.end(), buf, buf + m);
        }
    }
    return stream;
}

// Everything has been delivered already: the test hands the bytes to the port itself.
class QuietLine final : public CTransport {
public:
    SReadResult read(std::uint8_t*, std::size_t, int) override { return {ReadStatus::Timeout, 0, 0}; }
    bool write(const std::uint8_t*, std::size_t) override { return true; }
    void cancel() override {}
    void flushInput() override {}
    SLineCounters lineCounters() override { return {}; }
    int bytesWaiting() override { return 0; }
};

void Feed(CSensorPort& port, const std::vector<std::uint8_t>& stream, CSensorPort::Clock::time_point at) {
    for (std::size_t i = 0; i < stream.size(); i += 512)
        ASSERT_TRUE(port.handleRead({ReadStatus::Data, std::min<std::size_t>(512, stream.size() - i), 0},
                                    stream.data() + i, at));
}

} // namespace

TEST(LateReader, AHostHeldUpBetweenTwoLooksCountsNoLossForTheTimeThatPassed) {
    CSensorPort port(1, std::make_unique<QuietLine>(), {});
    const auto start = CSensorPort::Clock::now();
    Feed(port, Stream(0, 100), start);
    // No look at the line for 1.5 s, then the frames that waited there, numbered on without a gap.
    Feed(port, Stream(100, 100), start + 1500ms);
    EXPECT_EQ(port.sampleCounts().lost, 0u);
}

TEST(LateReader, ASilenceTheReaderWatchedStillCountsTheFramesTheCounterAllows) {
    CSensorPort port(1, std::make_unique<QuietLine>(), {});
    const auto start = CSensorPort::Clock::now();
    Feed(port, Stream(0, 100), start);
    // The reader looked every 50 ms and the line said nothing: the frames of that time were lost on
    // the way, and the 8-bit counter (here on without a gap) wrapped as often as the time says.
    auto at = start;
    for (int i = 0; i < 30; ++i) {
        at += 50ms;
        ASSERT_TRUE(port.handleRead({ReadStatus::Timeout, 0, 0}, nullptr, at));
    }
    Feed(port, Stream(100, 100), at);
    EXPECT_GT(port.sampleCounts().lost, 0u);
}

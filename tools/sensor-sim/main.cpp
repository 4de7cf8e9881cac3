// momentrix-sensor-sim: a torque sensor in software, for demos and tests without hardware.
#include "line.h"
#include "load_profile.h"
#include "sensor_model.h"
#include "sim_options.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

// Stops a write that waits for room (a host that no longer reads) when the simulator is told to go.
bool KeepWaiting(pid_t parent) {
    return !g_stop && ::getppid() == parent;
}

// Writes the bytes. By default it waits for room on the line as a UART waits for its FIFO, so a host
// that reads late (a busy machine) gets every frame, only later; with dropWhenFull it drops what the
// line cannot take now, a fault to try on purpose. Commands that arrive while it waits are served.
void WriteOut(int fd, const std::vector<std::uint8_t>& bytes, bool dropWhenFull, pid_t parent,
              const std::function<void()>& serveInput) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (dropWhenFull || (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || !KeepWaiting(parent))
            return;
        pollfd p{fd, POLLOUT | POLLIN, 0};
        if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN))
            serveInput();
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto options = sim::ParseOptions(argc, argv);
    if (!options)
        return 2;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const long long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    std::string error;
    sim::Options o = *options;
    if (!o.follow.empty()) {
        const auto leader = sim::ReadLoadProfile(o.follow, o.followWait, error);
        if (!leader) {
            std::fprintf(stderr, "momentrix-sensor-sim: %s\n", error.c_str());
            return 1;
        }
        o = sim::FollowerOptions(o, *leader, static_cast<double>(startNs - leader->startNs) / 1e9);
    }

    sim::CLine line;
    const bool opened = o.device.empty() ? line.openPseudoTerminal(error) : line.openDevice(o.device, error);
    if (!opened) {
        std::fprintf(stderr, "momentrix-sensor-sim: %s\n", error.c_str());
        return 1;
    }
    if (!o.link.empty()) {
        ::unlink(o.link.c_str());
        if (::symlink(line.hostPath().c_str(), o.link.c_str()) != 0) {
            std::fprintf(stderr, "momentrix-sensor-sim: cannot link %s\n", o.link.c_str());
            return 1;
        }
    }
    if (!o.publish.empty()) {
        // Written before the path is printed, so whoever reads the path may start a follower at once.
        // A follower that publishes in turn passes on the leader's time base.
        sim::SLoadProfile profile{
            o.waveform,  o.amplitude, o.offset,
            o.frequency, o.rpm,       startNs - static_cast<long long>(std::llround(o.timeShift * 1e9))};
        if (!sim::WriteLoadProfile(o.publish, profile, error)) {
            std::fprintf(stderr, "momentrix-sensor-sim: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s\n", line.hostPath().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    if (!o.quiet)
        std::fprintf(stderr, "momentrix-sensor-sim: sensor %u on %s, %.0f rpm, %d teeth\n", o.id,
                     line.hostPath().c_str(), o.rpm, o.teeth);

    sim::CSensorModel model(o);
    std::vector<std::uint8_t> out;
    std::uint8_t in[512];
    // Bursts every 10 ms keep the stream in real time at a small cost in wake-ups.
    constexpr auto kTick = std::chrono::milliseconds(10);
    auto next = start;
    bool wasStreaming = false;
    bool rebooted = false;
    // A simulator whose parent died (a test that crashed) goes too instead of running on for ever.
    const pid_t parent = ::getppid();
    // The fault schedule counts from the first sample sent, not from the start: a host that opens
    // the line late (a busy machine) still meets the faults where its test expects them.
    std::optional<double> firstSentAt;
    while (KeepWaiting(parent)) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        const double faultClock = firstSentAt ? now - *firstSentAt : -1;
        if (o.disconnectAfter > 0 && faultClock >= o.disconnectAfter) {
            if (!o.quiet)
                std::fprintf(stderr, "momentrix-sensor-sim: disconnecting\n");
            break;
        }
        if (o.rebootAt > 0 && !rebooted && faultClock >= o.rebootAt) {
            rebooted = true;
            model.reboot(now);
            if (!o.quiet)
                std::fprintf(stderr, "momentrix-sensor-sim: rebooting\n");
        }
        const auto serveInput = [&] {
            for (;;) {
                const ssize_t got = ::read(line.fd(), in, sizeof in);
                if (got <= 0)
                    break;
                model.receive(in, static_cast<std::size_t>(got), now);
            }
        };
        serveInput();
        out.clear();
        const std::uint64_t sentBefore = model.framesSent();
        model.advance(now, out);
        if (!firstSentAt && model.framesSent() > sentBefore)
            firstSentAt = now;
        const bool paused =
            o.pauseSeconds > 0 && faultClock >= o.pauseAt && faultClock < o.pauseAt + o.pauseSeconds;
        if (!paused)
            WriteOut(line.fd(), out, o.dropWhenFull, parent, serveInput);
        if (!o.quiet && model.streaming() != wasStreaming) {
            wasStreaming = model.streaming();
            std::fprintf(stderr, "momentrix-sensor-sim: streaming %s\n",
                         wasStreaming ? "started" : "stopped");
        }
        next += kTick;
        const auto current = Clock::now();
        if (next < current) // fell behind (a loaded machine): catch up in one burst, do not spin
            next = current;
        std::this_thread::sleep_until(next);
    }
    if (!o.link.empty())
        ::unlink(o.link.c_str());
    if (!o.publish.empty())
        ::unlink(o.publish.c_str());
    return 0;
}

// The simulated voltmeter that goes away as an unplugged adapter does: its name vanishes, and while the
// simulator lives no later pseudo-terminal (another test's sensor) can be reached under the old path
// that a host keeps opening.
#include "support/simulatedvoltmeter.h"
#include "support/temphome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Waits until the pseudo-terminal's node is gone: the simulator closed its side of the line.
bool WaitUntilGone(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Exists(path);
}

// Whether the process still holds a descriptor of the pseudo-terminal whose node was removed.
bool HoldsRemovedLine(pid_t pid, const std::string& path) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QByteArray removed = QByteArray::fromStdString(path) + " (deleted)";
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd).toUtf8() == removed)
            return true;
    return false;
}

class VoltmeterSimTest : public CTempHomeTest {};

} // namespace

TEST_F(VoltmeterSimTest, GoingAwayRemovesTheLinkAndKeepsTheOldLinesNumberTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> away;
    };
    const Case cases[] = {
        {"back later", {"--away-at", "0.3", "--away-for", "600"}},
        {"gone for good", {"--away-at", "0.3"}},
    };
    for (const Case& c : cases) {
        const std::string link = home.file(QStringLiteral("voltmeter")).toStdString();
        std::vector<std::string> arguments{"--value", "2", "--rate", "50", "--link", link};
        arguments.insert(arguments.end(), c.away.begin(), c.away.end());
        CSimulatedVoltmeter voltmeter(arguments);
        ASSERT_TRUE(voltmeter.started()) << c.name;
        ASSERT_TRUE(Exists(link)) << c.name;

        ASSERT_TRUE(WaitUntilGone(voltmeter.path())) << c.name;
        // A host that opens the link again finds nothing, not a line that now belongs to someone else.
        EXPECT_FALSE(Exists(link)) << c.name;
        // The number stays taken while the simulator lives: the system gives it to no new line.
        EXPECT_TRUE(HoldsRemovedLine(voltmeter.pid(), voltmeter.path())) << c.name;
    }
}

// What the end of a run costs the disk: the slot setup reaches Settings.INI in one replacement of the
// file (each one is written, synced and renamed into place), not one per key.
#include <optional>

#include <QCoreApplication>
#include <QSettings>

#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "gui/main/startup.h"
#include "support/temphome.h"

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

#ifdef Q_OS_LINUX
// Counts the times a file of the folder was put in place: renamed over (the atomic save) or written
// and closed under its own name.
class ReplacementCounter {
public:
    explicit ReplacementCounter(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            m_watch =
                inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplacementCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    bool ready() const { return m_fd >= 0 && m_watch >= 0; }

    // Replacements of `name` since the last call.
    int take(const char* name) {
        int count = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* eventName = buffer + at + sizeof(inotify_event);
                if (event.len > 0 && std::strcmp(eventName, name) == 0)
                    ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
        return count;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};
#endif

class ShutdownWritesTest : public CTempHomeTest {
protected:
    MessageRecorder messages;
    std::optional<CStartup> startup;
};

} // namespace

TEST_F(ShutdownWritesTest, ClosingReplacesTheSettingsFileOnce) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "counts replacements with inotify";
#else
    home.write(QStringLiteral("Settings.INI"),
               "[Setup]\r\nPORT1=7\r\nTITLE2=Стенд\r\nDEVICE3=/dev/ttyUSB0\r\n");
    startup.emplace(QStringList{QStringLiteral("momentrix")});
    startup->showMainWindow();
    QCoreApplication::processEvents();

    ReplacementCounter counter(home.dir());
    ASSERT_TRUE(counter.ready());
    ASSERT_TRUE(startup->mainWindow().close());
    startup.reset();
    EXPECT_EQ(counter.take("Settings.INI"), 1);
    EXPECT_TRUE(messages.messages.empty());

    // The one write holds every key of the setup, the device kept.
    QSettings settings(home.file(QStringLiteral("Settings.INI")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Setup"));
    EXPECT_EQ(settings.value(QStringLiteral("PORT1")).toInt(), 7);
    EXPECT_EQ(settings.value(QStringLiteral("PORT4")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("TITLE4")).toString(), QStringLiteral("Sensor 4"));
    EXPECT_EQ(settings.value(QStringLiteral("DEVICE3")).toString(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_FALSE(settings.contains(QStringLiteral("DEVICE1")));
#endif
}

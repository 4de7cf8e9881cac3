/*
 * Runs a Mosquitto broker and its command-line clients as child processes, and waits for them by
 * polling while Qt events are served. The broker's constructor chooses the port and writes the
 * configuration once, so each start() meets the same port and persistence folder. A subscriber
 * first publishes a retained probe and then starts mosquitto_sub, so the broker has to be running
 * before one is constructed. From then on readLines moves its output into m_messages, which
 * subscribed(), messages() and waitFor() share.
 */
#include "support/mosquittobroker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the system had free on the loopback a moment ago.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose; getsockname then tells which port it took. On failure the
    // result stays 0, which start() refuses.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

} // namespace

// The condition is tested before the deadline, so it is tried at least once even with a time-out
// of 0. The short sleep keeps the loop from using a whole processor when no events are waiting.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool MosquittoBroker::available() {
    // Given folders, findExecutable searches only those; /usr/sbin is named because it is often
    // not on an ordinary user's PATH.
    return !QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")).isEmpty();
}

MosquittoBroker::MosquittoBroker(const QString& extraConfig) {
    m_port = FreeLoopbackPort();
    QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    // Started as root, the broker would change to user "mosquitto", who cannot read the test's
    // private folder: it stays the user running the test.
    if (const passwd* user = ::getpwuid(::geteuid()))
        config.write(QByteArray("user ") + user->pw_name + '\n');
    // With autosave_interval 0 the broker does not save at intervals but when it exits, so
    // sessions survive a restart only if stop() lets it end in an orderly way.
    config.write(QStringLiteral("listener %1 127.0.0.1\n"
                                "persistence true\n"
                                "persistence_location %2/\n"
                                "autosave_interval 0\n"
                                "log_dest file %2/broker.log\n"
                                "log_type all\n")
                     .arg(m_port)
                     .arg(m_dir.path())
                     .toUtf8());
    // Any extraConfig takes the place of the allow_anonymous line, so the caller's lines have to
    // settle who may connect.
    config.write(extraConfig.isEmpty() ? QByteArray("allow_anonymous true\n") : extraConfig.toUtf8());
}

MosquittoBroker::~MosquittoBroker() {
    // Runs before the members are destroyed, while the temporary folder still exists for the
    // broker to write its persistence.
    stop();
}

bool MosquittoBroker::start() {
    if (m_port == 0)
        return false;
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program, {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_process.waitForStarted(30000))
        return false;
    // The wait also ends when the process does, so a broker that rejects its configuration fails
    // at once instead of after 30 seconds. The second look at the state tells that case from a
    // broker that accepts connections.
    return WaitUntil([this] { return m_process.state() != QProcess::Running || Accepts(m_port); }, 30000) &&
           m_process.state() == QProcess::Running;
}

void MosquittoBroker::stop() {
    // Makes a second stop(), or one without a start(), do nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(30000)) {
        // The last resort after 30 seconds; a killed broker does not write its persistence.
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

QString MosquittoBroker::log() const {
    QFile file(m_dir.filePath(QStringLiteral("broker.log")));
    // Empty when there is no log yet, as before the first start.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

MqttSubscriber::MqttSubscriber(const MosquittoBroker& broker, const QString& filter,
                               const QString& probeTopic)
    : m_probe(probeTopic) {
    // Client ids must differ, since a broker drops the older connection when a second client uses
    // its id. Process id and counter give test-sub-4242-1, then test-sub-4242-2.
    static int serial = 0;
    const QString id = QStringLiteral("test-sub-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    const QStringList server{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                             QString::number(broker.port())};
    QProcess probe;
    probe.start(QStringLiteral("mosquitto_pub"),
                server + QStringList{QStringLiteral("-t"), probeTopic, QStringLiteral("-r"),
                                     QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-m"),
                                     QStringLiteral("{\"state\":\"probe\"}")});
    probe.waitForFinished(30000);
    // -c with an id: a persistent session; it reconnects by itself after a broker restart.
    m_process.start(QStringLiteral("mosquitto_sub"),
                    server + QStringList{QStringLiteral("-t"), filter, QStringLiteral("-q"),
                                         QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("-i"), id,
                                         QStringLiteral("-v")});
    m_process.waitForStarted(30000);
}

MqttSubscriber::~MqttSubscriber() {
    m_process.kill();
    m_process.waitForFinished(30000);
}

// Output arrives in arbitrary pieces, so an unfinished line stays in m_partial: "momentrix/a
// 1\nmomen" yields one message and keeps "momen" until the rest comes.
void MqttSubscriber::readLines() {
    m_partial += m_process.readAll();
    for (qsizetype end; (end = m_partial.indexOf('\n')) >= 0;) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        // Other lines are dropped, among them the later lines of a payload that itself contains
        // line breaks.
        if (!line.startsWith("momentrix/"))
            continue;
        // Only the first space separates, so spaces within the payload are kept: momentrix/a {"b":
        // 1} gives the payload {"b": 1}.
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            m_messages.append({QString::fromUtf8(line), {}});
        else
            m_messages.append({QString::fromUtf8(line.left(space)), line.mid(space + 1)});
    }
}

// The probe topic must begin with "momentrix/", or readLines drops the probe and this times out.
// The probe stays in m_messages, so a test that counts messages has to allow for it.
bool MqttSubscriber::subscribed(int timeoutMs) {
    return WaitUntil(
        [this] {
            // The result does not matter: serving events in WaitUntil may already have buffered
            // output, so the lines are read either way.
            m_process.waitForReadyRead(10);
            readLines();
            for (const Message& message : m_messages)
                if (message.topic == m_probe)
                    return true;
            return false;
        },
        timeoutMs);
}

// Takes what has arrived without waiting for more. The reference is to the live list, which later
// calls extend.
const QList<MqttSubscriber::Message>& MqttSubscriber::messages() {
    readLines();
    return m_messages;
}

// The list is never cleared, so messages from before the call count too.
bool MqttSubscriber::waitFor(const std::function<bool(const QList<Message>&)>& done, int timeoutMs) {
    return WaitUntil(
        [&] {
            m_process.waitForReadyRead(10);
            readLines();
            return done(m_messages);
        },
        timeoutMs);
}

/*
 * Sends a bench's experiments to an MQTT broker from a thread of its own, so append() does not
 * wait for the network. Public calls put items into m_incoming under m_mutex; run() moves them to
 * m_outbox, sends them in order and removes them from the front once acknowledged. A lost
 * connection rewinds the outbox instead of emptying it. The mosquitto client and its callbacks
 * belong to that thread, and m_outbox changes size only under the mutex because drain() looks at
 * it. Destruction does not wait for the queue, so call drain() first when delivery matters.
 */
#include "core/lab/labpublisher.h"

#include "core/lab/labtopics.h"
#include "core/platform/readfile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <mosquitto.h>

#include <cerrno>
#include <csignal>

#include <pthread.h>

#include <unistd.h>

namespace {

// Readings in flight on one connection before the broker acknowledged them; the rest wait in order.
constexpr int kWindow = 64;
// MQTT lets a broker give up a client after one and a half keep-alive intervals, so a bench that
// falls silent is declared offline by its will after about 15 seconds.
constexpr int kKeepAliveSeconds = 10;
// One turn of the network loop; new readings wait at most this long before they go out.
constexpr int kLoopMs = 50;
// Limits how often a mere change in the number of waiting readings reaches the state handler.
constexpr auto kReportEvery = std::chrono::milliseconds(250);
// Bounds how long the destructor can be held up by a broker that does not acknowledge the last
// status.
constexpr auto kGoodbye = std::chrono::seconds(1);

// mosquitto_lib_init is not thread safe and has to come before other library calls, so publishers
// created on different threads share one guarded call.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// For MOSQ_ERR_ERRNO the reason is in errno, so this has to be called right after the failing
// call, before anything else can change it.
QString LibraryError(int rc) {
    if (rc == MOSQ_ERR_ERRNO)
        return SystemErrorText(errno);
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// An unreadable file gives an empty text, and the "saved" event still goes out with it.
QString FileSha256(const QString& path) {
    CExpected<std::unique_ptr<QFile>> file = OpenRegularFile(path);
    if (!file)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(file->get()))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

CLabPublisher::CLabPublisher(SLabConnection connection, StateHandler onState, std::size_t maxWaiting)
    : m_connection(std::move(connection)), m_onState(std::move(onState)), m_maxWaiting(maxWaiting) {
    InitLibrary();
    // Started last, because run() uses the members set above at once.
    m_thread = std::thread([this] { run(); });
}

CLabPublisher::~CLabPublisher() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the thread cannot check the flag, miss the notification and then
        // sleep through it. With a client open the thread does not wait on m_wake but sees the
        // flag after its current turn of the network loop.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// The caller must hold m_mutex. The experiment's name is stamped now, since m_start may already
// belong to the next experiment when the item is sent. Only readings count as waiting, so events
// are queued even when the limit is reached.
void CLabPublisher::enqueue(What what) {
    Item item;
    item.what = std::move(what);
    item.start = m_start;
    if (std::holds_alternative<ReadingItem>(item.what))
        ++m_waiting;
    m_incoming.push_back(std::move(item));
}

void CLabPublisher::publishSensor(int slot, const SSensorInfo& record) {
    if (slot < 0 || slot >= static_cast<int>(m_sensors.size()))
        return;
    // Encoded before the lock is taken, to keep it short. Only the latest record of a slot is
    // kept, so several changes between two turns go out as one.
    const QByteArray payload = EncodeLabSensor(slot, record);
    std::lock_guard lock(m_mutex);
    m_sensors[static_cast<std::size_t>(slot)] = payload;
    m_sensorsChanged = true;
}

void CLabPublisher::experimentStarted(const SLabExperiment& experiment) {
    std::lock_guard lock(m_mutex);
    // A start without a stop closes the previous experiment first. This must happen before m_start
    // and m_nextSeq are replaced, as both closing events carry the old values, and the gap is told
    // before the total.
    if (m_running) {
        if (m_dropped > 0)
            enqueue(SLabEvent(SLabLost{m_start, m_droppedFrom, m_dropped}));
        enqueue(SLabEvent(SLabStopped{m_start, m_nextSeq}));
    }
    m_running = true;
    m_start = LabExperimentName(experiment.header.StartTime);
    m_nextSeq = 0;
    m_dropped = 0;
    enqueue(SLabEvent(SLabStarted{m_start, experiment}));
}

void CLabPublisher::append(const SLiveReading& reading) {
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    // The position advances even for a reading that is then dropped, so listeners see the gap and
    // the final total counts everything measured.
    const std::uint64_t seq = m_nextSeq++;
    if (m_waiting.load() >= m_maxWaiting) {
        // The oldest readings stay: what the broker gets is one unbroken run up to the gap.
        if (m_dropped++ == 0)
            m_droppedFrom = seq;
        ++m_lost;
        return;
    }
    // The gap is told just before the first reading that fits again. With room for 3, readings 0
    // to 2 are queued, 3 and 4 are dropped, and once there is room reading 5 is preceded by "lost"
    // from 3, count 2.
    if (m_dropped > 0) {
        enqueue(SLabEvent(SLabLost{m_start, m_droppedFrom, m_dropped}));
        m_dropped = 0;
    }
    enqueue(ReadingItem{seq, reading});
}

void CLabPublisher::experimentStopped() {
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    // A gap that lasts to the end has no later reading to announce it, so it is told here, ahead
    // of "stopped".
    if (m_dropped > 0) {
        enqueue(SLabEvent(SLabLost{m_start, m_droppedFrom, m_dropped}));
        m_dropped = 0;
    }
    enqueue(SLabEvent(SLabStopped{m_start, m_nextSeq}));
    // m_start is kept, so a save made after the stop still names this experiment.
    m_running = false;
}

void CLabPublisher::experimentSaved(const QString& path) {
    std::lock_guard lock(m_mutex);
    // Only the path is queued; run() replaces it with the finished event after reading the file.
    enqueue(SavedItem{path});
}

SLabState CLabPublisher::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

// Waits for events as well as readings and returns false on timeout. Without a connection nothing
// leaves the outbox, so queued items then use up the whole timeout.
bool CLabPublisher::drain(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_drained.wait_for(lock, timeout, [this] { return m_incoming.empty() && m_outbox.empty(); });
}

namespace {

// A TLS write to a broker that went away raises SIGPIPE in the writing thread (OpenSSL writes
// without MSG_NOSIGNAL). Blocked here, the write fails with EPIPE and the process, whose own
// handlers may take SIGPIPE for "the reader of the output went away", never sees it.
void BlockBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// Takes a SIGPIPE left pending on this thread, so a later one is not merged into it unseen.
void DropBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A zero timeout makes sigtimedwait a poll: it returns at once when no signal is pending,
    // which ends the loop.
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
}

} // namespace

void CLabPublisher::run() {
    // The mask applies to this thread alone and must be set before its first network write.
    BlockBrokenPipe();
    for (;;) {
        DropBrokenPipe();
        std::vector<Item> taken;
        bool sensorsChanged = false;
        {
            std::unique_lock lock(m_mutex);
            // Without a client there is nothing to poll, so the thread sleeps until the next try.
            // New items do not wake it; only stopping does.
            if (!m_mosq && !m_stopping) {
                m_wake.wait_until(lock, m_nextTry, [this] { return m_stopping; });
            }
            // Leaves before taking m_incoming, so whatever is still queued at this point is not
            // sent.
            if (m_stopping)
                break;
            taken.swap(m_incoming);
            // Taken under the same lock as the items, so a sensor record set before an
            // experiment's start is also published before it. Clearing the flag while unconnected
            // loses nothing, because OnConnect publishes the records anyway.
            sensorsChanged = std::exchange(m_sensorsChanged, false);
            // m_outbox is the thread's own, but drain() reads its emptiness under the lock.
            for (Item& item : taken)
                m_outbox.push_back(std::move(item));
        }
        // A save's checksum is the one slow step: the file is read here, never by the caller.
        for (std::size_t i = m_outbox.size() - taken.size(); i < m_outbox.size(); ++i)
            if (auto* saved = std::get_if<SavedItem>(&m_outbox[i].what)) {
                const QString path = saved->path;
                m_outbox[i].what = SLabSaved{m_outbox[i].start, QFileInfo(path).fileName(), FileSha256(path)};
            }
        if (!m_mosq) {
            if (std::chrono::steady_clock::now() >= m_nextTry)
                connectOnce();
            report(false);
            continue;
        }
        if (m_connected) {
            if (sensorsChanged)
                publishRetained();
            sendWaiting();
        }
        // The callbacks run inside this call, on this thread, and so may use the thread's own
        // members without a lock.
        const int rc = mosquitto_loop(m_mosq, kLoopMs, 1);
        // Callbacks only set m_closeNow, because destroying the client from inside its own
        // callback would free it while the library still uses it.
        if (std::exchange(m_closeNow, false))
            closeConnection(m_error); // refused by the broker, or the connection went
        else if (rc != MOSQ_ERR_SUCCESS)
            closeConnection(LibraryError(rc));
        report(false);
    }
    if (m_mosq && m_connected) {
        // A clean goodbye does not send the will, so "offline" is said here, and waited for briefly.
        const QByteArray offline = EncodeLabStatus({false, {}, m_connection.program});
        int mid = -1;
        // A negative value means no goodbye is awaited. Message ids are positive, so the id stored
        // below starts the wait and acknowledge() ends it by setting -1.
        m_goodbyeMid = -2;
        if (mosquitto_publish(m_mosq, &mid, LabTopic::status(m_connection.bench).toUtf8().constData(),
                              static_cast<int>(offline.size()), offline.constData(), 1,
                              true) == MOSQ_ERR_SUCCESS) {
            m_goodbyeMid = mid;
            const auto until = std::chrono::steady_clock::now() + kGoodbye;
            while (m_goodbyeMid >= 0 && m_connected && std::chrono::steady_clock::now() < until)
                if (mosquitto_loop(m_mosq, kLoopMs, 1) != MOSQ_ERR_SUCCESS)
                    break;
        }
        mosquitto_disconnect(m_mosq);
        mosquitto_loop(m_mosq, kLoopMs, 1);
    }
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

void CLabPublisher::connectOnce() {
    // The last reason stays until the connection holds, so a broker that keeps refusing is one
    // report, not one per try.
    const QByteArray clientId =
        QStringLiteral("momentrix-%1-%2").arg(m_connection.bench).arg(::getpid()).toUtf8();
    m_mosq = mosquitto_new(clientId.constData(), true, this);
    // There is no client to destroy here, so the retry time is set directly instead of through
    // closeConnection().
    if (!m_mosq) {
        m_nextTry = std::chrono::steady_clock::now() + kRetryEvery;
        m_error = SystemErrorText(errno);
        return;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &CLabPublisher::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &CLabPublisher::OnDisconnect);
    mosquitto_publish_callback_set(m_mosq, &CLabPublisher::OnPublish);
    const QByteArray statusTopic = LabTopic::status(m_connection.bench).toUtf8();
    const QByteArray offline = EncodeLabStatus({false, {}, m_connection.program});
    // The will has to be set before connecting, as it is part of the connect request. It is
    // retained, so listeners who come later see the bench as offline too. Each further step runs
    // only while rc is still success.
    int rc = mosquitto_will_set(m_mosq, statusTopic.constData(), static_cast<int>(offline.size()),
                                offline.constData(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_connection.user.isEmpty())
        rc = mosquitto_username_pw_set(m_mosq, m_connection.user.toUtf8().constData(),
                                       m_connection.password.isEmpty() ? nullptr
                                                                       : m_connection.password.constData());
    if (rc == MOSQ_ERR_SUCCESS && m_connection.tls) {
        const QByteArray caFile = QFile::encodeName(m_connection.caFile);
        // Without a CA file the system's certificate directory is used. The library takes a file
        // or a directory, and the one not used is null.
        rc = mosquitto_tls_set(m_mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                               caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            closeConnection(QStringLiteral("TLS: %1 (%2)").arg(LibraryError(rc), m_connection.caFile));
            return;
        }
    }
    // Returns before the broker has accepted the connection; OnConnect brings the answer during a
    // later turn of the loop.
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_connect_async(m_mosq, m_connection.host.toUtf8().constData(), m_connection.port,
                                     kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        closeConnection(LibraryError(rc));
}

void CLabPublisher::closeConnection(const QString& reason) {
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    m_connected = false;
    m_error = reason.isEmpty() ? QStringLiteral("connection lost") : reason;
    // Whatever the broker did not acknowledge goes again, in order, on the next connection.
    m_sent = 0;
    m_inflight = 0;
    for (Item& item : m_outbox)
        item.mid = -1;
    m_nextTry = std::chrono::steady_clock::now() + kRetryEvery;
}

void CLabPublisher::publishRetained() {
    std::array<std::optional<QByteArray>, 4> sensors;
    {
        std::lock_guard lock(m_mutex);
        // Copied, so the mutex is free while the messages are handed to the library and measuring
        // threads are not held up.
        sensors = m_sensors;
    }
    for (std::size_t slot = 0; slot < sensors.size(); ++slot)
        if (sensors[slot])
            mosquitto_publish(
                m_mosq, nullptr,
                LabTopic::sensor(m_connection.bench, static_cast<int>(slot)).toUtf8().constData(),
                static_cast<int>(sensors[slot]->size()), sensors[slot]->constData(), 1, true);
}

void CLabPublisher::sendWaiting() {
    const QByteArray readingTopic = LabTopic::reading(m_connection.bench).toUtf8();
    const QByteArray experimentTopic = LabTopic::experiment(m_connection.bench).toUtf8();
    // Items before m_sent have been handed to this connection and the rest wait. Stopping at
    // kWindow keeps the order and bounds what is unacknowledged at any moment.
    while (m_sent < m_outbox.size() && m_inflight < kWindow) {
        Item& item = m_outbox[m_sent];
        const auto* reading = std::get_if<ReadingItem>(&item.what);
        // Encoded once and kept, so sending the item again on a later connection repeats the same
        // bytes. A save has already become an SLabEvent in run(), so std::get cannot fail.
        if (item.payload.isEmpty())
            item.payload = reading ? EncodeLabReading({item.start, reading->seq, reading->values})
                                   : EncodeLabEvent(std::get<SLabEvent>(item.what));
        int mid = -1;
        const QByteArray& topic = reading ? readingTopic : experimentTopic;
        // On failure m_sent does not move, so the same item is tried first next time.
        if (mosquitto_publish(m_mosq, &mid, topic.constData(), static_cast<int>(item.payload.size()),
                              item.payload.constData(), 1, false) != MOSQ_ERR_SUCCESS)
            return; // the loop finds out what went wrong
        item.mid = mid;
        ++m_sent;
        ++m_inflight;
    }
}

void CLabPublisher::acknowledge(int mid) {
    if (mid == m_goodbyeMid) {
        m_goodbyeMid = -1;
        return;
    }
    // The ids of status and sensor messages also arrive here; they match no item and are ignored.
    for (std::size_t i = 0; i < m_sent; ++i)
        if (m_outbox[i].mid == mid && !m_outbox[i].acknowledged) {
            m_outbox[i].acknowledged = true;
            --m_inflight;
            break;
        }
    bool emptied = false;
    {
        std::lock_guard lock(m_mutex);
        // Items leave only from the front. With ids 7, 8 and 9 sent, an acknowledgement of 8 only
        // marks it; when 7 follows, both go and m_sent falls from 3 to 1.
        while (m_sent > 0 && m_outbox.front().acknowledged) {
            if (std::holds_alternative<ReadingItem>(m_outbox.front().what))
                --m_waiting;
            m_outbox.pop_front();
            --m_sent;
        }
        emptied = m_outbox.empty() && m_incoming.empty();
    }
    if (emptied)
        m_drained.notify_all();
}

void CLabPublisher::report(bool force) {
    SLabState now{m_connected, m_waiting.load(), m_lost.load(), m_connected ? QString() : m_error};
    const auto time = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        // Refreshed on each call, so state() is current even when the handler is not called below.
        m_state = now;
    }
    if (now == m_reported)
        return;
    const bool onlyCount =
        now.connected == m_reported.connected && now.error == m_reported.error && now.lost == m_reported.lost;
    // A changed count alone is held back for kReportEvery, but reaching zero is told at once.
    // m_reported keeps its old value, so a change held back is compared again on the next turn and
    // not forgotten.
    if (!force && onlyCount && now.waiting != 0 && time - m_lastReport < kReportEvery)
        return;
    m_reported = now;
    m_lastReport = time;
    if (m_onState)
        m_onState(now);
    if (now.waiting == 0)
        m_drained.notify_all();
}

void CLabPublisher::OnConnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<CLabPublisher*>(self);
    // A refusal arrives here with a nonzero code. Its text is kept in m_error, which run() then
    // passes to closeConnection().
    if (rc != 0) {
        p->m_connected = false;
        p->m_error = QString::fromUtf8(mosquitto_connack_string(rc));
        p->m_closeNow = true;
        return;
    }
    p->m_connected = true;
    p->m_error.clear();
    const QByteArray online = EncodeLabStatus({true, p->m_connection.version, p->m_connection.program});
    // Retained, so it replaces the "offline" a previous will or goodbye left on the topic.
    mosquitto_publish(p->m_mosq, nullptr, LabTopic::status(p->m_connection.bench).toUtf8().constData(),
                      static_cast<int>(online.size()), online.constData(), 1, true);
    p->publishRetained();
}

void CLabPublisher::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* p = static_cast<CLabPublisher*>(self);
    // After a refusal m_connected is already false, so the broker's reason stored by OnConnect is
    // kept rather than replaced by a general one.
    if (p->m_connected && rc != 0)
        p->m_error = LibraryError(rc);
    else if (p->m_error.isEmpty())
        p->m_error = QStringLiteral("disconnected");
    p->m_connected = false;
    p->m_closeNow = true;
}

void CLabPublisher::OnPublish(mosquitto*, void* self, int mid) {
    static_cast<CLabPublisher*>(self)->acknowledge(mid);
}

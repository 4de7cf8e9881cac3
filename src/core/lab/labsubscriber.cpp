/*
 * Listens to a broker on the caller's thread, with a fresh mosquitto client for each connection
 * try. mosquitto_loop runs the callbacks inside run(), so they share the Session on its stack
 * without a lock. A try goes from connecting to subscribing to "connected", and messages then go
 * straight to the caller's handler. When a try ends, its reason is reported, the client is
 * destroyed and a pause follows before the next one.
 */
#include "core/lab/labsubscriber.h"

#include "core/lab/labmessages.h"
#include "core/platform/readfile.h"

#include <QFile>

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// Given to every client as its user data, so it must outlive them; `connected` and `error` carry a
// callback's result back to the loop in run().
struct Session {
    const SLabConnection* connection = nullptr;
    QByteArray filter;
    const CLabSubscriber::MessageHandler* onMessage = nullptr;
    bool connected = false;
    QString error;
};

// MOSQ_ERR_ERRNO says only that a system call failed; the cause itself is in errno.
QString LibraryError(int rc) {
    return rc == MOSQ_ERR_ERRNO ? SystemErrorText(errno) : QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

CLabSubscriber::CLabSubscriber(SLabConnection connection, QString filter)
    : m_connection(std::move(connection)), m_filter(std::move(filter)) {}

void CLabSubscriber::run(const std::atomic<bool>& stop, const MessageHandler& onMessage,
                         const StatusHandler& onStatus) {
    static std::once_flag once;
    // mosquitto_lib_init must come before other library calls and is not thread-safe, hence the
    // call_once for subscribers on several threads.
    std::call_once(once, [] { mosquitto_lib_init(); });
    Session session;
    session.connection = &m_connection;
    session.filter = m_filter.toUtf8();
    session.onMessage = &onMessage;
    bool saidConnected = false;
    QString saidError;
    auto say = [&] {
        // Between tries the reason is cleared: nothing new to say until the next one is known.
        if (session.connected == saidConnected &&
            (session.connected || session.error.isEmpty() || session.error == saidError))
            return;
        saidConnected = session.connected;
        saidError = session.error;
        if (onStatus)
            onStatus(session.connected, session.error);
    };
    const QByteArray clientId = QStringLiteral("momentrix-lab-%1").arg(::getpid()).toUtf8();
    while (!stop.load()) {
        // `true` asks for a clean session: the broker keeps no subscription from an earlier try,
        // so the connect callback subscribes each time.
        mosquitto* mosq = mosquitto_new(clientId.constData(), true, &session);
        if (!mosq)
            return;
        mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(mosq, [](mosquitto* m, void* data, int rc) {
            auto* s = static_cast<Session*>(data);
            if (rc != 0) {
                s->error = QString::fromUtf8(mosquitto_connack_string(rc));
                return;
            }
            s->error.clear();
            mosquitto_subscribe(m, nullptr, s->filter.constData(), 1);
        });
        // Connected is said once the subscription holds, so nothing published after it is missed.
        mosquitto_subscribe_callback_set(mosq, [](mosquitto*, void* data, int, int, const int*) {
            static_cast<Session*>(data)->connected = true;
        });
        mosquitto_message_callback_set(mosq, [](mosquitto*, void* data, const mosquitto_message* message) {
            auto* s = static_cast<Session*>(data);
            if (!message->topic || message->payloadlen < 0)
                return;
            (*s->onMessage)(QString::fromUtf8(message->topic),
                            QByteArrayView(static_cast<const char*>(message->payload), message->payloadlen));
        });
        int rc = MOSQ_ERR_SUCCESS;
        if (!m_connection.user.isEmpty())
            rc = mosquitto_username_pw_set(
                mosq, m_connection.user.toUtf8().constData(),
                m_connection.password.isEmpty() ? nullptr : m_connection.password.constData());
        if (rc == MOSQ_ERR_SUCCESS && m_connection.tls) {
            // With no CA file given, the system's certificate directory is passed instead;
            // libmosquitto needs one of the two.
            const QByteArray caFile = QFile::encodeName(m_connection.caFile);
            rc = mosquitto_tls_set(mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                                   caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        }
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_connect_async(mosq, m_connection.host.toUtf8().constData(), m_connection.port, 10);
        while (rc == MOSQ_ERR_SUCCESS && !stop.load()) {
            // Waits up to 100 ms for network traffic, which also bounds how long a set `stop` goes
            // unnoticed while the link is idle.
            rc = mosquitto_loop(mosq, 100, 1);
            if (!session.connected && !session.error.isEmpty())
                break; // refused
            say();
        }
        // A refusal noted by the connect callback is kept, as it says more than the library's code
        // for the closed connection.
        if (rc != MOSQ_ERR_SUCCESS && session.error.isEmpty())
            session.error = LibraryError(rc);
        session.connected = false;
        if (session.error.isEmpty())
            session.error = QStringLiteral("disconnected");
        // An end asked for through `stop` is not reported as a lost connection.
        if (!stop.load())
            say();
        mosquitto_disconnect(mosq);
        mosquitto_destroy(mosq);
        // Must be empty before the next try: a leftover reason would look like a refusal and break
        // the loop after its first pass.
        session.error.clear();
        // 20 sleeps of 100 ms make the 2 s pause, cut short when `stop` is set.
        for (int i = 0; i < 20 && !stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

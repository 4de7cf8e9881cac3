#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A real Mosquitto broker for one test, on a free port of the loopback only, with its own
// configuration file and persistence in a temporary folder. Ended (and waited for) when the fixture
// goes; stop() and start() restart it on the same port, its persistent sessions kept.
class MosquittoBroker final {
public:
    // extraConfig: lines added to the configuration (a password file, say).
    explicit MosquittoBroker(const QString& extraConfig = {});
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    static bool available(); // mosquitto and mosquitto_sub are installed

    // Starts the broker and waits until it accepts connections; false when it did not.
    bool start();
    // Ends it with SIGTERM (it writes its persistence) and waits for it.
    void stop();

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_port); }
    QString dir() const { return m_dir.path(); }
    QString log() const;

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    QProcess m_process;
};

// mosquitto_sub as the third-party reader: a persistent session (so a broker restart loses it no
// message), QoS 1, every message as "topic payload" on one line.
class MqttSubscriber final {
public:
    // probeTopic: a topic the filter matches; a retained message put there first tells when the
    // subscription holds.
    MqttSubscriber(const MosquittoBroker& broker, const QString& filter, const QString& probeTopic);
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // Waits until the broker confirmed the subscription.
    bool subscribed(int timeoutMs = 30000);
    // The messages so far: topic and payload.
    struct Message {
        QString topic;
        QByteArray payload;
    };
    const QList<Message>& messages();
    // Waits until `done` holds for the messages so far; false after timeoutMs.
    bool waitFor(const std::function<bool(const QList<Message>&)>& done, int timeoutMs = 60000);

private:
    void readLines();

    QProcess m_process;
    QByteArray m_partial;
    QList<Message> m_messages;
    const QString m_probe;
};

// Waits, serving events, until `done` holds or timeoutMs passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000);

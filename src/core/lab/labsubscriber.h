#pragma once

#include "core/lab/labpublisher.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>

// The listening side of a lab: subscribes to the benches' topics on a broker and hands every
// message over as it comes. Runs on the caller's thread until told to stop; a lost connection is
// tried again every 2 s.
class CLabSubscriber final {
public:
    using MessageHandler = std::function<void(const QString& topic, QByteArrayView payload)>;
    // Subscribed (connected), or why not: said once per change.
    using StatusHandler = std::function<void(bool connected, const QString& reason)>;

    // connection: the broker and the credentials (bench, program and version are not used);
    // filter: the topic filter to subscribe to (LabTopic::filter).
    CLabSubscriber(SLabConnection connection, QString filter);

    // Until `stop` is set (checked at least every 100 ms).
    void run(const std::atomic<bool>& stop, const MessageHandler& onMessage, const StatusHandler& onStatus);

private:
    const SLabConnection m_connection;
    const QString m_filter;
};

// The publisher against a real Mosquitto broker on the loopback, read with mosquitto_sub: what it
// keeps while the broker is away, and what it says past that.
#include "core/lab/labpublisher.h"
#include "support/mosquittobroker.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QList<QJsonObject> Payloads(const QList<MqttSubscriber::Message>& messages, const char* topic) {
    QList<QJsonObject> out;
    for (const auto& m : messages)
        if (m.topic == QLatin1String(topic))
            out.append(QJsonDocument::fromJson(m.payload).object());
    return out;
}

SLabConnection ConnectionTo(const MosquittoBroker& broker) {
    SLabConnection c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = broker.port();
    c.bench = QStringLiteral("b1");
    c.program = QStringLiteral("test");
    return c;
}

TEST(LabPublisher, PastItsBoundTheOldestReadingsWaitAndTheGapIsPublishedAsLost) {
    if (!MosquittoBroker::available())
        GTEST_SKIP() << "mosquitto is not installed";
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // A persistent session: what is published while the reader is away waits for it at the broker.
    MqttSubscriber sub(broker, QStringLiteral("momentrix/v1/b1/#"), QStringLiteral("momentrix/v1/b1/status"));
    ASSERT_TRUE(sub.subscribed());
    broker.stop();

    {
        CLabPublisher publisher(ConnectionTo(broker), {}, 5);
        SLabExperiment experiment;
        experiment.header.StartTime = 46375.25;
        publisher.experimentStarted(experiment);
        for (int i = 0; i < 8; ++i)
            publisher.append({0, 0.1 * (i + 1), 0, 1500, -50, static_cast<float>(i), 0});
        ASSERT_TRUE(WaitUntil([&] { return publisher.state().lost == 3 && publisher.state().waiting == 5; }))
            << publisher.state().waiting << " " << publisher.state().lost;
        EXPECT_FALSE(publisher.state().connected);
        EXPECT_FALSE(publisher.state().error.isEmpty());
        publisher.experimentStopped();

        ASSERT_TRUE(broker.start()) << broker.log().toStdString();
        ASSERT_TRUE(publisher.drain(std::chrono::seconds(60)));
    }
    ASSERT_TRUE(sub.waitFor([](const auto& m) {
        for (const QJsonObject& o : Payloads(m, "momentrix/v1/b1/experiment"))
            if (o.value(QStringLiteral("event")).toString() == QLatin1String("stopped"))
                return true;
        return false;
    }));
    const auto messages = sub.messages();
    QList<qint64> seqs;
    for (const QJsonObject& o : Payloads(messages, "momentrix/v1/b1/reading"))
        if (seqs.isEmpty() || o.value(QStringLiteral("seq")).toInteger() > seqs.back())
            seqs.append(o.value(QStringLiteral("seq")).toInteger());
    EXPECT_EQ(seqs, (QList<qint64>{0, 1, 2, 3, 4}));
    QStringList events;
    for (const QJsonObject& o : Payloads(messages, "momentrix/v1/b1/experiment")) {
        events.append(o.value(QStringLiteral("event")).toString());
        if (events.back() == QLatin1String("lost")) {
            EXPECT_EQ(o.value(QStringLiteral("from")).toInteger(), 5);
            EXPECT_EQ(o.value(QStringLiteral("count")).toInteger(), 3);
        }
        if (events.back() == QLatin1String("stopped")) {
            EXPECT_EQ(o.value(QStringLiteral("readings")).toInteger(), 8);
        }
    }
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("started"), QStringLiteral("lost"), QStringLiteral("stopped")}));
    // The clean end said "offline".
    const auto status = Payloads(messages, "momentrix/v1/b1/status");
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.back().value(QStringLiteral("state")).toString(), QStringLiteral("offline"));
}

} // namespace

// The lab topics' payloads: what a bench writes reads back whole, and hostile bytes from the network
// read as nothing.
#include "core/lab/labmessages.h"
#include "core/lab/labtopics.h"
#include "core/sensors/sensorparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SLabExperiment SampleExperiment() {
    SLabExperiment x;
    x.header.StartTime = 46375.25118114583;
    x.header.Version = 1;
    x.header.SampleInterval = 0;
    SSensorInfo record;
    CSensorParams::SetDefaults(record);
    record.SensorID = 12345;
    record.Coefficient = 0.52124053f;
    x.sensor = record;
    for (std::size_t i = 0; i < x.titles.size(); ++i)
        x.titles[i] = QStringLiteral("Серия %1").arg(i);
    x.averaging = 0.2f;
    x.filter = 3;
    x.negativePower = true;
    return x;
}

TEST(LabMessages, StartedEventReadsBackEveryFieldTheDataFileNeeds) {
    const SLabExperiment x = SampleExperiment();
    const auto event = ParseLabEvent(EncodeLabEvent(SLabStarted{LabExperimentName(x.header.StartTime), x}));
    ASSERT_TRUE(event);
    const auto* started = std::get_if<SLabStarted>(&*event);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->start, LabExperimentName(x.header.StartTime));
    EXPECT_EQ(started->experiment.header.StartTime, x.header.StartTime);
    EXPECT_EQ(started->experiment.header.Version, 1);
    EXPECT_EQ(started->experiment.sensor, x.sensor);
    EXPECT_EQ(started->experiment.titles, x.titles);
    EXPECT_EQ(started->experiment.averaging, 0.2f);
    EXPECT_EQ(started->experiment.filter, 3);
    EXPECT_TRUE(started->experiment.negativePower);
}

TEST(LabMessages, ReadingKeepsEveryValueBitForBit) {
    SLabReading r;
    r.start = QStringLiteral("2026-12-19T06:01:42.051");
    r.seq = 9007199254740991ull;
    r.values = {3, 1234.56789012345, 0, 1499.9999f, 25.125f, 521.24054f, -81876.273f};
    const auto back = ParseLabReading(EncodeLabReading(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->start, r.start);
    EXPECT_EQ(back->seq, r.seq);
    EXPECT_EQ(back->values.slot, 3);
    EXPECT_EQ(back->values.time, r.values.time);
    EXPECT_EQ(back->values.torque, r.values.torque);
    EXPECT_EQ(back->values.speed, r.values.speed);
    EXPECT_EQ(back->values.power, r.values.power);
    EXPECT_EQ(back->values.temperature, r.values.temperature);
}

TEST(LabMessages, NoTemperatureIsNullAndReadsBackAsNone) {
    SLabReading r;
    r.start = QStringLiteral("x");
    r.values.temperature = -50;
    const QByteArray payload = EncodeLabReading(r);
    EXPECT_TRUE(payload.contains("\"temperature\":null")) << payload.toStdString();
    EXPECT_EQ(ParseLabReading(payload)->values.temperature, -50.0f);
}

TEST(LabMessages, OtherEventsAndStatusReadBack) {
    const auto stopped = ParseLabEvent(EncodeLabEvent(SLabStopped{QStringLiteral("s"), 42}));
    ASSERT_TRUE(stopped && std::holds_alternative<SLabStopped>(*stopped));
    EXPECT_EQ(std::get<SLabStopped>(*stopped).readings, 42u);
    const auto saved = ParseLabEvent(
        EncodeLabEvent(SLabSaved{QStringLiteral("s"), QStringLiteral("a.tzu"), QString(64, u'f')}));
    ASSERT_TRUE(saved && std::holds_alternative<SLabSaved>(*saved));
    EXPECT_EQ(std::get<SLabSaved>(*saved).file, QStringLiteral("a.tzu"));
    const auto lost = ParseLabEvent(EncodeLabEvent(SLabLost{QStringLiteral("s"), 10, 5}));
    ASSERT_TRUE(lost && std::holds_alternative<SLabLost>(*lost));
    EXPECT_EQ(std::get<SLabLost>(*lost).count, 5u);
    const auto online =
        ParseLabStatus(EncodeLabStatus({true, QStringLiteral("3.0.0.50"), QStringLiteral("momentrix")}));
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->online);
    EXPECT_EQ(online->version, QStringLiteral("3.0.0.50"));
    EXPECT_FALSE(ParseLabStatus(EncodeLabStatus({false, {}, {}}))->online);
    SSensorInfo record;
    CSensorParams::SetDefaults(record);
    EXPECT_EQ(ParseLabSensor(EncodeLabSensor(0, record)), record);
}

struct Hostile {
    const char* name;
    QByteArray payload;
};

void PrintTo(const Hostile& c, std::ostream* os) {
    *os << c.name;
}

class LabHostileReading : public ::testing::TestWithParam<Hostile> {};

TEST_P(LabHostileReading, ReadsAsNothing) {
    EXPECT_FALSE(ParseLabReading(GetParam().payload));
    EXPECT_FALSE(ParseLabEvent(GetParam().payload));
}

const QByteArray kGood =
    R"({"start":"s","seq":1,"slot":0,"time":1,"torque":1,"speed":1,"power":1,"temperature":null})";

INSTANTIATE_TEST_SUITE_P(
    Payloads, LabHostileReading,
    ::testing::Values(Hostile{"Empty", ""}, Hostile{"NotJson", "garbage"}, Hostile{"Array", "[1,2]"},
                      Hostile{"Truncated", kGood.left(kGood.size() - 5)},
                      Hostile{"SlotOutOfRange", QByteArray(kGood).replace("\"slot\":0", "\"slot\":4")},
                      Hostile{"NegativeSeq", QByteArray(kGood).replace("\"seq\":1", "\"seq\":-1")},
                      Hostile{"FractionalSeq", QByteArray(kGood).replace("\"seq\":1", "\"seq\":1.5")},
                      Hostile{"HugeSeq", QByteArray(kGood).replace("\"seq\":1", "\"seq\":1e300")},
                      Hostile{"TorqueBeyondFloat",
                              QByteArray(kGood).replace("\"torque\":1", "\"torque\":1e39")},
                      Hostile{"TimeAsText", QByteArray(kGood).replace("\"time\":1", "\"time\":\"1\"")},
                      Hostile{"MissingStart", QByteArray(kGood).replace("\"start\":\"s\",", "")},
                      Hostile{"Oversized", QByteArray(kMaxLabPayload + 1, ' ') + kGood}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabMessages, StartedWithAWrongRecordOrTitlesIsRefused) {
    const QByteArray good = EncodeLabEvent(SLabStarted{QStringLiteral("s"), SampleExperiment()});
    ASSERT_TRUE(ParseLabEvent(good));
    QByteArray shortRecord = good;
    const qsizetype at = shortRecord.indexOf("\"sensor\":\"") + 10;
    shortRecord.remove(at, 8); // the base64 record loses 6 bytes
    EXPECT_FALSE(ParseLabEvent(shortRecord));
    QByteArray fewTitles = good;
    fewTitles.replace("\"Серия 0\",", "");
    EXPECT_FALSE(ParseLabEvent(fewTitles));
}

struct TopicCase {
    const char* topic;
    bool valid;
    const char* bench;
    LabTopic::Kind kind;
    int slot;
};

class LabTopicParse : public ::testing::TestWithParam<TopicCase> {};

TEST_P(LabTopicParse, TakesOnlyVersionOneTopicsOfValidBenches) {
    const TopicCase& c = GetParam();
    const auto parsed = LabTopic::parse(QString::fromUtf8(c.topic));
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(parsed->bench, QString::fromUtf8(c.bench));
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->slot, c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Topics, LabTopicParse,
    ::testing::Values(TopicCase{"momentrix/v1/b1/status", true, "b1", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/b1/sensor/3", true, "b1", LabTopic::Kind::Sensor, 3},
                      TopicCase{"momentrix/v1/b1/experiment", true, "b1", LabTopic::Kind::Experiment, -1},
                      TopicCase{"momentrix/v1/b.1_x-2/reading", true, "b.1_x-2", LabTopic::Kind::Reading, -1},
                      TopicCase{"momentrix/v1/b1/sensor/4", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/b1/sensor/", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/../experiment", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/.hidden/experiment", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1//experiment", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/b1/reading/extra", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v2/b1/reading", false, "", LabTopic::Kind::Status, -1},
                      TopicCase{"momentrix/v1/b 1/reading", false, "", LabTopic::Kind::Status, -1}));

} // namespace

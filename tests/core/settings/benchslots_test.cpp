// The several-sensor settings: what a file gives, what it cannot spoil, and where they are kept.
#include "core/settings/benchslots.h"

#include <gtest/gtest.h>

#include "support/temphome.h"

namespace {

// The helpers handle the raw bytes of Settings.INI and bypass the functions under test, so a test
// can plant any content and see exactly what a write left behind.
class BenchSlotsTest : public CTempHomeTest {
protected:
    void writeSettings(const QByteArray& bytes) { home.write(QStringLiteral("Settings.INI"), bytes); }
    QByteArray settings() const { return home.read(QStringLiteral("Settings.INI")); }
};

} // namespace

TEST_F(BenchSlotsTest, WithoutAFileTheBenchHasOneSensorAndStopsAllOnALoss) {
    EXPECT_EQ(ReadSensorCount(), 1);
    EXPECT_EQ(ReadDerivedPair(), (SSlotPair{0, 1}));
    EXPECT_TRUE(ReadStopAllOnLoss());
}

// There is no clamping: 5 gives 1, not 4. Empty text, text that is no whole number such as 3.5,
// and a number too long for an int end the same way.
TEST_F(BenchSlotsTest, SensorCountOutsideOneToFourReadsAsOne) {
    const struct {
        const char* value;
        int count;
    } cases[] = {{"1", 1},  {"2", 2}, {"4", 4}, {"0", 1},   {"5", 1},
                 {"-2", 1}, {"", 1},  {"x", 1}, {"3.5", 1}, {"99999999999999999999", 1}};
    for (const auto& c : cases) {
        writeSettings(QByteArray("[Setup]\r\nSENSOR_COUNT=") + c.value + "\r\n");
        EXPECT_EQ(ReadSensorCount(), c.count) << c.value;
    }
}

// The file counts slots from 1 and the code from 0, so INPUT_SLOT=3 with OUTPUT_SLOT=1 reads as
// {2, 0}. The pair stands or falls as a whole: OUTPUT_SLOT=3 alone does not give {0, 2}, because
// one missing, unreadable or out-of-range half puts both back to {0, 1}.
TEST_F(BenchSlotsTest, APairThatIsNotTwoDifferentSlotsReadsAsOneAndTwo) {
    const struct {
        const char* lines;
        SSlotPair pair;
    } cases[] = {
        {"INPUT_SLOT=3\r\nOUTPUT_SLOT=1\r\n", {2, 0}},
        {"INPUT_SLOT=4\r\nOUTPUT_SLOT=2\r\n", {3, 1}},
        {"INPUT_SLOT=2\r\nOUTPUT_SLOT=2\r\n", {0, 1}},
        {"INPUT_SLOT=2\r\n", {0, 1}},
        {"OUTPUT_SLOT=3\r\n", {0, 1}},
        {"INPUT_SLOT=0\r\nOUTPUT_SLOT=2\r\n", {0, 1}},
        {"INPUT_SLOT=1\r\nOUTPUT_SLOT=5\r\n", {0, 1}},
        {"INPUT_SLOT=abc\r\nOUTPUT_SLOT=2\r\n", {0, 1}},
        {"INPUT_SLOT=-1\r\nOUTPUT_SLOT=-2\r\n", {0, 1}},
    };
    for (const auto& c : cases) {
        writeSettings(QByteArray("[Setup]\r\n") + c.lines);
        EXPECT_EQ(ReadDerivedPair(), c.pair) << c.lines;
    }
}

TEST_F(BenchSlotsTest, WritesKeepTheirSectionsAndOtherLines) {
    writeSettings("[Setup]\r\nPORT1=7\r\n[Options]\r\nRECONNECT=1\r\n");
    WriteSensorCount(3);
    WriteDerivedPair({2, 0});
    WriteStopAllOnLoss(false);
    EXPECT_EQ(ReadSensorCount(), 3);
    EXPECT_EQ(ReadDerivedPair(), (SSlotPair{2, 0}));
    EXPECT_FALSE(ReadStopAllOnLoss());
    const QByteArray text = settings();
    EXPECT_TRUE(text.contains("PORT1=7\r\n"));
    EXPECT_TRUE(text.contains("RECONNECT=1\r\n"));
    EXPECT_TRUE(text.contains("SENSOR_COUNT=3\r\n"));
    EXPECT_TRUE(text.contains("INPUT_SLOT=3\r\nOUTPUT_SLOT=1\r\n"));
    EXPECT_TRUE(text.contains("STOP_ALL_ON_LOSS=0\r\n"));
    // The count belongs to [Setup] and the loss setting to [Options], which the positions in the
    // text show. indexOf gives -1 for absent text, so the contains checks above must come first
    // for these comparisons to mean anything.
    EXPECT_LT(text.indexOf("SENSOR_COUNT"), text.indexOf("[Options]"));
    EXPECT_GT(text.indexOf("STOP_ALL_ON_LOSS"), text.indexOf("[Options]"));
}

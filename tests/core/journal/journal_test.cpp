// The experiment journal: its format, the writer thread and reading back what a crash left.
#include "core/journal/journalfile.h"
#include "core/journal/journalformat.h"
#include "core/journal/journalwriter.h"
#include "core/sensors/sensorparams.h"
#include "support/temphome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A version 1 header, since only the first sensor is filled in. The titles cover a non-ASCII one,
// an empty one and a one-letter one, so a round trip has to keep both the bytes and the lengths. A
// start time of 46000.5 counts days: the whole part is 9 December 2025 and the half is noon, which
// the aside names further down depend on.
SJournalHeader SampleHeader() {
    SJournalHeader header;
    header.start.StartTime = 46000.5;
    header.start.Version = 1;
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.SensorID = 12345;
    sensor.RatedValue = 2000;
    header.sensor = sensor;
    header.options = {0.2f, 3, false};
    header.titles = {QStringLiteral("Стенд А"), QStringLiteral("Sensor 2"), QString(), QStringLiteral("x")};
    return header;
}

// Each value is derived from the index alone, so Readings(5) followed by Readings(7, 5) equals
// Readings(12), and blocks encoded apart can be compared with one continuous list. For i = 3 the
// reading is time 0.6, then 13, 300 and 1497, in slot 1; the slots alternate with the parity of i.
std::vector<SJournalReading> Readings(int n, int from = 0) {
    std::vector<SJournalReading> readings;
    for (int i = from; i < from + n; ++i)
        readings.push_back({0.2 * i, 10.0f + i, 100.0f * i, 1500.0f - i, static_cast<std::uint8_t>(i % 2)});
    return readings;
}

// A journal as a crash leaves it: header (not closed) and blocks of the given sizes.
std::vector<char> JournalBytes(const std::vector<int>& blockSizes,
                               std::vector<SJournalReading>* all = nullptr) {
    // The closed mark is not set in this header, so what is built here counts as unfinished until
    // a test sets the byte at kClosedOffset.
    const auto header = SampleHeader().encode();
    std::vector<char> bytes(header.begin(), header.end());
    // The checksums form a chain: each block is encoded with the checksum of the one before it and
    // hands back its own for the next, starting from 0. Together with the sequence number b, this
    // ties a block to its place in the file.
    std::uint32_t crc = 0;
    int from = 0;
    for (std::size_t b = 0; b < blockSizes.size(); ++b) {
        // The offset carries on where the last block ended, so sizes {5, 7, 4} give readings 0 to
        // 4, 5 to 11 and 12 to 15 with no gap or repeat.
        const auto readings = Readings(blockSizes[b], from);
        from += blockSizes[b];
        if (all)
            all->insert(all->end(), readings.begin(), readings.end());
        const auto block = EncodeJournalBlock(static_cast<std::uint32_t>(b), readings, crc, crc);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// The span only points into the vector, so the vector has to outlive it and must not be resized
// while the span is in use.
std::span<const char> Span(const std::vector<char>& bytes) {
    return {bytes.data(), bytes.size()};
}

} // namespace

// Encodes and decodes one header, then alters it byte by byte. The closed mark has to stay out of
// the checksum because closing changes that byte in a header already on disk; if it were covered,
// a journal marked that way would no longer decode.
TEST(JournalFormat, HeaderKeepsEverythingAndTheClosedMarkIsOutsideTheChecksum) {
    auto bytes = SampleHeader().encode();
    auto decoded = SJournalHeader::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->closed);
    EXPECT_EQ(decoded->start.StartTime, 46000.5);
    ASSERT_TRUE(decoded->sensor);
    // Both sides come from separate SampleHeader() calls, which works because the function returns
    // the same values each time.
    EXPECT_EQ(*decoded->sensor, *SampleHeader().sensor);
    EXPECT_EQ(decoded->titles, SampleHeader().titles);
    EXPECT_FLOAT_EQ(decoded->options.PeriodMomentSec, 0.2f);
    EXPECT_EQ(decoded->options.TypeFilter, 3);
    EXPECT_FALSE(decoded->options.NegativePower);

    bytes[SJournalHeader::kClosedOffset] = 1; // what closing rewrites in place
    decoded = SJournalHeader::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->closed);

    bytes[100] ^= 0x10; // anything else breaks the checksum
    EXPECT_FALSE(SJournalHeader::decode(bytes));
}

// Three inputs that must give no journal at all, rather than a journal without readings: nothing,
// plain text, and a good journal cut one byte short of a full header. The last one requires the
// length to be checked before the header is decoded.
TEST(JournalFormat, NotAJournalIsRefused) {
    EXPECT_FALSE(ParseJournal({}));
    const std::vector<char> text(500, 'a');
    EXPECT_FALSE(ParseJournal(Span(text)));
    auto bytes = JournalBytes({3});
    bytes.resize(SJournalHeader::kSize - 1);
    EXPECT_FALSE(ParseJournal(Span(bytes)));
}

// A power cut can end the file at any byte of the block being written: every whole block before it
// comes back, nothing of the torn one, and nothing crashes.
TEST(JournalFormat, ACutAtEveryOffsetOfTheLastBlockKeepsTheWholeBlocksBeforeIt) {
    std::vector<SJournalReading> all;
    const auto full = JournalBytes({5, 7, 4}, &all);
    // The size of the last block is worked out from the format: its block header plus 4 readings.
    // Subtracting it from the full length gives the offset where the third block starts.
    const std::size_t lastBlock = SJournalBlockHeader::kSize + 4 * SJournalReading::kSize;
    const std::size_t lastStart = full.size() - lastBlock;
    // The first cut falls exactly between two blocks, so nothing is dropped there. The final one
    // leaves out only the last byte of the file, which still costs the whole third block.
    for (std::size_t cut = lastStart; cut < full.size(); ++cut) {
        const std::vector<char> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto contents = ParseJournal(Span(bytes));
        ASSERT_TRUE(contents) << cut;
        EXPECT_EQ(contents->blocks, 2u) << cut;
        // 12 is 5 + 7, the readings of the two whole blocks. It is an ASSERT because the
        // comparison below walks this many entries of all, which holds 16; the first 12 must
        // match.
        ASSERT_EQ(contents->readings.size(), 12u) << cut;
        EXPECT_TRUE(std::equal(contents->readings.begin(), contents->readings.end(), all.begin())) << cut;
        // The bytes of the torn block are counted, not silently ignored: a cut 10 bytes into it
        // must report 10.
        EXPECT_EQ(contents->droppedBytes, cut - lastStart) << cut;
    }
    const auto whole = ParseJournal(Span(full));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->readings, all);
    EXPECT_EQ(whole->droppedBytes, 0u);
}

// Changes one byte in the second of three blocks, once in each part of the block. The third block
// stays intact, yet its 4 readings must not come back: reading ends at the first block that does
// not check out, so a result is an unbroken run from the start.
TEST(JournalFormat, ADamagedBlockEndsTheJournalThere) {
    struct Case {
        const char* what;
        std::size_t offsetInSecondBlock;
    };
    // The offsets count from the start of the block: its header fields lie 4 bytes apart, and 30
    // is meant to land in the readings behind them.
    const Case cases[] = {{"magic", 0}, {"sequence", 4}, {"count", 8}, {"checksum", 12}, {"a reading", 30}};
    for (const Case& c : cases) {
        auto bytes = JournalBytes({5, 7, 4});
        // The second block begins after the file header and the whole first block, which is a
        // block header and 5 readings.
        const std::size_t second =
            SJournalHeader::kSize + SJournalBlockHeader::kSize + 5 * SJournalReading::kSize;
        // XOR with a nonzero value changes the byte whatever it held, so no case can leave the
        // block as it was by chance.
        bytes[second + c.offsetInSecondBlock] ^= 0x5a;
        const auto contents = ParseJournal(Span(bytes));
        ASSERT_TRUE(contents) << c.what;
        EXPECT_EQ(contents->readings.size(), 5u) << c.what;
        EXPECT_EQ(contents->blocks, 1u) << c.what;
    }
}

// Overwrites two bytes of the first block's count, so that it claims far more than the 2 readings
// present. The count has to be compared with the bytes left before anything is read or reserved by
// it. The header is still good, so the result is a journal without readings, not a refusal.
TEST(JournalFormat, AHugeCountIsCheckedAgainstTheBytesThere) {
    auto bytes = JournalBytes({2});
    bytes[SJournalHeader::kSize + 8] = '\xff';
    bytes[SJournalHeader::kSize + 9] = '\xff';
    const auto contents = ParseJournal(Span(bytes));
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->readings.empty());
}

// The fixture supplies home, a temporary directory in which these tests create, plant and read
// their files.
class JournalWriterTest : public CTempHomeTest {};

TEST_F(JournalWriterTest, WritesBlocksAsReadingsArriveAndMarksTheJournalClosed) {
    const QString path = home.file(QStringLiteral("journal.tzj"));
    // The empty third argument leaves out the failure callback, and 20ms is the writer's interval,
    // kept short so that the test does not wait long for each block.
    auto writer = CJournalWriter::Create(path, SampleHeader(), {}, 20ms);
    ASSERT_TRUE(writer) << qPrintable(writer.error());
    const auto readings = Readings(30);
    // Ten at a time, each ten written before the next arrive: several blocks.
    const auto waitWritten = [&](std::size_t count) {
        // The long deadline is there for a loaded machine; a writer that never writes makes the
        // test fail instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while ((*writer)->written() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return (*writer)->written() >= count;
    };
    for (std::size_t i = 0; i < readings.size(); ++i) {
        (*writer)->append(readings[i]);
        // Waits after readings 10 and 20 but not after the last ten, so some readings may still be
        // unwritten when close() is called and it has to bring them to disk.
        if (i % 10 == 9 && i + 1 < readings.size()) {
            ASSERT_TRUE(waitWritten(i + 1));
        }
    }
    // Before the close the journal is readable and still open, as after a crash.
    ASSERT_TRUE(waitWritten(20));
    auto midway = ReadJournalFile(path);
    ASSERT_TRUE(midway) << qPrintable(midway.error());
    EXPECT_FALSE(midway->header.closed);
    // At least 20 and not exactly 20: the writer thread may already have written some of the last
    // ten by the time the file is read.
    EXPECT_GE(midway->readings.size(), 20u);

    EXPECT_TRUE((*writer)->close());
    const auto done = ReadJournalFile(path);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->header.closed);
    EXPECT_EQ(done->readings, readings);
    // How many blocks there are depends on how the thread's rounds fall against the appends, so
    // only the readings and their order are compared exactly.
    EXPECT_GE(done->blocks, 1u);
    EXPECT_EQ(done->droppedBytes, 0u);
}

TEST_F(JournalWriterTest, AFullDiskStopsTheJournalAndSaysSoOnce) {
    // A file-size limit makes the disk "full" after the header and a few blocks.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, which is what lets the
    // process raise the soft one again at the end. The limit holds for the whole process, the
    // writer thread included.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = SJournalHeader::kSize + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    // Atomic because the callback may run on the writer's thread while the test reads the count.
    std::atomic<int> failures{0};
    const QString path = home.file(QStringLiteral("journal.tzj"));
    auto writer = CJournalWriter::Create(
        path, SampleHeader(), [&](const QString&) { ++failures; }, 10ms);
    ASSERT_TRUE(writer);
    // The first block must reach the disk before the rest arrives: a loaded machine could
    // otherwise gather every reading into one block too big for the room left.
    for (const SJournalReading& r : Readings(10))
        (*writer)->append(r);
    // Waits up to 30 seconds (3000 times 10 ms) for the file to grow past its header, the sign
    // that the first block has arrived.
    for (int i = 0; i < 3000 && QFileInfo(path).size() <= qint64(SJournalHeader::kSize); ++i)
        std::this_thread::sleep_for(10ms);
    // Each round waits until its readings are written or the journal has stopped.
    for (int round = 1; round < 20; ++round) {
        // Round 1 appends readings 10 to 19 and waits for a total of 20, round 2 for 30, and so
        // on. Once the journal has failed the wait ends at once, so the remaining rounds only keep
        // appending to a stopped journal.
        for (const SJournalReading& r : Readings(10, round * 10))
            (*writer)->append(r);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while ((*writer)->written() < static_cast<std::size_t>(10 * (round + 1)) && !(*writer)->failed() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }
    for (int i = 0; i < 3000 && !(*writer)->failed(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE((*writer)->failed());
    (*writer)->append(Readings(1).front()); // taken and dropped, no crash
    // The close runs while the limit still holds, so it cannot write the rest and must report
    // failure. Only afterwards is the limit restored.
    const CStatus closed = (*writer)->close();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(closed);
    // Many rounds and the close come after the disk fills, yet the callback must have run once,
    // not once per attempt.
    EXPECT_EQ(failures.load(), 1);
    // What reached the disk before it filled up is still a journal.
    const auto contents = ReadJournalFile(path);
    ASSERT_TRUE(contents);
    EXPECT_GT(contents->readings.size(), 0u);
    // A close that could not write everything must not set the mark, or the journal would pass for
    // finished with readings absent from it.
    EXPECT_FALSE(contents->header.closed);
}

// Something other than a plain file at the journal's path must make Create fail. The link case
// also checks the file it leads to: a refusal that came only after opening and truncating the
// target would already have destroyed its contents.
TEST_F(JournalWriterTest, APlantedLinkOrFifoIsRefused) {
    const QString target = home.file(QStringLiteral("elsewhere.txt"));
    home.write(QStringLiteral("elsewhere.txt"), "keep me");
    const QString link = home.file(QStringLiteral("journal.tzj"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    auto writer = CJournalWriter::Create(link, SampleHeader());
    EXPECT_FALSE(writer);
    EXPECT_EQ(home.read(QStringLiteral("elsewhere.txt")), "keep me");

    const QString fifo = home.file(QStringLiteral("fifo.tzj"));
    // Opening a FIFO normally blocks until the other end is opened too. Nobody opens it here, so a
    // plain open for writing or for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(CJournalWriter::Create(fifo, SampleHeader())); // returns at once, no reader needed
    EXPECT_FALSE(ReadJournalFile(fifo));
}

// Turns four readings into chart series, where a quantity's base index plus the slot selects the
// series. Slot 0 receives readings 0 and 2, slot 1 receives 1 and 3.
TEST_F(JournalWriterTest, TheExperimentOfAJournalIsWhatTheChartHeld) {
    SJournalContents journal;
    journal.header = SampleHeader();
    journal.readings = Readings(4);
    const SExperimentData data = ExperimentFromJournal(journal);
    EXPECT_EQ(data.header.StartTime, 46000.5);
    EXPECT_EQ(data.header.Version, 1);
    ASSERT_TRUE(data.sensor);
    EXPECT_EQ(data.sensor->SensorID, 12345u);
    EXPECT_EQ(data.series[0].title, QStringLiteral("Стенд А"));
    // Slots 0 and 1 alternate.
    ASSERT_EQ(data.series[ChartSeries::kTorque + 0].count(), 2u);
    ASSERT_EQ(data.series[ChartSeries::kTorque + 1].count(), 2u);
    // The second point of slot 1 is reading 3, with torque 10 + 3 = 13. In the same way the second
    // point of slot 0 is reading 2, with power 100 * 2 = 200, and the first point of slot 1 is
    // reading 1, at 0.2 s.
    EXPECT_FLOAT_EQ(data.series[ChartSeries::kTorque + 1].y(1), 13.0f);
    EXPECT_FLOAT_EQ(data.series[ChartSeries::kPower + 0].y(1), 200.0f);
    EXPECT_FLOAT_EQ(data.series[ChartSeries::kSpeed + 1].x(0), 0.2f);
    EXPECT_TRUE(data.series[ChartSeries::kTorque + 2].empty());
}

// The name is built from the start time, 46000.5 being noon on 9 December 2025. The function only
// picks a free name and does not create the file, so the test has to write one itself before the
// second call has to move on to the suffix -2.
TEST_F(JournalWriterTest, AsideNamesNeverReplaceAnEarlierOne) {
    const QString path = home.file(QStringLiteral("journal.tzj"));
    const QString first = JournalAsideName(path, 46000.5);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/journal-20251209-120000.tzj"))) << qPrintable(first);
    home.write(QFileInfo(first).fileName(), "x");
    const QString second = JournalAsideName(path, 46000.5);
    EXPECT_TRUE(second.endsWith(QStringLiteral("/journal-20251209-120000-2.tzj"))) << qPrintable(second);
}

// The seed journals of the fuzz corpus are written by hand from the documented layout.
TEST(JournalFormat, TheDocumentedLayoutReadsBack) {
    QFile file(SourceDir() + QStringLiteral("/fuzz/corpus/journal_reader/three_blocks.tzj"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These bytes do not come from the encoder used by the other tests. A mistake shared by
    // encoder and decoder would cancel out in a round trip, but shows here.
    const auto contents =
        ParseJournal(std::span<const char>(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->blocks, 3u);
    ASSERT_EQ(contents->readings.size(), 12u);
    EXPECT_EQ(contents->readings[5], (SJournalReading{0.2 * 5, 11.0f, 100.0f, 1500.0f, 1}));
    EXPECT_EQ(contents->header.titles[0], QStringLiteral("Sensor"));
    EXPECT_FALSE(contents->header.sensor);
}

namespace {

// Copies the bytes, with the length given explicitly: a journal contains zero bytes, and without
// the length the array would end at the first of them.
QByteArray Bytes(const std::vector<char>& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A file-size limit stands for a full disk: writes past it fail with EFBIG, as a full disk fails
// with ENOSPC. Raising it again is space coming back.
class FileSizeLimit {
public:
    // SIGXFSZ kills the process by default when a write crosses the limit. Ignoring it makes the
    // write return an error instead, which is what the writer has to cope with. The old limit must
    // be saved before set() runs, since set() builds on it.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        set(bytes);
    }
    // Restores the limit even when a failed ASSERT returns from the test early; otherwise the low
    // limit would stay in force for the tests that follow.
    ~FileSizeLimit() { lift(); }
    // A copy would restore the limit when it was destroyed, while the original was still meant to
    // hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set(rlim_t bytes) {
        // Starts from the saved limit and not the current one, so the hard limit is carried over
        // unchanged.
        rlimit small = m_old;
        small.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Puts back the same saved value each time, so a test may lift the limit midway and the
    // destructor can do it again without effect.
    void lift() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

template <class Condition>
bool WaitUntil(Condition condition) {
    // Polls for about 60 seconds (6000 times 10 ms) and returns as soon as the condition holds.
    // The check after the loop covers a condition that became true during the last sleep.
    for (int i = 0; i < 6000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

} // namespace

TEST_F(JournalWriterTest, OnlyCloseMarksTheJournalFinishedAStopOrTheEndLeaveItRecoverable) {
    const QString path = home.file(QStringLiteral("journal.tzj"));
    const auto readings = Readings(12);
    // The first pass ends the writer with stop(), the second only by destroying it. Both must
    // flush all 12 readings and leave the mark unset. The second pass creates its journal over the
    // first one's file, and finding 12 readings, not 24, shows that Create starts afresh.
    for (const bool destroyOnly : {false, true}) {
        {
            // The inner scope destroys the writer before the file is read, so in the second pass
            // the destructor has done its flushing by then.
            auto writer = CJournalWriter::Create(path, SampleHeader(), {}, 20ms);
            ASSERT_TRUE(writer) << qPrintable(writer.error());
            for (const SJournalReading& r : readings)
                (*writer)->append(r);
            if (!destroyOnly) {
                EXPECT_TRUE((*writer)->stop());
                EXPECT_TRUE((*writer)->stop());             // twice is harmless
                (*writer)->append(Readings(1, 50).front()); // after the stop: dropped
            }
        }
        const auto left = ReadJournalFile(path);
        ASSERT_TRUE(left) << destroyOnly;
        EXPECT_FALSE(left->header.closed) << destroyOnly;
        EXPECT_EQ(left->readings, readings) << destroyOnly;
        EXPECT_EQ(PeekJournal(path).state, JournalState::Unfinished) << destroyOnly;
    }
    auto writer = CJournalWriter::Create(path, SampleHeader(), {}, 20ms);
    ASSERT_TRUE(writer);
    (*writer)->append(readings.front());
    ASSERT_TRUE((*writer)->stop());
    EXPECT_TRUE((*writer)->close()); // marks after a stop too
    EXPECT_EQ(PeekJournal(path).state, JournalState::Finished);
}

// Puts different contents at the journal's path and checks how each is classed. None means there
// is nothing to recover, while Unreadable means something is there that this code cannot read.
TEST_F(JournalWriterTest, APeekTellsWhatIsAtTheJournalsPlace) {
    std::vector<char> finished = JournalBytes({3});
    finished[SJournalHeader::kClosedOffset] = 1;
    std::vector<char> laterVersion = JournalBytes({3});
    // Byte 4 of the header holds the version. Since 2 is set by hand on a header encoded as
    // version 1, the checksum no longer matches either.
    laterVersion[4] = 2;
    std::vector<char> crcOff = JournalBytes({3, 4});
    crcOff[100] ^= 0x01; // inside the header, good blocks behind it
    const auto headerOnly = SampleHeader().encode();
    struct Case {
        const char* what;
        QByteArray bytes;
        JournalState state;
    };
    const Case cases[] = {
        {"unfinished", Bytes(JournalBytes({3})), JournalState::Unfinished},
        {"finished", Bytes(finished), JournalState::Finished},
        {"a later version", Bytes(laterVersion), JournalState::Unreadable},
        {"header checksum off", Bytes(crcOff), JournalState::Unreadable},
        {"cut inside its header", QByteArray("MXJ1\x01", 5), JournalState::None},
        {"a header and no reading", QByteArray(headerOnly.data(), headerOnly.size()), JournalState::None},
    };
    const QString path = home.file(QStringLiteral("journal.tzj"));
    for (const Case& c : cases) {
        home.write(QStringLiteral("journal.tzj"), c.bytes);
        const SJournalPeek peek = PeekJournal(path);
        EXPECT_EQ(peek.state, c.state) << c.what;
        if (c.state == JournalState::Unfinished) {
            // A readable header supplies the start time itself.
            EXPECT_EQ(peek.startTime, 46000.5);
        }
        if (c.state == JournalState::Unreadable) {
            // With an unreadable header the start time has to come from elsewhere. Day 40000 lies
            // in mid-2009, so a freshly written file is well above it, whereas a zero or unset
            // time would fail.
            EXPECT_GT(peek.startTime, 40000.0) << c.what; // the file's time
        }
    }
    QFile::remove(path);
    EXPECT_EQ(PeekJournal(path).state, JournalState::None);
    home.write(QStringLiteral("real.tzj"), Bytes(JournalBytes({3})));
    // The relative target resolves against the link's own directory and leads to a good unfinished
    // journal. Following the link would therefore give Unfinished, so None can only mean that it
    // was not followed.
    ASSERT_EQ(::symlink("real.tzj", QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(PeekJournal(path).state, JournalState::None); // a link is not followed
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(PeekJournal(path).state, JournalState::None); // returns at once
}

// A link planted at the aside name, dangling or to a file elsewhere, is a taken name: the journal
// goes to the next free one, the link stays as it was and nothing is written where it leads.
TEST_F(JournalWriterTest, MovingAsideNeverFollowsOrReplacesWhatIsThere) {
    const QString path = home.file(QStringLiteral("journal.tzj"));
    const QByteArray journal = Bytes(JournalBytes({3}));
    // A second directory, so that emptying home between the cases cannot touch the place the link
    // points to.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("outside.tzj"));
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* expected;
    };
    const Case cases[] = {
        {"a dangling link",
         [&] {
             ASSERT_EQ(
                 ::symlink(
                     QFile::encodeName(outside).constData(),
                     QFile::encodeName(home.file(QStringLiteral("journal-20251209-120000.tzj"))).constData()),
                 0);
         },
         "journal-20251209-120000-2.tzj"},
        {"a recovered data file of that name",
         [&] { home.write(QStringLiteral("journal-20251209-120000.tzu"), "data"); },
         "journal-20251209-120000-2.tzj"},
        {"nothing", [] {}, "journal-20251209-120000.tzj"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty directory, or names left by the one before would count as
        // taken. The System filter is needed for the dangling link, which QDir does not list among
        // ordinary files; QFile::remove deletes the link itself.
        for (const QString& name : QDir(home.dir()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(home.file(name));
        c.plant();
        home.write(QStringLiteral("journal.tzj"), journal);
        const CExpected<QString> aside = MoveJournalAside(path, 46000.5);
        ASSERT_TRUE(aside) << c.what << ": " << qPrintable(aside.error());
        // The .tzu case shows that a name is taken as soon as its stem is, even with another
        // extension; the journal then gets the suffix -2.
        EXPECT_EQ(QFileInfo(*aside).fileName(), QString::fromLatin1(c.expected)) << c.what;
        EXPECT_EQ(home.read(QFileInfo(*aside).fileName()), journal) << c.what;
        // The journal was moved and not copied: the original path is free again for the next one.
        EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(outside)) << c.what;
    }
}

TEST_F(JournalWriterTest, AFullDiskKeepsTheUnwrittenReadingsAndTheJournalCatchesUpWhenSpaceReturns) {
    FileSizeLimit limit(SJournalHeader::kSize + 1000);
    std::atomic<int> failures{0};
    std::atomic<int> resumes{0};
    const QString path = home.file(QStringLiteral("journal.tzj"));
    // The callback before the interval reports a failure, the one after it reports that writing
    // has resumed.
    auto writer = CJournalWriter::Create(
        path, SampleHeader(), [&](const QString&) { ++failures; }, 10ms, [&] { ++resumes; });
    ASSERT_TRUE(writer);
    const auto readings = Readings(300);
    for (std::size_t i = 0; i < 10; ++i)
        (*writer)->append(readings[i]);
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->written() == 10; }));
    // Far more than the room left: the block is torn at the limit.
    for (std::size_t i = 10; i < 200; ++i)
        (*writer)->append(readings[i]);
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->failed(); }));
    // Appended while the journal is in its failed state. These 100 have to be held in memory
    // together with what could not be written before.
    for (std::size_t i = 200; i < readings.size(); ++i)
        (*writer)->append(readings[i]);
    // While the disk is full a crash still finds what was written before, and no torn block.
    const auto meanwhile = ReadJournalFile(path);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->readings.size(), 10u);

    limit.lift();
    // No append or other call follows the lifting of the limit, so the writer has to retry by
    // itself for the count to reach 300.
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->written() == readings.size(); }));
    EXPECT_FALSE((*writer)->failed());
    EXPECT_TRUE((*writer)->close());
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(resumes.load(), 1);
    // Nothing was given up: 300 readings stay within what the writer holds back while the disk is
    // full.
    EXPECT_EQ((*writer)->dropped(), 0u);
    const auto contents = ReadJournalFile(path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->readings, readings);
    // Zero dropped bytes means that no remains of the torn block are left between or behind the
    // good ones; they would have ended the reading early.
    EXPECT_EQ(contents->droppedBytes, 0u);
    EXPECT_TRUE(contents->header.closed);
}

// A stop while the disk is full leaves the journal as a crash would, with what reached the disk; the
// close that finishes it (the experiment was saved meanwhile) tries once more and catches up.
TEST_F(JournalWriterTest, AStopWhileTheDiskIsFullLeavesTheRestToTheCloseThatFinishesTheJournal) {
    FileSizeLimit limit(SJournalHeader::kSize + 1000);
    std::atomic<int> failures{0};
    std::atomic<int> resumes{0};
    const QString path = home.file(QStringLiteral("journal.tzj"));
    auto writer = CJournalWriter::Create(
        path, SampleHeader(), [&](const QString&) { ++failures; }, 10ms, [&] { ++resumes; });
    ASSERT_TRUE(writer);
    const auto readings = Readings(200);
    for (std::size_t i = 0; i < 10; ++i)
        (*writer)->append(readings[i]);
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->written() == 10; }));
    for (std::size_t i = 10; i < readings.size(); ++i)
        (*writer)->append(readings[i]);
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->failed(); }));
    // The stop reports failure because 190 readings are still unwritten, and the file keeps just
    // the first 10. The writer object must live on, since it holds the rest for the close below.
    EXPECT_FALSE((*writer)->stop());
    const auto stopped = ReadJournalFile(path);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->readings.size(), 10u);
    EXPECT_FALSE(stopped->header.closed);

    limit.lift();
    // Lifting the limit first is what lets this last attempt succeed. The close writes the held
    // readings, clears the failed state, reports the resumption once and only then may leave the
    // mark set.
    EXPECT_TRUE((*writer)->close());
    EXPECT_FALSE((*writer)->failed());
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(resumes.load(), 1);
    const auto contents = ReadJournalFile(path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->readings, readings);
    EXPECT_EQ(contents->droppedBytes, 0u);
    EXPECT_TRUE(contents->header.closed);
}

TEST_F(JournalWriterTest, ADiskFullFromTheStartKeepsAtMostTheBoundAndLeavesTheRestOut) {
    FileSizeLimit limit(100); // not even the header fits
    std::atomic<int> failures{0};
    const QString path = home.file(QStringLiteral("journal.tzj"));
    auto writer = CJournalWriter::Create(
        path, SampleHeader(), [&](const QString&) { ++failures; }, 10ms);
    // Creation succeeds although the header cannot be written; the full disk shows only through
    // failed() and the callback.
    ASSERT_TRUE(writer);
    // Waiting for the failure before appending makes the count exact: nothing can leave the queue
    // while the disk is full, so precisely the 7 readings beyond kMaxUnwritten are dropped.
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->failed(); }));
    const std::size_t extra = 7;
    // Times start at 0.1 and not at 0, so the n-th reading has time 0.1 * n and the last one kept
    // can be recognised by its time alone.
    for (std::size_t i = 0; i < CJournalWriter::kMaxUnwritten + extra; ++i)
        (*writer)->append({0.1 * static_cast<double>(i + 1), static_cast<float>(i % 1000), 1.0f, 2.0f, 0});
    EXPECT_EQ((*writer)->dropped(), extra);

    limit.lift();
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->written() == CJournalWriter::kMaxUnwritten; }));
    EXPECT_TRUE((*writer)->close());
    EXPECT_EQ(failures.load(), 1);
    const auto contents = ReadJournalFile(path);
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->readings.size(), CJournalWriter::kMaxUnwritten);
    // The oldest are kept: the journal is one unbroken run from its start.
    EXPECT_DOUBLE_EQ(contents->readings.back().time,
                     0.1 * static_cast<double>(CJournalWriter::kMaxUnwritten));
    EXPECT_TRUE(contents->header.closed);
}

// A long run's journal reads back whole and in order: eight hours of four slots at 0.2 s averaging
// (57,600 blocks of 4) and 200,000 one-reading blocks. (The time it takes: bench/journal.cpp.)
TEST(JournalFormat, LongJournalsReadBackWholeAndInOrder) {
    // That makes 230,400 readings in the first case and 200,000 in the second, where each reading
    // carries its own block header and link in the checksum chain.
    for (const auto& [blocks, perBlock] : {std::pair{57600, 4}, std::pair{200000, 1}}) {
        std::vector<SJournalReading> all;
        const std::vector<int> sizes(static_cast<std::size_t>(blocks), perBlock);
        const auto bytes = JournalBytes(sizes, &all);
        const auto contents = ParseJournal(bytes);
        ASSERT_TRUE(contents) << blocks;
        EXPECT_EQ(contents->blocks, static_cast<std::size_t>(blocks));
        EXPECT_EQ(contents->droppedBytes, 0u);
        EXPECT_EQ(contents->readings, all) << blocks;
    }
}

namespace {

// A gearbox bench: slot 1's record and the pair follow the header (version 2).
SJournalHeader TwoSensorHeader() {
    SJournalHeader header = SampleHeader();
    SSensorInfo output;
    CSensorParams::SetDefaults(output);
    output.SensorID = 12346;
    // The header's sensor field belongs to slot 0, so the first entry of moreSensors is slot 1.
    header.moreSensors[0] = output;
    header.pair = SSlotPair{0, 1};
    return header;
}

std::vector<char> TwoSensorJournal(const std::vector<SJournalReading>& readings) {
    // The order in the file is header, slot records, blocks. The first block starts its checksum
    // chain from 0 just as in a journal without records, so the records are not part of that
    // chain.
    const SJournalHeader header = TwoSensorHeader();
    const auto head = header.encode();
    std::vector<char> bytes(head.begin(), head.end());
    const std::vector<char> records = header.encodeSlots();
    bytes.insert(bytes.end(), records.begin(), records.end());
    std::uint32_t crc = 0;
    const auto block = EncodeJournalBlock(0, readings, 0, crc);
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

} // namespace

TEST(JournalFormat, SeveralSensorsKeepTheirRecordsAndPairWhileOneSensorStaysVersionOne) {
    // One sensor: version 1, nothing after the header.
    EXPECT_FALSE(SampleHeader().holdsSlots());
    EXPECT_EQ(SampleHeader().encodedSize(), SJournalHeader::kSize);
    EXPECT_TRUE(SampleHeader().encodeSlots().empty());
    EXPECT_EQ(SampleHeader().encode()[4], 1);

    const auto readings = Readings(6);
    const std::vector<char> bytes = TwoSensorJournal(readings);
    // Byte 4 is the version. The version follows from what the header holds: adding a sensor or a
    // pair raises it to 2, and the test sets it nowhere.
    EXPECT_EQ(bytes[4], 2);
    const auto contents = ParseJournal(Span(bytes));
    ASSERT_TRUE(contents);
    // headerBytes is where the blocks begin. slotsSize() needs no header object, so the records
    // take the same space although only one of the further sensors is filled in here.
    EXPECT_EQ(contents->headerBytes, SJournalHeader::kSize + SJournalHeader::slotsSize());
    ASSERT_TRUE(contents->header.moreSensors[0]);
    EXPECT_EQ(contents->header.moreSensors[0]->SensorID, 12346u);
    EXPECT_FALSE(contents->header.moreSensors[1]);
    EXPECT_EQ(contents->header.pair, (SSlotPair{0, 1}));
    EXPECT_EQ(contents->readings, readings);
    EXPECT_EQ(contents->droppedBytes, 0u);

    // The recovered experiment holds both slots' records and the pair, so its exports derive.
    const SExperimentData data = ExperimentFromJournal(*contents);
    ASSERT_TRUE(data.sensorOf(1));
    EXPECT_EQ(data.sensorOf(1)->SensorID, 12346u);
    EXPECT_EQ(data.measuredPair(), (SSlotPair{0, 1}));
}

TEST(JournalFormat, DamagedOrCutSlotRecordsLoseOnlyTheRecords) {
    const auto readings = Readings(4);
    const std::vector<char> good = TwoSensorJournal(readings);
    // A damaged byte anywhere in the slot records or their checksum: the readings still count.
    for (std::size_t at = SJournalHeader::kSize; at < SJournalHeader::kSize + SJournalHeader::slotsSize();
         at += 37) {
        // A fresh copy each time, so that just one byte is wrong in each round.
        std::vector<char> bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        const auto contents = ParseJournal(Span(bytes));
        ASSERT_TRUE(contents) << at;
        EXPECT_FALSE(contents->header.moreSensors[0]) << at;
        EXPECT_FALSE(contents->header.pair) << at;
        EXPECT_EQ(contents->readings, readings) << at;
    }
    // Cut inside the slot records: a journal with nothing to read, every byte accounted for.
    for (std::size_t size = SJournalHeader::kSize; size < SJournalHeader::kSize + SJournalHeader::slotsSize();
         size += 29) {
        // The first size is a complete version 2 header with no record bytes at all. Whether the
        // partial records count as header or as dropped is left open; only the sum must equal the
        // size of the file.
        const auto contents = ParseJournal(Span(good).first(size));
        ASSERT_TRUE(contents) << size;
        EXPECT_TRUE(contents->readings.empty()) << size;
        EXPECT_EQ(contents->headerBytes + contents->droppedBytes, size) << size;
    }
}

TEST_F(JournalWriterTest, AJournalOfSeveralSensorsIsWrittenAndPeekedWithItsRecords) {
    const QString path = home.file(QStringLiteral("journal.tzj"));
    auto writer = CJournalWriter::Create(path, TwoSensorHeader(), {}, 20ms);
    ASSERT_TRUE(writer) << qPrintable(writer.error());
    // Waits for the header and the records to reach the disk before the first reading is appended,
    // so the peek below sees a file with no blocks.
    ASSERT_TRUE(WaitUntil(
        [&] { return QFileInfo(path).size() == static_cast<qint64>(TwoSensorHeader().encodedSize()); }));
    // The header and the records alone hold nothing to recover.
    EXPECT_EQ(PeekJournal(path).state, JournalState::None);
    const auto readings = Readings(5);
    for (const SJournalReading& r : readings)
        (*writer)->append(r);
    ASSERT_TRUE(WaitUntil([&] { return (*writer)->written() == readings.size(); }));
    // To see that there is a reading, the peek has to look for the first block behind the slot
    // records and not straight after the fixed header.
    EXPECT_EQ(PeekJournal(path).state, JournalState::Unfinished);
    ASSERT_TRUE((*writer)->close());
    EXPECT_EQ(PeekJournal(path).state, JournalState::Finished);
    const auto done = ReadJournalFile(path);
    ASSERT_TRUE(done) << qPrintable(done.error());
    // Marking the journal closed must leave the records readable as well, so the sensor and the
    // pair are checked again after the close.
    EXPECT_TRUE(done->header.closed);
    EXPECT_EQ(done->readings, readings);
    ASSERT_TRUE(done->header.moreSensors[0]);
    EXPECT_EQ(done->header.pair, (SSlotPair{0, 1}));
}

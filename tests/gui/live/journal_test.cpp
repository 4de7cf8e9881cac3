// The journal of the window's running experiment, and the recovery offered at the next start.
#include "core/journal/journalfile.h"
#include "core/journal/journalformat.h"
#include "core/sensors/sensorparams.h"
#include "core/session/journalkeeper.h"
#include "gui/main/journalpanel.h"
#include "gui/main/journalwiring.h"
#include "livefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <unistd.h>

#include <sys/resource.h>
#include "support/control.h"

namespace {

// A journal as a crash leaves it: not closed, `count` readings of slot 0 in blocks of five.
QByteArray CrashedJournal(int count, double start = 46000.5) {
    SJournalHeader header;
    header.start.StartTime = start;
    header.start.Version = 1;
    SSensorInfo sensor;
    CSensorParams::SetDefaults(sensor);
    sensor.SensorID = 12345;
    header.sensor = sensor;
    header.titles = {QStringLiteral("Стенд"), QStringLiteral("Sensor 2"), QStringLiteral("Sensor 3"),
                     QStringLiteral("Sensor 4")};
    const auto head = header.encode();
    QByteArray bytes(head.data(), static_cast<qsizetype>(head.size()));
    std::uint32_t crc = 0;
    for (int from = 0, block = 0; from < count; from += 5, ++block) {
        std::vector<SJournalReading> readings;
        for (int i = from; i < std::min(count, from + 5); ++i)
            readings.push_back({0.2 * (i + 1), 100.0f + i, 2000.0f + i, 1500.0f, 0});
        const auto encoded = EncodeJournalBlock(static_cast<std::uint32_t>(block), readings, crc, crc);
        bytes.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
    }
    return bytes;
}

// A long run as a crash leaves it: `blocks` blocks of one reading per slot for four slots (8 h at
// 0.2 s averaging is 57,600 blocks, 14.7 MB).
QByteArray LongCrashedJournal(int blocks) {
    SJournalHeader header;
    header.start.StartTime = 46000.5;
    header.start.Version = 1;
    const auto head = header.encode();
    QByteArray bytes(head.data(), static_cast<qsizetype>(head.size()));
    bytes.reserve(bytes.size() + qsizetype{blocks} * (16 + 4 * 24));
    std::uint32_t crc = 0;
    std::vector<SJournalReading> readings(4);
    for (int block = 0; block < blocks; ++block) {
        for (std::uint8_t slot = 0; slot < 4; ++slot)
            readings[slot] = {0.2 * (block + 1), static_cast<float>(block % 1000), 1.0f, 2.0f, slot};
        const auto encoded = EncodeJournalBlock(static_cast<std::uint32_t>(block), readings, crc, crc);
        bytes.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
    }
    return bytes;
}

class JournalTest : public LiveTest {
protected:
    QString journalPath() const { return home.file(QStringLiteral("journal.tzj")); }
};

} // namespace

TEST_F(JournalTest, AMeasurementIsJournalledAsTheChartGetsItAndOnlyASaveFinishesTheJournal) {
    startSimulator();
    openWindow();
    KeepJournalOf(*window, journalPath());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    ASSERT_TRUE(waitForPoints(0, 8));

    // While measuring the journal is open on disk, as a crash would leave it.
    ASSERT_TRUE(waitFor([&] {
        const auto journal = ReadJournalFile(journalPath());
        return journal && journal->readings.size() >= 3;
    }));
    EXPECT_FALSE(ReadJournalFile(journalPath())->header.closed);

    Control<QAction>(*window, "menu_Stop")->trigger();
    ASSERT_FALSE(window->session().measuring());
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    // Stopped but saved nowhere: still to be offered at the next start.
    EXPECT_FALSE(journal->header.closed);
    ASSERT_TRUE(journal->header.sensor);
    EXPECT_EQ(journal->header.sensor->SensorID, window->CurrentSensor()->SensorID);
    EXPECT_EQ(journal->header.start.StartTime, window->experiment().startTime());
    // Exactly the chart's points, in time and value.
    const CChartGraph* torque = window->series(0);
    ASSERT_EQ(journal->readings.size(), static_cast<std::size_t>(static_cast<int>(torque->points().size())));
    for (int i = 0; i < static_cast<int>(torque->points().size()); ++i) {
        EXPECT_DOUBLE_EQ(journal->readings[static_cast<std::size_t>(i)].time, torque->points().time(i)) << i;
        EXPECT_FLOAT_EQ(journal->readings[static_cast<std::size_t>(i)].torque,
                        static_cast<float>(torque->points().value(i)))
            << i;
        EXPECT_FLOAT_EQ(journal->readings[static_cast<std::size_t>(i)].speed,
                        static_cast<float>(window->series(8)->points().value(i)))
            << i;
    }

    // A save that fails finishes nothing; one that holds the experiment does.
    EXPECT_FALSE(window->SaveDataFile(home.file(QStringLiteral("missing/x.tzu"))));
    EXPECT_TRUE(window->experiment().unsaved());
    EXPECT_FALSE(ReadJournalFile(journalPath())->header.closed);
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("saved.tzu"))));
    EXPECT_TRUE(ReadJournalFile(journalPath())->header.closed);
    EXPECT_EQ(ReadJournalFile(journalPath())->readings.size(), journal->readings.size());
}

TEST_F(JournalTest, AJournalThatCannotBeWrittenStopsWithANoteAndTheMeasurementGoesOn) {
    ASSERT_TRUE(QDir().mkdir(journalPath())); // a folder where the journal would go
    startSimulator();
    openWindow();
    KeepJournalOf(*window, journalPath());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    ASSERT_TRUE(waitFor(
        [&] { return window->StatusText(3).contains(QStringLiteral("Журнал эксперимента остановлен")); }));
    ASSERT_TRUE(waitForPoints(0, 5));
    EXPECT_TRUE(window->session().measuring());
}

TEST_F(JournalTest, YesRecoversTheReadingsOntoTheChartAndKeepsTheJournalAside) {
    home.write(QStringLiteral("journal.tzj"), CrashedJournal(12));
    openWindow();
    messages.answer = QMessageBox::Yes;
    const QString opened = OfferJournalRecovery(*window, journalPath());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(
        messages.messages[0].text.startsWith(QStringLiteral("Восстановить несохранённый эксперимент от ")))
        << messages.messages[0].text.toStdString();
    EXPECT_TRUE(messages.messages[0].text.endsWith(QLatin1Char('?')));
    EXPECT_EQ(points(0), 12);
    EXPECT_EQ(points(4), 12);
    EXPECT_EQ(points(8), 12);
    EXPECT_DOUBLE_EQ(window->series(0)->points().value(11), 111.0);
    EXPECT_EQ(window->series(0)->name(), QStringLiteral("Стенд"));
    EXPECT_EQ(window->experiment().startTime(), 46000.5);
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("journal-20251209-120000.tzj"))));
    EXPECT_EQ(opened, home.file(QStringLiteral("journal-20251209-120000.tzu")));
    EXPECT_TRUE(QFileInfo::exists(opened));
}

TEST_F(JournalTest, NoKeepsTheJournalAsideAndShowsNothing) {
    home.write(QStringLiteral("journal.tzj"), CrashedJournal(7));
    openWindow();
    messages.answer = QMessageBox::No;
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(points(0), 0);
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
    const auto aside = ReadJournalFile(home.file(QStringLiteral("journal-20251209-120000.tzj")));
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->readings.size(), 7u);
}

TEST_F(JournalTest, AClosedOrUnreadableJournalAsksNothing) {
    QByteArray closed = CrashedJournal(3);
    closed[static_cast<qsizetype>(SJournalHeader::kClosedOffset)] = 1;
    home.write(QStringLiteral("journal.tzj"), closed);
    openWindow();
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    home.write(QStringLiteral("journal.tzj"), "garbage");
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(journalPath()));
}

// The program itself killed while measuring: the next start offers the journal, and Yes puts the
// readings back on the chart as the journal kept them.
TEST_F(JournalTest, AfterTheProgramIsKilledWhileMeasuringItsReadingsComeBack) {
    startSimulator();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), QString::fromStdString(simulator->path()));
    env.insert(QStringLiteral("MOMENTRIX_AUTOSTART"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(BuildDir() + QStringLiteral("/momentrix"), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] {
        const auto journal = ReadJournalFile(journalPath());
        return journal && journal->readings.size() >= 10;
    })) << program.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished(30000);

    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->header.closed);
    ASSERT_GE(journal->readings.size(), 10u);

    openWindow();
    messages.answer = QMessageBox::Yes;
    ASSERT_FALSE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    ASSERT_EQ(points(0), static_cast<int>(journal->readings.size()));
    for (int i = 0; i < points(0); ++i) {
        // The data file keeps times as 32-bit reals, as any saved experiment does.
        EXPECT_FLOAT_EQ(static_cast<float>(window->series(0)->points().time(i)),
                        static_cast<float>(journal->readings[static_cast<std::size_t>(i)].time))
            << i;
        EXPECT_FLOAT_EQ(static_cast<float>(window->series(0)->points().value(i)),
                        journal->readings[static_cast<std::size_t>(i)].torque)
            << i;
    }
}

// Whatever runs while the question is open (a timer that starts measuring, which begins a new
// journal) finds the old journal already kept aside.
TEST_F(JournalTest, TheJournalIsKeptAsideBeforeTheQuestionIsAsked) {
    home.write(QStringLiteral("journal.tzj"), CrashedJournal(4));
    openWindow();
    bool movedWhenAsked = false;
    const MessageBoxHook previous = SetMessageBoxHook([&](const SMessageRequest&) {
        movedWhenAsked = !QFileInfo::exists(journalPath()) &&
                         QFileInfo::exists(home.file(QStringLiteral("journal-20251209-120000.tzj")));
        return QMessageBox::No;
    });
    OfferJournalRecovery(*window, journalPath());
    SetMessageBoxHook(previous);
    EXPECT_TRUE(movedWhenAsked);
}

namespace {

const QString kNotSaved = QStringLiteral("Эксперимент не сохранён. Продолжить?");

// Every journal kept aside in the program folder, by name.
QStringList AsideJournals(const CTempHome& home) {
    return QDir(home.dir()).entryList({QStringLiteral("journal-*.tzj")}, QDir::Files, QDir::Name);
}

} // namespace

class JournalEndTest : public JournalTest {
protected:
    // A measurement with a journal and a few readings, stopped without a question.
    void measureAndStop(std::vector<std::string> simulatorArguments = {}) {
        startSimulator(std::move(simulatorArguments));
        openWindow();
        KeepJournalOf(*window, journalPath());
        Control<QAction>(*window, "menu_Start")->trigger();
        ASSERT_TRUE(window->session().measuring()) << messageTexts();
        ASSERT_TRUE(waitForPoints(0, 3));
        ASSERT_TRUE(window->StopMeasurement(false));
        messages.messages.clear();
    }

    bool journalFinished() const {
        const auto journal = ReadJournalFile(journalPath());
        return journal && journal->header.closed;
    }
};

// "Новый", "Открыть..." and a new start discard the experiment only after the question: Ok there
// finishes the journal, Cancel keeps it recoverable.
TEST_F(JournalEndTest, DiscardingInTheQuestionFinishesTheJournalCancelDoesNot) {
    measureAndStop();
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(journalFinished());
    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_NewFile")->trigger();
    EXPECT_TRUE(journalFinished());
}

TEST_F(JournalEndTest, ExitWithUnsavedReadingsAsksAndCancelKeepsTheWindowAndTheJournal) {
    measureAndStop();
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_Exit")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u) << messageTexts();
    EXPECT_EQ(messages.messages[0].text, kNotSaved);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(journalFinished());

    messages.answer = QMessageBox::Ok;
    Control<QAction>(*window, "menu_Exit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(journalFinished());
}

TEST_F(JournalEndTest, ExitAfterALostLinkAsksTooAndTheJournalKeepsTheRun) {
    startSimulator({"--pause-at", "2", "--pause", "600"});
    openWindow();
    KeepJournalOf(*window, journalPath());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    ASSERT_TRUE(waitForPoints(0, 1));
    ASSERT_TRUE(waitFor([&] { return !window->session().measuring(); }));
    EXPECT_FALSE(journalFinished());
    messages.messages.clear();
    messages.answer = QMessageBox::Cancel;
    Control<QAction>(*window, "menu_Exit")->trigger();
    EXPECT_EQ(messages.messages.size(), 1u) << messageTexts();
    EXPECT_TRUE(window->isVisible());
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->header.closed);
    EXPECT_EQ(journal->readings.size(), static_cast<std::size_t>(points(0)));
}

// The end a signal causes: no question at all, and the journal left for the next start.
TEST_F(JournalEndTest, AnEndWithoutAskingLeavesTheJournalRecoverable) {
    measureAndStop();
    window->CloseWithoutAsking();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(messages.messages.empty()) << messageTexts();
    window.reset();
    EXPECT_FALSE(journalFinished());
    openWindow();
    messages.answer = QMessageBox::No;
    OfferJournalRecovery(*window, journalPath());
    EXPECT_EQ(messages.messages.size(), 1u);
}

// A start finds a journal that nobody recovered (the question was answered by a timer's start, the
// unsaved question is switched off, a journal of a later version): it is kept aside, never replaced.
TEST_F(JournalEndTest, AStartKeepsAnUnrecoveredOrUnreadableJournalAsideFirst) {
    QByteArray later = CrashedJournal(5);
    later[4] = 9; // a format version this program does not know
    struct Case {
        const char* what;
        QByteArray planted;
    };
    for (const Case& c : {Case{"unrecovered", CrashedJournal(12)}, Case{"unreadable", later}}) {
        for (const QString& name : AsideJournals(home))
            QFile::remove(home.file(name));
        home.write(QStringLiteral("journal.tzj"), c.planted);
        startSimulator();
        openWindow();
        KeepJournalOf(*window, journalPath());
        Control<QAction>(*window, "menu_Start")->trigger();
        ASSERT_TRUE(window->session().measuring()) << c.what;
        ASSERT_TRUE(waitFor([&] {
            const auto journal = ReadJournalFile(journalPath());
            return journal && !journal->readings.empty();
        })) << c.what;
        const QStringList aside = AsideJournals(home);
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_EQ(home.read(aside[0]), c.planted) << c.what;
        window->StopMeasurement(false);
        window.reset();
        simulator.reset();
    }
}

TEST_F(JournalEndTest, AStartAfterAnUnsavedRunWithTheQuestionOffKeepsTheRunAside) {
    WriteAskUnsaved(false);
    measureAndStop();
    const auto first = ReadJournalFile(journalPath());
    ASSERT_TRUE(first);
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring()) << messageTexts();
    const QStringList aside = AsideJournals(home);
    ASSERT_EQ(aside.size(), 1);
    const auto kept = ReadJournalFile(home.file(aside[0]));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->readings, first->readings);
    EXPECT_FALSE(kept->header.closed);
}

// A journal this program cannot read is kept aside at start-up, and the user is told once where.
TEST_F(JournalTest, AnUnreadableJournalIsKeptAsideAndNamedOnce) {
    QByteArray crcOff = CrashedJournal(6);
    crcOff[40] = static_cast<char>(crcOff[40] ^ 0x01); // inside the header: its checksum fails
    home.write(QStringLiteral("journal.tzj"), crcOff);
    openWindow();
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(journalPath()));
    const QStringList aside = AsideJournals(home);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(home.read(aside[0]), crcOff);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(home.file(aside[0]))) << messageTexts();
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Журнал эксперимента не прочитан")));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
    // The next start has nothing to say.
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(JournalTest, YesWithADataFileOfTheAsideNameTakenPicksAFreeName) {
    home.write(QStringLiteral("journal-20251209-120000.tzu"), "an earlier recovery");
    home.write(QStringLiteral("journal.tzj"), CrashedJournal(4));
    openWindow();
    messages.answer = QMessageBox::Yes;
    const QString opened = OfferJournalRecovery(*window, journalPath());
    EXPECT_EQ(opened, home.file(QStringLiteral("journal-20251209-120000-2.tzu")));
    EXPECT_EQ(home.read(QStringLiteral("journal-20251209-120000.tzu")), "an earlier recovery");
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("journal-20251209-120000-2.tzj"))));
    EXPECT_EQ(points(0), 4);
}

namespace {

// The program itself, measuring from the simulator on port 1 as F5 would.
std::unique_ptr<QProcess> StartProgram(const CSimulatedSensor& sensor) {
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOMENTRIX_PORT1"), QString::fromStdString(sensor.path()));
    env.insert(QStringLiteral("MOMENTRIX_AUTOSTART"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program->setProcessEnvironment(env);
    program->start(BuildDir() + QStringLiteral("/momentrix"), {});
    return program;
}

} // namespace

// A shutdown, a closed terminal or Ctrl+C while measuring: the program ends by itself, asks
// nothing, and the next start offers the run.
TEST_F(JournalTest, ASignalWhileMeasuringEndsTheProgramAndTheNextStartOffersTheRun) {
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        QFile::remove(journalPath());
        startSimulator();
        const auto program = StartProgram(*simulator);
        ASSERT_TRUE(program->waitForStarted(30000));
        ASSERT_TRUE(waitFor([&] {
            const auto journal = ReadJournalFile(journalPath());
            return journal && journal->readings.size() >= 10;
        })) << program->readAllStandardError().constData();
        ::kill(static_cast<pid_t>(program->processId()), signalNumber);
        ASSERT_TRUE(program->waitForFinished(60000)) << signalNumber;
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << signalNumber;

        const auto journal = ReadJournalFile(journalPath());
        ASSERT_TRUE(journal) << signalNumber;
        EXPECT_FALSE(journal->header.closed) << signalNumber;
        EXPECT_GE(journal->readings.size(), 10u) << signalNumber;

        openWindow();
        messages.messages.clear();
        messages.answer = QMessageBox::Yes;
        ASSERT_FALSE(OfferJournalRecovery(*window, journalPath()).isEmpty()) << signalNumber;
        EXPECT_EQ(points(0), static_cast<int>(journal->readings.size())) << signalNumber;
        window.reset();
        simulator.reset();
    }
}

// What the end would otherwise show in a box (here: the slot setup cannot be written, as a link
// of another user's stands for Settings.INI) goes to standard error, and the program still ends.
TEST_F(JournalTest, ASignalNeverWaitsForAMessageBox) {
    const QString settings = home.file(QStringLiteral("Settings.INI"));
    const QString real = home.file(QStringLiteral("real.INI"));
    ASSERT_TRUE(QFile::rename(settings, real));
    ASSERT_EQ(::symlink("real.INI", QFile::encodeName(settings).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(settings).constData(), 54321, 54321), 0);
    startSimulator();
    const auto program = StartProgram(*simulator);
    ASSERT_TRUE(program->waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] {
        const auto journal = ReadJournalFile(journalPath());
        return journal && journal->readings.size() >= 3;
    })) << program->readAllStandardError().constData();
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_TRUE(program->readAllStandardError().contains("Settings.INI"));
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->header.closed);
}

// A signal while the start-up's recovery question is open ends the program at once: the question
// is left unanswered and the journal stays aside as it was.
TEST_F(JournalTest, ASignalDuringTheRecoveryQuestionEndsTheProgram) {
    const QByteArray crashed = CrashedJournal(6);
    home.write(QStringLiteral("journal.tzj"), crashed);
    startSimulator();
    const auto program = StartProgram(*simulator);
    ASSERT_TRUE(program->waitForStarted(30000));
    // Kept aside just before the question is asked.
    const QString aside = home.file(QStringLiteral("journal-20251209-120000.tzj"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(aside); }));
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(60000)) << program->readAllStandardError().constData();
    EXPECT_EQ(home.read(QStringLiteral("journal-20251209-120000.tzj")), crashed);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("journal-20251209-120000.tzu"))));
}

TEST_F(JournalTest, AFullDiskShowsARedPanelAndOneMessageUntilTheJournalWritesAgain) {
    startSimulator();
    openWindow();
    KeepJournalOf(*window, journalPath());
    auto* panel = window->findChild<CJournalPanel*>(QStringLiteral("StatusBar1_Journal"));
    ASSERT_NE(panel, nullptr);
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    ASSERT_TRUE(waitFor([&] {
        const auto journal = ReadJournalFile(journalPath());
        return journal && journal->readings.size() >= 3;
    }));
    EXPECT_FALSE(panel->isVisible());

    // The disk fills up: no file of this process grows any more (a file-size limit stands for it).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit full = old;
    full.rlim_cur = static_cast<rlim_t>(QFileInfo(journalPath()).size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const bool stopped = waitFor([&] { return panel->isVisible(); });
    const bool stillShown = stopped && waitForPoints(0, points(0) + 10) && panel->isVisible();
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Журнал эксперимента не пишется")))
        << qPrintable(panel->text());
    ASSERT_EQ(messages.messages.size(), 1u) << messageTexts();
    EXPECT_TRUE(messages.messages[0].text.startsWith(panel->text()));

    // Space is back: the panel goes with the next try, and the journal holds every reading.
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }));
    EXPECT_EQ(messages.messages.size(), 1u) << messageTexts();
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Журнал эксперимента пишется снова"));
    Control<QAction>(*window, "menu_Stop")->trigger();
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->readings.size(), static_cast<std::size_t>(points(0)));
    // Stopped but saved nowhere: still open; the save finishes it.
    EXPECT_FALSE(journal->header.closed);
    ASSERT_TRUE(window->SaveDataFile(home.file(QStringLiteral("saved.tzu"))));
    EXPECT_TRUE(ReadJournalFile(journalPath())->header.closed);
}

TEST_F(JournalTest, AWindowThatDoesNotRunLosesNoJournalledReading) {
    startSimulator();
    openWindow();
    KeepJournalOf(*window, journalPath());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->session().measuring());
    ASSERT_TRUE(waitForPoints(0, 3));

    // The window hangs: this thread processes no event while the journal on disk is watched. The
    // measurement goes on and its readings reach the journal all the same.
    const int shown = points(0);
    const auto journalled = [&] {
        const auto journal = ReadJournalFile(journalPath());
        return journal ? static_cast<int>(journal->readings.size()) : 0;
    };
    QElapsedTimer hang;
    hang.start();
    while (journalled() < shown + 10 && hang.elapsed() < kWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(journalled(), shown + 10);
    EXPECT_EQ(points(0), shown); // the window really did not run

    // When the window runs again the chart catches up with what was measured meanwhile.
    const int measured = journalled();
    ASSERT_TRUE(waitForPoints(0, measured));
    Control<QAction>(*window, "menu_Stop")->trigger();
    const auto journal = ReadJournalFile(journalPath());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->header.closed); // a stop leaves it for a save or a discard to finish
    EXPECT_EQ(journal->readings.size(), static_cast<std::size_t>(points(0)));
}

// The journal of an eight-hour run is read off the user-interface thread: the window serves its
// events meanwhile, says what it does, and the file commands and the start wait.
TEST_F(JournalTest, ALongJournalIsReadWhileTheWindowServesItsEvents) {
    constexpr int kBlocks = 57600;
    home.write(QStringLiteral("journal.tzj"), LongCrashedJournal(kBlocks));
    openWindow();
    bool servedDuringRead = false;
    bool startHeldOff = false;
    QString statusDuringRead;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!window->FileWorkRunning())
            return;
        servedDuringRead = true;
        startHeldOff = !Control<QAction>(*window, "menu_Start")->isEnabled();
        statusDuringRead = window->StatusText(3);
    });
    probe.start();
    messages.answer = QMessageBox::No;
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    probe.stop();
    EXPECT_TRUE(servedDuringRead);
    EXPECT_TRUE(startHeldOff);
    EXPECT_EQ(statusDuringRead, QStringLiteral("Чтение журнала эксперимента..."));
    EXPECT_FALSE(window->FileWorkRunning());
    EXPECT_TRUE(Control<QAction>(*window, "menu_Start")->isEnabled());
    ASSERT_EQ(messages.messages.size(), 1u);
    const auto aside = ReadJournalFile(home.file(QStringLiteral("journal-20251209-120000.tzj")));
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->blocks, static_cast<std::size_t>(kBlocks));
    ASSERT_EQ(aside->readings.size(), static_cast<std::size_t>(4 * kBlocks));
    EXPECT_EQ(aside->readings.back(), (SJournalReading{0.2 * kBlocks, (kBlocks - 1) % 1000, 1.0f, 2.0f, 3}));
}

// A close asked for while the journal is read (a quit signal does that) is served when the read
// ends: nothing is asked, and the journal stays where it is for the next start.
TEST_F(JournalTest, ACloseDuringTheReadAsksNothingAndKeepsTheJournal) {
    home.write(QStringLiteral("journal.tzj"), LongCrashedJournal(57600));
    openWindow();
    bool closed = false;
    QObject::connect(window.get(), &TfrmMain::closed, [&] { closed = true; });
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (window->FileWorkRunning()) {
            probe.stop();
            window->CloseWithoutAsking();
        }
    });
    probe.start();
    EXPECT_TRUE(OfferJournalRecovery(*window, journalPath()).isEmpty());
    EXPECT_FALSE(probe.isActive()); // the close came while the read ran
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(journalPath()));
    EXPECT_TRUE(waitFor([&] { return closed; }));
}

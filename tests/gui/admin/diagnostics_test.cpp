// The port diagnostics windows and the debug window on their own: captions, the event log and
// err.log, debug.dat records of a real (simulated) port, the counters of the three windows.
#include <sys/resource.h>

#include <csignal>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "core/diagnostics/debugfile.h"
#include "core/platform/applocale.h"
#include "core/language/language.h"
#include "core/platform/cp1251.h"
#include "gui/admin/comporterrwindow.h"
#include "gui/admin/debugwindow.h"
#include "gui/admin/diagnosticwindow.h"
#include "gui/main/messagerecorder.h"
#include "senslink/senslink.h"
#include "support/simulatedsensor.h"
#include "support/temphome.h"

namespace {

// While it lives, files of this process cannot grow: every write to a file fails (EFBIG), for root
// as for anyone. SIGXFSZ is ignored meanwhile, so the failure is an error, not the end.
class FileSizeLimitZero {
public:
    FileSizeLimitZero() { ::getrlimit(RLIMIT_FSIZE, &m_saved); }
    ~FileSizeLimitZero() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimitZero(const FileSizeLimitZero&) = delete;
    FileSizeLimitZero& operator=(const FileSizeLimitZero&) = delete;
    bool set() {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

// Slots whose handles the test sets; slot 0 may hold a port opened on the simulated sensor.
class DiagnosticsTest : public CTempHomeTest {
protected:
    static constexpr int kWaitMs = 30000;

    void TearDown() override {
        for (std::int32_t& handle : handles)
            if (handle >= 0)
                _ClosePort(handle);
        SenslinkSetPortDevice(1, nullptr);
        simulator.reset();
    }

    SSlotLinks links() {
        SSlotLinks l;
        l.portHandle = [this](int slot) { return handles[slot]; };
        l.sensorId = [this](int slot) { return ids[slot]; };
        return l;
    }

    // Opens port 1 on the simulated sensor as slot 0 and waits until it streams frames.
    void openSimulatedPort(std::vector<std::string> arguments = {}) {
        simulator = std::make_unique<CSimulatedSensor>(std::move(arguments));
        ASSERT_TRUE(simulator->started());
        SenslinkSetPortDevice(1, simulator->path().c_str());
        handles[0] = _OpenPort(1, nullptr);
        ASSERT_GE(handles[0], 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return _GetSensorID(handles[0]) > 0; }, kWaitMs));
        ids[0] = _GetSensorID(handles[0]);
    }

    QByteArray debugDat() const { return home.read(QStringLiteral("debug.dat")); }

    std::array<std::int32_t, 4> handles{-1, -1, -1, -1};
    std::array<std::int32_t, 4> ids{};
    std::unique_ptr<CSimulatedSensor> simulator;
    MessageRecorder messages;
};

template <class T>
T* child(const QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

} // namespace

TEST(ComPortErrWindow, ShowsTheTwelveCountersInOrderStartingFromZero) {
    TfrmComPortErr window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ошибки"));
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(child<QLineEdit>(window, qPrintable(QStringLiteral("EditErr%1").arg(i)))->text(),
                  QStringLiteral("0"));
    EXPECT_EQ(child<QLabel>(window, "Label3")->text(), QStringLiteral("Ошибка обрамления"));
    SPortErrorCounters counters;
    for (int i = 0; i < 12; ++i)
        counters.values[i] = (i + 1) * 11;
    counters.values[11] = -4;
    window.ShowCounters(counters);
    EXPECT_EQ(child<QLineEdit>(window, "EditErr1")->text(), QStringLiteral("11"));
    EXPECT_EQ(child<QLineEdit>(window, "EditErr11")->text(), QStringLiteral("121"));
    EXPECT_EQ(child<QLineEdit>(window, "EditErr12")->text(), QStringLiteral("-4"));
}

TEST_F(DiagnosticsTest, TheCaptionNamesTheSelectedSlotAndAClosedPortLeavesTheFieldsEmpty) {
    TfrmComPortErr flags;
    TfrmDiagnostic window(links(), &flags);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 1]"));
    // The second "Ошибки >>" button hands slot 1 over.
    window.ShowForSlot(1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Диагностика - [ДАТЧИК 2]"));
    EXPECT_EQ(window.selectedSlot(), 1);
    window.SelectSlot(7); // not a slot: nothing changes
    EXPECT_EQ(window.selectedSlot(), 1);
    EXPECT_TRUE(child<QLineEdit>(window, "Edit_NumErrors")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(window, "Edit_ByteInBuff")->text().isEmpty());
    QTest::mouseClick(child<QPushButton>(window, "Btn_Details"), Qt::LeftButton);
    EXPECT_TRUE(flags.isVisible());
    EXPECT_EQ(child<QLineEdit>(flags, "EditErr1")->text(), QStringLiteral("0"));
}

TEST_F(DiagnosticsTest, RefreshShowsTheOpenPortsCountsAndHandsTheCountersToTheFlagsWindow) {
    openSimulatedPort();
    TfrmComPortErr flags;
    TfrmDiagnostic window(links(), &flags);
    window.show(); // the show refreshes
    EXPECT_EQ(child<QLineEdit>(window, "Edit_NumErrors")->text(), QStringLiteral("0"));
    EXPECT_FALSE(child<QLineEdit>(window, "Edit_ByteInBuff")->text().isEmpty());
    flags.ShowCounters(SPortErrorCounters{{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}});
    QTest::mouseClick(child<QPushButton>(window, "Btn_Update_ComPortErr"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(flags, "EditErr3")->text(), QStringLiteral("0"));

    // The port goes: the fields empty, the flags window keeps its values.
    flags.ShowCounters(SPortErrorCounters{{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}});
    _ClosePort(handles[0]);
    window.RefreshPortErrors();
    EXPECT_TRUE(child<QLineEdit>(window, "Edit_NumErrors")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(flags, "EditErr3")->text(), QStringLiteral("7"));
}

TEST_F(DiagnosticsTest, EventLinesGoOnTopWithTheirTextsAndAnUnknownCodeEndsAfterTheDash) {
    TfrmDebug window(links(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Отладка"));
    QListWidget* log = window.log();
    const struct {
        int code;
        int number;
        const char* text;
    } cases[] = {
        {1, 0, "Поток создан"},
        {2, 0, "Поток разрушен"},
        {3, 0, "Идентификатор не найден. Таймаут"},
        {4, 99, "Устройство потеряно. Ошибка = 99"},
        {5, 3, "Потеряны отсчёты. Кадров = 3"},
        {6, 41, "Переполнение очереди показаний. Всего = 41"},
        {7, 5, "Ошибка чтения порта. Ошибка  = 5"},
        {8, 0, "Ошибка чтения порта. Таймаут"},
        {9, -12, "Ошибка чтения порта. Общее кол-во = -12"},
        {10, 0, "Ошибка ClrDtr"},
        {11, 0, "Ошибка SetDtr"},
        {0, 0, ""},
        {12, 0, ""},
    };
    for (const auto& c : cases) {
        window.AddLogEvent(c.code, c.number);
        const QString line = log->item(0)->text();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" - ") + QString::fromUtf8(c.text))) << line.toStdString();
        EXPECT_GT(line.indexOf(QStringLiteral(" - ")), 0); // the time comes first
    }
    EXPECT_EQ(log->count(), 13);
    EXPECT_TRUE(log->item(12)->text().endsWith(QStringLiteral(" - Поток создан")));
    QTest::mouseClick(child<QToolButton>(window, "SpeedButton5"), Qt::LeftButton);
    EXPECT_EQ(log->count(), 0);
}

TEST_F(DiagnosticsTest, TheLogKeepsTheNewestTenThousandLines) {
    TfrmDebug window(links(), nullptr);
    // A second apart, so that no two fold into one line.
    const QDateTime t0 = QDateTime::currentDateTime();
    for (int i = 0; i < TfrmDebug::kMaxLogLines + 5; ++i)
        window.AddLogEvent(7, i, t0.addSecs(i));
    ASSERT_EQ(window.log()->count(), TfrmDebug::kMaxLogLines);
    EXPECT_TRUE(window.log()->item(0)->text().endsWith(QStringLiteral("= 10004")));
    EXPECT_TRUE(window.log()->item(TfrmDebug::kMaxLogLines - 1)->text().endsWith(QStringLiteral("= 5")));
    EXPECT_TRUE(window.log()->toolTip().contains(QStringLiteral("10000")));
}

TEST_F(DiagnosticsTest, SaveWritesErrLogNewestFirstInTheProgramFolderAndSaysWhere) {
    // The working directory is somewhere else: nothing lands there.
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    TfrmDebug window(links(), nullptr);
    window.AddLogEvent(1, 0);
    window.AddLogEvent(3, 0);
    QTest::mouseClick(child<QToolButton>(window, "SpeedButton4"), Qt::LeftButton);
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("err.log"))));
    const QStringList lines = FromCp1251(home.read(QStringLiteral("err.log"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - Идентификатор не найден. Таймаут")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - Поток создан")));
    EXPECT_TRUE(lines[2].isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Information);
    EXPECT_TRUE(
        messages.messages[0].text.contains(QDir::toNativeSeparators(home.file(QStringLiteral("err.log")))))
        << messages.messages[0].text.toStdString();
}

TEST_F(DiagnosticsTest, RepeatsOfOneEventWithinASecondFoldIntoOneLineWithACount) {
    TfrmDebug window(links(), nullptr);
    QListWidget* log = window.log();
    const QDateTime t0 = QDateTime::currentDateTime();
    window.AddLogEvent(1, 0, t0);
    // Samples lost 36 times within one second: one line, the newest number and the count.
    for (int i = 0; i < 36; ++i)
        window.AddLogEvent(5, i + 1, t0.addMSecs(100 + i * 20));
    ASSERT_EQ(log->count(), 2);
    EXPECT_EQ(log->item(0)->text(),
              AppLocale::current().toString(t0.addMSecs(100).time(), AppLocale::longTimeFormat()) +
                  QStringLiteral(" (x36) - Потеряны отсчёты. Кадров = 36"));

    const struct {
        int code;
        qint64 atMs; // after t0
        int lines;   // in the log afterwards
    } steps[] = {
        {5, 1099, 2}, // still within a second of the line's first event
        {5, 1100, 3}, // a second after it: a new line
        {6, 1150, 4}, // another event never folds into it
        {5, 1200, 5}, // nor does the earlier one come back to a line that is not on top
        {5, 900, 6},  // a clock set back starts a line of its own
    };
    for (const auto& step : steps) {
        window.AddLogEvent(step.code, 7, t0.addMSecs(step.atMs));
        EXPECT_EQ(log->count(), step.lines) << step.atMs;
    }
    EXPECT_TRUE(log->item(4)->text().contains(QStringLiteral(" (x37) - ")))
        << log->item(4)->text().toStdString();
    EXPECT_TRUE(log->item(4)->text().endsWith(QStringLiteral(" = 7"))) << log->item(4)->text().toStdString();
    EXPECT_FALSE(log->item(3)->text().contains(QStringLiteral("(x")));

    // After "Clear" the first event is a line of its own again.
    QTest::mouseClick(child<QToolButton>(window, "SpeedButton5"), Qt::LeftButton);
    window.AddLogEvent(5, 1, t0.addMSecs(1210));
    ASSERT_EQ(log->count(), 1);
    EXPECT_FALSE(log->item(0)->text().contains(QStringLiteral("(x")));
}

TEST_F(DiagnosticsTest, EventTextsComeFromTheLanguageFile) {
    home.copyShipped(QStringLiteral("eng.lng"));
    home.write(QStringLiteral("Settings.INI"), "[Common]\r\nlang_ID=0\r\n");
    ApplyLanguage(0);
    TfrmDebug window(links(), nullptr);
    const struct {
        int code;
        int number;
        const char* text;
    } cases[] = {
        {1, 0, "Thread created"},
        {2, 0, "Thread destroyed"},
        {4, 2, "Device lost. Error = 2"},
        {5, 3, "Samples lost. Frames = 3"},
        {6, 4, "Reading queue overflow. Total = 4"},
        {7, 5, "Port read error. Error = 5"},
    };
    for (const auto& c : cases) {
        window.AddLogEvent(c.code, c.number);
        EXPECT_TRUE(window.log()->item(0)->text().endsWith(QStringLiteral(" - ") + QString::fromUtf8(c.text)))
            << window.log()->item(0)->text().toStdString();
        EXPECT_FALSE(window.log()->item(0)->text().contains(QStringLiteral("Поток"))) << c.code;
    }
    ResetActiveLanguage();
}

TEST_F(DiagnosticsTest, AnUnwritableErrLogGivesAMessageAndKeepsTheListAndTheOldFile) {
    TfrmDebug window(links(), nullptr);
    window.AddLogEvent(1, 0);
    // A folder that is not there: the file cannot be written.
    EXPECT_FALSE(window.SaveLog(home.file(QStringLiteral("missing/err.log"))));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("err.log")));
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(window.log()->count(), 1);

    // An old err.log where no byte can be written (a file size limit of 0 holds for root too, where a
    // read-only folder does not): the save fails, says so, and the old file stays whole.
    home.write(QStringLiteral("err.log"), "old\r\n");
    {
        FileSizeLimitZero noBytes;
        ASSERT_TRUE(noBytes.set());
        EXPECT_FALSE(window.SaveLog(home.file(QStringLiteral("err.log"))));
    }
    EXPECT_EQ(home.read(QStringLiteral("err.log")), QByteArray("old\r\n"));
    EXPECT_EQ(messages.messages.size(), 2u);
}

TEST_F(DiagnosticsTest, AppendWritesOneRecordForAnOpenPortAndNothingForAClosedOne) {
    TfrmDebug window(links(), nullptr);
    EXPECT_FALSE(window.AppendDiagnosticRecord(1)); // closed
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("debug.dat"))));

    openSimulatedPort();
    ASSERT_TRUE(window.AppendDiagnosticRecord(0));
    ASSERT_TRUE(window.AppendDiagnosticRecord(0));
    const QByteArray bytes = debugDat();
    ASSERT_EQ(bytes.size(), 224);
    const SDebugRecord first = SDebugRecord::decode(std::span<const char, 112>(bytes.constData(), 112));
    EXPECT_EQ(first.SensorID, ids[0]);
    EXPECT_GT(first.Date, 40000);
    EXPECT_GE(first.Time, 0);
    EXPECT_LT(first.Time, 1);
    EXPECT_GT(first.DiagnInfo.NumFrames, 0);
    EXPECT_EQ(bytes.mid(108, 4), QByteArray(4, '\0'));

    // The port is gone from the library: false, nothing written.
    _ClosePort(handles[0]);
    EXPECT_FALSE(window.AppendDiagnosticRecord(0));
    EXPECT_EQ(debugDat().size(), 224);
}

TEST_F(DiagnosticsTest, AnAppendToADebugDatThatCannotBeOpenedReportsFailure) {
    openSimulatedPort();
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("debug.dat")));
    TfrmDebug window(links(), nullptr);
    EXPECT_FALSE(window.AppendDiagnosticRecord(0));
}

TEST_F(DiagnosticsTest, RefreshDiagnInfoFillsTheShownCountersAndEmptiesThemAllWhenThePortIsClosed) {
    openSimulatedPort();
    TfrmDebug window(links(), nullptr);
    window.RefreshDiagnInfo();
    const char* const shown[] = {"Edit_Restart",           "Edit_KadrErr",           "Edit_NumFrames",
                                 "Edit_WasPreparedValues", "Edit_NOverflowBuffPort", "Edit_NOverflowBuff",
                                 "Edit_NKadrInBuff",       "Edit_NErrorsClearDTR"};
    for (const char* name : shown)
        EXPECT_FALSE(child<QLineEdit>(window, name)->text().isEmpty()) << name;
    EXPECT_TRUE(child<QLineEdit>(window, "Edit_NErrorsOverflow")->text().isEmpty());
    EXPECT_NE(child<QLineEdit>(window, "Edit_NumFrames")->text(), QStringLiteral("0"));

    // Slot 2 has no port: every field empties, none keeps the value of slot 1.
    child<QComboBox>(window, "ComboBox_NSens")->setCurrentIndex(1);
    QTest::mouseClick(child<QToolButton>(window, "SpeedButton3"), Qt::LeftButton);
    for (const char* name : shown)
        EXPECT_TRUE(child<QLineEdit>(window, name)->text().isEmpty()) << name;
}

TEST_F(DiagnosticsTest, CloseHidesTheWindowAndItKeepsItsLog) {
    TfrmDebug window(links(), nullptr);
    window.show();
    window.AddLogEvent(1, 0);
    QTest::mouseClick(child<QPushButton>(window, "BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.log()->count(), 1);
}

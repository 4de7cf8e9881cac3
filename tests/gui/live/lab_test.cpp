// The window's bench publishing to a real Mosquitto broker on the loopback, read with mosquitto_sub.
#include "core/lab/labsettings.h"
#include "gui/lab/lablink.h"
#include "gui/lab/labpanel.h"
#include "gui/lab/labwiring.h"
#include "gui/settings/programoptionswindow.h"
#include "livefixture.h"
#include "support/mosquittobroker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace {

// Fixture for the lab tests: each opens the real window on a simulator, wires it to the lab link
// and compares what the panel shows or a subscriber receives with what the window measured.
// Whether a publisher exists follows from the lab settings present when the link is made, or when
// the settings window signals a change.
class LabLiveTest : public LiveTest {
protected:
    void TearDown() override {
        // The tests only borrow this pointer and never delete it, so it is dropped before the base
        // class tears down.
        link = nullptr;
        LiveTest::TearDown();
    }

    // The window, its program settings window and the link to the broker, as the program wires them.
    void openWindowWithLab() {
        // The window has to exist first, because the settings window takes it as parent and the
        // link is built from both. Lab settings meant to apply from the start must be written
        // before this call.
        openWindow();
        programOptions = new TfrmProgramOptions({}, window.get());
        link = PublishToLab(*window, *programOptions);
    }

    // Looks the panel up by type and object name; null if the window has no such child.
    CLabPanel* panel() const { return window->findChild<CLabPanel*>(QStringLiteral("LB_LabStatus")); }

    // Filters the messages received so far by exact topic, keeping their order. A payload that is
    // not a JSON object becomes an empty object, so it still counts as an entry.
    QList<QJsonObject> payloads(MqttSubscriber& sub, const QString& topic) {
        QList<QJsonObject> out;
        for (const auto& m : sub.messages())
            if (m.topic == topic)
                out.append(QJsonDocument::fromJson(m.payload).object());
        return out;
    }

    // Rescans everything received on each call, which makes it usable as a polling condition for
    // waitFor.
    bool hasEvent(MqttSubscriber& sub, const char* event) {
        for (const QJsonObject& o : payloads(sub, QStringLiteral("momentrix/v1/gui1/experiment")))
            if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
                return true;
        return false;
    }

    TfrmProgramOptions* programOptions = nullptr;
    CLabLink* link = nullptr;
};

// No lab settings are written here, so the link must stay without a publisher before and during
// measuring, while the panel exists but is hidden.
TEST_F(LabLiveTest, WithoutANetworkSectionNothingConnectsAndNoPanelShows) {
    startSimulator();
    openWindowWithLab();
    EXPECT_EQ(link->publisher(), nullptr);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isHidden());
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->Measuring) << messageTexts();
    EXPECT_TRUE(waitForPoints(0, 3));
    EXPECT_EQ(link->publisher(), nullptr);
}

TEST_F(LabLiveTest, EveryReadingAndTheSaveReachTheBrokerInOrder) {
    if (!MosquittoBroker::available())
        GTEST_SKIP() << "mosquitto is not installed";
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // Subscribed before the window opens, so that no early message is missed.
    MqttSubscriber sub(broker, QStringLiteral("momentrix/v1/#"), QStringLiteral("momentrix/v1/probe/status"));
    ASSERT_TRUE(sub.subscribed());
    WriteLabSettings({broker.url(), QStringLiteral("gui1"), {}, {}, {}});

    startSimulator();
    openWindowWithLab();
    ASSERT_NE(link->publisher(), nullptr);
    ASSERT_TRUE(waitFor([&] { return panel()->text().contains(QStringLiteral("подключён")); }))
        << panel()->text().toStdString();
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->Measuring) << messageTexts();
    ASSERT_TRUE(waitForPoints(0, 8));
    // Measuring stops before the save so the series no longer grows and its length can be compared
    // with the published readings.
    Control<QAction>(*window, "menu_Stop")->trigger();
    ASSERT_FALSE(window->Measuring);
    const QString saved = home.file(QStringLiteral("gui.tzu"));
    ASSERT_TRUE(window->SaveDataFile(saved)) << messageTexts();
    // The save event comes after the readings, so once it has arrived the readings sent before it
    // are expected to be in the list too.
    ASSERT_TRUE(sub.waitFor([&](const auto&) { return hasEvent(sub, "saved"); }));

    // Each reading once and in order (a repeat around a reconnect is dropped by its seq).
    QList<QJsonObject> readings;
    for (const QJsonObject& o : payloads(sub, QStringLiteral("momentrix/v1/gui1/reading"))) {
        // A missing seq reads as -1 and is skipped as a repeat below; the size comparison after
        // the loop then exposes the loss.
        const qint64 seq = o.value(QStringLiteral("seq")).toInteger(-1);
        if (seq < readings.size())
            continue;
        // The next seq must equal the number kept. With 0, 1 and 2 kept, another 2 is skipped, 3
        // is appended and 4 fails as a gap.
        ASSERT_EQ(seq, readings.size());
        readings.append(o);
    }
    const auto& torque = window->series(0)->points();
    ASSERT_EQ(readings.size(), static_cast<qsizetype>(torque.size()));
    // JSON carries doubles, so both sides are narrowed to float and compared with a tolerance of a
    // few units in the last place.
    for (qsizetype i = 0; i < readings.size(); ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(readings[i].value(QStringLiteral("torque")).toDouble()),
                        static_cast<float>(torque.value(static_cast<std::size_t>(i))));
    // The hash is taken from the bytes on disk, so the published sha256 must describe the finished
    // file.
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    // Without this flag the loop would pass even if it met no save event.
    bool sawSave = false;
    for (const QJsonObject& o : payloads(sub, QStringLiteral("momentrix/v1/gui1/experiment")))
        if (o.value(QStringLiteral("event")).toString() == QLatin1String("saved")) {
            // The event carries the bare file name, not the full path.
            EXPECT_EQ(o.value(QStringLiteral("file")).toString(), QStringLiteral("gui.tzu"));
            EXPECT_EQ(o.value(QStringLiteral("sha256")).toString(), sha);
            sawSave = true;
        }
    EXPECT_TRUE(sawSave);
    EXPECT_FALSE(payloads(sub, QStringLiteral("momentrix/v1/gui1/sensor/0")).isEmpty());
}

TEST_F(LabLiveTest, AWrongPasswordIsShownInThePanelAndMeasuringGoesOn) {
    if (!MosquittoBroker::available())
        GTEST_SKIP() << "mosquitto is not installed";
    // Declared before the broker and so destroyed after it, which keeps the password file in place
    // while the broker runs.
    QTemporaryDir secrets;
    const QString passwd = secrets.filePath(QStringLiteral("passwd"));
    QProcess tool;
    // With -c the tool creates the file and with -b it takes the password from the command line,
    // so it never prompts.
    tool.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-b"), QStringLiteral("-c"), passwd,
                                                    QStringLiteral("bench"), QStringLiteral("right")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    MosquittoBroker broker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwd));
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    const QString secret = home.file(QStringLiteral("mqtt.secret"));
    home.write(QStringLiteral("mqtt.secret"), "wrong");
    QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
    // The settings hold the path of the secret file, not the password itself.
    WriteLabSettings({broker.url(), QStringLiteral("gui1"), QStringLiteral("bench"), secret, {}});

    startSimulator();
    openWindowWithLab();
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->Measuring) << messageTexts();
    // The broker's reason appears in the tooltip, while the panel text gives only the short state.
    ASSERT_TRUE(waitFor([&] { return panel()->toolTip().contains(QStringLiteral("not authorised")); }))
        << panel()->text().toStdString() << " / " << panel()->toolTip().toStdString();
    EXPECT_TRUE(panel()->text().contains(QStringLiteral("нет связи")));
    // Counting from here shows that points still arrive after the refusal: with 5 already present,
    // the wait is for 8.
    const int before = points(0);
    EXPECT_TRUE(waitForPoints(0, before + 3));
    EXPECT_TRUE(window->Measuring);
    // The readings wait for the broker, and the panel counts them.
    EXPECT_TRUE(waitFor([&] { return link->publisher()->state().waiting >= 3; }));
}

TEST_F(LabLiveTest, TheSettingsWindowsChangeConnectsAtOnce) {
    if (!MosquittoBroker::available())
        GTEST_SKIP() << "mosquitto is not installed";
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    startSimulator();
    openWindowWithLab();
    EXPECT_EQ(link->publisher(), nullptr);
    WriteLabSettings({broker.url(), QStringLiteral("gui1"), {}, {}, {}});
    // Emitted by hand in place of a user changing the settings. The publisher is checked on the
    // next line without waiting, so the link must create it while the signal is being handled;
    // only the connection itself may take time.
    emit programOptions->networkSettingsChanged();
    ASSERT_NE(link->publisher(), nullptr);
    EXPECT_TRUE(waitFor([&] { return panel()->text().contains(QStringLiteral("подключён")); }));
}

} // namespace

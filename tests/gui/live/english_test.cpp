// The English interface while a sensor measures: the words that come with the sensor and with the
// readings (captions, units, the status bar, the chart's axes), the same window back in Russian, and
// in English again the words of a lost link, all without a restart.
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>

#include "core/language/language.h"
#include "gui/main/interfacetexts.h"
#include "gui/common/qttranslations.h"
#include "livefixture.h"
#include "support/control.h"

namespace {

class EnglishLiveTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        home.copyShipped(QStringLiteral("eng.lng"));
        home.copyShipped(QStringLiteral("rus.lng"));
        // Qt's own texts follow the language as the program's start-up makes them follow it.
        qtTexts = FollowInterfaceLanguage();
    }
    void TearDown() override {
        LiveTest::TearDown();
        UnregisterLanguageGroup(qtTexts);
        ResetActiveLanguage();
        ApplyQtTranslations(InterfaceIsRussian());
    }
    int qtTexts = 0;

    // Russian texts the window shows, with the chart's axis titles, which are no widgets.
    QStringList russianTexts() const {
        QStringList left;
        for (const auto& [place, text] : CollectInterfaceTexts(window.get()))
            if (HasCyrillic(text))
                left << place + QStringLiteral(" = ") + text;
        for (QCPAxis* axis : {window->chart()->xAxis, window->chart()->yAxis, window->chart()->yAxis2})
            if (HasCyrillic(axis->label()))
                left << QStringLiteral("axis = ") + axis->label();
        return left;
    }

    QString statusTexts() const {
        QString all;
        for (QLabel* label : Control<QStatusBar>(*window, "StatusBar1")->findChildren<QLabel*>())
            all += label->text() + QLatin1Char('|');
        return all;
    }
};

} // namespace

TEST_F(EnglishLiveTest, AMeasuringSensorShowsNoRussianRussianAgainThenALostLinkInEnglish) {
    startSimulator({"--id", "12345", "--rpm", "1500"});
    openWindow();
    ApplyLanguage(0);
    Control<QAction>(*window, "menu_Start")->trigger();
    ASSERT_TRUE(window->Measuring) << messageTexts();
    ASSERT_TRUE(waitForPoints(0, 3));
    QCoreApplication::processEvents();

    // ID 12345 is built from its digits: the factory texts of a torque sensor.
    EXPECT_EQ(Control<QLabel>(*window, "LSensorTitle")->text(), QStringLiteral("Torque Sensor"));
    EXPECT_EQ(Control<QLabel>(*window, "Title_Moment")->text(), QStringLiteral("Torque"));
    EXPECT_EQ(Control<QRadioButton>(*window, "RB_VisibleMoment")->text(), QStringLiteral("Torque"));
    EXPECT_EQ(Control<QLabel>(*window, "LabelMomentAmount")->text(), QString::fromUtf8("N·m"));
    EXPECT_TRUE(statusTexts().contains(QStringLiteral("S1-12345"))) << statusTexts().toStdString();
    QStringList left = russianTexts();
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();

    // Back in Russian the sensor's own words come back.
    ApplyLanguage(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Control<QLabel>(*window, "LSensorTitle")->text(), QStringLiteral("Датчик крутящего момента"));
    EXPECT_EQ(Control<QLabel>(*window, "Title_Moment")->text(), QStringLiteral("Крутящий момент"));
    EXPECT_EQ(Control<QLabel>(*window, "LabelMomentAmount")->text(), QStringLiteral("Нм"));
    EXPECT_TRUE(statusTexts().contains(QStringLiteral("Д1-12345"))) << statusTexts().toStdString();
    EXPECT_TRUE(window->chart()->yAxis->label().startsWith(QStringLiteral("Крутящий момент")))
        << window->chart()->yAxis->label().toStdString();

    ApplyLanguage(0);
    // The link goes: the warning and whatever the status bar says are English too.
    simulator.reset();
    ASSERT_TRUE(waitFor([&] { return !window->Measuring; }));
    ASSERT_TRUE(waitFor([&] { return window->ViewThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Control<QLabel>(*window, "title_ConnectError")->text(),
              QStringLiteral("WARNING! No connection with the sensor"));
    left = russianTexts();
    for (const SMessageRequest& request : messages.messages)
        if (HasCyrillic(request.text) || HasCyrillic(request.caption))
            left << QStringLiteral("message = ") + request.text;
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
}

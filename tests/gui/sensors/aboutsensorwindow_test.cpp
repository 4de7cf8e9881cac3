// The about-sensor card and the menu item that shows it.
#include "gui/sensors/aboutsensorwindow.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include "core/sensors/sensorparams.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/appwindows.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// The card is a member, so it is built after the CTempHomeTest base and destroyed before it.
class AboutSensorTest : public CTempHomeTest {
protected:
    // Looks a label up by object name. A wrong name fails the test here and gives an empty string,
    // so the test runs on instead of reading through null.
    QString text(const char* label) const {
        const auto* found = card.findChild<QLabel*>(QString::fromLatin1(label));
        EXPECT_NE(found, nullptr) << label;
        return found ? found->text() : QString();
    }

    // Turns an id into a full record in two steps, DecodeId and then BuildFromId. The unit words
    // are default-constructed, so tests should not compare units taken from this record.
    static SSensorInfo decoded(std::int32_t id) {
        SSensorIdInfo info;
        EXPECT_TRUE(CSensorParams::DecodeId(id, info));
        SSensorInfo r;
        CSensorParams::BuildFromId(info, r, SUnitWords{});
        return r;
    }

    TfrmAboutSensor card;
};

TEST_F(AboutSensorTest, ShowsThePassportDataOfADecodedSensorAndClosesOnEscape) {
    card.ShowCard(decoded(12345));
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(card.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(text("LabelSensorType"), QStringLiteral("Q63-2K"));
    EXPECT_EQ(text("LabelNumber"), QStringLiteral("45"));
    EXPECT_EQ(text("LabelTorqueRating"), QStringLiteral("2000"));
    EXPECT_EQ(text("LabelMaxFreq"), QStringLiteral("10000"));
    EXPECT_EQ(text("LabelClassTochnosti"), QStringLiteral("0,1"));
    // isVisibleTo() asks about the label's own state relative to the card: the text is filled in,
    // yet the label stays hidden even while the card is shown.
    EXPECT_FALSE(card.findChild<QLabel*>(QStringLiteral("LabelClassTochnosti"))->isVisibleTo(&card));
    QTest::keyClick(&card, Qt::Key_Escape);
    EXPECT_FALSE(card.isVisible());
}

TEST_F(AboutSensorTest, AnyKeyOrAPressOnALabelClosesIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_A, Qt::Key_Space}) {
        // The previous pass closed the card, so it is shown again for each key.
        card.ShowCard(decoded(12345));
        QTest::keyClick(&card, key);
        EXPECT_FALSE(card.isVisible()) << key;
    }
    for (const char* label : {"title_ProgramTitle", "LabelNumber", "title_MaxSpeed", "Label3D1"}) {
        card.ShowCard(decoded(12345));
        QTest::mouseClick(card.findChild<QLabel*>(QString::fromLatin1(label)), Qt::LeftButton);
        EXPECT_FALSE(card.isVisible()) << label;
    }
}

// The card never stays on top of a window that took the focus, deaf to its keys.
TEST_F(AboutSensorTest, ItClosesWhenAnotherWindowTakesTheFocus) {
    QWidget other;
    other.show();
    card.ShowCard(decoded(12345));
    // Without an active card there would be no focus to lose, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.isVisible(); }, 30000));
}

TEST_F(AboutSensorTest, RatedValuesBelowOneShowOneDecimal) {
    SSensorInfo r = decoded(12345);
    r.RatedValue = 0.5f;
    card.Fill(r);
    EXPECT_EQ(text("LabelTorqueRating"), QStringLiteral("0,5"));
    r.RatedValue = 2500;
    card.Fill(r);
    EXPECT_EQ(text("LabelTorqueRating"), QStringLiteral("2500"));
}

TEST_F(AboutSensorTest, ARecordWithoutIdIsUnknown) {
    card.Fill(decoded(12345));
    // Filled over a decoded record on purpose: the number 45 and the frequency 10000 of the first
    // one must be gone.
    card.Fill(SSensorInfo{});
    EXPECT_EQ(text("LabelSensorType"), QStringLiteral("Неизвестен"));
    EXPECT_TRUE(text("LabelNumber").isEmpty());
    EXPECT_TRUE(text("LabelMaxFreq").isEmpty());
}

TEST_F(AboutSensorTest, TheMenuItemShowsTheCardOnlyWithASensorInSlotZero) {
    TfrmMain main;
    SAppWindows windows;
    windows.frmAboutSensor = &card;
    main.SetAppWindows(&windows);
    Control<QAction>(main, "menu_AboutSensor")->trigger();
    EXPECT_FALSE(card.isVisible());
    main.session().assignSlotSensor(0, decoded(12345));
    Control<QAction>(main, "menu_AboutSensor")->trigger();
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(text("LabelSensorType"), QStringLiteral("Q63-2K"));
    // windows is declared after main and is destroyed first, so main has to let go of the pointer
    // before the scope ends.
    main.SetAppWindows(nullptr);
}

} // namespace

/*
 * Checks the About window and the file information window on their own, without starting the
 * program. The About window fills its labels on request and closes on a key or its button. The
 * information window runs a timer while it is shown, and closing it, by timer or by input, must
 * also stop that timer.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/admin/aboutwindow.h"
#include "gui/admin/fileinfowindow.h"
#include "gui/common/application.h"
#include "support/temphome.h"

using AboutWindowTest = CTempHomeTest;

// Goes through a missing, an overlong and a removed version file. A failed read leaves the label
// as it was, so the design text and later the old version stay.
TEST_F(AboutWindowTest, ShowsTheTitleAndTheFirstHundredBytesOfTheVersionFile) {
    SetApplicationTitle(QStringLiteral("Momentrix"));
    TfrmAbout about;
    about.PrepareAbout();
    EXPECT_EQ(about.Label_ProgramTitle->text(), QStringLiteral("Momentrix"));
    EXPECT_EQ(about.Label_Version->text(), QStringLiteral("Номер версии")); // no version.txt: unchanged

    // 120 bytes are written and 100 must be shown, so the limit itself is tested.
    home.write(QStringLiteral("version.txt"), QByteArray(120, '7'));
    about.PrepareAbout();
    EXPECT_EQ(about.Label_Version->text(), QString(100, QLatin1Char('7')));

    QFile::remove(home.file(QStringLiteral("version.txt")));
    about.PrepareAbout();
    EXPECT_EQ(about.Label_Version->text(), QString(100, QLatin1Char('7'))); // keeps the previous text
    EXPECT_EQ(about.size(), QSize(270, 310));
}

TEST_F(AboutWindowTest, ClosesOnAnyKeyAndOnOk) {
    TfrmAbout about;
    about.show();
    QTest::keyClick(&about, Qt::Key_Q);
    EXPECT_FALSE(about.isVisible());
    about.show();
    QTest::mouseClick(about.btn_OK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

TEST(FileInfoWindow, ItsTimerClosesItFiveSecondsAfterItIsShown) {
    TfrmFileInfo info;
    EXPECT_EQ(info.windowTitle(), QStringLiteral("frmFileInfo"));
    EXPECT_FALSE(info.Timer1->isActive());
    info.show();
    EXPECT_TRUE(info.Timer1->isActive());
    EXPECT_EQ(info.Timer1->interval(), 5000);
    // Called directly, which spares the test the five seconds of waiting.
    info.Timer1Timer(); // the first tick
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(info.Timer1->isActive());
}

TEST(FileInfoWindow, AnyKeyOrClickClosesItAtOnce) {
    TfrmFileInfo info;
    info.ListBoxInfo->addItem(QStringLiteral("line"));
    // Keys and clicks on the list reach the list first, so the window has to close on its child's
    // input as well as its own.
    const std::function<void()> actions[] = {
        [&] { QTest::keyClick(&info, Qt::Key_A); },
        [&] { QTest::keyClick(info.ListBoxInfo, Qt::Key_Down); },
        [&] { QTest::mouseClick(info.ListBoxInfo->viewport(), Qt::LeftButton); },
        [&] { QTest::mouseClick(&info, Qt::RightButton); },
    };
    for (const auto& action : actions) {
        info.show();
        ASSERT_TRUE(info.isVisible());
        action();
        EXPECT_FALSE(info.isVisible());
        EXPECT_FALSE(info.Timer1->isActive());
    }
}

/*
 * Checks how the main window's placement travels between runs: a test seeds the settings store,
 * opens a window that restores from it, and compares geometry, then often closes the window and
 * reads back what the close wrote. Order matters throughout, because closing rewrites the store:
 * values must be seeded after the previous window has closed and before the next one opens. Broken
 * stores and stores that cannot be opened are covered too.
 */
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QFrame>
#include <QSplitter>

#include "core/platform/registry.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "qcustomplot.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

// The tests build their windows themselves, since the store has to be prepared before a window
// exists.
class PlacementTest : public CTempHomeTest {
protected:
    // Shows a new main window and lets the restore it posts to itself run.
    std::unique_ptr<TfrmMain> openWindow(bool maximised = false) {
        auto window = std::make_unique<TfrmMain>();
        if (maximised)
            window->showMaximized();
        else
            window->show();
        // The restore is queued and not done inside the show; the second pass gives a turn to
        // events queued during the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window;
    }

    // QSettings cannot be copied; returning the temporary directly builds it in the caller's
    // variable.
    QSettings registry() const { return QSettings(home.registryPath(), QSettings::IniFormat); }

    // Adds or replaces the named keys and leaves the others as they are. The values reach the file
    // at the latest when `settings` is destroyed on return, so a window opened afterwards finds
    // them.
    void writeRegistry(std::initializer_list<std::pair<const char*, int>> values) const {
        QSettings settings(home.registryPath(), QSettings::IniFormat);
        for (const auto& [name, value] : values)
            settings.setValue(QString::fromLatin1(name), value);
    }
};

} // namespace

TEST_F(PlacementTest, FirstStartWithoutKeyOpensCentredAtDesignSizeAndCloseWritesTheFiveValues) {
    MessageRecorder messages;
    auto window = openWindow();
    EXPECT_EQ(window->size(), QSize(790, 590));
    const QRect screen = window->screen()->availableGeometry();
    // Centred before the window had a frame: off by at most the frame's width.
    const int frame = window->frameGeometry().width() - window->width();
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), frame);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), frame);
    EXPECT_FALSE(CRegistryKey::exists()); // restoring creates nothing

    window->move(40, 30);
    window->resize(760, 500);
    EXPECT_TRUE(window->close());
    const QSettings key = registry();
    EXPECT_EQ(key.value("WindowState").toInt(), 0);
    // Compared with the window's own position and not with 40 and 30, as the window system may
    // adjust a move; the size is expected exactly.
    EXPECT_EQ(key.value("Left").toInt(), window->x());
    EXPECT_EQ(key.value("Top").toInt(), window->y());
    EXPECT_EQ(key.value("Width").toInt(), 760);
    EXPECT_EQ(key.value("Height").toInt(), 500);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PlacementTest, RoundTripRestoresTheNormalPlacement) {
    writeRegistry({{"WindowState", 0}, {"Left", 50}, {"Top", 60}, {"Width", 780}, {"Height", 520}});
    auto window = openWindow();
    EXPECT_EQ(window->pos(), QPoint(50, 60));
    EXPECT_EQ(window->size(), QSize(780, 520));
    // The window writes back what it was given, and a second one reads it. A mix-up between
    // positions with and without the frame would show as a shift here.
    window->close();
    auto again = openWindow();
    EXPECT_EQ(again->pos(), QPoint(50, 60));
    EXPECT_EQ(again->size(), QSize(780, 520));
}

TEST_F(PlacementTest, OnlyTheValuesPresentAreRestored) {
    // The missing height keeps its design value of 590, and only the width changes.
    writeRegistry({{"Width", 770}});
    auto window = openWindow();
    EXPECT_EQ(window->size(), QSize(770, 590));
}

TEST_F(PlacementTest, ClosingMaximisedWritesOnlyTheStateAndTheNextStartOpensMaximised) {
    // Seeds a normal placement first, so that the close of a maximised window has something it
    // could wrongly overwrite.
    writeRegistry({{"WindowState", 0}, {"Left", 50}, {"Top", 60}, {"Width", 780}, {"Height", 520}});
    {
        auto window = openWindow();
        window->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        window->close();
    }
    {
        const QSettings key = registry();
        // The store writes 2 for maximised and 0 for normal. The four geometry values must still
        // be the seeded ones, or the window would have no normal size to return to.
        EXPECT_EQ(key.value("WindowState").toInt(), 2);
        EXPECT_EQ(key.value("Left").toInt(), 50);
        EXPECT_EQ(key.value("Top").toInt(), 60);
        EXPECT_EQ(key.value("Width").toInt(), 780);
        EXPECT_EQ(key.value("Height").toInt(), 520);
    }
    auto window = openWindow();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    window->close();
    // A second close while maximised must leave them alone as well.
    EXPECT_EQ(registry().value("Left").toInt(), 50);
}

TEST_F(PlacementTest, AStoredNormalStateUndoesAMaximisedStart) {
    writeRegistry({{"WindowState", 0}, {"Left", 10}, {"Top", 20}, {"Width", 760}, {"Height", 450}});
    // The window is shown maximised, then the queued restore finds state 0 and brings it back to
    // the stored size.
    auto window = openWindow(true);
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->size(), QSize(760, 450));
}

TEST_F(PlacementTest, APlacementOffEveryScreenIsCentredInstead) {
    writeRegistry({{"WindowState", 0}, {"Left", -20000}, {"Top", 30000}, {"Width", 780}, {"Height", 520}});
    auto window = openWindow();
    // Only the position is given up; the stored size is valid and stays.
    EXPECT_EQ(window->size(), QSize(780, 520));
    EXPECT_TRUE(window->screen()->availableGeometry().intersects(window->frameGeometry()));
}

// A damaged or planted store: every value out of its range counts as missing, so the window keeps
// its design size where a size is out of range and stays on the screen.
TEST_F(PlacementTest, HostileValuesGiveAWindowOnTheScreenAtASizeItCanHave) {
    // Written as raw text because `writeRegistry` can only store ints. The values go to the ends
    // of the int range, where adding a width to 2147483647 would overflow, and to entries that are
    // no number at all: QSettings reads "1, 2" as a list.
    const char* stores[] = {
        "[General]\nLeft=-2147483648\nTop=-2147483648\nWidth=-1\nHeight=99999999\n",
        "[General]\nLeft=2147483647\nTop=2147483647\nWidth=100000\nHeight=100000\nIndicatorWidth="
        "2147483647\n",
        "[General]\nWindowState=2147483647\nWidth=2147483647\nHeight=-2147483648\nIndicatorWidth=-5\n",
        "[General]\nLeft=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nWidth=1, 2\nHeight=@Rect(0 0 9 9)\n",
    };
    for (const char* store : stores) {
        // Closing the window at the end of a round writes the store again, so each round starts by
        // replacing the whole file.
        home.write(QStringLiteral("registry.ini"), store);
        MessageRecorder messages;
        auto window = openWindow();
        EXPECT_EQ(window->size(), QSize(790, 590)) << store;
        EXPECT_FALSE(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) << store;
        const QRect visible = window->screen()->availableGeometry().intersected(window->frameGeometry());
        // At least 40 by 20 pixels of the frame must be on the screen, enough to take hold of the
        // window and move it.
        EXPECT_GE(visible.width(), 40) << store;
        EXPECT_GE(visible.height(), 20) << store;
        EXPECT_LT(Control<QFrame>(*window, "Panel_Backgr")->width(), window->width()) << store;
        EXPECT_TRUE(messages.messages.empty()) << store;
        window->close();
    }
}

TEST_F(PlacementTest, AKeyThatCannotBeOpenedIsReportedWithTheCaptionAndChangesNothing) {
    MessageRecorder messages;
    // A folder where the key's file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir().mkpath(home.registryPath()));
    auto window = openWindow();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Невозможно открыть раздел реестра"));
    EXPECT_EQ(messages.messages[0].caption, window->windowTitle());
    EXPECT_EQ(messages.messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages.messages[0].topmost);
    EXPECT_EQ(window->size(), QSize(790, 590));
}

TEST_F(PlacementTest, AKeyThatCannotBeCreatedOnCloseIsReported) {
    MessageRecorder messages;
    auto window = openWindow();
    home.write(QStringLiteral("blocker"), "x");
    qputenv("MOMENTRIX_REGISTRY", home.file(QStringLiteral("blocker/registry.ini")).toUtf8());
    // The path now leads below a plain file, where no folder can be made. It is switched after
    // opening, so only the save fails, and that must not keep the window from closing.
    EXPECT_TRUE(window->close());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Невозможно открыть раздел реестра"));
}

TEST_F(PlacementTest, TheIndicatorPanelWidthIsKeptWithTheNormalPlacement) {
    writeRegistry({{"WindowState", 0},
                   {"Left", 50},
                   {"Top", 60},
                   {"Width", 900},
                   {"Height", 560},
                   {"IndicatorWidth", 380}});
    auto window = openWindow();
    EXPECT_EQ(Control<QFrame>(*window, "Panel_Backgr")->width(), 380);
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("IndicatorSplitter"));
    ASSERT_NE(splitter, nullptr);
    const QList<int> sizes = splitter->sizes();
    // The sum stays the same, so the splitter takes the sizes as given and does not share out a
    // difference: {380, 500} would become {300, 580}.
    splitter->setSizes({300, sizes[0] + sizes[1] - 300});
    window->close();
    EXPECT_EQ(registry().value("IndicatorWidth").toInt(), 300);

    // A stored width the window cannot give leaves the chart its room; one below the design's is raised.
    writeRegistry({{"IndicatorWidth", 5000}});
    auto wide = openWindow();
    EXPECT_GE(wide->chart()->width(), wide->chart()->minimumWidth());
    EXPECT_LT(Control<QFrame>(*wide, "Panel_Backgr")->width(), wide->width());
    // The close stores this window's panel width, so it has to come before the next value is
    // seeded.
    wide->close();
    writeRegistry({{"IndicatorWidth", 10}});
    auto narrow = openWindow();
    EXPECT_EQ(Control<QFrame>(*narrow, "Panel_Backgr")->width(),
              Control<QFrame>(*narrow, "Panel_Backgr")->minimumWidth());
}

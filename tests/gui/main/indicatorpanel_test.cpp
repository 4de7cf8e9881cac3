// The indicator panel beside the chart: its width follows the splitter and the window, and the
// seven-segment digits fill it.
#include <memory>
#include <numeric>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSplitter>

#include "gui/main/mainwindow.h"
#include "gui/sensors/sevensegment.h"
#include "support/temphome.h"
#include "support/control.h"

namespace {

class IndicatorPanelTest : public CTempHomeTest {
protected:
    void SetUp() override {
        window = std::make_unique<TfrmMain>();
        window->show();
        // As while measuring a sensor with a speed channel: all three values shown.
        for (QWidget* w : {static_cast<QWidget*>(Control<QFrame>(*window, "Panel_Indicator")),
                           Control<QWidget>(*window, "Panel_Freq"), Control<QWidget>(*window, "Panel_Power")})
            w->show();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QSplitter* splitter() const { return window->findChild<QSplitter*>(QStringLiteral("IndicatorSplitter")); }

    void setPanelWidth(int width) {
        QSplitter* s = splitter();
        const QList<int> sizes = s->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        s->setSizes({width, total - width});
        settle();
    }

    int digitPixels() const { return Control<QLabel>(*window, "LabelMoment1")->font().pixelSize(); }

    // The seven places of a value label fit inside it.
    static void expectPlacesFit(const QLabel* label) {
        const QFontMetricsF metrics(label->font());
        EXPECT_LE(7 * metrics.horizontalAdvance(QLatin1Char('0')), label->contentsRect().width() + 0.5)
            << label->objectName().toStdString();
    }

    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(IndicatorPanelTest, TheDigitsGrowWithThePanelWidthAndKeepTheirPlacesInside) {
    ASSERT_NE(splitter(), nullptr);
    window->resize(1200, 900);
    settle();
    int previous = 0;
    for (const int width : {217, 300, 420}) {
        SCOPED_TRACE(width);
        setPanelWidth(width);
        EXPECT_EQ(Control<QFrame>(*window, "Panel_Backgr")->width(), width);
        EXPECT_GT(digitPixels(), previous);
        previous = digitPixels();
        for (const QLabel* value :
             {Control<QLabel>(*window, "LabelMoment1"), Control<QLabel>(*window, "LabelFreq1"),
              Control<QLabel>(*window, "LabelPower1")}) {
            EXPECT_EQ(value->font().pixelSize(), digitPixels());
            expectPlacesFit(value);
        }
        // The dim digits keep to their value label.
        const auto* shadow = window->findChild<QLabel*>(QStringLiteral("LabelMoment1_Shadow"));
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->font(), Control<QLabel>(*window, "LabelMoment1")->font());
    }
    // At the narrowest the digits are no smaller than the design's.
    setPanelWidth(217);
    EXPECT_GE(digitPixels(), 30);
}

TEST_F(IndicatorPanelTest, AWindowMadeLargerMakesThePanelAndItsDigitsLarger) {
    window->resize(760, 560);
    settle();
    const int normalWidth = Control<QFrame>(*window, "Panel_Backgr")->width();
    const int normalPixels = digitPixels();
    window->resize(1600, 1000); // as when maximised
    settle();
    EXPECT_GT(Control<QFrame>(*window, "Panel_Backgr")->width(), normalWidth * 3 / 2);
    EXPECT_GT(digitPixels(), normalPixels * 3 / 2);
    window->resize(760, 560);
    settle();
    EXPECT_NEAR(Control<QFrame>(*window, "Panel_Backgr")->width(), normalWidth, 2);
    EXPECT_NEAR(digitPixels(), normalPixels, 1);
}

TEST_F(IndicatorPanelTest, AWidePanelInALowWindowKeepsItsContentsInsideItsHeight) {
    window->resize(1400, 430);
    settle();
    setPanelWidth(900);
    QLayout* layout = Control<QFrame>(*window, "Panel_Backgr")->layout();
    const int needed = layout->hasHeightForWidth()
                           ? layout->totalHeightForWidth(Control<QFrame>(*window, "Panel_Backgr")->width())
                           : layout->totalSizeHint().height();
    EXPECT_LE(needed, Control<QFrame>(*window, "Panel_Backgr")->height());
    // The height, not the width, decided: the places would allow far larger digits.
    const int byWidth = sevenseg::FitPixelSize(Control<QLabel>(*window, "LabelMoment1")->font(),
                                               Control<QLabel>(*window, "LabelMoment1")->width(), 1e6, 7);
    EXPECT_LT(digitPixels(), byWidth);
    expectPlacesFit(Control<QLabel>(*window, "LabelMoment1"));
    // A lower window never held up by the panel: the window shrinks, the digits with it.
    const int pixels = digitPixels();
    window->resize(1400, 380);
    settle();
    EXPECT_EQ(window->height(), 380);
    EXPECT_LT(digitPixels(), pixels);
}

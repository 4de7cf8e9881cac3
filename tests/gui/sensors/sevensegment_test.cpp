// The seven-segment layout: cells one digit wide, the decimal point between cells, and the digit
// size that fills a panel.
#include "gui/sensors/sevensegment.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// The parent owns the label, so callers keep a plain pointer that stays good as long as their
// QWidget does. The width grows with the digit size, giving a 30-pixel font a label of 240 by 38,
// wider than the short texts used here need.
QLabel* sevenPlaceLabel(QWidget& parent, int pixels) {
    auto* label = new QLabel(&parent);
    QFont font;
    font.setPixelSize(pixels);
    label->setFont(sevenseg::DisplayFont(font));
    label->setProperty("Tag", 7);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, 0, pixels * 8, pixels + 8);
    return label;
}

// Columns holding any lit pixel of the label drawn white on black.
std::vector<bool> inkColumns(QLabel& label, const QString& text) {
    // Painting goes to an off-screen copy, so the caller's label keeps its text and palette.
    // Geometry, font, alignment and Tag are carried over so that the copy is laid out as LayoutOf
    // would lay out the original.
    QLabel copy;
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    copy.setGeometry(label.geometry());
    copy.setFont(label.font());
    copy.setAlignment(label.alignment());
    copy.setProperty("Tag", label.property("Tag"));
    copy.setText(text);
    copy.setAutoFillBackground(true);
    QPalette p = copy.palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    copy.setPalette(p);
    sevenseg::CPainter painter;
    // The filter must be in place before grab(), because grab() sends the paint event that the
    // filter is there to see.
    copy.installEventFilter(&painter);
    // Format_RGB32 reads back as fully opaque, so comparing with qRgb(0, 0, 0) is exact. Even a
    // faint antialiased edge therefore counts as ink.
    const QImage image = copy.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One entry per image column. Callers compare these indexes with layout coordinates, which
    // works while one image pixel equals one logical pixel.
    std::vector<bool> ink(static_cast<std::size_t>(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                ink[static_cast<std::size_t>(x)] = true;
    return ink;
}

} // namespace

TEST(SevenSegment, APointJoinsTheCellBeforeIt) {
    QWidget parent;
    QLabel* label = sevenPlaceLabel(parent, 30);
    struct Case {
        const char* text;
        const char* glyphs; // one per cell
        const char* points; // the point on each cell's right border, '_' for none
    };
    // A point goes to the cell before it, so "12,5" gives three cells with the comma on the "2". A
    // point with no free cell before it gets a blank one: ",5" starts with a blank, and in "1,,5"
    // the first comma joins the "1" while the second makes a blank cell of its own.
    const Case cases[] = {
        {"12,5", "125", "_,_"},       {"1.5", "15", "._"}, {"-1234,56", "-123456", "____,__"},
        {"0,5000", "05000", ",____"}, {",5", " 5", ",_"},  {"1,,5", "1 5", ",,_"},
        {"2500", "2500", "____"},     {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const sevenseg::SLayout layout = sevenseg::LayoutOf(*label, QString::fromUtf8(c.text));
        // Fatal on a mismatch, because the loop below indexes both expected strings by cell
        // number.
        ASSERT_EQ(layout.cells.size(), std::strlen(c.glyphs));
        for (std::size_t i = 0; i < layout.cells.size(); ++i) {
            EXPECT_EQ(layout.cells[i].glyph, QLatin1Char(c.glyphs[i])) << i;
            // A cell without a point holds a null QChar, which is what '_' is turned into here.
            EXPECT_EQ(layout.cells[i].point, c.points[i] == '_' ? QChar() : QLatin1Char(c.points[i])) << i;
            EXPECT_DOUBLE_EQ(layout.cells[i].rect.width(), layout.cellWidth);
        }
        // Right-aligned: the last cell ends at the label's edge.
        if (!layout.cells.empty()) {
            // QRect::right() is left + width - 1, so 1.0 is added to reach the real edge: the
            // 240-pixel label reports 239 and the last cell ends at 240.
            EXPECT_NEAR(layout.cells.back().rect.right(), label->contentsRect().right() + 1.0, 0.01);
        }
    }
    // Both marks are dropped wherever they stand, while the minus sign stays because it fills a
    // cell.
    EXPECT_EQ(sevenseg::WithoutPoints(QStringLiteral("-1.234,5")), QStringLiteral("-12345"));
}

TEST(SevenSegment, ThePointIsDrawnBetweenTheDigitsWithoutMovingThem) {
    if (sevenseg::InstalledFamily().isEmpty())
        GTEST_SKIP() << "the seven-segment font is not installed";
    QWidget parent;
    QLabel* label = sevenPlaceLabel(parent, 40);
    const std::vector<bool> digits = inkColumns(*label, QStringLiteral("15"));
    const std::vector<bool> withPoint = inkColumns(*label, QStringLiteral("1,5"));
    ASSERT_EQ(digits.size(), withPoint.size());
    // The digits stand in the same columns: the point took no cell.
    for (std::size_t x = 0; x < digits.size(); ++x) {
        // Checked in one direction only: a column lit without the point must stay lit with it,
        // while the point may light further columns.
        if (digits[x]) {
            EXPECT_TRUE(withPoint[x]) << x;
        }
    }
    const sevenseg::SLayout layout = sevenseg::LayoutOf(*label, QStringLiteral("15"));
    // Cell 1 holds the "5", so its left side is the border shared with the "1", where the point
    // belongs.
    const int border = static_cast<int>(layout.cells[1].rect.left());
    int firstOfFive = -1;
    // Stops at the first lit column from the border on. If none is found the value stays -1 and
    // the assertion below ends the test.
    for (int x = border; x < static_cast<int>(digits.size()) && firstOfFive < 0; ++x)
        if (digits[static_cast<std::size_t>(x)])
            firstOfFive = x;
    ASSERT_GE(firstOfFive, 0);
    // The point's ink lies near the border of the two cells, before the "5".
    int pointInk = 0;
    for (std::size_t x = 0; x < digits.size(); ++x) {
        // Only columns that the point alone lights are judged; any that overlap a digit's ink
        // cannot be told apart.
        if (withPoint[x] && !digits[x]) {
            ++pointInk;
            EXPECT_GE(static_cast<qreal>(x), border - layout.cellWidth / 2) << x;
            EXPECT_LT(static_cast<int>(x), firstOfFive) << x;
        }
    }
    // Without this, a point that was never drawn would pass the loop above unnoticed.
    EXPECT_GT(pointInk, 0);
}

TEST(SevenSegment, TheFittedSizeFillsTheWidthOrTheHeight) {
    const QFont font = sevenseg::DisplayFont(QFont());
    struct Case {
        qreal width;
        qreal height;
    };
    // The cases change which side is the limit: 187 to 400 wide under a height of 1000 is bound by
    // width, 800 by 60 by height. A width of 20 leaves under 3 units for each of seven digits,
    // close to the smallest size.
    const Case cases[] = {{187, 1000}, {250, 1000}, {400, 1000}, {800, 1000},
                          {800, 60},   {90, 30},    {20, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.height);
        const int pixels = sevenseg::FitPixelSize(font, c.width, c.height, 7);
        ASSERT_GE(pixels, 1);
        QFont fitted = font;
        fitted.setPixelSize(pixels);
        const QFontMetricsF metrics(fitted);
        // One pixel is the floor, returned even when it does not fit, so the upper limits hold
        // only above it.
        if (pixels > 1) {
            EXPECT_LE(7 * metrics.horizontalAdvance(QLatin1Char('0')), c.width);
            EXPECT_LE(metrics.ascent() + metrics.descent(), c.height);
        }
        // One pixel more would not fit one way or the other.
        fitted.setPixelSize(pixels + 1);
        const QFontMetricsF larger(fitted);
        // Proves the size is the largest that fits: the next one must break at least one of the
        // two limits.
        EXPECT_TRUE(7 * larger.horizontalAdvance(QLatin1Char('0')) > c.width ||
                    larger.ascent() + larger.descent() > c.height);
    }
    // Wider gives larger digits, until the height stops them.
    EXPECT_LT(sevenseg::FitPixelSize(font, 200, 1000, 7), sevenseg::FitPixelSize(font, 400, 1000, 7));
    // Both widths are far more than seven digits of height 50 need, so the height alone decides
    // and the results agree.
    EXPECT_EQ(sevenseg::FitPixelSize(font, 4000, 50, 7), sevenseg::FitPixelSize(font, 8000, 50, 7));
    // With no width, or no digits to place, the result is still 1, since QFont does not accept a
    // pixel size of zero.
    EXPECT_EQ(sevenseg::FitPixelSize(font, 0, 50, 7), 1);
    EXPECT_EQ(sevenseg::FitPixelSize(font, 100, 50, 0), 1);
}

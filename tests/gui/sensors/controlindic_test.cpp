/*
 * Exercises the value indicators on a small window of labels: the formatted numbers, the dim zeros
 * behind them, colours and lifetimes. Host builds the labels and attach() hands them over; the
 * indicator takes the number of places from each caption, empties it and puts a shadow label
 * behind the value. From then on a setter changes the value text and its shadow together. The
 * geometry test goes down to the seven-segment cells and the painted pixels. The later tests
 * destroy indicator and window in either order, use indicators with nothing attached and put a
 * style sheet over the colours.
 */
#include "gui/sensors/controlindic.h"

#include "gui/sensors/sevensegment.h"
#include "support/temphome.h"

#include <QImage>
#include <QFontInfo>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace {

// A stand-in for the main window's indicator area: value labels with their design captions,
// right-aligned, plus the title and error panels.
class Host {
public:
    // The labels are children of window, which frees them, so the raw pointers are good only as
    // long as the Host. The window is shown at the end because isVisible() is true for a child
    // only when its parents are visible too.
    Host() {
        window.resize(800, 300);
        auto make = [this](const char* name, const char* caption, int y) {
            auto* l = new QLabel(QString::fromLatin1(caption), &window);
            l->setObjectName(QString::fromLatin1(name));
            l->setGeometry(10, y, 400, 50);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont font(QStringLiteral("Courier New"));
            font.setPixelSize(36);
            font.setBold(true);
            l->setFont(font);
            return l;
        };
        // The length of the caption is the number of digit places: seven here and five for the
        // temperature.
        torque = make("LabelMoment1", "0000000", 0);
        speed = make("LabelFreq1", "0000000", 60);
        power = make("LabelPower1", "0000000", 120);
        temperature = make("LabelTemp1", "00000", 180);
        title = new QLabel(QStringLiteral("Title"), &window);
        title->setObjectName(QStringLiteral("Title_S0"));
        error = new QLabel(&window);
        error->setObjectName(QStringLiteral("Error0"));
        error->setToolTip(QStringLiteral("Нет связи с датчиком"));
        window.show();
    }

    // Call it while the labels still hold their design captions, since attaching reads the place
    // counts from them and then clears them.
    void attach(CControlIndicUpg& indicator, bool withShadow = true) {
        indicator.AttachLabel(IndicValue::Torque, torque, withShadow);
        indicator.AttachLabel(IndicValue::Speed, speed, withShadow);
        indicator.AttachLabel(IndicValue::Temperature, temperature, withShadow);
        indicator.AttachLabel(IndicValue::Power, power, withShadow);
        indicator.SetTitlePanel(title);
        indicator.SetErrorPanel(error);
    }

    QWidget window;
    QLabel* torque;
    QLabel* speed;
    QLabel* power;
    QLabel* temperature;
    QLabel* title;
    QLabel* error;
};

// Order matters: home sets the decimal comma before any label is written, and the indicator,
// declared last, is destroyed while the labels still exist. The opposite order has a test of its
// own below.
class IndicatorTest : public ::testing::Test {
protected:
    CTempHome home; // Russian: decimal comma
    Host host;
    CControlIndicUpg indicator;
};

QColor foreground(const QLabel* l) {
    // WindowText is the palette role in which a QLabel draws its text.
    return l->palette().color(QPalette::WindowText);
}

// Columns of the image with any pixel differing from the background.
std::vector<bool> inkColumns(const QImage& image, QRgb background) {
    // One flag per column, so two images of equal width can be compared index by index. Any pixel
    // not exactly equal to the background counts, including the soft edges of a glyph.
    std::vector<bool> ink(static_cast<std::size_t>(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background)
                ink[static_cast<std::size_t>(x)] = true;
    return ink;
}

// The label drawn alone on black in white, whatever its own colour.
QImage render(QLabel* l) {
    // The copy has no parent, so neither the host window's style sheet nor its colours reach it.
    // Lit and dim labels both come out white on black and their images can be compared pixel by
    // pixel.
    QLabel copy;
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    copy.setGeometry(l->geometry());
    copy.setFont(l->font());
    copy.setAlignment(l->alignment());
    // Tag carries the number of places, 7 or 5, which the copy would otherwise lack.
    copy.setProperty("Tag", l->property("Tag"));
    copy.setText(sevenseg::DrawnText(*l)); // a shadow draws its zeros where the value leaves places
    copy.setAutoFillBackground(true);
    QPalette p = copy.palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    copy.setPalette(p);
    sevenseg::CPainter painter;
    // grab() sends the copy a paint event, and the filter draws the digits in answer to it, so it
    // must be installed first. The painter is declared after the copy and goes first; Qt drops a
    // destroyed filter by itself.
    copy.installEventFilter(&painter);
    // A fixed pixel format makes the comparison with qRgb() and between images independent of what
    // grab() returns.
    return copy.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(IndicatorTest, AttachingKeepsThePlacesAndClearsTheCaption) {
    host.attach(indicator);
    // The count taken from the caption is kept in the Tag property, because the text itself is
    // emptied.
    EXPECT_EQ(host.torque->property("Tag").toInt(), 7);
    EXPECT_EQ(host.temperature->property("Tag").toInt(), 5);
    EXPECT_TRUE(host.torque->text().isEmpty());
    QLabel* shadow = indicator.shadow(IndicValue::Torque);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->parentWidget(), &host.window);
    EXPECT_EQ(shadow->text(), QStringLiteral("0000000"));
    EXPECT_EQ(indicator.shadow(IndicValue::Temperature)->text(), QStringLiteral("00000"));
    EXPECT_EQ(shadow->geometry(), host.torque->geometry());
    EXPECT_EQ(shadow->font(), host.torque->font());
    EXPECT_EQ(shadow->alignment(), host.torque->alignment());
    EXPECT_EQ(foreground(shadow), QColor(69, 72, 141));
    EXPECT_TRUE(shadow->isVisible());
    // Under its value label, so the lit digits are drawn over the dim ones.
    const QObjectList order = host.window.children();
    // For widgets children() follows the stacking order from bottom to top, so the lower index is
    // painted first.
    EXPECT_LT(order.indexOf(shadow), order.indexOf(host.torque));
    // The seven-segment face when it is installed (scripts/bootstrap installs fonts-dseg), else a
    // fixed-pitch face, so the digits never shift: either way something is checked.
    if (!sevenseg::InstalledFamily().isEmpty())
        EXPECT_EQ(host.torque->font().family(), sevenseg::InstalledFamily());
    else
        EXPECT_TRUE(QFontInfo(host.torque->font()).fixedPitch())
            << host.torque->font().family().toStdString();
    // Changing the face must not lose the weight that the label was designed with.
    EXPECT_TRUE(host.torque->font().bold());
}

TEST_F(IndicatorTest, ValuesAndTheirShadowTexts) {
    host.attach(indicator);
    // The shadow text has a zero for each place that the value text leaves and blanks for the
    // rest, counted in characters. The comma and sign count here: "12,5" is four characters, so
    // seven places give three zeros and four blanks. "-1234,56" has eight and leaves none.
    struct Case {
        std::function<void()> set;
        QLabel* label;
        IndicValue kind;
        const char* text;
        const char* shadow;
    };
    // Besides the shadows, the cases pin the formats. Torque takes its decimals from the caller
    // and keeps its sign. Speed and power drop the sign. Speed 12346 is rounded to 12350, while
    // 1500.3 gives 1500. Power has four decimals at 0.5 but two at 12.346. Temperature has one
    // decimal and keeps its sign.
    const Case cases[] = {
        {[&] { indicator.SetTorque(12.5f, 1); }, host.torque, IndicValue::Torque, "12,5", "000    "},
        {[&] { indicator.SetTorque(-1234.56f, 2); }, host.torque, IndicValue::Torque, "-1234,56", "       "},
        {[&] { indicator.SetTorque(2500.0f, 0); }, host.torque, IndicValue::Torque, "2500", "000    "},
        {[&] { indicator.SetSpeed(-1500.3f); }, host.speed, IndicValue::Speed, "1500", "000    "},
        {[&] { indicator.SetSpeed(12346.0f); }, host.speed, IndicValue::Speed, "12350", "00     "},
        {[&] { indicator.SetPower(-0.5f); }, host.power, IndicValue::Power, "0,5000", "0      "},
        {[&] { indicator.SetPower(12.346f); }, host.power, IndicValue::Power, "12,35", "00     "},
        {[&] { indicator.SetTemperature(25.04f); }, host.temperature, IndicValue::Temperature, "25,0",
         "0    "},
        {[&] { indicator.SetTemperature(-50.0f); }, host.temperature, IndicValue::Temperature, "-50,0",
         "     "},
    };
    for (const Case& c : cases) {
        // The cases share one indicator, so each also has to replace what the previous one left:
        // the torque shadow goes from all blanks back to "000    ".
        c.set();
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(indicator.shadow(c.kind)->text(), QString::fromUtf8(c.shadow)) << c.text;
    }
}

TEST_F(IndicatorTest, TitleErrorAndColours) {
    host.attach(indicator);
    indicator.ShowNumber(2412);
    EXPECT_EQ(host.title->text(), QStringLiteral("2412"));
    indicator.EnableTitle(false);
    EXPECT_FALSE(host.title->isEnabled());
    indicator.EnableTitle(true);
    EXPECT_TRUE(host.title->isEnabled());
    indicator.ShowError(true);
    EXPECT_TRUE(host.error->isVisible());
    indicator.ShowError(false);
    EXPECT_FALSE(host.error->isVisible());

    indicator.SetDigitColour(QColor(0, 255, 0));
    indicator.SetShadowColour(QColor(63, 63, 63));
    for (QLabel* l : {host.torque, host.speed, host.power, host.temperature}) {
        EXPECT_EQ(foreground(l), QColor(0, 255, 0));
    }
    EXPECT_EQ(foreground(indicator.shadow(IndicValue::Power)), QColor(63, 63, 63));
    // Changes the torque digits alone, over the common colour set just before; speed must stay
    // green.
    indicator.SetTorqueColour(Qt::red);
    EXPECT_EQ(foreground(host.torque), QColor(Qt::red));
    EXPECT_EQ(foreground(host.speed), QColor(0, 255, 0));
}

TEST_F(IndicatorTest, ClearShowsFullRowsOfDimZeros) {
    host.attach(indicator);
    indicator.SetTorque(12.5f, 1);
    indicator.SetSpeed(100);
    indicator.ShowNumber(2412);
    indicator.ShowError(true);
    // Values go empty while each shadow returns to its full count of zeros, seven or five. The
    // title loses its number and gets a grey background, and the error panel is hidden.
    indicator.Clear();
    for (QLabel* l : {host.torque, host.speed, host.power, host.temperature}) {
        EXPECT_TRUE(l->text().isEmpty());
    }
    EXPECT_TRUE(host.title->text().isEmpty());
    EXPECT_EQ(host.title->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_FALSE(host.error->isVisible());
    EXPECT_EQ(indicator.shadow(IndicValue::Torque)->text(), QStringLiteral("0000000"));
    EXPECT_EQ(indicator.shadow(IndicValue::Temperature)->text(), QStringLiteral("00000"));
}

TEST_F(IndicatorTest, ShadowsFollowTheirLabel) {
    host.attach(indicator);
    QLabel* shadow = indicator.shadow(IndicValue::Speed);
    // The label is moved directly, with no call to the indicator, so the shadow has to notice
    // geometry, font and visibility changes by itself.
    host.speed->setGeometry(30, 70, 250, 40);
    EXPECT_EQ(shadow->geometry(), host.speed->geometry());
    QFont bigger = host.speed->font();
    bigger.setPixelSize(20);
    host.speed->setFont(bigger);
    EXPECT_EQ(shadow->font(), bigger);
    // The main window hides speed and power for a sensor without rotation.
    host.speed->hide();
    EXPECT_FALSE(shadow->isVisible());
    host.speed->show();
    EXPECT_TRUE(shadow->isVisible());
    // Switches the shadows off without touching the value labels, and on again just below.
    indicator.ShowShadows(false);
    EXPECT_FALSE(shadow->isVisible());
    indicator.ShowShadows(true);
    EXPECT_TRUE(shadow->isVisible());
}

TEST_F(IndicatorTest, UnlitDigitsSitUnderTheLitOnesAtEveryScaling) {
    host.attach(indicator);
    QLabel* shadow = indicator.shadow(IndicValue::Torque);
    for (int pixels : {9, 14, 23, 36, 55, 80}) {
        SCOPED_TRACE(pixels);
        QFont font = host.torque->font();
        font.setPixelSize(pixels);
        host.torque->setFont(font);
        // Six font heights for seven places: at size 80 the label is 480 wide, about 68 pixels a
        // place, and at size 9 it is 54 wide, under 8 a place.
        host.torque->resize(pixels * 6, pixels + 10); // the largest sizes must shrink to fit
        // The same cells for the lit text and the shadow's zeros; the comma takes no place, so
        // "12,5" fills three and four dim zeros stand before it.
        indicator.SetTorque(12.5f, 1);
        const sevenseg::SLayout lit = sevenseg::LayoutOf(*host.torque, host.torque->text());
        // Laid out from DrawnText() and not from text(): the shadow's own text is "000    ", which
        // counts the comma, while the drawn one has four zeros because the comma takes no cell.
        const sevenseg::SLayout dim = sevenseg::LayoutOf(*shadow, sevenseg::DrawnText(*shadow));
        ASSERT_EQ(lit.cells.size(), 3u);
        ASSERT_EQ(dim.cells.size(), 7u);
        EXPECT_EQ(lit.font, dim.font);
        for (std::size_t i = 0; i < lit.cells.size(); ++i) {
            // Three lit cells out of seven start at place 7 - 3 = 4, so the digits 1, 2 and 5 must
            // sit exactly on the dim cells 4, 5 and 6.
            EXPECT_EQ(lit.cells[i].rect, dim.cells[4 + i].rect);
        }
        for (std::size_t i = 0; i < dim.cells.size(); ++i) {
            EXPECT_EQ(dim.cells[i].glyph, i < 4 ? QLatin1Char('0') : QLatin1Char(' ')) << i;
        }
        // All seven places fit inside the label.
        EXPECT_GE(dim.cells.front().rect.left(), host.torque->contentsRect().left() - 0.5);

        // Drawn, the dim zeros and the lit text never share a column ...
        const std::vector<bool> litInk = inkColumns(render(host.torque), qRgb(0, 0, 0));
        const std::vector<bool> dimInk = inkColumns(render(shadow), qRgb(0, 0, 0));
        int overlap = 0;
        // Both images come from labels of the same size, so one index means the same column in
        // each. A single shared column would mean that a dim zero shows through or beside a lit
        // digit.
        for (std::size_t x = 0; x < litInk.size(); ++x)
            overlap += litInk[x] && dimInk[x] ? 1 : 0;
        EXPECT_EQ(overlap, 0);
        // ... and a full row of lit zeros covers the full row of dim zeros exactly.
        host.torque->setText(QStringLiteral("0000000"));
        indicator.Clear();
        // Clear() restores the seven dim zeros but empties the value label, so its text has to be
        // set again before the two images are compared.
        host.torque->setText(QStringLiteral("0000000"));
        EXPECT_EQ(render(host.torque), render(shadow));
    }
}

TEST_F(IndicatorTest, DestroyingTheIndicatorFreesItsShadows) {
    auto owned = std::make_unique<CControlIndicUpg>();
    host.attach(*owned);
    // A QPointer turns null when its label is deleted. The host window is still alive after the
    // reset, so only the indicator can have freed the shadow.
    QPointer<QLabel> shadow = owned->shadow(IndicValue::Torque);
    ASSERT_TRUE(shadow);
    owned.reset();
    EXPECT_FALSE(shadow);
    host.torque->setGeometry(5, 5, 100, 30); // no tracker left behind
}

TEST(IndicatorLifetime, WindowDestroyedFirst) {
    // Declared outside the block so that it outlives the Host. The window deletes the labels and
    // the shadows with it, and the indicator must see them as gone: label() and shadow() return
    // null and the setters have nothing to write to.
    CControlIndicUpg indicator;
    {
        Host host;
        host.attach(indicator);
    }
    // Every reference is gone; operations do nothing.
    indicator.SetTorque(1.0f, 1);
    indicator.ShowNumber(1);
    indicator.ShowError(true);
    indicator.Clear();
    EXPECT_EQ(indicator.label(IndicValue::Torque), nullptr);
    EXPECT_EQ(indicator.shadow(IndicValue::Torque), nullptr);
}

TEST(IndicatorLifetime, SlotsWithoutControlsDoNothing) {
    // No AttachLabel() here: each setter has to cope with a value that has no label, in the
    // derived class and in the base class below.
    CControlIndicUpg unattached;
    unattached.SetTorque(5.0f, 2);
    unattached.SetSpeed(1.0f);
    unattached.SetPower(1.0f);
    unattached.SetTemperature(1.0f);
    unattached.SetDigitColour(Qt::green);
    unattached.SetShadowColour(Qt::gray);
    unattached.ShowShadows(false);
    unattached.EnableTitle(true);
    unattached.Clear();
    CControlIndic plain;
    plain.SetTorque(5.0f, 2);
    plain.Clear();
    // Nothing was made up for the missing controls: no label, no shadow of any value.
    for (const IndicValue kind :
         {IndicValue::Torque, IndicValue::Speed, IndicValue::Power, IndicValue::Temperature}) {
        EXPECT_EQ(unattached.label(kind), nullptr);
        EXPECT_EQ(unattached.shadow(kind), nullptr);
        EXPECT_EQ(plain.label(kind), nullptr);
    }
}

TEST(IndicatorLifetime, BaseIndicatorWritesWithoutShadows) {
    // Created before the labels are written, since the expected text has a decimal comma.
    CTempHome home;
    Host host;
    CControlIndic plain;
    plain.AttachLabel(IndicValue::Torque, host.torque);
    // Rounding to two decimals carries over into a fourth digit before the comma, so the text is
    // 1000,00 and not 999,99 or 1000,0.
    plain.SetTorque(999.99994f, 2);
    EXPECT_EQ(host.torque->text(), QStringLiteral("1000,00"));
    // The place count is recorded by the base class as well, without any shadow to use it.
    EXPECT_EQ(host.torque->property("Tag").toInt(), 7);
}

// The main window styles its indicator face with "QLabel { color: ... }"; the digit colours set by the
// indicator must survive that sheet, also after the labels are polished again.
TEST(ControlIndicColours, DigitColoursWinOverTheWindowStyleSheet) {
    Host host;
    // The sheet is in place before the labels are attached, so the colours are set on labels that
    // it already styles.
    host.window.setStyleSheet(QStringLiteral("QLabel { color: #c9d1dc; }"));
    CControlIndicUpg indicator;
    host.attach(indicator);
    const QColor lit(0, 255, 0);
    const QColor unlit(63, 63, 63);
    indicator.SetDigitColour(lit);
    indicator.SetShadowColour(unlit);
    // A new sheet makes Qt polish the child labels again, the moment when its own QLabel colour
    // could replace the ones set above.
    host.window.setStyleSheet(QStringLiteral("QLabel { color: #c9d1dc; } QFrame { border: none; }"));
    // The shadow takes its object name from its label plus "_Shadow", which also lets it be found
    // from the window.
    auto* shadow = host.window.findChild<QLabel*>(QStringLiteral("LabelMoment1_Shadow"));
    ASSERT_NE(shadow, nullptr);
    // Makes Qt apply any pending styling now, so the palettes read below are the final ones.
    shadow->ensurePolished();
    host.torque->ensurePolished();
    EXPECT_EQ(shadow->palette().color(QPalette::WindowText), unlit);
    EXPECT_EQ(host.torque->palette().color(QPalette::WindowText), lit);
    // A colour set after the sheet was replaced has to hold as well.
    indicator.SetTorqueColour(Qt::red);
    host.torque->ensurePolished();
    EXPECT_EQ(host.torque->palette().color(QPalette::WindowText), QColor(Qt::red));
}

/*
 * Searches for the largest digit size at which the big values fit the panel's width and height,
 * and derives the small values and captions from it. Resizing or showing the panel, or showing or
 * hiding a watched row, brings the event filter to Rescale. That takes an upper limit from the
 * width, then tries sizes for real: apply sets fonts and label sizes, the layouts are redone and
 * heightForValues reads the height they need. m_rescaling turns away calls made during a run.
 */
#include "gui/indicators/indicatorscale.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/sensors/sevensegment.h"

namespace {

QFont withPixels(QFont font, int pixels) {
    font.setPixelSize(std::max(1, pixels));
    return font;
}

// A font set in points reports -1 pixels; QFontInfo then gives the size it resolves to.
int designPixels(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

void setFontIfChanged(QLabel* label, const QFont& font) {
    if (label->font() != font)
        label->setFont(font);
}

// A value label gets a new text with every reading. One whose size could follow its text asks its
// layout to recompute the panel (and, when the panel's hint moves, the window) each time; with a
// fixed size a reading only repaints it. The size comes from the font and the room, never the text.
void fixSize(QLabel* label, int width) {
    const QFontMetricsF metrics(label->font());
    const QMargins margins = label->contentsMargins();
    // Rounded up so no glyph is cut: an ascent of 18.2 and a descent of 5.1 take 24 pixels before
    // the margins.
    const int height = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent())) + margins.top() +
                       margins.bottom() + 2 * label->margin();
    if (label->minimumSize() != QSize(width, height) || label->maximumSize() != QSize(width, height))
        label->setFixedSize(width, height);
}

// As wide as the label's designed places in its font.
int placesWidth(const QLabel& label) {
    const QFontMetricsF metrics(label.font());
    const QMargins margins = label.contentsMargins();
    return static_cast<int>(std::ceil(std::max(1, sevenseg::PlacesOf(label)) *
                                      metrics.horizontalAdvance(QLatin1Char('0')))) +
           margins.left() + margins.right() + 2 * label.margin();
}

} // namespace

// The labels must still have their design fonts here: the stored copies, index for index with the
// lists, are the floor for later sizes.
CIndicatorScaler::CIndicatorScaler(Controls controls, QObject* parent)
    : QObject(parent), m_controls(std::move(controls)) {
    for (QLabel* label : m_controls.smallValues)
        m_smallDesign.push_back(label->font());
    for (QLabel* label : m_controls.captions)
        m_captionDesign.push_back(label->font());
    for (QLabel* label : m_controls.values)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // the text never widens the panel
    if (m_controls.area)
        m_controls.area->installEventFilter(this);
    for (QWidget* widget : m_controls.watched)
        widget->installEventFilter(this);
}

bool CIndicatorScaler::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_controls.area ? type == QEvent::Resize || type == QEvent::Show
                                   : type == QEvent::Show || type == QEvent::Hide)
        Rescale();
    return QObject::eventFilter(watched, event);
}

// Each level up to the panel takes off its frame and its layout's side margins: a 200 pixel panel
// with a 1 pixel frame and 6 pixel margins leaves 200 - 2 - 12 = 186.
int CIndicatorScaler::valueWidth(const QLabel& label) const {
    int inset = 0;
    for (const QWidget* widget = label.parentWidget(); widget; widget = widget->parentWidget()) {
        inset += widget->width() - widget->contentsRect().width();
        if (const QLayout* layout = widget->layout())
            inset += layout->contentsMargins().left() + layout->contentsMargins().right();
        if (widget == m_controls.area)
            break;
    }
    return m_controls.area->width() - inset;
}

// The height the layout needs at the sizes now set, big values included.
int CIndicatorScaler::heightForValues() const {
    QLayout* layout = m_controls.area->layout();
    int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_controls.area->width())
                                             : layout->totalSizeHint().height();
    // A layout leaves hidden rows out, so their height is added; otherwise the digits might no
    // longer fit once such a row appears.
    for (QWidget* row : m_controls.alwaysCounted)
        if (row->isHidden())
            needed += row->sizeHint().height();
    return needed;
}

void CIndicatorScaler::apply(int digitPixels) {
    for (QLabel* label : m_controls.values) {
        setFontIfChanged(label, withPixels(label->font(), digitPixels));
        fixSize(label, std::max(1, valueWidth(*label)));
    }
    for (std::size_t i = 0; i < m_controls.smallValues.size(); ++i) {
        const QFont& design = m_smallDesign[i];
        const int pixels = std::max(designPixels(design), static_cast<int>(digitPixels * kSmallValueShare));
        QLabel* label = m_controls.smallValues[i];
        setFontIfChanged(label, withPixels(design, pixels));
        fixSize(label, placesWidth(*label));
    }
    for (std::size_t i = 0; i < m_controls.captions.size(); ++i) {
        const QFont& design = m_captionDesign[i];
        const int pixels = std::max(designPixels(design), static_cast<int>(digitPixels * kCaptionShare));
        // At the design size the design font itself is used, so one set in points stays so.
        setFontIfChanged(m_controls.captions[i],
                         pixels == designPixels(design) ? design : withPixels(design, pixels));
    }
    m_digitPixels = digitPixels;
}

void CIndicatorScaler::Rescale() {
    QWidget* area = m_controls.area;
    if (m_rescaling || !area || !area->isVisible() || !area->layout())
        return;
    const QLabel* first = nullptr;
    for (const QLabel* label : m_controls.values)
        if (label->isVisibleTo(area)) {
            first = label;
            break;
        }
    if (!first)
        return; // nothing shown: sized when it shows
    QScopedValueRollback guard(m_rescaling, true);

    const int places = std::max(1, sevenseg::PlacesOf(*first));
    // The height passed is practically unlimited, so the width alone sets this upper limit.
    const int widest =
        std::max(kMinimumPixels, sevenseg::FitPixelSize(first->font(), valueWidth(*first),
                                                        std::numeric_limits<int>::max() / 4.0, places));
    // The layouts of the rows answer with their new heights only once they are redone, which Qt
    // would leave to a later event; here they are redone from the innermost out.
    std::vector<QLayout*> layouts;
    for (QLabel* label : m_controls.values)
        for (QWidget* widget = label->parentWidget(); widget; widget = widget->parentWidget()) {
            if (widget->layout() &&
                std::find(layouts.begin(), layouts.end(), widget->layout()) == layouts.end())
                layouts.push_back(widget->layout());
            if (widget == area)
                break;
        }
    // Innermost first, since an outer layout's height rests on the hints of those inside; the
    // panel's own has depth 0 and comes last.
    std::stable_sort(layouts.begin(), layouts.end(), [area](const QLayout* a, const QLayout* b) {
        auto depth = [area](const QWidget* w) {
            int d = 0;
            for (; w && w != area; w = w->parentWidget())
                ++d;
            return d;
        };
        return depth(a->parentWidget()) > depth(b->parentWidget());
    });
    const auto fits = [&](int pixels) {
        apply(pixels);
        for (QLayout* layout : layouts)
            layout->activate();
        return heightForValues() <= area->height();
    };
    if (fits(widest))
        return;
    // widest has failed, so it is left out. Between 12 and 19, if 16 fits, 18 does not and 17
    // does, the result is 17. Rounding the middle up is what ends the loop: with 16 and 17 left,
    // rounding down would try 16 for ever.
    int low = kMinimumPixels, high = widest - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    // The last trial may have been a size that failed, so the result is applied again;
    // kMinimumPixels stands even where it does not fit.
    fits(low);
}

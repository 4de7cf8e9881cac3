/*
 * Draws a label's text as a row of equal cells, one per character, with a decimal point sharing
 * the cell of the digit before it, so digits keep their places whatever the point does. CPainter
 * takes over a label's paint event and calls Paint, which gets the text from DrawnText and the
 * font, cells and baseline from LayoutOf. The text may live in a property of the label set by
 * SetDrawnText, apart from the label's own text.
 */
#include "gui/sensors/sevensegment.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVariant>

#include <algorithm>

namespace sevenseg {

// The font list is searched once, on the first call, and the answer is kept for the whole run. A
// font registered with the application must therefore be added before that call; an empty result
// means neither family was found.
QString InstalledFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& candidate : {QStringLiteral("DSEG7 Classic"), QStringLiteral("DSEG7 Modern")}) {
            if (families.contains(candidate))
                return candidate;
        }
        return QString();
    }();
    return family;
}

// Size and other attributes come from base; family and weight are replaced. Without a
// seven-segment font a fixed-width one is chosen, as its digits have equal widths.
QFont DisplayFont(const QFont& base) {
    QFont font = base;
    const QString family = InstalledFamily();
    if (!family.isEmpty()) {
        font.setFamilies({family});
    } else {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamilies({fixed.family(), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")});
        font.setStyleHint(QFont::Monospace);
    }
    font.setBold(true);
    return font;
}

int PlacesOf(const QLabel& label) {
    // A label without the property, or with a value that is no number, gives 0, and LayoutOf then
    // leaves the font size alone.
    return std::max(0, label.property("Tag").toInt());
}

bool IsPoint(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

QString WithoutPoints(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (!IsPoint(c))
            digits.append(c);
    return digits;
}

namespace {
const char* const kDrawnText = "DrawnText";

// The cells a text fills: one per character, a point joining the cell before it.
std::vector<SCell> CellsOf(const QString& text) {
    // "12.5" gives three cells: 1, 2 with the point, and 5. A point with no free cell before it
    // gets a blank one, so ".5" fills two cells and "1..2" three.
    std::vector<SCell> cells;
    cells.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (IsPoint(c)) {
            if (cells.empty() || !cells.back().point.isNull())
                cells.push_back(SCell{QRectF(), QLatin1Char(' '), c});
            else
                cells.back().point = c;
        } else {
            cells.push_back(SCell{QRectF(), c, QChar()});
        }
    }
    return cells;
}

QFont WithPixelSize(QFont font, int pixels) {
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, pixels));
    return font;
}
} // namespace

QString DrawnText(const QLabel& label) {
    const QVariant drawn = label.property(kDrawnText);
    return drawn.isValid() ? drawn.toString() : label.text();
}

void SetDrawnText(QLabel& label, const QString& text) {
    // The validity test matters when the property is not yet set and the text equals the label's
    // own: it must still be stored, or a later change of the label's text would change what is
    // drawn.
    if (DrawnText(label) == text && label.property(kDrawnText).isValid())
        return;
    label.setProperty(kDrawnText, text);
    // A changed dynamic property does not repaint a widget by itself.
    label.update();
}

SLayout LayoutOf(const QLabel& label, const QString& text) {
    SLayout layout;
    layout.font = label.font();
    const QRectF area = label.contentsRect();
    const int places = PlacesOf(label);
    QFontMetricsF metrics(layout.font);
    qreal cell = metrics.horizontalAdvance(QLatin1Char('0'));
    // Shrink, never grow, so the designed number of places fits; both labels of a pair compute the
    // same size from the same geometry, font and places.
    if (places > 0 && cell > 0 && places * cell > area.width() && area.width() > 0) {
        // With 6 places of 20 pixels in a width of 90, the row needs 120, so the scale is 0.75 and
        // a 40-pixel font becomes 30.
        const qreal scale = area.width() / (places * cell);
        // pixelSize() is -1 for a font sized in points, which is then scaled in points.
        if (layout.font.pixelSize() > 0)
            layout.font.setPixelSize(std::max(1, static_cast<int>(layout.font.pixelSize() * scale)));
        else
            layout.font.setPointSizeF(std::max(1.0, layout.font.pointSizeF() * scale));
        // Measured again, because rounding and hinting keep the new cell from being exactly the
        // old one times the scale.
        metrics = QFontMetricsF(layout.font);
        cell = metrics.horizontalAdvance(QLatin1Char('0'));
    }
    layout.cellWidth = cell;
    layout.cells = CellsOf(text);

    const qreal total = cell * static_cast<qreal>(layout.cells.size());
    const Qt::Alignment align = label.alignment();
    qreal left = area.left();
    // QRectF's right and bottom are the edges themselves, not the last pixel inside as in QRect.
    if (align & Qt::AlignRight)
        left = area.right() - total;
    else if (align & Qt::AlignHCenter)
        left = area.left() + (area.width() - total) / 2;

    // Ascent and descent give the line height. Centred in a height of 60 with ascent 30 and
    // descent 10, the baseline lies 10 + 30 = 40 below the top.
    const qreal height = metrics.ascent() + metrics.descent();
    if (align & Qt::AlignTop)
        layout.baseline = area.top() + metrics.ascent();
    else if (align & Qt::AlignBottom)
        layout.baseline = area.bottom() - metrics.descent();
    else
        layout.baseline = area.top() + (area.height() - height) / 2 + metrics.ascent();

    for (std::size_t i = 0; i < layout.cells.size(); ++i)
        layout.cells[i].rect = QRectF(left + static_cast<qreal>(i) * cell, area.top(), cell, area.height());
    return layout;
}

int FitPixelSize(const QFont& font, qreal width, qreal height, int places) {
    if (places <= 0 || width <= 0 || height <= 0)
        return 1;
    // Glyph sizes grow almost linearly with the pixel size: estimate from a large reference size,
    // then step down past any rounding of the font's hinting.
    constexpr int kReference = 200;
    const QFontMetricsF reference(WithPixelSize(font, kReference));
    const qreal cellRatio = reference.horizontalAdvance(QLatin1Char('0')) / kReference;
    const qreal heightRatio = (reference.ascent() + reference.descent()) / kReference;
    if (cellRatio <= 0 || heightRatio <= 0)
        return 1;
    // The tighter direction wins: with a cell ratio of 0.8, a height ratio of 1, 6 places, width
    // 240 and height 60, width allows 240 / 4.8 = 50 and height 60, so the search starts at 50. It
    // only goes down, and ends at 1 even if that does not fit.
    int pixels = static_cast<int>(std::min(width / (places * cellRatio), height / heightRatio));
    for (; pixels > 1; --pixels) {
        const QFontMetricsF metrics(WithPixelSize(font, pixels));
        if (places * metrics.horizontalAdvance(QLatin1Char('0')) <= width &&
            metrics.ascent() + metrics.descent() <= height)
            break;
    }
    return std::max(1, pixels);
}

// Opens a QPainter on the label, so it has to run during the label's paint event, as CPainter
// arranges.
void Paint(QLabel& label) {
    const QString text = DrawnText(label);
    if (text.isEmpty())
        return;
    const SLayout layout = LayoutOf(label, text);
    QPainter painter(&label);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(layout.font);
    painter.setPen(label.palette().color(label.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         label.foregroundRole()));
    const QFontMetricsF metrics(layout.font);
    // The seven-segment font has a point of no width that sits where the digit before it ends; a
    // font without one draws its own point or comma centred on the border.
    const qreal pointAdvance = metrics.horizontalAdvance(QLatin1Char('.'));
    for (const SCell& cell : layout.cells) {
        // A blank cell draws no glyph but may still carry a point.
        if (cell.glyph != QLatin1Char(' ')) {
            // Digits fill their cell as the font draws them; narrower glyphs are centred.
            const qreal advance = metrics.horizontalAdvance(cell.glyph);
            const qreal x = advance >= layout.cellWidth ? cell.rect.left()
                                                        : cell.rect.left() + (layout.cellWidth - advance) / 2;
            painter.drawText(QPointF(x, layout.baseline), QString(cell.glyph));
        }
        if (!cell.point.isNull()) {
            // With a zero-width point even a comma is drawn as '.', and its zero advance puts it
            // exactly on the cell's right edge.
            const QChar point = pointAdvance <= 0 ? QLatin1Char('.') : cell.point;
            const qreal advance = metrics.horizontalAdvance(point);
            painter.drawText(QPointF(cell.rect.right() - advance / 2, layout.baseline), QString(point));
        }
    }
}

bool CPainter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            Paint(*label);
            // Returning true stops the event here, so QLabel does not draw its own text as well;
            // other events and other widgets pass on.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sevenseg

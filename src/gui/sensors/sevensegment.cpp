#include "gui/sensors/sevensegment.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace sevenseg {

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
    return std::max(0, label.property("Tag").toInt());
}

Layout LayoutOf(const QLabel& label, const QString& text) {
    Layout layout;
    layout.font = label.font();
    const QRectF area = label.contentsRect();
    const int places = PlacesOf(label);
    QFontMetricsF metrics(layout.font);
    qreal cell = metrics.horizontalAdvance(QLatin1Char('0'));
    // Shrink, never grow, so the designed number of places fits; both labels of a pair compute the
    // same size from the same geometry, font and places.
    if (places > 0 && cell > 0 && places * cell > area.width() && area.width() > 0) {
        const qreal scale = area.width() / (places * cell);
        if (layout.font.pixelSize() > 0)
            layout.font.setPixelSize(std::max(1, static_cast<int>(layout.font.pixelSize() * scale)));
        else
            layout.font.setPointSizeF(std::max(1.0, layout.font.pointSizeF() * scale));
        metrics = QFontMetricsF(layout.font);
        cell = metrics.horizontalAdvance(QLatin1Char('0'));
    }
    layout.cellWidth = cell;

    const qreal total = cell * text.size();
    const Qt::Alignment align = label.alignment();
    qreal left = area.left();
    if (align & Qt::AlignRight)
        left = area.right() + 1 - total;
    else if (align & Qt::AlignHCenter)
        left = area.left() + (area.width() - total) / 2;

    const qreal height = metrics.ascent() + metrics.descent();
    if (align & Qt::AlignTop)
        layout.baseline = area.top() + metrics.ascent();
    else if (align & Qt::AlignBottom)
        layout.baseline = area.bottom() + 1 - metrics.descent();
    else
        layout.baseline = area.top() + (area.height() - height) / 2 + metrics.ascent();

    layout.cells.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        layout.cells.emplace_back(left + i * cell, area.top(), cell, area.height());
    return layout;
}

void Paint(QLabel& label) {
    const QString text = label.text();
    if (text.isEmpty())
        return;
    const Layout layout = LayoutOf(label, text);
    QPainter painter(&label);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(layout.font);
    painter.setPen(label.palette().color(label.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         label.foregroundRole()));
    const QFontMetricsF metrics(layout.font);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' '))
            continue;
        // Digits fill their cell as the font draws them; narrower glyphs (point, comma) are centred.
        const qreal advance = metrics.horizontalAdvance(c);
        const QRectF& cell = layout.cells[static_cast<std::size_t>(i)];
        const qreal x =
            advance >= layout.cellWidth ? cell.left() : cell.left() + (layout.cellWidth - advance) / 2;
        painter.drawText(QPointF(x, layout.baseline), QString(c));
    }
}

bool Painter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            Paint(*label);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sevenseg

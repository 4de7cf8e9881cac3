/*
 * Paints a drag handle of two dot columns, each dot a dark square over a light one shifted by a
 * pixel.
 */
#include "gui/common/panelgrip.h"

#include <QPainter>

CPanelGrip::CPanelGrip(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QSize CPanelGrip::sizeHint() const {
    return QSize(9, 20);
}

void CPanelGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    // At the hinted height of 20, rows start at 6 and 10; 14 fails, as 17 is not below 16.
    for (int y = 6; y + 3 < height() - 4; y += 4) {
        for (int x : {2, 5}) {
            p.fillRect(QRectF(x + 1, y + 1, 1.6, 1.6), light);
            p.fillRect(QRectF(x, y, 1.6, 1.6), dark);
        }
    }
}

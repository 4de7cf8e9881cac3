/*
 * Icons are painted by code at whatever size is asked for, with no picture files. MakeIcon wraps
 * an IconKind in a CPaintedIconEngine; its paint() sets up a side image scaled to the 24-unit grid
 * and calls paintKind, which picks the drawing and uses the small helpers for shapes that several
 * icons share. Pixmap requests go through the same paint(), so both routes give the same picture.
 * Shapes drawn later cover earlier ones, so the order of the drawing calls is part of each
 * picture.
 */
#include "gui/common/icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// All pictures are drawn on a 24 x 24 grid and scaled to the requested size.
constexpr qreal kGrid = 24.0;

// Colours shared by several drawings; other shades are written where they are used.
const QColor kInk(40, 48, 60);
const QColor kPaper(250, 250, 246);
const QColor kBlue(38, 110, 200);
const QColor kGreen(30, 150, 60);
const QColor kRed(205, 40, 35);
const QColor kAmber(235, 170, 40);

// The width is in grid units and scales with the picture: 1.4 becomes 2.8 pixels in a 48-pixel
// icon. Round caps reach half a width beyond the end points, which counts for lines near the edge
// of the grid.
QPen inkPen(qreal width = 1.4, const QColor& colour = kInk) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sheet with its top right corner cut off and a crease drawn inside the cut. For the rectangle
// (5, 2.5, 14, 19) the cut runs from (14, 2.5) to (19, 7.5). Pen and brush stay changed on return,
// so callers set their own before drawing on.
void drawPage(QPainter& p, const QRectF& r) {
    QPainterPath page;
    const qreal fold = 5;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(inkPen(1.2));
    p.setBrush(kPaper);
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                             QPointF(r.right(), r.top() + fold)});
}

void drawArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy, const QColor& colour) {
    // A filled triangle pointing along (dx, dy).
    const QPointF side(-dy * 0.6, dx * 0.6);
    const QPointF back = tip - QPointF(dx, dy);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{tip, back + side, back - side});
}

// highlightRow is 0 to 2, counted from the left; another value leaves all strips grey.
void drawPanel(QPainter& p, int highlightRow) {
    // A small window with three strips; the strip of the panel concerned is highlighted.
    p.setPen(inkPen(1.2));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
    p.setBrush(QColor(70, 80, 95));
    p.drawRect(QRectF(3, 4, 18, 3));
    for (int i = 0; i < 3; ++i) {
        // The strips start at x = 5.5, 10.7 and 15.9, so the last ends at 20.1, inside the
        // window's right edge at 21.
        const QRectF strip(5.5 + i * 5.2, 14, 4.2, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(i == highlightRow ? kBlue : QColor(190, 196, 205));
        p.drawRect(strip);
    }
}

void drawMagnifier(QPainter& p, bool plus, bool vertical, bool horizontal) {
    p.setPen(inkPen(2.2));
    // The handle goes first: its inner end lies about 5.7 from the lens centre, within the radius
    // of 6, so the lens covers it.
    p.drawLine(QPointF(13.5, 13.5), QPointF(19.5, 19.5));
    p.setPen(inkPen(1.4));
    p.setBrush(QColor(225, 238, 252));
    p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
    p.setPen(inkPen(1.6, kBlue));
    // The horizontal stroke serves both signs; alone it is the minus, and the next stroke makes it
    // a plus.
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (plus)
        p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    // The red double arrows name the axis that is zoomed. They run along the bottom and the right
    // edge, clear of the lens.
    if (horizontal) {
        p.setPen(inkPen(1.2, kRed));
        p.drawLine(QPointF(14, 22), QPointF(22, 22));
        drawArrowHead(p, QPointF(23, 22), 2.2, 0, kRed);
        drawArrowHead(p, QPointF(13, 22), -2.2, 0, kRed);
    }
    if (vertical) {
        p.setPen(inkPen(1.2, kRed));
        p.drawLine(QPointF(22, 3), QPointF(22, 11));
        drawArrowHead(p, QPointF(22, 2), 0, -2.2, kRed);
        drawArrowHead(p, QPointF(22, 12), 0, 2.2, kRed);
    }
}

void drawPageArrows(QPainter& p, bool forward, bool toEnd) {
    p.save();
    if (!forward) {
        // Shapes are defined pointing right; this maps x to 24 - x, so the tip at 17 lands on 7.
        // The save and restore around it keep the mirroring away from later drawing.
        p.translate(kGrid, 0);
        p.scale(-1, 1);
    }
    const QColor c = kBlue;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (toEnd) {
        // The triangle sits further left here to leave room for the bar that marks the end.
        p.drawPolygon(QPolygonF{QPointF(5, 6), QPointF(14, 12), QPointF(5, 18)});
        p.drawRect(QRectF(15.5, 6, 3, 12));
    } else {
        p.drawPolygon(QPolygonF{QPointF(8, 6), QPointF(17, 12), QPointF(8, 18)});
    }
    p.restore();
}

// Expects a painter already scaled to the grid. There is no default branch: a kind without a case
// would draw nothing and leave a transparent icon. Cases set their own pen and brush, since the
// helpers leave theirs behind.
void paintKind(QPainter& p, IconKind kind) {
    switch (kind) {
    case IconKind::NewFile:
        drawPage(p, QRectF(5, 2.5, 14, 19));
        p.setPen(inkPen(1.6, kAmber));
        p.drawLine(QPointF(17, 15), QPointF(17, 22));
        p.drawLine(QPointF(13.5, 18.5), QPointF(20.5, 18.5));
        break;
    case IconKind::OpenFile: {
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(QPolygonF{QPointF(2.5, 6), QPointF(9, 6), QPointF(11, 8), QPointF(19.5, 8),
                                QPointF(19.5, 19.5), QPointF(2.5, 19.5)});
        // The lighter front is slanted and drawn over the back, which makes the folder look open.
        p.setBrush(QColor(250, 222, 130));
        p.drawPolygon(
            QPolygonF{QPointF(5.5, 11), QPointF(22.5, 11), QPointF(19.5, 19.5), QPointF(2.5, 19.5)});
        break;
    }
    case IconKind::SaveFile:
        p.setPen(inkPen(1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3.5, 10, 6.5));
        p.setBrush(QColor(70, 80, 95));
        p.drawRect(QRectF(13, 4.8, 2.4, 3.8));
        p.setBrush(QColor(230, 235, 242));
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
        break;
    case IconKind::SaveAsText:
        drawPage(p, QRectF(4, 2.5, 14, 19));
        p.setPen(inkPen(1.1));
        // Line ends alternate between x = 15 and x = 12, like ragged text. The blue badge drawn
        // next covers the end of the third line, at y = 15.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(7, 9 + i * 3), QPointF(i % 2 ? 12 : 15, 9 + i * 3));
        p.setPen(inkPen(1.3, kBlue));
        p.setBrush(kBlue);
        p.drawRect(QRectF(13.5, 14.5, 7.5, 7));
        p.setPen(QPen(Qt::white, 1.2));
        p.drawLine(QPointF(15, 16.5), QPointF(19.5, 16.5));
        p.drawLine(QPointF(17.25, 16.5), QPointF(17.25, 20));
        break;
    case IconKind::ControlPanel:
        drawPanel(p, 0);
        break;
    case IconKind::ScalePanel:
        drawPanel(p, 1);
        break;
    case IconKind::RecordPanel:
        drawPanel(p, 2);
        break;
    case IconKind::Skins: {
        QPainterPath palette;
        palette.addEllipse(QRectF(2.5, 3.5, 19, 17));
        QPainterPath hole;
        hole.addEllipse(QRectF(13, 13, 4.5, 4.5));
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(232, 205, 160));
        // The hole is cut out of the path, so whatever lies behind the icon shows through it.
        p.drawPath(palette.subtracted(hole));
        const QColor dots[] = {kRed, kGreen, kBlue, kAmber};
        const QPointF at[] = {{7, 8}, {12, 6.5}, {17, 8.5}, {6.5, 13.5}};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 2, 2);
        }
        break;
    }
    case IconKind::Help: {
        p.setPen(inkPen(1.2, QColor(20, 80, 160)));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QFont font(QStringLiteral("DejaVu Sans"));
        // The size is in grid units as well and scales with the painter: 15 becomes 30 pixels in a
        // 48-pixel icon.
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case IconKind::Exit:
        p.setPen(inkPen(1.3));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(4, 3, 10, 18));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(11.5, 12), 0.9, 0.9);
        p.setPen(inkPen(2, kRed));
        // The shaft stops at 20 while the head begins at 19, so the overlap hides the line's round
        // end.
        p.drawLine(QPointF(13, 12), QPointF(20, 12));
        drawArrowHead(p, QPointF(22.5, 12), 3.5, 0, kRed);
        break;
    case IconKind::Start:
        p.setPen(inkPen(1.2, QColor(20, 100, 40)));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{QPointF(6, 3.5), QPointF(20, 12), QPointF(6, 20.5)});
        break;
    case IconKind::Stop:
        p.setPen(inkPen(1.2, QColor(130, 20, 20)));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
        break;
    case IconKind::FirstPage:
        drawPageArrows(p, false, true);
        break;
    case IconKind::PreviousPage:
        drawPageArrows(p, false, false);
        break;
    case IconKind::NextPage:
        drawPageArrows(p, true, false);
        break;
    case IconKind::LastPage:
        drawPageArrows(p, true, true);
        break;
    case IconKind::ZoomIn:
        // The flags are plus, vertical, horizontal. The two kinds without Vertical in their name
        // carry the horizontal arrow.
        drawMagnifier(p, true, false, true);
        break;
    case IconKind::ZoomOut:
        drawMagnifier(p, false, false, true);
        break;
    case IconKind::ZoomInVertical:
        drawMagnifier(p, true, true, false);
        break;
    case IconKind::ZoomOutVertical:
        drawMagnifier(p, false, true, false);
        break;
    case IconKind::ZoomOnePage:
        p.setPen(inkPen(1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        p.setPen(inkPen(1.4, kGreen));
        p.drawPolyline(
            QPolygonF{QPointF(5, 16), QPointF(9, 10), QPointF(12, 13), QPointF(16, 7), QPointF(19, 9)});
        p.setPen(inkPen(1.1, kRed));
        p.drawLine(QPointF(2, 22), QPointF(22, 22));
        drawArrowHead(p, QPointF(23, 22), 2.2, 0, kRed);
        drawArrowHead(p, QPointF(1, 22), -2.2, 0, kRed);
        break;
    case IconKind::ZoomInit: {
        p.setPen(inkPen(1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(3.5, 3.5, 17, 17), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case IconKind::StartRecord:
        p.setPen(inkPen(1.2, QColor(130, 20, 20)));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
        // Without a pen the pale highlight has no outline; alpha 110 of 255 lets the red show
        // through.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QPointF(9.5, 9.5), 2.5, 2.5);
        break;
    case IconKind::ViewData:
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(20, 24, 30));
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setPen(inkPen(1.4, QColor(120, 255, 60)));
        p.drawPolyline(QPolygonF{QPointF(4, 15), QPointF(7, 9), QPointF(10, 14), QPointF(13, 7),
                                 QPointF(16, 15), QPointF(20, 10)});
        break;
    case IconKind::Debug:
        p.setPen(inkPen(1.3));
        p.setBrush(kAmber);
        p.drawEllipse(QRectF(7, 6, 10, 14));
        for (int i = 0; i < 3; ++i) {
            // Legs meet the body at y = 10, 13.5 and 17, and their outer ends are 1.5 higher.
            const qreal y = 10 + i * 3.5;
            p.drawLine(QPointF(7, y), QPointF(3, y - 1.5));
            p.drawLine(QPointF(17, y), QPointF(21, y - 1.5));
        }
        p.drawLine(QPointF(12, 6), QPointF(12, 20));
        break;
    case IconKind::Program:
        p.setPen(inkPen(1.2));
        p.setBrush(QColor(20, 24, 30));
        p.drawRoundedRect(QRectF(1.5, 3.5, 21, 17), 3, 3);
        p.setPen(inkPen(1.8, QColor(120, 255, 60)));
        p.drawPolyline(
            QPolygonF{QPointF(4, 15), QPointF(8, 9), QPointF(12, 13), QPointF(16, 6), QPointF(20, 11)});
        p.setPen(inkPen(1.4, kRed));
        p.drawLine(QPointF(4, 17.5), QPointF(20, 17.5));
        break;
    }
}

// Holds nothing but the kind, so each size and pixel ratio is drawn afresh and not scaled from a
// stored picture.
class CPaintedIconEngine final : public QIconEngine {
public:
    explicit CPaintedIconEngine(IconKind kind) : m_kind(kind) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Disabled pictures are drawn in grey on a side image, then laid on the target.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The image has device pixels while drawing stays in logical units: a 24 x 24 rect at
        // ratio 2 gives 48 x 48 pixels. Without the ratio set on the image the picture would fill
        // only a quarter of it.
        QImage image(rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is greyed or drawn.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            const qreal side = std::min(rect.width(), rect.height());
            // Keeps the picture square and centred: in a 32 x 24 rect the side is 24 and the shift
            // (4, 0). The rect's own position is left out here, as it is applied when the image is
            // laid on the target.
            p.translate((rect.width() - side) / 2.0, (rect.height() - side) / 2.0);
            p.scale(side / kGrid, side / kGrid);
            paintKind(p, m_kind);
        }
        // Only the disabled mode differs; active and selected icons look like normal ones, and the
        // on/off state is ignored.
        if (mode == QIcon::Disabled)
            image = greyed(image);
        painter->drawImage(rect.topLeft(), image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // size counts as logical: 24 x 24 at scale 2 makes a 48 x 48 pixmap. Its ratio is set
        // before painting, because paint() reads it from the device to choose the resolution of
        // the side image.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it is cleared before anything is blended onto
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The caller takes ownership of the copy.
    QIconEngine* clone() const override { return new CPaintedIconEngine(m_kind); }

private:
    static QImage greyed(const QImage& source) {
        // In the premultiplied format colours are already reduced by alpha, and half-transparent
        // edge pixels would come out too dark; plain ARGB gives their real brightness.
        QImage image = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Squeezes brightness into 150 to 235: black becomes 150, white 150 + 85 = 235.
                // Alpha is halved too, so an opaque pixel drops from 255 to 127.
                const int grey = 150 + qGray(line[x]) / 3;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
            }
        }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    IconKind m_kind;
};

} // namespace

QIcon MakeIcon(IconKind kind) {
    // QIcon takes ownership of the engine, so nothing is deleted here.
    return QIcon(new CPaintedIconEngine(kind));
}

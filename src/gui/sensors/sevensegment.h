#pragma once

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QString>

#include <vector>

class QLabel;

// Seven-segment drawing of indicator labels. The DSEG7 font gives the look, but its space and comma
// are narrower than a digit, so text laid out by the font alone would put the dim zeros of a shadow
// label beside the lit digits instead of under them. Every character is therefore drawn in a cell
// one digit wide, counted from the label's aligned edge: a value label and its shadow with the same
// geometry and font put the n-th cell from the right in the same place at any font size.
//
// A decimal point or comma takes no cell of its own: as on a real display it is the point of the
// digit before it, drawn on the border between that digit's cell and the next.
namespace sevenseg {

// Family of the seven-segment font when it is installed, else empty.
QString InstalledFamily();

// The base font's size in the seven-segment font, bold; a bold monospace font where it is missing.
QFont DisplayFont(const QFont& base);

// Number of places a label was designed for (its "Tag" property), 0 when unknown.
int PlacesOf(const QLabel& label);

// A decimal point or comma: drawn between cells.
bool IsPoint(QChar c);

// The text without its points: what fills the cells.
QString WithoutPoints(const QString& text);

// What the painter draws for a label: the "DrawnText" property when the label has one (a shadow
// label draws its zeros in the cells its value leaves free, which its own text, with one place per
// character, does not say), else the label's text.
QString DrawnText(const QLabel& label);
void SetDrawnText(QLabel& label, const QString& text);

struct SCell {
    QRectF rect;
    QChar glyph = QLatin1Char(' '); // a blank cell holds only a point
    QChar point;                    // a point or comma on the cell's right border; null when none
};

struct SLayout {
    QFont font;               // the label's font, shrunk when its places would not fit the width
    qreal cellWidth = 0;      // width of one place
    qreal baseline = 0;       // y of the text's baseline
    std::vector<SCell> cells; // left to right
};

// Where each character of `text` goes in the label.
SLayout LayoutOf(const QLabel& label, const QString& text);

// The largest pixel size of `font` at which `places` digit cells fit in `width` and one line of
// digits in `height`; at least 1.
int FitPixelSize(const QFont& font, qreal width, qreal height, int places);

// Draws the label's text in its cells, in the label's foreground colour.
void Paint(QLabel& label);

// Event filter that draws the labels it is installed on with Paint instead of QLabel's own text.
class CPainter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace sevenseg

#pragma once

#include <QFont>
#include <QObject>
#include <QRectF>

#include <vector>

class QLabel;

// Seven-segment drawing of indicator labels. The DSEG7 font gives the look, but its space, point and
// comma are narrower than a digit, so text laid out by the font alone would put the dim zeros of a
// shadow label beside the lit digits instead of under them. Every character is therefore drawn in a
// cell one digit wide, counted from the label's aligned edge: a value label and its shadow with the
// same geometry and font put the n-th character from the right in the same cell at any font size.
namespace sevenseg {

// Family of the seven-segment font when it is installed, else empty.
QString InstalledFamily();

// The base font's size in the seven-segment font, bold; a bold monospace font where it is missing.
QFont DisplayFont(const QFont& base);

// Number of places a label was designed for (its "Tag" property), 0 when unknown.
int PlacesOf(const QLabel& label);

struct Layout {
    QFont font;                // the label's font, shrunk when its places would not fit the width
    qreal cellWidth = 0;       // width of one place
    qreal baseline = 0;        // y of the text's baseline
    std::vector<QRectF> cells; // one per character of the text, left to right
};

// Where each character of `text` goes in the label.
Layout LayoutOf(const QLabel& label, const QString& text);

// Draws the label's text in its cells, in the label's foreground colour.
void Paint(QLabel& label);

// Event filter that draws the labels it is installed on with Paint instead of QLabel's own text.
class Painter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace sevenseg

/*
 * Vets numbers and text from a settings store before they are used. Each check compares a value
 * with fixed or caller-supplied limits and gives back either that value or a fallback: nothing,
 * zero, false or the current window geometry. No state is kept between calls, so they can be made
 * in any order.
 */
#include "core/platform/storedranges.h"

#include <QDir>

#include <algorithm>

namespace StoredRange {

namespace {

// Screens stand side by side; a position farther out than this can be on none of them, and its
// sums with any size stay far within 32 bits.
constexpr qint64 kFarthest = qint64{1} << 20;

bool inRange(qint64 value, qint64 low, qint64 high) {
    return value >= low && value <= high;
}

bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar ch) { return ch.category() == QChar::Other_Control; });
}

// At least 40 x 20 pixels of the frame on the screen, computed in 64 bits.
bool showsOn(const QRect& screen, qint64 left, qint64 top, qint64 width, qint64 height) {
    const qint64 x1 = std::max<qint64>(left, screen.left());
    const qint64 y1 = std::max<qint64>(top, screen.top());
    // The edge is left plus width, since QRect::right() is one pixel less. On a 1920-wide screen
    // starting at 0, a frame at 1900 with width 800 gives x1 = 1900 and x2 = 1920: 20 pixels, too
    // few.
    const qint64 x2 = std::min<qint64>(left + width, qint64{screen.left()} + screen.width());
    const qint64 y2 = std::min<qint64>(top + height, qint64{screen.top()} + screen.height());
    // A frame wholly beside the screen gives a negative difference and fails as well.
    return x2 - x1 >= 40 && y2 - y1 >= 20;
}

} // namespace

QRect PlacedFrame(const SPlacement& stored, const QRect& current, const QSize& minimum,
                  const QList<QRect>& screens) {
    int widest = 0;
    int tallest = 0;
    for (const QRect& screen : screens) {
        widest = std::max(widest, screen.width());
        tallest = std::max(tallest, screen.height());
    }
    // Each value falls back on its own, so a stored width may join the current height. Without
    // screens widest stays 0, and a positive minimum then rejects every stored width.
    const int width =
        stored.width && inRange(*stored.width, minimum.width(), widest) ? *stored.width : current.width();
    const int height = stored.height && inRange(*stored.height, minimum.height(), tallest) ? *stored.height
                                                                                           : current.height();
    const int left = stored.left && inRange(*stored.left, -kFarthest, kFarthest) ? *stored.left : current.x();
    const int top = stored.top && inRange(*stored.top, -kFarthest, kFarthest) ? *stored.top : current.y();
    if (std::any_of(screens.begin(), screens.end(),
                    [&](const QRect& screen) { return showsOn(screen, left, top, width, height); }))
        return QRect(left, top, width, height);
    // The chosen size is kept even when the position is refused; without screens the current
    // corner stays.
    QRect frame(current.topLeft(), QSize(width, height));
    if (!screens.isEmpty())
        frame.moveCenter(screens.front().center());
    return frame;
}

std::optional<qint32> WindowState(std::optional<qint32> stored) {
    if (stored && inRange(*stored, 0, 2))
        return stored;
    return std::nullopt;
}

std::optional<qint32> IndicatorWidth(std::optional<qint32> stored, int windowWidth) {
    if (stored && inRange(*stored, 0, windowWidth))
        return stored;
    return std::nullopt;
}

// The upper end is included: with count 3, a stored 3 is kept and 4 gives 0.
int ThemeIndex(std::optional<qint32> stored, int count) {
    return stored && inRange(*stored, 0, count) ? *stored : 0;
}

bool IsRecentFile(const QString& path) {
    // Qt counts ":name" (a resource built into the program) as absolute: no data file is one.
    return !path.isEmpty() && path.size() <= kMaxPath && !path.startsWith(QLatin1Char(':')) &&
           QDir::isAbsolutePath(path) && !hasControl(path);
}

std::optional<qint32> CalibrationPort(std::optional<qint32> stored) {
    if (stored && inRange(*stored, 1, 100))
        return stored;
    return std::nullopt;
}

std::optional<QString> CalibrationNumber(std::optional<QString> stored) {
    // An empty string passes and stays distinct from a missing value.
    if (stored && stored->size() <= 64 && !hasControl(*stored))
        return stored;
    return std::nullopt;
}

} // namespace StoredRange

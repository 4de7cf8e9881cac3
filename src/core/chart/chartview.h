#pragma once

#include <optional>
#include <span>

// The numbers behind the main chart's navigation: the time window (page) on the horizontal axis,
// how it pages, zooms and follows new readings, and the vertical range of each quantity. The chart
// widget only displays what these return, so every rule can be checked without a window.
namespace Chart {

enum class Quantity : int { Torque = 0, Speed = 1, Power = 2 };

struct SAxisRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const SAxisRange&) const = default;
};

// The option values the initial scale is made of (the chart ranges of the program options).
struct SChartRanges {
    double moment = 2500;
    double freq = 1200;
    double power = 3600;
    double time = 60;
    bool negativePower = false;
};

// Upper ends of the vertical axis per quantity; a vertical zoom rewrites the one in view.
struct SQuantityRanges {
    double torque = 2500;
    double speed = 1200;
    double power = 3600;
    bool operator==(const SQuantityRanges&) const = default;
};

// The x extent of one series that holds at least one point.
struct SSeriesExtent {
    double minX = 0;
    double maxX = 0;
};

// First and last time over the series that hold points. The last time never drops below 0 (an
// empty chart counts as ending at 0); the first time is that of the earliest series, 0 when none.
struct STimeSpan {
    double first = 0;
    double last = 0;
    bool operator==(const STimeSpan&) const = default;
};
STimeSpan SpanOf(std::span<const SSeriesExtent> extents);

inline constexpr double kZoomInFactor = 0.8333333333333333;
inline constexpr double kZoomOutFactor = 1.2;
inline constexpr double kMinWindow = 0.1;
inline constexpr double kMaxWindow = 3600;
inline constexpr double kLeadFraction = 0.1;
// Speed, and power when it cannot be negative, start a little below zero so the zero line shows.
inline constexpr double kPositiveLowerEnd = -10;

// The vertical ranges are kept in single precision, as the options store them.
constexpr double Single(double value) {
    return static_cast<double>(static_cast<float>(value));
}

class CChartView final {
public:
    // Window, lead and ranges of the given options; page start 0, following, torque view.
    explicit CChartView(const SChartRanges& options = {});

    // Window and ranges back to the option values; returns the bottom range [0, window].
    SAxisRange restoreInitialScale(const SChartRanges& options);

    // Vertical range of the view of a quantity; selecting it makes it the current quantity.
    SAxisRange select(Quantity quantity, bool negativePower);
    SAxisRange leftRange(Quantity quantity, bool negativePower) const;

    // Bottom ranges of the four page moves; the caller applies them and then reports the scroll.
    SAxisRange firstPage() const;
    SAxisRange previousPage(SAxisRange bottom) const;
    SAxisRange nextPage(SAxisRange bottom) const;
    // The newest point stands one lead from the left edge, leaving the rest for data to come.
    SAxisRange lastPage(double lastTime) const;

    // The chart's scroll notification: the page now starts at bottom.lower.
    void scrolled(SAxisRange bottom, double lastTime);
    // Whether the newest point has left the page to the right, so the page must move on.
    bool needsFollow(double lastTime) const;

    // New bottom range, or nothing when the window is at its limit in that direction. The limit is
    // tested before the step, so one step may pass it.
    std::optional<SAxisRange> zoomHorizontal(SAxisRange bottom, bool zoomIn);
    // Both ends scaled; the new upper end becomes the range of the current quantity.
    SAxisRange zoomVertical(SAxisRange left, bool zoomIn);
    // The whole span on one page; nothing for a span of no width, which no page can show. Lead and
    // following stay as they are. While following, the page then keeps showing the whole
    // experiment as it grows (needsFollow tells when to fit again) until a page move, a pan, a
    // horizontal zoom or the initial scale.
    std::optional<SAxisRange> fitAll(STimeSpan span);
    // Each quantity's range made to hold the largest magnitude among its values, a tenth to spare so
    // the extreme is not drawn on the edge. A quantity whose largest magnitude is 0 or not a finite
    // number (no points) keeps its range. Returns the range of the quantity in view.
    SAxisRange fitValues(const SQuantityRanges& largest, bool negativePower);
    bool fitting() const { return m_fitting; }

    double pageStart() const { return m_pageStart; }
    double window() const { return m_window; }
    double lead() const { return m_lead; }
    bool following() const { return m_following; }
    Quantity quantity() const { return m_quantity; }
    const SQuantityRanges& ranges() const { return m_ranges; }

private:
    void setWindow(double window);

    double m_pageStart = 0;
    double m_window = 0;
    double m_lead = 0;
    bool m_following = true;
    bool m_fitting = false;
    Quantity m_quantity = Quantity::Torque;
    SQuantityRanges m_ranges;
};

} // namespace Chart

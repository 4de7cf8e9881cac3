#include "core/chart/chartview.h"

#include <cmath>

#include <algorithm>

namespace Chart {

STimeSpan SpanOf(std::span<const SSeriesExtent> extents) {
    STimeSpan span;
    bool haveFirst = false;
    for (const SSeriesExtent& extent : extents) {
        span.last = std::max(span.last, extent.maxX);
        if (!haveFirst || extent.minX < span.first) {
            span.first = extent.minX;
            haveFirst = true;
        }
    }
    return span;
}

CChartView::CChartView(const SChartRanges& options) {
    restoreInitialScale(options);
}

void CChartView::setWindow(double window) {
    m_window = window;
    m_lead = kLeadFraction * window;
}

SAxisRange CChartView::restoreInitialScale(const SChartRanges& options) {
    setWindow(options.time);
    m_following = true;
    m_fitting = false;
    m_ranges = {options.moment, options.freq, options.power};
    // The page is put back to the start of the experiment, so the page start has to go with it:
    // a page start left over from an earlier experiment would keep the chart from following the
    // new readings until they reach that old page.
    m_pageStart = 0;
    return {0, m_window};
}

SAxisRange CChartView::leftRange(Quantity quantity, bool negativePower) const {
    switch (quantity) {
    case Quantity::Torque: {
        const double r = Single(m_ranges.torque);
        return {-r, r};
    }
    case Quantity::Speed:
        return {kPositiveLowerEnd, Single(m_ranges.speed)};
    case Quantity::Power: {
        const double p = Single(m_ranges.power);
        return {negativePower ? -p : kPositiveLowerEnd, p};
    }
    }
    return {};
}

SAxisRange CChartView::select(Quantity quantity, bool negativePower) {
    m_quantity = quantity;
    return leftRange(quantity, negativePower);
}

SAxisRange CChartView::firstPage() const {
    return {0, m_window};
}

SAxisRange CChartView::previousPage(SAxisRange bottom) const {
    const double start = std::max(0.0, bottom.lower - m_window);
    return {start, start + m_window};
}

SAxisRange CChartView::nextPage(SAxisRange bottom) const {
    return {bottom.upper, bottom.upper + m_window};
}

SAxisRange CChartView::lastPage(double lastTime) const {
    const double start = std::max(0.0, lastTime - m_lead);
    return {start, start + m_window};
}

void CChartView::scrolled(SAxisRange bottom, double lastTime) {
    m_fitting = false;
    m_pageStart = bottom.lower;
    m_following = m_pageStart <= lastTime && lastTime < bottom.upper;
}

bool CChartView::needsFollow(double lastTime) const {
    // A fitted page ends at the newest point: any later one needs a new fit.
    if (m_fitting)
        return lastTime > m_pageStart + m_window;
    return lastTime >= m_pageStart + m_window;
}

std::optional<SAxisRange> CChartView::zoomHorizontal(SAxisRange bottom, bool zoomIn) {
    if (!zoomIn && m_window >= kMaxWindow)
        return std::nullopt;
    if (zoomIn && m_window <= kMinWindow)
        return std::nullopt;
    setWindow(m_window * (zoomIn ? kZoomInFactor : kZoomOutFactor));
    m_fitting = false;
    m_pageStart = bottom.lower;
    return SAxisRange{bottom.lower, bottom.lower + m_window};
}

SAxisRange CChartView::zoomVertical(SAxisRange left, bool zoomIn) {
    const double factor = zoomIn ? kZoomInFactor : kZoomOutFactor;
    const SAxisRange zoomed{left.lower * factor, left.upper * factor};
    const double kept = Single(zoomed.upper);
    switch (m_quantity) {
    case Quantity::Torque:
        m_ranges.torque = kept;
        break;
    case Quantity::Speed:
        m_ranges.speed = kept;
        break;
    case Quantity::Power:
        m_ranges.power = kept;
        break;
    }
    return zoomed;
}

SAxisRange CChartView::fitValues(const SQuantityRanges& largest, bool negativePower) {
    const auto fit = [](double& range, double magnitude) {
        if (std::isfinite(magnitude) && magnitude > 0)
            range = Single(magnitude * 1.1);
    };
    fit(m_ranges.torque, largest.torque);
    fit(m_ranges.speed, largest.speed);
    fit(m_ranges.power, largest.power);
    return leftRange(m_quantity, negativePower);
}

std::optional<SAxisRange> CChartView::fitAll(STimeSpan span) {
    // An empty chart, or one whose points all share one instant, has no width to fit. A window of
    // zero could never be zoomed out again (zero times 1.2 stays zero) and would make every new
    // reading page on, so the page is left as it is.
    if (!(span.last > span.first))
        return std::nullopt;
    m_window = span.last - span.first;
    m_pageStart = span.first;
    // Lead and following stay: a fit while following keeps following, by fitting again.
    m_fitting = true;
    return SAxisRange{span.first, span.last};
}

} // namespace Chart

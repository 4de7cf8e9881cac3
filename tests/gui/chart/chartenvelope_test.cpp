#include "chartfixture.h"

#include <cmath>
#include <cstdint>

#include <QImage>

namespace {

// What a page of many points draws (each pixel column's extremes from the level of detail) looks
// like drawing every point: the chart's graph and a plain QCustomPlot graph that draws each of the
// same points, with the same pen and page, are rendered and compared pixel by pixel: every pixel of
// either image's line must have the other's line within one pixel.
class ChartEnvelopeTest : public ChartFixture {
protected:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 450;

    void SetUp() override {
        ChartFixture::SetUp();
        plot->resize(kWidth, kHeight);
        full.resize(kWidth, kHeight);
        full.setPlottingHint(QCP::phFastPolylines, true);
        reference = full.addGraph();
        reference->setPen(plot->graph(0)->pen());

        reference->setAdaptiveSampling(false); // every point, as drawn
        full.xAxis->setLabel(plot->xAxis->label());
        full.yAxis->setLabel(plot->yAxis->label());
        for (QCustomPlot* chart : {plot.get(), &full})
            chart->setNotAntialiasedElements(QCP::aeAll); // exact colours to compare
    }

    // Torque of slot 1: a full swing every `period` seconds with noise, one reading per `step`.
    void fill(int count, double step, double period) {
        std::uint32_t seed = 4321;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double t = i * step;
            const double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
            const double v = 2000 * std::sin(2 * M_PI * t / period) + 300 * noise;
            AppendReading(plot.get(), 0, t, v, 0, 0);
            reference->addData(t, v);
        }
    }

    // Pixels that differ and have no match for their colour in the other image one pixel away.
    int unmatchedPixels(double lower, double upper) {
        plot->xAxis->setRange(lower, upper);
        full.xAxis->setRange(lower, upper);
        full.yAxis->setRange(plot->yAxis->range());
        const QImage a = plot->toPixmap(kWidth, kHeight).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = full.toPixmap(kWidth, kHeight).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(a.size(), b.size());
        auto at = [](const QImage& image, int x, int y) {
            return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        };
        auto near = [&](const QImage& image, int x, int y, QRgb colour) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() &&
                        at(image, nx, ny) == colour)
                        return true;
                }
            return false;
        };
        const QRgb line = plot->graph(0)->pen().color().rgb();
        int unmatched = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb pa = at(a, x, y), pb = at(b, x, y);
                if (pa == pb)
                    continue;
                // The line of either image lies within a pixel of the other's; nothing else differs.
                const bool matched =
                    (pa == line && near(b, x, y, line)) || (pb == line && near(a, x, y, line));
                if (!matched)
                    ++unmatched;
            }
        return unmatched;
    }

    QCustomPlot full;
    QCPGraph* reference = nullptr;
};

TEST_F(ChartEnvelopeTest, TheWholeExperimentLooksAsEveryPointDrawn) {
    fill(40'000, 0.025, 7.3);
    control->FitAll();
    EXPECT_EQ(unmatchedPixels(plot->xAxis->range().lower, plot->xAxis->range().upper), 0);
}

TEST_F(ChartEnvelopeTest, PagesOfAnyDensityLookAsEveryPointDrawn) {
    fill(40'000, 0.025, 3.1);
    for (const auto& [lower, upper] :
         {std::pair{0.0, 60.0}, std::pair{0.0, 200.0}, std::pair{12.345, 678.9}, std::pair{-20.0, 1100.0},
          std::pair{500.001, 500.5}, std::pair{990.0, 1060.0}})
        EXPECT_EQ(unmatchedPixels(lower, upper), 0) << lower << " .. " << upper;
}

} // namespace

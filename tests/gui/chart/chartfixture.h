#pragma once

#include <memory>

#include <QString>

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "core/chart/chartview.h"
#include "gui/chart/chartgraph.h"
#include "gui/chart/chartsetup.h"
#include "gui/chart/controlchart.h"

// A main chart of realistic size with its thirteen graphs, and a controller whose option values,
// units and speed title the test can change between calls, as the options dialog, a sensor read
// and a language change would.
class ChartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plot = std::make_unique<QCustomPlot>();
        plot->resize(1200, 600);
        SetupChartSeries(plot.get());
        CControlChart::Sources sources;
        sources.ranges = [this] { return options; };
        sources.units = [this] { return units; };
        sources.speedTitle = [this] { return speedTitle; };
        control = std::make_unique<CControlChart>(plot.get(), sources);
        control->Reset();
    }

    void TearDown() override {
        control.reset();
        plot.reset();
    }

    // One reading of slot 0 per step, from `from` up to `to` inclusive.
    void AddReadings(double from, double to, double step) {
        for (double t = from; t <= to + 1e-9; t += step)
            AppendReading(plot.get(), 0, t, 10 * t, 20 * t, 30 * t);
    }

    Chart::SAxisRange bottom() const { return {plot->xAxis->range().lower, plot->xAxis->range().upper}; }
    Chart::SAxisRange left() const { return {plot->yAxis->range().lower, plot->yAxis->range().upper}; }

    void expectBottom(double lower, double upper) const {
        EXPECT_NEAR(plot->xAxis->range().lower, lower, 1e-9);
        EXPECT_NEAR(plot->xAxis->range().upper, upper, 1e-9);
    }
    void expectLeft(double lower, double upper) const {
        EXPECT_NEAR(plot->yAxis->range().lower, lower, 1e-6);
        EXPECT_NEAR(plot->yAxis->range().upper, upper, 1e-6);
    }

    Chart::SChartRanges options;
    Chart::SUnits units{QStringLiteral("Крутящий момент"), QStringLiteral("Нм"), 1};
    QString speedTitle = QStringLiteral("Частота вращения, об/мин");
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<CControlChart> control;
};

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "core/settings/settings.h"
#include "gui/chart/chartgraph.h"
#include "core/session/experiment.h"
#include "core/session/measurementsession.h"
#include "core/session/measurementsession.h"
#include "gui/main/mainwindow.h"
#include "gui/main/messagerecorder.h"
#include "support/simulatedsensor.h"
#include "qcustomplot.h"
#include "senslink/senslink.h"
#include "support/temphome.h"
#include "support/control.h"

// The real main window in a temporary program folder, with the simulated sensor on port 1.
// Averaging is short so readings come often; the sound stays off (the alert's bookkeeping runs
// all the same). Waits are generous: the suite also runs under sanitizers on a loaded machine.
class LiveTest : public CTempHomeTest {
protected:
    static constexpr int kWaitMs = 30000;

    void SetUp() override {
        home.copyShipped(QStringLiteral("sensors.dat"));
        WritePeriodMomentSec(0.2f);
        WriteSoundOn(false);
        SlotPorts()[0] = 1;
        SenslinkSetPostFunction(&TfrmMain::PostLibraryMessage);
    }

    void TearDown() override {
        window.reset();
        SenslinkSetPortDevice(1, nullptr);
        SenslinkSetPostFunction(nullptr);
        simulator.reset();
    }

    void startSimulator(std::vector<std::string> arguments = {}) {
        simulator = std::make_unique<CSimulatedSensor>(std::move(arguments));
        ASSERT_TRUE(simulator->started());
        SenslinkSetPortDevice(1, simulator->path().c_str());
    }

    void openWindow() {
        window = std::make_unique<TfrmMain>();
        window->show();
        QCoreApplication::processEvents();
    }

    // Simulator, window and F5; returns when the measurement runs.
    void startMeasuring(std::vector<std::string> arguments = {}) {
        startSimulator(std::move(arguments));
        openWindow();
        Control<QAction>(*window, "menu_Start")->trigger();
        ASSERT_TRUE(window->session().measuring()) << messageTexts();
    }

    static bool waitFor(const std::function<bool()>& condition, int ms = kWaitMs) {
        return QTest::qWaitFor(condition, ms);
    }

    int points(int series) const { return static_cast<int>(window->series(series)->points().size()); }
    bool waitForPoints(int series, int count) {
        return waitFor([&] { return points(series) >= count; });
    }

    std::string messageTexts() const {
        std::string texts;
        for (const SMessageRequest& request : messages.messages)
            texts += request.text.toStdString() + "; ";
        return texts;
    }

    MessageRecorder messages;
    std::unique_ptr<CSimulatedSensor> simulator;
    std::unique_ptr<TfrmMain> window;
};

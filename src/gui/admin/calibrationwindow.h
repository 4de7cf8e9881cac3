#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QString>

#include "core/sensors/sensorinfo.h"

class CLiveReadings;
class QGroupBox;
class QLabel;
class TReadVoltmetrData;
struct SLiveReading;

namespace Ui {
class TFCalibration;
}

// The calibration window: compares the torque of the sensor in slot 0 with the torque computed from
// two voltmeters, each read by a TReadVoltmetrData on its own serial port, and keeps the sensor's K
// and U in the calibration table and the bench settings in the registry. Created anew each time it
// is opened; it follows the live readings through CLiveReadings and finds the sensor through the
// function it is given (null while slot 0 holds no identified sensor).
class TFCalibration final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFCalibration)

public:
    using SensorSource = std::function<const SSensorInfo*()>;

    static constexpr int kStopWaitMs = 500;
    // A voltmeter reading older than this (about its line period) is stale: shown greyed, never
    // taken into a snapshot.
    static constexpr int kVoltmeterStaleMs = 1000;

    TFCalibration(CLiveReadings& live, SensorSource sensor, QWidget* parent = nullptr);
    ~TFCalibration() override;

    void FormShow();
    void FormClose();
    void BNachatKalibrovkuClick();
    void BOstanovitKalibrovkuClick();
    void Btn_PhotoClick();
    void BVziatIzBazyClick();
    void BSohranitParametryClick();

    // The sensor's torque as the main window shows it, with the decimals of its display.
    void ShowSensorTorque(float value, int decimals);
    // One voltmeter's reading: T = (S - Z) * reading * L / K / U on its current-value display.
    void ShowVoltmeterTorque(int index, double reading);

    // The calibration name of the sensor in slot 0; empty when there is none.
    QString BuildCalibrationKey() const;
    void LoadCalibrationSettings();
    void SaveCalibrationSettings();

    // The readers while a calibration runs (null otherwise), for the tests.
    const TReadVoltmetrData* reader(int index) const { return m_readers[static_cast<std::size_t>(index)]; }
    double sensorTorque() const { return m_S; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void onReadingShown(const SLiveReading& reading, float ratedValue);
    void startReader(int index, int port);
    void stopReader(int index);
    void showError(const QString& text);
    void setStale(QLabel* display, bool stale);
    bool voltmeterFresh(int index) const;
    void markVoltmeterStale(int index, const QString& why);
    static QString groupTitle(const QGroupBox* group);
    std::optional<double> numberOf(const QString& text);

    std::unique_ptr<Ui::TFCalibration> ui;
    SensorSource m_sensor;
    std::array<TReadVoltmetrData*, 2> m_readers{};
    std::array<QLabel*, 2> m_voltmeterDisplays{};
    // Readings of an earlier start that arrive after a stop are not this run's.
    std::uint64_t m_run = 0;
    double m_K = 0;
    double m_L = 0;
    double m_Z = 0;
    double m_U = 0;
    double m_S = 0;
    // When each voltmeter's torque was last shown in this run; invalid when it has none.
    std::array<QElapsedTimer, 2> m_voltmeterAge{};
    QTimer m_staleCheck;
    // The calibration opens while measurements run; a stop or a lost link clears it.
    bool m_sensorLive = true;
    bool m_shown = false;
    bool m_closed = false;
};

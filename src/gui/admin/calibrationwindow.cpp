#include "gui/admin/calibrationwindow.h"

#include <cmath>
#include <optional>

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "core/calibration/calibrationkey.h"
#include "core/calibration/calibrationrunning.h"
#include "core/calibration/calibrationsettings.h"
#include "core/calibration/calibrationtable.h"
#include "core/calibration/voltmeterreader.h"
#include "core/display/displayrules.h"
#include "core/display/numberformat.h"
#include "core/platform/applocale.h"
#include "core/platform/trace.h"
#include "core/settings/settings.h"
#include "gui/main/application.h"
#include "gui/main/livereadings.h"
#include "gui/main/messagebox.h"
#include "gui/main/languagerows.h"
#include "ui_calibrationwindow.h"

namespace {

// The window's messages are fixed texts; they are not looked up in the language file.
const QString kZeroRefused =
    QStringLiteral("Коэфициент преобразования и напряжение питания моста датчика не должны бать равны нулю");
const QString kNotANumber = QStringLiteral("\"%1\" - недопустимое число");
const QString kTableMissing = QStringLiteral("Не найдена база данных калибровки\r\n%1");
const QString kSensorNotFound = QStringLiteral("Не найдено описание датчика в базе данных калибровки\r\n%1");
const QString kTakeFailed =
    QStringLiteral("Не удалось взять параметры датчика из базы данных калибровки\r\n%1");
const QString kSaveFailed =
    QStringLiteral("Не удалось сохранить параметры датчика в базе данных калибровки\r\n%1\r\n%2");
const QString kNoSensor = QStringLiteral("Нет сведений о датчике: датчик не подключён");
const QString kRegistryFailed = QStringLiteral("Невозможно открыть раздел реестра");
const QString kNoLink = QStringLiteral("Нет связи с вольтметром");
const QString kNoSensorLink = QStringLiteral("Измерения остановлены");

constexpr int kTorqueDecimals = 1;

} // namespace

TFCalibration::TFCalibration(CLiveReadings& live, SensorSource sensor, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFCalibration>()), m_sensor(std::move(sensor)) {
    ui->setupUi(this);
    setModal(true);
    connect(ui->BNachatKalibrovku, &QPushButton::clicked, this, &TFCalibration::BNachatKalibrovkuClick);
    connect(ui->BOstanovitKalibrovku, &QPushButton::clicked, this, &TFCalibration::BOstanovitKalibrovkuClick);
    connect(ui->Btn_Photo, &QPushButton::clicked, this, &TFCalibration::Btn_PhotoClick);
    connect(ui->BVziatIzBazy, &QPushButton::clicked, this, &TFCalibration::BVziatIzBazyClick);
    connect(ui->BSohranitParametry, &QPushButton::clicked, this, &TFCalibration::BSohranitParametryClick);
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(&live, &CLiveReadings::readingShown, this, &TFCalibration::onReadingShown);
    connect(&live, &CLiveReadings::measuringChanged, this, [this](bool measuring) {
        // Without measurements no sensor torque arrives: its display keeps an old value, marked so.
        setStale(ui->LTekZnDatchika, !measuring);
        ui->LTekZnDatchika->setToolTip(measuring ? QString() : kNoSensorLink);
    });
    // Created anew each time it opens: the language in force at once.
    FollowLanguage(this, 170, [this](LanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_Calibration"},
            {"LComPortL", "tt_CalibPortLeft"},
            {"LComPortR", "tt_CalibPortRight"},
            {"LNolDatchika", "tt_CalibSensorZero"},
            {"LDlinaRychaga", "tt_CalibLeverLength"},
            {"LTypDatchika", "tt_CalibSensorType"},
            {"LIdentificator", "tt_CalibSensorId"},
            {"GBParametryDatchika", "tt_CalibSensorParams"},
            {"LKoeficient", "tt_CalibCoefficient"},
            {"LNaprMosta", "tt_CalibBridgeVoltage"},
            {"BVziatIzBazy", "tt_CalibFromTable"},
            {"BSohranitParametry", "tt_CalibSaveParams"},
            {"GBVoltmetrLevyi", "tt_CalibLeftVoltmeter"},
            {"LLTekZnVLCaption", "tt_CalibCurrentValue"},
            {"LLFotoZnVLCaption", "tt_CalibSnapshotValue"},
            {"GBDatchik", "tt_CalibSensor"},
            {"LLTekZnDatchikaCaption", "tt_CalibCurrentTorque"},
            {"LLFotoZnDatchikaCaption", "tt_CalibSnapshotTorque"},
            {"GBVoltmetrPravyi", "tt_CalibRightVoltmeter"},
            {"LLTekZnVRCaption", "tt_CalibCurrentValue"},
            {"LLFotoZnVRCaption", "tt_CalibSnapshotValue"},
            {"LVichZnMomentaCaption", "tt_CalibComputedTorque"},
            {"BNachatKalibrovku", "tt_CalibStart"},
            {"BOstanovitKalibrovku", "tt_CalibStop"},
            {"Btn_Photo", "tt_CalibSnapshot"},
            {"Btn_Close", "tt_CalibClose"},
        };
        KeepCaptions(r, this, rows);
    });
}

TFCalibration::~TFCalibration() {
    FormClose();
}

void TFCalibration::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFCalibration::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TFCalibration::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFCalibration::FormShow() {
    m_voltmeterDisplays = {ui->LTekZnVL, ui->LTekZnVR};
    BVziatIzBazyClick();
    LoadCalibrationSettings();
    const SSensorInfo* sensor = m_sensor ? m_sensor() : nullptr;
    ui->ETypDatchika->setText(sensor ? sensor->typeName() : QString());
    ui->EIdentificator->setText(sensor ? QString::number(sensor->SensorID) : QString());
}

void TFCalibration::FormClose() {
    // Closing runs through here more than once (close, Escape, destruction); the settings are
    // written once.
    if (m_closed)
        return;
    m_closed = true;
    BOstanovitKalibrovkuClick();
    if (m_shown)
        SaveCalibrationSettings();
}

std::optional<double> TFCalibration::numberOf(const QString& text) {
    const auto value = AppLocale::parseTypedReal(text);
    if (!value || !std::isfinite(*value)) {
        showError(kNotANumber.arg(text));
        return std::nullopt;
    }
    return value;
}

void TFCalibration::BNachatKalibrovkuClick() {
    ui->BNachatKalibrovku->setEnabled(false);
    // A refused start gives the button back, so the user can correct the values and try again.
    const auto refuse = [this] { ui->BNachatKalibrovku->setEnabled(true); };
    const auto K = numberOf(ui->EKoeficient->text());
    if (!K)
        return refuse();
    const auto L = numberOf(ui->EDlinaRychaga->text());
    if (!L)
        return refuse();
    const auto Z = numberOf(ui->ENolDatchika->text());
    if (!Z)
        return refuse();
    const auto U = numberOf(ui->ENaprMosta->text());
    if (!U)
        return refuse();
    m_K = *K;
    m_L = *L;
    m_Z = *Z;
    m_U = *U;
    if (m_K == 0 || m_U == 0) {
        showError(kZeroRefused);
        return refuse();
    }
    ++m_run;
    startReader(0, ui->SEComPortL->value());
    startReader(1, ui->SEComPortR->value());
    CalibrationRunning() = true;
    ui->Btn_Photo->setEnabled(true);
    ui->BOstanovitKalibrovku->setEnabled(true);
}

void TFCalibration::startReader(int index, int port) {
    auto* reader = new TReadVoltmetrData(TReadVoltmetrData::DeviceOfPort(port), index, this);
    const std::uint64_t run = m_run;
    // Queued: the reader never waits for this window, so stopping it can never deadlock.
    connect(reader, &TReadVoltmetrData::readingReceived, this, [this, run](int i, double reading) {
        if (run != m_run || !CalibrationRunning())
            return;
        ShowVoltmeterTorque(i, reading);
    });
    connect(reader, &TReadVoltmetrData::linkLost, this, [this, run](int i) {
        if (run != m_run || i < 0 || i > 1 || !m_voltmeterDisplays[static_cast<std::size_t>(i)])
            return;
        QLabel* display = m_voltmeterDisplays[static_cast<std::size_t>(i)];
        setStale(display, true);
        display->setToolTip(kNoLink);
    });
    m_readers[static_cast<std::size_t>(index)] = reader;
    reader->start();
}

void TFCalibration::BOstanovitKalibrovkuClick() {
    ui->BOstanovitKalibrovku->setEnabled(false);
    ui->Btn_Photo->setEnabled(false);
    CalibrationRunning() = false;
    stopReader(0);
    stopReader(1);
    ui->BNachatKalibrovku->setEnabled(true);
}

void TFCalibration::stopReader(int index) {
    TReadVoltmetrData*& reader = m_readers[static_cast<std::size_t>(index)];
    if (!reader)
        return;
    reader->Stop();
    if (reader->wait(kStopWaitMs)) {
        delete reader;
    } else {
        // It has been told to stop and will end; it is never destroyed while it runs, nor left
        // running when forgotten: it deletes itself when it has ended.
        reader->disconnect(this);
        reader->setParent(nullptr);
        connect(reader, &QThread::finished, reader, &QObject::deleteLater);
        if (reader->isFinished())
            reader->deleteLater();
    }
    reader = nullptr;
}

void TFCalibration::onReadingShown(const SLiveReading& reading, float ratedValue) {
    // The window describes the sensor of slot 0; only its torque is compared.
    if (!CalibrationRunning() || reading.slot != 0)
        return;
    const float value = display::ScaleTorque(reading.torque, ratedValue);
    const int decimals = display::TorqueDecimals(ratedValue) + (ProgramOptions().AddTochnost ? 1 : 0);
    ShowSensorTorque(value, decimals);
}

void TFCalibration::ShowSensorTorque(float value, int decimals) {
    m_S = value;
    ui->LTekZnDatchika->setText(FormatFixed(value, 15, decimals));
    setStale(ui->LTekZnDatchika, false);
    ui->LTekZnDatchika->setToolTip(QString());
}

void TFCalibration::ShowVoltmeterTorque(int index, double reading) {
    if (m_K == 0 || m_U == 0 || index < 0 || index > 1)
        return;
    const double T = (m_S - m_Z) * reading * m_L / m_K / m_U;
    QLabel* display = m_voltmeterDisplays[static_cast<std::size_t>(index)];
    if (!display)
        return;
    display->setText(FormatFixed(T, 10, kTorqueDecimals));
    setStale(display, false);
    display->setToolTip(QString());
}

void TFCalibration::Btn_PhotoClick() {
    ui->LFotoZnDatchika->setText(ui->LTekZnDatchika->text());
    ui->LFotoZnVL->setText(ui->LTekZnVL->text());
    ui->LFotoZnVR->setText(ui->LTekZnVR->text());
    const auto left = numberOf(ui->LFotoZnVL->text());
    if (!left)
        return;
    const auto right = numberOf(ui->LFotoZnVR->text());
    if (!right)
        return;
    ui->LVichZnMomenta->setText(AppLocale::formatReal(*left + *right, 15));
}

QString TFCalibration::BuildCalibrationKey() const {
    const SSensorInfo* sensor = m_sensor ? m_sensor() : nullptr;
    return sensor ? ::BuildCalibrationKey(*sensor) : QString();
}

void TFCalibration::BVziatIzBazyClick() {
    const QString key = BuildCalibrationKey();
    if (key.isEmpty()) {
        showError(kNoSensor);
        return;
    }
    const QString table = QLatin1String(calibration::kTableName);
    const calibration::STakeResult taken = calibration::TakeCalibration(calibration::TablePath(), key);
    switch (taken.outcome) {
    case calibration::TakeOutcome::TableMissing:
        showError(kTableMissing.arg(table));
        return;
    case calibration::TakeOutcome::NotFound:
        showError(kSensorNotFound.arg(table));
        return;
    case calibration::TakeOutcome::DatabaseError:
        Trace(taken.error);
        showError(kTakeFailed.arg(table));
        return;
    case calibration::TakeOutcome::Found:
        ui->EKoeficient->setText(taken.values.koeficient);
        ui->ENaprMosta->setText(taken.values.naprMosta);
        return;
    }
}

void TFCalibration::BSohranitParametryClick() {
    const QString key = BuildCalibrationKey();
    if (key.isEmpty()) {
        showError(kNoSensor);
        return;
    }
    const Status saved = calibration::SaveCalibration(calibration::TablePath(), key,
                                                      {ui->EKoeficient->text(), ui->ENaprMosta->text()});
    if (!saved)
        ShowExceptionBox(kSaveFailed.arg(QLatin1String(calibration::kTableName), saved.error()));
}

void TFCalibration::LoadCalibrationSettings() {
    const SLoadedCalibrationSettings loaded = ::LoadCalibrationSettings();
    if (loaded.source == CalibrationSettingsSource::CannotOpen) {
        // Nothing is read: both ports show 1, the edits stay empty, L and Z stay 0.
        ShowMessage(this, {kRegistryFailed, windowTitle(), QMessageBox::Warning, QMessageBox::Ok, true});
        return;
    }
    ui->SEComPortL->setValue(loaded.settings.comPortL);
    ui->SEComPortR->setValue(loaded.settings.comPortR);
    ui->ENolDatchika->setText(loaded.settings.nolDatchika);
    ui->EDlinaRychaga->setText(loaded.settings.dlinaRychaga);
    m_Z = AppLocale::parseReal(loaded.settings.nolDatchika).value_or(0.0);
    m_L = AppLocale::parseReal(loaded.settings.dlinaRychaga).value_or(1.0);
}

void TFCalibration::SaveCalibrationSettings() {
    const Status saved = ::SaveCalibrationSettings({ui->SEComPortL->value(), ui->SEComPortR->value(),
                                                    ui->ENolDatchika->text(), ui->EDlinaRychaga->text()});
    if (!saved) {
        Trace(saved.error());
        ShowMessage(this, {kRegistryFailed, windowTitle(), QMessageBox::Warning, QMessageBox::Ok, true});
    }
}

void TFCalibration::showError(const QString& text) {
    ShowMessage(this, {text, windowTitle(), QMessageBox::Critical, QMessageBox::Ok, true});
}

void TFCalibration::setStale(QLabel* display, bool stale) {
    if (display->property("stale").toBool() == stale)
        return;
    display->setProperty("stale", stale);
    display->style()->unpolish(display);
    display->style()->polish(display);
}

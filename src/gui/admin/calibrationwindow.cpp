/*
 * Compares the torque of the sensor in slot 0 with torques worked out from two voltmeters, and
 * keeps the values that this needs. Showing the window fills the edits from the calibration table
 * and the stored settings. A start parses the edits into members and launches one reader thread
 * per voltmeter. Live readings then set m_S, and each voltmeter reading is turned into a torque
 * with it. m_sensorLive and m_voltmeterAge decide whether a value still counts as current, both
 * for its display and for a snapshot. Closing stops the readers first and then writes the
 * settings.
 */
#include "gui/admin/calibrationwindow.h"

#include <cmath>
#include <optional>

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "core/calibration/calibrationkey.h"
#include "core/language/language.h"
#include "core/calibration/calibrationrunning.h"
#include "core/calibration/calibrationsettings.h"
#include "core/calibration/calibrationtable.h"
#include "core/calibration/voltmeterreader.h"
#include "core/display/displayrules.h"
#include "core/display/numberformat.h"
#include "core/platform/applocale.h"
#include "core/platform/trace.h"
#include "core/settings/settings.h"
#include "gui/common/application.h"
#include "core/session/livereadings.h"
#include "gui/common/messagebox.h"
#include "gui/common/languagerows.h"
#include "ui_calibrationwindow.h"

namespace {

// The window's messages in the interface language; without a key, the built-in Russian texts.
QString message(const char* key, const char* builtIn) {
    // The key is plain ASCII, while the built-in text is Cyrillic in UTF-8, so the two need
    // different conversions.
    return LookupMessage(QString::fromLatin1(key), QString::fromUtf8(builtIn));
}
QString zeroRefused() {
    return message("msg_CalibZeroRefused",
                   "Коэфициент преобразования и напряжение питания моста датчика не должны бать равны нулю");
}
QString notANumber() {
    // The placeholder belongs to the looked-up text here, so a translation has to keep %1 or the
    // rejected input is not shown.
    return message("msg_CalibNotANumber", "\"%1\" - недопустимое число");
}
QString tableMissing() {
    // The %1 line is added after the lookup, so a translation carries only the sentence and cannot
    // lose the place of the table name.
    return message("msg_CalibTableMissing", "Не найдена база данных калибровки") + QStringLiteral("\r\n%1");
}
QString sensorNotFound() {
    return message("msg_CalibSensorNotFound", "Не найдено описание датчика в базе данных калибровки") +
           QStringLiteral("\r\n%1");
}
QString takeFailed() {
    return message("msg_CalibTakeFailed", "Не удалось взять параметры датчика из базы данных калибровки") +
           QStringLiteral("\r\n%1");
}
QString saveFailed() {
    return message("msg_CalibSaveFailed", "Не удалось сохранить параметры датчика в базе данных калибровки") +
           QStringLiteral("\r\n%1\r\n%2");
}
QString noSensor() {
    return message("msg_CalibNoSensor", "Нет сведений о датчике: датчик не подключён");
}
QString registryFailed() {
    return message("msg_RegistryFailed", "Невозможно открыть раздел реестра");
}
QString noLink() {
    return message("msg_CalibNoVoltmeterLink", "Нет связи с вольтметром");
}
QString noSensorLink() {
    return message("msg_CalibMeasuringStopped", "Измерения остановлены");
}
QString noFreshReading() {
    return message("msg_CalibNoFreshReading", "Нет свежего показания вольтметра");
}
QString snapshotRefused() {
    return message("msg_CalibSnapshotRefused", "%1: нет свежего показания. Мгновенная выборка не сделана.");
}
QString snapshotNoSensor() {
    return message("msg_CalibSnapshotNoSensor", "%1: нет связи с датчиком. Мгновенная выборка не сделана.");
}

// Decimals of the voltmeter torques, fixed whatever precision the sensor's own display uses.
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
    // Connected for the window's whole life, not per start; onReadingShown drops what arrives
    // while no calibration runs.
    connect(&live, &CLiveReadings::readingShown, this, &TFCalibration::onReadingShown);
    connect(&live, &CLiveReadings::measuringChanged, this, [this](bool measuring) {
        // Without measurements no sensor torque arrives: its display keeps an old value, marked so,
        // and the voltmeter torques, which are made from it, stop and are marked too.
        m_sensorLive = measuring;
        setStale(ui->LTekZnDatchika, !measuring);
        ui->LTekZnDatchika->setToolTip(measuring ? QString() : noSensorLink());
        if (!measuring)
            for (std::size_t i = 0; i < m_voltmeterAge.size(); ++i)
                markVoltmeterStale(static_cast<int>(i), noSensorLink());
    });
    // A reading older than a voltmeter's line period is stale; the check runs a few times a period.
    m_staleCheck.setInterval(kVoltmeterStaleMs / 4);
    // With a limit of 1000 ms the check runs every 250 ms, so a silent voltmeter is greyed roughly
    // 1000 to 1250 ms after its last torque. A display already marked has an invalid timer and is
    // passed over, so the first reason, such as a lost link, stays in its tooltip.
    connect(&m_staleCheck, &QTimer::timeout, this, [this] {
        for (std::size_t i = 0; i < m_voltmeterAge.size(); ++i)
            if (!voltmeterFresh(static_cast<int>(i)) && m_voltmeterAge[i].isValid())
                markVoltmeterStale(static_cast<int>(i), noFreshReading());
    });
    // Created anew each time it opens: the language in force at once.
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        // Pairs of widget name and language key. The left and right voltmeter groups share the
        // keys of their current-value and snapshot captions, so both sides keep the same wording.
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

// FormClose has to run while the ui object still exists, because it switches buttons and may read
// the edits. It also ends the readers before the base class deletes its children, among which a
// running QThread must not be.
TFCalibration::~TFCalibration() {
    FormClose();
}

void TFCalibration::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come again, for instance when the window is restored; loading a second time
    // would overwrite what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFCalibration::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Escape reaches the dialog through reject() and done() without a close event, so the closing work
// is started here too.
void TFCalibration::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFCalibration::FormShow() {
    // Until these pointers are set, ShowVoltmeterTorque and markVoltmeterStale find no label and
    // leave the screen alone, so this comes before anything can start a reader.
    m_voltmeterDisplays = {ui->LTekZnVL, ui->LTekZnVR};
    // The same path as the button, so a missing sensor or table is reported on opening; the rest
    // of the form is filled in all the same.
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
    // Set before the stop and the save, so a further call that arrives during either of them
    // returns at once.
    m_closed = true;
    BOstanovitKalibrovkuClick();
    // A window that was never shown has not loaded the settings, and saving would replace the
    // stored ones with the form's initial values.
    if (m_shown)
        SaveCalibrationSettings();
}

// Gives the number, or nothing after telling the user which text was refused. Infinity and NaN
// count as refused too: they would pass the later test for zero and spoil the torques.
std::optional<double> TFCalibration::numberOf(const QString& text) {
    const auto value = AppLocale::parseTypedReal(text);
    if (!value || !std::isfinite(*value)) {
        showError(notANumber().arg(text));
        return std::nullopt;
    }
    return value;
}

void TFCalibration::BNachatKalibrovkuClick() {
    ui->BNachatKalibrovku->setEnabled(false);
    // A refused start gives the button back, so the user can correct the values and try again.
    const auto refuse = [this] { ui->BNachatKalibrovku->setEnabled(true); };
    // The edits are parsed one by one into locals and the first bad one ends the start, so the
    // user sees a single message and the members keep their earlier values.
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
    // K and U are divisors in the torque formula, so neither may be zero; L and Z may.
    if (m_K == 0 || m_U == 0) {
        showError(zeroRefused());
        return refuse();
    }
    // A new number makes signals still queued from an earlier start fail the comparison in
    // startReader's handlers.
    ++m_run;
    // Values shown before this start are not this run's: stale until each voltmeter reads again.
    for (std::size_t i = 0; i < m_voltmeterAge.size(); ++i)
        markVoltmeterStale(static_cast<int>(i), noFreshReading());
    // Signals of the readers wait in the event queue until this method returns, so the first
    // reading already finds the running flag set below.
    startReader(0, ui->SEComPortL->value());
    startReader(1, ui->SEComPortR->value());
    CalibrationRunning() = true;
    m_staleCheck.start();
    ui->Btn_Photo->setEnabled(true);
    ui->BOstanovitKalibrovku->setEnabled(true);
}

void TFCalibration::startReader(int index, int port) {
    auto* reader = new TReadVoltmetrData(TReadVoltmetrData::DeviceOfPort(port), index, this);
    // Copied into the handlers, so each connection keeps the number of the start that made it,
    // while m_run moves on.
    const std::uint64_t run = m_run;
    // Queued: the reader never waits for this window, so stopping it can never deadlock.
    connect(reader, &TReadVoltmetrData::readingReceived, this, [this, run](int i, double reading) {
        // A reading can still be queued after its reader was deleted. The flag drops it after a
        // stop; the run number drops it when a new start has followed.
        if (run != m_run || !CalibrationRunning())
            return;
        ShowVoltmeterTorque(i, reading);
    });
    connect(reader, &TReadVoltmetrData::linkLost, this, [this, run](int i) {
        if (run != m_run || i < 0 || i > 1 || !m_voltmeterDisplays[static_cast<std::size_t>(i)])
            return;
        markVoltmeterStale(i, noLink());
    });
    m_readers[static_cast<std::size_t>(index)] = reader;
    reader->start();
}

// Also called by FormClose when nothing was started; stopReader then finds null and returns. The
// flag is cleared before the readers are stopped, so readings that are already queued are ignored.
// Each stopReader waits up to kStopWaitMs, so the window can stand still for about one second if
// neither thread ends in time.
void TFCalibration::BOstanovitKalibrovkuClick() {
    ui->BOstanovitKalibrovku->setEnabled(false);
    ui->Btn_Photo->setEnabled(false);
    CalibrationRunning() = false;
    m_staleCheck.stop();
    stopReader(0);
    stopReader(1);
    ui->BNachatKalibrovku->setEnabled(true);
}

void TFCalibration::stopReader(int index) {
    // A reference to the array element, so setting it to null at the end clears the entry in
    // m_readers itself, whichever branch was taken.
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
        // The thread may have ended between the failed wait and the connection above, and
        // finished() would then have gone unheard. A second deleteLater on the same object changes
        // nothing.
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
    // AddTochnost adds one decimal, for example 3 where TorqueDecimals gives 2.
    const int decimals = display::TorqueDecimals(ratedValue) + (ProgramOptions().AddTochnost ? 1 : 0);
    ShowSensorTorque(value, decimals);
}

void TFCalibration::ShowSensorTorque(float value, int decimals) {
    // The formula uses the value as passed in; the decimals shape only the label's text.
    m_S = value;
    ui->LTekZnDatchika->setText(FormatFixed(value, 15, decimals));
    setStale(ui->LTekZnDatchika, false);
    ui->LTekZnDatchika->setToolTip(QString());
}

void TFCalibration::ShowVoltmeterTorque(int index, double reading) {
    // K and U are 0 until a start has read them, so a call before the first start shows nothing
    // instead of dividing by zero.
    if (m_K == 0 || m_U == 0 || index < 0 || index > 1)
        return;
    QLabel* display = m_voltmeterDisplays[static_cast<std::size_t>(index)];
    if (!display)
        return;
    // Made from a frozen sensor value the torque would look live while it is not.
    if (!m_sensorLive) {
        markVoltmeterStale(index, noSensorLink());
        return;
    }
    // For example, S = 105, Z = 5, reading = 2, L = 1, K = 2 and U = 10 give 100 * 2 * 1 / 2 / 10
    // = 10.
    const double T = (m_S - m_Z) * reading * m_L / m_K / m_U;
    display->setText(FormatFixed(T, 10, kTorqueDecimals));
    // The age counts from the last torque shown, not from the last line received: a reading
    // refused above does not renew it.
    m_voltmeterAge[static_cast<std::size_t>(index)].start();
    setStale(display, false);
    display->setToolTip(QString());
}

bool TFCalibration::voltmeterFresh(int index) const {
    const QElapsedTimer& age = m_voltmeterAge[static_cast<std::size_t>(index)];
    // Validity is tested first, since the elapsed time of a timer that was not started means
    // nothing. An age of 900 ms is fresh, one of 1001 ms is not.
    return m_sensorLive && age.isValid() && !age.hasExpired(kVoltmeterStaleMs);
}

void TFCalibration::markVoltmeterStale(int index, const QString& why) {
    // The age is dropped even when there is no label yet. The old number stays readable on the
    // display; only its look and tooltip change.
    m_voltmeterAge[static_cast<std::size_t>(index)].invalidate();
    QLabel* display = m_voltmeterDisplays[static_cast<std::size_t>(index)];
    if (!display)
        return;
    setStale(display, true);
    display->setToolTip(why);
}

// All checks come before the first label is written, so a refused snapshot leaves the previous one
// whole. The left voltmeter is tested before the right, and only the first stale one is named.
void TFCalibration::Btn_PhotoClick() {
    // A snapshot holds only values of this moment: a stale or missing one refuses it, by name.
    if (!m_sensorLive) {
        showError(snapshotNoSensor().arg(groupTitle(ui->GBDatchik)));
        return;
    }
    QGroupBox* const groups[] = {ui->GBVoltmetrLevyi, ui->GBVoltmetrPravyi};
    for (int i = 0; i < 2; ++i)
        if (!voltmeterFresh(i)) {
            // The limit may have passed since the last timer check, so the display is marked here
            // to agree with the message.
            markVoltmeterStale(i, noFreshReading());
            showError(snapshotRefused().arg(groupTitle(groups[i])));
            return;
        }
    ui->LFotoZnDatchika->setText(ui->LTekZnDatchika->text());
    ui->LFotoZnVL->setText(ui->LTekZnVL->text());
    ui->LFotoZnVR->setText(ui->LTekZnVR->text());
    // The sum is made from the copied texts, so it matches the figures on screen: torques of 10.04
    // and 5.04 are shown with one decimal and add up to 15, not 15.08.
    const auto left = numberOf(ui->LFotoZnVL->text());
    if (!left)
        return;
    const auto right = numberOf(ui->LFotoZnVR->text());
    if (!right)
        return;
    ui->LVichZnMomenta->setText(AppLocale::formatReal(*left + *right, 15));
}

QString TFCalibration::BuildCalibrationKey() const {
    // An empty std::function would throw when called, so a window given no source is treated like
    // one without a sensor.
    const SSensorInfo* sensor = m_sensor ? m_sensor() : nullptr;
    // The member hides the free function of the same name; the leading :: is needed to reach it.
    return sensor ? ::BuildCalibrationKey(*sensor) : QString();
}

void TFCalibration::BVziatIzBazyClick() {
    const QString key = BuildCalibrationKey();
    if (key.isEmpty()) {
        showError(noSensor());
        return;
    }
    const QString table = QLatin1String(calibration::kTableName);
    // Only the Found outcome writes to the edits, so typed values survive a failure. A running
    // calibration keeps its K and U, because the edits are read again only at a start.
    const calibration::STakeResult taken = calibration::TakeCalibration(calibration::TablePath(), key);
    switch (taken.outcome) {
    case calibration::TakeOutcome::TableMissing:
        showError(tableMissing().arg(table));
        return;
    case calibration::TakeOutcome::NotFound:
        showError(sensorNotFound().arg(table));
        return;
    case calibration::TakeOutcome::DatabaseError:
        // The database's own error text goes to the trace; the message box names only the table.
        Trace(taken.error);
        showError(takeFailed().arg(table));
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
        showError(noSensor());
        return;
    }
    // The texts are stored as they stand in the edits, without the number check that a start
    // makes.
    const CStatus saved = calibration::SaveCalibration(calibration::TablePath(), key,
                                                       {ui->EKoeficient->text(), ui->ENaprMosta->text()});
    // The two-argument arg() fills both places in one pass, so a percent sign in the first value
    // is not taken for the second placeholder.
    if (!saved)
        ShowExceptionBox(saveFailed().arg(QLatin1String(calibration::kTableName), saved.error()));
}

void TFCalibration::LoadCalibrationSettings() {
    const SLoadedCalibrationSettings loaded = ::LoadCalibrationSettings();
    if (loaded.source == CalibrationSettingsSource::CannotOpen) {
        // Nothing is read: both ports show 1, the edits stay empty, L and Z stay 0.
        ShowMessage(this, {registryFailed(), windowTitle(), QMessageBox::Warning, QMessageBox::Ok, true});
        return;
    }
    ui->SEComPortL->setValue(loaded.settings.comPortL);
    ui->SEComPortR->setValue(loaded.settings.comPortR);
    ui->ENolDatchika->setText(loaded.settings.nolDatchika);
    ui->EDlinaRychaga->setText(loaded.settings.dlinaRychaga);
    // Text that cannot be parsed gives Z = 0 and L = 1, values that leave the torque formula
    // unchanged. A start replaces both from the edits.
    m_Z = AppLocale::parseReal(loaded.settings.nolDatchika).value_or(0.0);
    m_L = AppLocale::parseReal(loaded.settings.dlinaRychaga).value_or(1.0);
}

void TFCalibration::SaveCalibrationSettings() {
    const CStatus saved = ::SaveCalibrationSettings({ui->SEComPortL->value(), ui->SEComPortR->value(),
                                                     ui->ENolDatchika->text(), ui->EDlinaRychaga->text()});
    // A failed write is traced and shown, but nothing is returned, so closing goes on.
    if (!saved) {
        Trace(saved.error());
        ShowMessage(this, {registryFailed(), windowTitle(), QMessageBox::Warning, QMessageBox::Ok, true});
    }
}

void TFCalibration::showError(const QString& text) {
    ShowMessage(this, {text, windowTitle(), QMessageBox::Critical, QMessageBox::Ok, true});
}

QString TFCalibration::groupTitle(const QGroupBox* group) {
    // Blanks around a caption would otherwise appear inside the message that names the group.
    return group->title().trimmed();
}

void TFCalibration::setStale(QLabel* display, bool stale) {
    // A label without the property yields false, so a new one counts as fresh. Leaving early also
    // spares a restyling on each reading.
    if (display->property("stale").toBool() == stale)
        return;
    display->setProperty("stale", stale);
    // A style sheet rule that depends on a property is not applied again when the property
    // changes; unpolish and polish force it.
    display->style()->unpolish(display);
    display->style()->polish(display);
}

#include "gui/sensors/calibrzerowindow.h"

#include <QCloseEvent>
#include <QComboBox>

#include "core/display/displayrules.h"
#include "core/display/numberformat.h"
#include "core/language/interfacewords.h"
#include "core/language/language.h"
#include "core/sensors/sensorparams.h"
#include "core/session/livereadings.h"
#include "gui/common/languagerows.h"
#include "gui/common/messagebox.h"
#include "ui_calibrzerowindow.h"

TfrmCalibrZero::TfrmCalibrZero(SSensorSlots sensorSlots, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmCalibrZero>()), m_slots(std::move(sensorSlots)) {
    ui->setupUi(this);
    setModal(false);
    ui->ValueMoment->hide();
    connect(ui->List_SensorID, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            List_SensorIDChange();
    });
    connect(ui->Btn_SetZero, &QPushButton::clicked, this, &TfrmCalibrZero::Btn_SetZeroClick);
    connect(ui->Btn_Def, &QPushButton::clicked, this, &TfrmCalibrZero::Btn_DefClick);
    connect(ui->Btn_Save, &QPushButton::clicked, this, &TfrmCalibrZero::Btn_SaveClick);
    connect(ui->Btn_Close, &QPushButton::clicked, this, &TfrmCalibrZero::Btn_CloseClick);
    setActionsEnabled(false);
    m_languageGroup = RegisterLanguageGroup(110, [this](CLanguageReader& r) { applyLanguage(r); });
    FollowLanguage(this, 170, [this](CLanguageReader& r) { applyOtherTexts(r); });
}

TfrmCalibrZero::~TfrmCalibrZero() {
    UnregisterLanguageGroup(m_languageGroup);
    setOpen(false);
}

void TfrmCalibrZero::applyLanguage(CLanguageReader& r) {
    if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_SetSensorZero")))
        setWindowTitle(*caption);
    r.setSection(QStringLiteral("Titles"));
    const std::pair<QWidget*, const char*> titles[] = {
        {ui->title_CurrentTorque, "tt_CurrentTorque"},
        {ui->title_SensorID, "tt_SensorID"},
        {ui->Btn_Close, "tt_Close"},
        {ui->Btn_Save, "tt_Save"},
        {ui->Btn_Def, "tt_Default"},
    };
    for (const auto& [target, key] : titles)
        if (const auto text = r.keep(QString::fromLatin1(key)))
            target->setProperty("text", *text);
    if (const auto text = r.keep(QStringLiteral("tt_Set0"), QStringLiteral(" >>")))
        ui->Btn_SetZero->setText(*text);
    const std::pair<QWidget*, const char*> hints[] = {
        {ui->Btn_Close, "ht_DontSaveChanges"},
        {ui->Btn_Save, "ht_SaveChanges"},
        {ui->Btn_Def, "ht_StateSupply"},
        {ui->Btn_SetZero, "ht_SetNewValue"},
    };
    for (const auto& [target, key] : hints)
        if (const auto hint = r.keepIn(QStringLiteral("Hints"), QString::fromLatin1(key)))
            target->setToolTip(*hint);
}

void TfrmCalibrZero::applyOtherTexts(CLanguageReader& r) {
    // While the window is open its unit label shows the sensor's unit; closed, the design unit,
    // which its next opening replaces.
    if (!isVisible()) {
        static constexpr SLanguageRow rows[] = {{"title_Amount", "tt_ZeroUnit"}};
        KeepCaptions(r, this, rows);
    }
}

void TfrmCalibrZero::setActionsEnabled(bool on) {
    ui->Btn_Def->setEnabled(on);
    ui->Btn_SetZero->setEnabled(on);
    ui->Btn_Save->setEnabled(on);
}

void TfrmCalibrZero::setOpen(bool open) {
    m_open = open;
    if (open && !m_readings && m_slots.liveReadings)
        m_readings =
            connect(m_slots.liveReadings, &CLiveReadings::readingShown, this, &TfrmCalibrZero::readingShown);
    if (open && !m_measuring && m_slots.liveReadings)
        m_measuring =
            connect(m_slots.liveReadings, &CLiveReadings::measuringChanged, this, [this](bool measuring) {
                // A value of a link that is gone is not the sensor's torque any more: it goes, and
                // "Установить 0" waits for a new one.
                if (measuring)
                    return;
                ui->ValueMoment->clear();
                ui->label_moment->clear();
                m_haveShown = false;
            });
    if (!open && m_readings) {
        disconnect(m_readings);
        m_readings = {};
    }
    if (!open && m_measuring) {
        disconnect(m_measuring);
        m_measuring = {};
    }
}

void TfrmCalibrZero::Prepare() {
    m_record = SSensorInfo{};
    m_selectedSlot = -1;
    m_filling = true;
    ui->List_SensorID->clear();
    for (int slot = 0; slot < SSensorSlots::kSlotCount; ++slot)
        if (const SSensorInfo* sensor = m_slots.sensorAt ? m_slots.sensorAt(slot) : nullptr)
            ui->List_SensorID->addItem(QString::number(sensor->SensorID));
    ui->List_SensorID->setCurrentIndex(-1);
    m_filling = false;
    setActionsEnabled(false);
    ui->ValueMoment->clear();
    ui->label_moment->clear();
    m_correction = 0;
    // A value shown before this opening may belong to another sensor: it is not taken as the zero.
    m_lastShown = 0;
    m_haveShown = false;
    setOpen(true);
    if (ui->List_SensorID->count() > 0) {
        m_filling = true;
        ui->List_SensorID->setCurrentIndex(0);
        m_filling = false;
        if (!ui->List_SensorID->currentText().isEmpty())
            SelectSensor(ui->List_SensorID->currentText().toInt());
    }
}

void TfrmCalibrZero::SelectSensor(std::int32_t id) {
    int found = -1;
    for (int slot = 0; slot < SSensorSlots::kSlotCount; ++slot)
        if (const SSensorInfo* sensor = m_slots.sensorAt ? m_slots.sensorAt(slot) : nullptr;
            sensor && sensor->SensorID == id)
            found = slot;
    if (found < 0)
        return;
    m_selectedSlot = found;
    m_record = *m_slots.sensorAt(found);
    setActionsEnabled(true);
}

void TfrmCalibrZero::List_SensorIDChange() {
    if (!ui->List_SensorID->currentText().isEmpty())
        SelectSensor(ui->List_SensorID->currentText().toInt());
}

void TfrmCalibrZero::readingShown(const SLiveReading& reading, float ratedValue) {
    if (m_open && reading.slot == m_selectedSlot)
        ShowLiveTorque(ratedValue, reading.torque);
}

void TfrmCalibrZero::ShowLiveTorque(float ratedValue, float torque) {
    const float d = static_cast<float>(static_cast<double>(torque) - m_correction);
    ui->ValueMoment->setText(FormatFixed(d, 10, 2));
    m_lastShown = d;
    m_haveShown = true;
    const float scaled = display::ScaleTorque(d, ratedValue);
    ui->label_moment->setText(FormatFixed(scaled, 10, display::TorqueDecimals(ratedValue) + 1));
    // The factory unit words in the interface language, a unit an administrator typed as typed.
    ui->title_Amount->setText(ShownSensorText(unitText(ratedValue)));
}

QString TfrmCalibrZero::unitText(float ratedValue) const {
    const SUnitWords words = m_slots.words ? *m_slots.words : SUnitWords{};
    // The sensor's own unit ("Нм", "Н") without the prefix of its record's scale, then the prefix
    // of the displayed scale.
    // The record may have been built under another language: its prefix is the built-in one or
    // the current one.
    QString base = m_record.unitText();
    const auto strip = [&base](const QString& current, const QString& builtIn) {
        for (const QString& prefix : {current, builtIn})
            if (!prefix.isEmpty() && base.startsWith(prefix)) {
                base = base.mid(prefix.size());
                return;
            }
    };
    if (m_record.UnitScale == 0)
        strip(words.UnitMilliText, BuiltInInterfaceWords().milli);
    else if (m_record.UnitScale == 2)
        strip(words.UnitKiloText, BuiltInInterfaceWords().kilo);
    if (base.isEmpty())
        return display::TorqueUnitText(ratedValue, words);
    switch (display::TorquePrefixFor(ratedValue)) {
    case display::TorquePrefix::Milli:
        return words.UnitMilliText + base;
    case display::TorquePrefix::Kilo:
        return words.UnitKiloText + base;
    case display::TorquePrefix::None:
        break;
    }
    return base;
}

void TfrmCalibrZero::Btn_SetZeroClick() {
    if (!m_haveShown)
        return;
    // Added, not assigned: the shown value already has the correction taken off, so a second press
    // keeps the zero instead of undoing it.
    m_correction += m_lastShown;
}

void TfrmCalibrZero::Btn_DefClick() {
    m_correction = static_cast<double>(m_record.ZeroOffset) - static_cast<double>(m_record.FactoryZero);
}

void TfrmCalibrZero::Btn_SaveClick() {
    const QString caption = LookupMessage(QStringLiteral("msg_Warning"), QStringLiteral("Предупреждение"));
    // The slot may have lost its sensor (ports lost) or got another one (a new start) since the
    // window was prepared: the record is put back only where the same sensor still is.
    const SSensorInfo* current =
        m_selectedSlot >= 0 && m_slots.sensorAt ? m_slots.sensorAt(m_selectedSlot) : nullptr;
    if (!current || current->SensorID != m_record.SensorID) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_SensorChanged"),
                                  QStringLiteral("Датчик отключен или заменен. Изменения не сохранены.")),
                    caption, QMessageBox::Warning);
        Prepare();
        return;
    }
    m_record.ZeroOffset = static_cast<float>(static_cast<double>(m_record.ZeroOffset) - m_correction);
    // The file first: the running measurement takes only a zero that the next start will find too.
    const CSensorParams params;
    if (const CStatus written = params.WriteSensorFile(m_record); !written) {
        ShowMessage(this,
                    LookupMessage(QStringLiteral("msg_SensorFileNotWritten"),
                                  QStringLiteral("Не удалось записать файл датчика")) +
                        QStringLiteral(":\n") + written.error() + QStringLiteral("\n") +
                        LookupMessage(QStringLiteral("msg_ZeroNotApplied"),
                                      QStringLiteral("Ноль датчика не изменён.")),
                    LookupMessage(QStringLiteral("msg_Error"), QStringLiteral("Ошибка")),
                    QMessageBox::Critical);
        Prepare();
        return;
    }
    if (m_slots.replace) {
        if (const CStatus replaced = m_slots.replace(m_selectedSlot, m_record); !replaced) {
            ShowMessage(this, replaced.error(), caption, QMessageBox::Warning);
            Prepare();
            return;
        }
    }
    Prepare();
}

void TfrmCalibrZero::Btn_CloseClick() {
    close();
}

void TfrmCalibrZero::closeEvent(QCloseEvent* event) {
    setOpen(false);
    QDialog::closeEvent(event);
}

void TfrmCalibrZero::hideEvent(QHideEvent* event) {
    // Hidden by any means (Escape rejects the dialog without a close event): no more readings.
    if (!event->spontaneous())
        setOpen(false);
    QDialog::hideEvent(event);
}

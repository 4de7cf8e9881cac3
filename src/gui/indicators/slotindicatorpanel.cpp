/*
 * Builds the compact panel of one slot and shows that slot's readings on it. The constructor
 * creates the labels, hands them to m_indicator, which writes the values, and then to a scaler,
 * which sizes the digits. SetSensor decides which rows are visible and whether the panel is
 * active; without a sensor ShowReading drops what arrives. A reading passes through the display
 * rules, whose overload result colours the torque and switches the banner. SetSensor and
 * ClearValues both clear first and end in applyActive, which sets colours and sensor number again.
 */
#include "gui/indicators/slotindicatorpanel.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/display/displayrules.h"
#include "core/language/interfacewords.h"
#include "core/session/livereadings.h"
#include "core/theme/currentcolors.h"
#include "gui/indicators/indicatorscale.h"
#include "gui/common/languagerows.h"
#include "gui/indicators/overloadbanner.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/readingdisplay.h"
#include "gui/sensors/sevensegment.h"
#include "gui/sensors/soundalert.h"

namespace {

// The measurement thread's mark of a reading without a temperature.
constexpr float kNoTemperature = -50.0f;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A seven-segment value of `places` digits, right-aligned, as on the large panel.
QLabel* makeValue(QWidget* parent, const QString& name, int places, int pixels) {
    // One zero per place, so a value of 7 places starts as 0000000.
    QLabel* value = makeLabel(parent, name, QString(places, QLatin1Char('0')));
    QFont font;
    // Fixed-width families in order of preference; the style hint guides the substitute where none
    // of them is installed.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    font.setBold(true);
    value->setFont(sevenseg::DisplayFont(font));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

// Adding the labels to the layout makes them children of the row, whatever parent they were
// created with, so they move and hide with it. A null unit gives a row with the caption alone; the
// stretch at the end keeps the texts to the left.
QWidget* captionRow(QWidget* parent, const QString& name, QLabel* caption, QLabel* unit) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    if (unit)
        layout->addWidget(unit);
    layout->addStretch(1);
    return row;
}

} // namespace

// The order matters: the labels come first, since m_indicator and the scaler are given pointers to
// them and the scaler copies the temperature's design font at once. SetSensor runs last because it
// uses the banner, the rows and the indicator.
CSlotIndicatorPanel::CSlotIndicatorPanel(int slot, QWidget* parent)
    : QFrame(parent), m_slot(slot), m_indicator(std::make_unique<CControlIndicUpg>()) {
    // Slots count from 0 and object names from 1: slot 0 is SlotPanel_1.
    setObjectName(QStringLiteral("SlotPanel_%1").arg(slot + 1));
    // The black face of the large panel, so one bench reads alike with one sensor or four.
    setStyleSheet(
        QStringLiteral("CSlotIndicatorPanel { background: black; border: 1px solid #5a6472;"
                       " border-radius: 3px; }"
                       "CSlotIndicatorPanel QLabel { color: #c9d1dc; }"
                       "CSlotIndicatorPanel QLabel#title_Slot { color: white; font-weight: bold; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(0);

    auto* head = new QHBoxLayout;
    m_title = makeLabel(this, QStringLiteral("title_Slot"), QString());
    m_sensorId = makeLabel(this, QStringLiteral("Title_S"), QString());
    m_error = makeLabel(this, QStringLiteral("Error"), QStringLiteral("●"));
    m_error->setToolTip(QStringLiteral("Нет связи с датчиком"));
    m_error->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_error->hide();
    head->addWidget(m_title, 1);
    head->addWidget(m_sensorId);
    head->addWidget(m_error);
    layout->addLayout(head);

    auto* torqueCaption = makeLabel(this, QStringLiteral("Title_Moment"), QStringLiteral("Крутящий момент,"));
    m_torqueUnit = makeLabel(this, QStringLiteral("LabelMomentAmount"), QStringLiteral("Нм"));
    QWidget* torqueRow = captionRow(this, QStringLiteral("Title_Moment_Row"), torqueCaption, m_torqueUnit);
    layout->addWidget(torqueRow);
    // Row and banner share the panel as parent, so the row's geometry serves the banner without
    // mapping.
    m_overload = new COverloadBanner(torqueRow, this);
    m_torque = makeValue(this, QStringLiteral("LabelMoment"), 7, 24);
    layout->addWidget(m_torque);

    // Caption, unit and value sit in one widget, so that SetSensor can take the whole row away
    // with a single call; the power row below is built alike.
    m_speedRow = new QWidget(this);
    m_speedRow->setObjectName(QStringLiteral("Panel_Freq"));
    auto* speedLayout = new QVBoxLayout(m_speedRow);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->setSpacing(0);
    auto* speedCaption =
        makeLabel(m_speedRow, QStringLiteral("Title_Temp"), QStringLiteral("Частота вращения,"));
    auto* speedUnit = makeLabel(m_speedRow, QStringLiteral("title_SpeedUnit"), QStringLiteral("об/ мин"));
    speedLayout->addWidget(captionRow(m_speedRow, QStringLiteral("Title_Temp_Row"), speedCaption, speedUnit));
    m_speed = makeValue(m_speedRow, QStringLiteral("LabelFreq"), 7, 24);
    speedLayout->addWidget(m_speed);
    layout->addWidget(m_speedRow);

    m_powerRow = new QWidget(this);
    m_powerRow->setObjectName(QStringLiteral("Panel_Power"));
    auto* powerLayout = new QVBoxLayout(m_powerRow);
    powerLayout->setContentsMargins(0, 0, 0, 0);
    powerLayout->setSpacing(0);
    auto* powerCaption = makeLabel(m_powerRow, QStringLiteral("Title_Power"), QStringLiteral("Мощность,"));
    m_powerUnit = makeLabel(m_powerRow, QStringLiteral("LabelPowerAmount"), QStringLiteral("Вт"));
    powerLayout->addWidget(
        captionRow(m_powerRow, QStringLiteral("Title_Power_Row"), powerCaption, m_powerUnit));
    m_power = makeValue(m_powerRow, QStringLiteral("LabelPower"), 7, 24);
    powerLayout->addWidget(m_power);
    layout->addWidget(m_powerRow);

    m_temperatureRow = new QWidget(this);
    m_temperatureRow->setObjectName(QStringLiteral("PTemperature"));
    auto* temperatureLayout = new QHBoxLayout(m_temperatureRow);
    temperatureLayout->setContentsMargins(0, 0, 0, 0);
    auto* temperatureCaption =
        makeLabel(m_temperatureRow, QStringLiteral("title_Temperature"), QStringLiteral("Температура, "));
    // The 12 pixels are also the least the scaler will use: big digits of 24 would give 24 × 0.45
    // = 10.8, so 12 stays, and growth begins at 29, where 13.05 is cut to 13.
    m_temperature = makeValue(m_temperatureRow, QStringLiteral("LabelTemp"), 5, 12);
    temperatureLayout->addWidget(temperatureCaption);
    temperatureLayout->addStretch(1);
    temperatureLayout->addWidget(m_temperature);
    // Hidden until a reading brings a temperature. The scaler counts its height all the same, so
    // the big digits keep their size when it appears.
    m_temperatureRow->hide();
    layout->addWidget(m_temperatureRow);
    layout->addStretch(1);

    // The captions follow the interface language with the large panel's keys.
    FollowLanguage(
        this, 170,
        [this, torqueCaption, speedCaption, speedUnit, powerCaption, temperatureCaption](CLanguageReader& r) {
            // The units of torque and power are left out here: the first follows the sensor
            // (SetSensor), the second the reading shown (ShowReading).
            const QString titles = QStringLiteral("Titles");
            torqueCaption->setText(r.byDefault(titles, QStringLiteral("tt_Moment"),
                                               QStringLiteral("Крутящий момент"), QStringLiteral(",")));
            speedCaption->setText(r.byDefault(titles, QStringLiteral("tt_Speed"),
                                              QStringLiteral("Частота вращения"), QStringLiteral(",")));
            powerCaption->setText(r.byDefault(titles, QStringLiteral("tt_Power"), QStringLiteral("Мощность"),
                                              QStringLiteral(",")));
            temperatureCaption->setText(r.byDefault(titles, QStringLiteral("tt_Temperature"),
                                                    QStringLiteral("Температура"), QStringLiteral(", ")));
            speedUnit->setText(r.byDefault(QStringLiteral("Messages"), QStringLiteral("msg_Speed"),
                                           QStringLiteral("об/мин")));
            m_error->setToolTip(r.byDefault(titles, QStringLiteral("tt_ConnectError"),
                                            QStringLiteral("Нет связи с датчиком")));
        });

    // The indicator needs its labels before the first SetSensor, which clears it and sets its
    // colours.
    m_indicator->AttachLabel(IndicValue::Torque, m_torque, true);
    m_indicator->AttachLabel(IndicValue::Speed, m_speed, true);
    m_indicator->AttachLabel(IndicValue::Power, m_power, true);
    m_indicator->AttachLabel(IndicValue::Temperature, m_temperature, true);
    m_indicator->SetTitlePanel(m_sensorId);
    m_indicator->SetErrorPanel(m_error);

    // The digits grow with the panel, as the large panel's do with the window.
    m_scaler = new CIndicatorScaler(
        CIndicatorScaler::Controls{
            this,
            {m_torque, m_speed, m_power},
            {m_temperature},
            // The captions keep their size: beside three other panels there is no room for them
            // to grow with the digits.
            {},
            {m_temperatureRow},
            {m_speedRow, m_powerRow},
        },
        this);
    // Starts as a slot without a sensor: digits in the unlit colour, title off, speed and power
    // rows present.
    SetSensor(nullptr);
}

CSlotIndicatorPanel::~CSlotIndicatorPanel() = default;

void CSlotIndicatorPanel::SetSlotTitle(const QString& title) {
    m_title->setText(title);
}

// Switches the panel to another sensor, or to none with null. What the previous one left behind
// (values, alarm banner, temperature) is removed first, so nothing of it can be taken for the new
// sensor's.
void CSlotIndicatorPanel::SetSensor(const SSensorInfo* sensor) {
    // A copy is kept, so the caller's object need not outlive the call.
    m_sensor = sensor ? std::optional<SSensorInfo>(*sensor) : std::nullopt;
    m_indicator->Clear();
    m_overload->SetOverload(false);
    m_temperatureRow->hide();
    // A sensor without a speed channel shows torque alone, as on the large panel.
    const bool speed = !m_sensor || m_sensor->NonRotating == 0;
    // An empty slot keeps both rows. Showing or hiding them reaches the scaler through its watched
    // widgets, so a torque value left alone can grow into the room set free.
    m_speedRow->setVisible(speed);
    m_powerRow->setVisible(speed);
    if (m_sensor && !m_sensor->unitText().isEmpty())
        m_torqueUnit->setText(ShownSensorText(m_sensor->unitText()));
    applyActive();
}

// Brings colours, title and number in line with m_sensor, which must be set beforehand. The
// colours are fetched anew at each call, so a changed theme is picked up here.
void CSlotIndicatorPanel::applyActive() {
    const SCurrentColors& colours = CurrentColors();
    const bool active = m_sensor.has_value();
    // Without a sensor digits and shadow get the same colour, so no digit stands out as lit.
    m_indicator->SetDigitColour(QColor::fromRgb(active ? colours.LitDigit : colours.UnlitDigit));
    m_indicator->SetShadowColour(QColor::fromRgb(colours.UnlitDigit));
    m_indicator->EnableTitle(active);
    if (active)
        m_indicator->ShowNumber(m_sensor->SensorID);
}

// The grid connects one signal to all panels, so readings of other slots arrive here too and are
// dropped, as are those of a slot without a sensor.
void CSlotIndicatorPanel::ShowReading(const SLiveReading& reading, float ratedValue) {
    if (reading.slot != m_slot || !m_sensor)
        return;
    // NaN needs a test of its own, because it compares unequal to kNoTemperature and would pass as
    // a temperature. The exact comparison works since -50 has an exact float value.
    if (reading.temperature != kNoTemperature && !std::isnan(reading.temperature)) {
        m_indicator->SetTemperature(reading.temperature);
        m_temperatureRow->show();
    } else {
        m_temperatureRow->hide();
    }
    const QColor lit = QColor::fromRgb(CurrentColors().LitDigit);
    // The rated value sets the number of decimals, and m_extraDecimal adds one: a rule giving 2
    // then shows 3.
    const int decimals = display::TorqueDecimals(ratedValue) + (m_extraDecimal ? 1 : 0);
    const bool overload =
        ShowTorqueReading(*m_indicator, m_alert, m_slot, reading.torque, ratedValue, decimals, lit);
    // The display rule colours the digits of slot 0 only (the large panel's); a compact panel
    // shows its own slot's alarm.
    m_indicator->SetTorqueColour(overload ? QColor(Qt::red) : lit);
    // Called with every reading, yet cheap: the banner returns at once while the state is
    // unchanged.
    m_overload->SetOverload(overload);
    m_indicator->SetSpeed(reading.speed);
    // The call that writes the power also returns its unit text, so number and unit change
    // together.
    m_powerUnit->setText(ShowPowerReading(*m_indicator, reading.power, m_sensor->UnitScale));
}

// Null is allowed for as far as ClearValues goes, which then has no sound to stop.
void CSlotIndicatorPanel::SetSoundAlert(TSoundAlert* alert) {
    m_alert = alert;
}

// Passes the link state on to the error mark alone; the values last shown are not cleared here.
void CSlotIndicatorPanel::ShowLinkLost(bool lost) {
    m_indicator->ShowError(lost);
}

// Empties the values but keeps the sensor, so the next reading is shown without another SetSensor.
void CSlotIndicatorPanel::ClearValues() {
    m_indicator->Clear();
    m_overload->SetOverload(false);
    m_temperatureRow->hide();
    // With the values gone, the sound of this slot must end here rather than wait for a later
    // reading below the limit.
    if (m_alert)
        m_alert->StopAlert(m_slot);
    // After Clear, so that the sensor's number and the digit colours are set again.
    applyActive();
}

// The banner holds the state; the panel keeps no second copy that could differ from what is shown.
bool CSlotIndicatorPanel::IsOverload() const {
    return m_overload->IsOverload();
}

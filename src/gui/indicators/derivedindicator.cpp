/*
 * Shows three values derived from the readings of two slots, an input and an output shaft.
 * ShowReading stores each reading under its side and, once both are present, derives the values
 * within m_limits and passes them to show, which fills or blanks the rows. SetPair and Clear
 * forget both sides, so readings of an old pair do not mix with those of a new one. The caption
 * table, m_rows and the arrays in show share one order: efficiency, speed ratio, torque ratio.
 */
#include "gui/indicators/derivedindicator.h"

#include <QGridLayout>
#include <QLabel>

#include "core/session/livereadings.h"
#include "core/theme/currentcolors.h"
#include "gui/common/languagerows.h"
#include "gui/sensors/controlindic.h"
#include "gui/sensors/sevensegment.h"

namespace {

// Places of a row: "100.0" of η and "3.500" of i fit with room for a sign or a larger ratio.
constexpr int kPlaces = 6;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The steps depend on each other: the labels must exist before FollowLanguage, which may run the
// group at once and looks them up by name, and the rows must be made before SetPair, which clears
// each of them.
CDerivedIndicator::CDerivedIndicator(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("DerivedPanel"));
    setStyleSheet(QStringLiteral("CDerivedIndicator { background: black; border: 1px solid #5a6472;"
                                 " border-radius: 3px; }"
                                 "CDerivedIndicator QLabel { color: #c9d1dc; }"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(2);
    static constexpr struct {
        const char* caption;
        const char* captionName;
        const char* valueName;
        const char* key;
    } rows[] = {
        {"КПД, %", "title_Efficiency", "LabelEfficiency", "tt_Efficiency"},
        {"Передаточное число i", "title_SpeedRatio", "LabelSpeedRatio", "tt_SpeedRatio"},
        {"Отношение моментов", "title_TorqueRatio", "LabelTorqueRatio", "tt_TorqueRatio"},
    };
    // The table above must have an entry for each element of m_rows, since both are read with the
    // same index.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        layout->addWidget(
            makeLabel(this, QString::fromLatin1(rows[i].captionName), QString::fromUtf8(rows[i].caption)),
            static_cast<int>(i), 0);
        QLabel* value =
            makeLabel(this, QString::fromLatin1(rows[i].valueName), QString(kPlaces, QLatin1Char('0')));
        QFont font;
        font.setFamilies(
            {QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(22);
        font.setBold(true);
        value->setFont(sevenseg::DisplayFont(font));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Measured from the label's own font, so it must follow setFont. Room for six eights is
        // reserved from the start, which keeps the column from shifting as digits change.
        value->setMinimumWidth(
            QFontMetrics(value->font()).horizontalAdvance(QString(kPlaces, QLatin1Char('8'))));
        layout->addWidget(value, static_cast<int>(i), 1);
        m_rows[i] = std::make_unique<CControlIndicUpg>();
        // The torque row of an indicator writes fixed notation with a given number of decimals:
        // what every derived value needs.
        m_rows[i]->AttachLabel(IndicValue::Torque, value, true);
    }
    layout->setColumnStretch(0, 1);
    // The table is static, so the group can still read it without a capture when a language is
    // applied long after the constructor has returned.
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        for (const auto& row : rows)
            if (auto* caption = findChild<QLabel*>(QString::fromLatin1(row.captionName)))
                caption->setText(r.byDefault(QStringLiteral("Titles"), QString::fromLatin1(row.key),
                                             QString::fromUtf8(row.caption)));
    });
    // Begins with a default pair and no input sensor; through Clear this also gives the rows their
    // first colours.
    SetPair(SSlotPair{}, nullptr);
}

// Defined here, where controlindic.h is included, because deleting the rows needs the full type.
CDerivedIndicator::~CDerivedIndicator() = default;

// The limits come from the input sensor alone and hold until the next call.
void CDerivedIndicator::SetPair(const SSlotPair& pair, const SSensorInfo* inputSensor) {
    m_pair = pair;
    m_limits = LimitsFor(inputSensor);
    Clear();
}

// Colours are read anew on each call, so a changed colour scheme reaches the rows here.
void CDerivedIndicator::Clear() {
    m_input.reset();
    m_output.reset();
    const SCurrentColors& colours = CurrentColors();
    for (const auto& row : m_rows) {
        row->Clear();
        row->SetDigitColour(QColor::fromRgb(colours.LitDigit));
        row->SetShadowColour(QColor::fromRgb(colours.UnlitDigit));
    }
    m_values = {};
}

// Readings of slots outside the pair are dropped. With input 1 and output 2, a first reading of
// slot 1 is only stored; one of slot 2 then brings up the values. After that, a reading from
// either side recalculates them with the latest one of the other.
void CDerivedIndicator::ShowReading(const SLiveReading& reading) {
    if (!m_pair.valid() || (reading.slot != m_pair.input && reading.slot != m_pair.output))
        return;
    const SShaftReading shaft{reading.torque, reading.speed, reading.power};
    (reading.slot == m_pair.input ? m_input : m_output) = shaft;
    // Until both sides have been read there is no pair to derive from.
    if (!m_input || !m_output)
        return;
    show(DeriveChannels(*m_input, *m_output, m_limits));
}

void CDerivedIndicator::show(const SDerivedValues& values) {
    m_values = values;
    const std::optional<double> shown[] = {values.efficiency, values.speedRatio, values.torqueRatio};
    const int decimals[] = {kEfficiencyDecimals, kRatioDecimals, kRatioDecimals};
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // A value that could not be derived blanks its row, so an earlier number does not stay on
        // screen as if it were current.
        if (shown[i])
            m_rows[i]->SetTorque(static_cast<float>(*shown[i]), decimals[i]);
        else
            m_rows[i]->Clear();
    }
}

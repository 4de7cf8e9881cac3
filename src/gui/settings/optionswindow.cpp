/*
 * Holds measurement and display options as pending values until the user applies them.
 * InitOptionsDialog loads them, the control handlers change them, and btn_ApplyClick checks the
 * typed ranges, writes the settings, updates ProgramOptions and accepts, after which the caller
 * can read the pending values. The filter list is filled separately, in a short or full form, and
 * is rebuilt when the interface language changes.
 */
#include "gui/settings/optionswindow.h"
#include "ui_optionswindow.h"

#include <array>
#include <cmath>

#include "core/platform/applocale.h"
#include "core/settings/optionlists.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"

TfrmOptions::TfrmOptions(FilterWordsSource words, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmOptions>()), m_words(std::move(words)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmOptions"));
    // Filled by the role's form before the dialog is first shown.
    ui->ComboBoxTypeFilter->clear();
    connect(ui->ComboBoxPeriodMoment, &QComboBox::activated, this, &TfrmOptions::ComboBoxPeriodMomentChange);
    connect(ui->ComboBoxTypeFilter, &QComboBox::activated, this, &TfrmOptions::ComboBoxTypeFilterChange);
    // clicked is raised by the user, not by setChecked, so InitOptionsDialog has to set the
    // pending flags itself.
    connect(ui->SoundAlert, &QCheckBox::clicked, this, [this](bool on) { m_soundOn = on; });
    connect(ui->SelectAddTochnost, &QCheckBox::clicked, this, [this](bool on) { m_addTochnost = on; });
    connect(ui->btn_Apply, &QPushButton::clicked, this, &TfrmOptions::btn_ApplyClick);
    // Rejecting writes nothing to the settings or to ProgramOptions.
    connect(ui->btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    m_language = CLanguageGroupRegistration(90, [this](CLanguageReader& r) { applyLanguage(r); });
}

// Defined where Ui::TfrmOptions is complete, which the unique_ptr needs.
TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::applyLanguage(CLanguageReader& r) {
    if (const auto caption = r.keepIn(QStringLiteral("Menu"), QStringLiteral("cm_Options")))
        setWindowTitle(*caption);
    r.setSection(QStringLiteral("Titles"));
    const std::pair<QWidget*, const char*> rows[] = {
        {ui->btn_Apply, "tt_Apply"},
        {ui->btn_Close, "tt_Close"},
        {ui->title_DataAveragingOptions, "tt_DataAveragingOptions"},
        {ui->title_DigitalFilterOptions, "tt_DigitalFilterOptions"},
        {ui->SoundAlert, "tt_Alert"},
        {ui->SelectAddTochnost, "tt_IncreaseCapacity"},
    };
    for (const auto& [target, key] : rows)
        if (const auto text = r.keep(QString::fromLatin1(key)))
            target->setProperty("text", *text);
    static constexpr SLanguageRow others[] = {
        {"Label3", "tt_TorqueRange"},
        {"Label4", "tt_SpeedRange"},
        {"Label2", "tt_PowerRange"},
        {"Label1", "tt_TimeRange"},
        {"CBNegativePower", "tt_NegativePower"},
    };
    KeepCaptions(r, this, others);
    // The entries contain words of the interface language, so the list is built again in the form
    // used last.
    RefillFilterList();
}

// The pending values are kept exactly as passed and the box positions are derived from them, so a
// box the user does not touch writes back the original value. The temperature period is only
// carried through to btn_ApplyClick. The ranges and the negative-power flag come from
// ProgramOptions instead. The filter list must already be filled, or there is no entry to select.
void TfrmOptions::InitOptionsDialog(float periodMoment, float periodTemp, std::int32_t filterCode,
                                    bool soundOn, bool addTochnost) {
    m_periodMoment = periodMoment;
    m_periodTemp = periodTemp;
    m_filterCode = filterCode;
    m_soundOn = soundOn;
    m_addTochnost = addTochnost;
    ui->ComboBoxPeriodMoment->setCurrentIndex(PeriodToIndex(periodMoment));
    ui->SoundAlert->setChecked(soundOn);
    const SProgramOptions& options = ProgramOptions();
    ui->ESourceMomentDiapazon->setText(AppLocale::formatReal(options.MomentDiapazon));
    ui->ESourceFreqDiapazon->setText(AppLocale::formatReal(options.FreqDiapazon));
    ui->ESourcePowerDiapazon->setText(AppLocale::formatReal(options.PowerDiapazon));
    ui->ESourceTimeDiapazon->setText(AppLocale::formatReal(options.TimeDiapazon));
    ui->CBNegativePower->setChecked(options.NegativePower);
    ui->ComboBoxTypeFilter->setCurrentIndex(FilterCodeToIndex(filterCode));
    ui->SelectAddTochnost->setChecked(addTochnost);
}

// Common path of both forms. The form arrives as an int holding a FilterListForm value and is
// recorded first, so RefillFilterList can repeat it later.
void TfrmOptions::fillFilterList(int form) {
    const auto listForm = static_cast<FilterListForm>(form);
    RecordFilterListForm(listForm);
    // Without a word source the entries are built from empty words.
    const FilterWords words = m_words ? m_words() : FilterWords{};
    const QStringList entries = FilterListEntries(listForm, words.hertz, words.noFilter);
    // Read before clear(), which resets the current index to -1.
    const int previous = ui->ComboBoxTypeFilter->currentIndex();
    ui->ComboBoxTypeFilter->clear();
    ui->ComboBoxTypeFilter->addItems(entries);
    // Selecting from code does not raise activated, so a refill leaves m_filterCode as it was.
    ui->ComboBoxTypeFilter->setCurrentIndex(ReselectedPosition(previous, ui->ComboBoxTypeFilter->count()));
    // Emitted last, when this box already holds the new entries.
    emit filterListFilled(entries);
}

void TfrmOptions::FillFilterListShort() {
    fillFilterList(static_cast<int>(FilterListForm::Short));
}

void TfrmOptions::FillFilterListFull() {
    fillFilterList(static_cast<int>(FilterListForm::Full));
}

// Before the first fill the recorded form is None and the list stays empty.
void TfrmOptions::RefillFilterList() {
    const FilterListForm form = RecordedFilterListForm();
    if (form != FilterListForm::None)
        fillFilterList(static_cast<int>(form));
}

// Changes the pending value only; the settings file is written in btn_ApplyClick.
void TfrmOptions::ComboBoxPeriodMomentChange(int index) {
    m_periodMoment = IndexToPeriod(index);
}

void TfrmOptions::ComboBoxTypeFilterChange(int index) {
    m_filterCode = IndexToFilterCode(index);
}

// Works in three stages: check all four fields, write the settings, then update the options in
// memory. A failure in either of the first two returns before accept().
void TfrmOptions::btn_ApplyClick() {
    // Every range is checked before anything is written: a wrong one leaves the file, the options
    // in memory and the main window as they were, and the dialog stays open for the correction.
    QLineEdit* const edits[] = {ui->ESourceMomentDiapazon, ui->ESourceFreqDiapazon, ui->ESourcePowerDiapazon,
                                ui->ESourceTimeDiapazon};
    std::array<double, 4> ranges{};
    // Slots follow the order of edits. i + 1 < 4 holds for 0, 1 and 2, the torque, speed and power
    // ranges, which are checked as chart ranges; slot 3 is checked as a time span. Changing the
    // order of edits would apply the wrong limit and write values under the wrong option.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // "nan" and "inf" read as numbers but no chart can show such a range.
        const std::optional<double> value = AppLocale::parseTypedReal(edits[i]->text());
        if (!value || !std::isfinite(*value)) {
            ShowExceptionBox(LookupMessage(QStringLiteral("msg_NotANumber"),
                                           QStringLiteral("'%1' is not a valid floating point value"))
                                 .arg(edits[i]->text()));
            // The rejected text is focused and selected so that typing replaces it.
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
        // What the file would not take back at the next start is not written either.
        const bool inRange =
            i + 1 < ranges.size() ? OptionRange::IsChartRange(*value) : OptionRange::IsTimeSpan(*value);
        if (!inRange) {
            // The limit shown is picked by the same slot test as the check, so the message names
            // the bound that applies to this field.
            const double limit =
                i + 1 < ranges.size() ? OptionRange::kMaxChartRange : OptionRange::kMaxTimeSpan;
            ShowExceptionBox(QStringLiteral("'%1' is not above 0 and at most %2")
                                 .arg(edits[i]->text(), AppLocale::formatReal(limit)));
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
        ranges[i] = *value;
    }
    // Read once, so the settings and the options in memory get the same value.
    const bool negativePower = ui->CBNegativePower->isChecked();
    try {
        WritePeriodMomentSec(m_periodMoment);
        WritePeriodTemp(m_periodTemp);
        WriteTypeFilter(m_filterCode);
        WriteSoundOn(m_soundOn);
        WriteAddTochnost(m_addTochnost);
        WriteMomentDiapazon(ranges[0]);
        WriteFreqDiapazon(ranges[1]);
        WritePowerDiapazon(ranges[2]);
        WriteTimeDiapazon(static_cast<float>(ranges[3]));
        WriteNegativePower(negativePower);
    } catch (const CSettingsWriteError& error) {
        // Nothing is taken over: the main window keeps its values and the dialog stays open.
        ShowExceptionBox(error.message());
        return;
    }
    // Reached only when no write has thrown, so memory does not run ahead of the settings file.
    SProgramOptions& options = ProgramOptions();
    options.MomentDiapazon = ranges[0];
    options.FreqDiapazon = ranges[1];
    options.PowerDiapazon = ranges[2];
    options.TimeDiapazon = ranges[3];
    options.NegativePower = negativePower;
    // Closes the dialog with the Accepted result, which tells the caller to take the pending
    // values.
    accept();
}

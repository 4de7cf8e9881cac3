#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/language/language.h"

namespace Ui {
class TfrmOptions;
}

// The options dialog "Параметры": the measurement and display options of section "Options" of the
// settings file. The main window fills it with the current values (InitOptionsDialog), shows it
// modally and, on OK, takes over the pending values. It also owns the digital-filter list in its
// two forms; every fill of that list is announced so the main window's filter box copies it.
class TfrmOptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmOptions)

public:
    // The words of the filter entries: the hertz word and the no-filter word of the interface
    // language, read at each fill.
    struct FilterWords {
        QString hertz;
        QString noFilter;
    };
    using FilterWordsSource = std::function<FilterWords()>;

    explicit TfrmOptions(FilterWordsSource words, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    void InitOptionsDialog(float periodMoment, float periodTemp, std::int32_t filterCode, bool soundOn,
                           bool addTochnost);

    // The filter list: two filter frequencies (Operator) or those and the no-filter entry
    // (Developer, Administrator). RefillFilterList repeats the form filled last, e.g. after a
    // language change; nothing when neither was filled yet.
    void FillFilterListShort();
    void FillFilterListFull();
    void RefillFilterList();

    // The pending values, what OK hands to the main window.
    float PendingPeriodTemp() const { return m_periodTemp; }
    float PendingPeriodMoment() const { return m_periodMoment; }
    std::int32_t PendingFilterCode() const { return m_filterCode; }
    bool PendingSoundOn() const { return m_soundOn; }
    bool PendingAddTochnost() const { return m_addTochnost; }

signals:
    // The filter list was filled anew with these entries.
    void filterListFilled(const QStringList& entries);

private:
    // Group 9 of the interface text table: caption, captions of the controls, then the filter
    // lists with the new hertz and no-filter words.
    void applyLanguage(CLanguageReader& r);
    void fillFilterList(int form);
    void ComboBoxPeriodMomentChange(int index);
    void ComboBoxTypeFilterChange(int index);
    void btn_ApplyClick();

    std::unique_ptr<Ui::TfrmOptions> ui;
    FilterWordsSource m_words;
    float m_periodTemp = 0.0f;
    float m_periodMoment = 0.0f;
    std::int32_t m_filterCode = 0;
    bool m_soundOn = false;
    bool m_addTochnost = false;
    CLanguageGroupRegistration m_language;
};

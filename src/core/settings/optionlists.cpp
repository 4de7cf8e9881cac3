/*
 * Translates between stored option values and list positions for the averaging periods and the
 * digital filter. The period conversions share one table, while the filter functions agree among
 * themselves on the code order 2, 1, 3. A value that is not listed becomes position -1, and a
 * position that does not exist falls back to a default value. The filter form recorded last is the
 * only state kept between calls.
 */
#include "core/settings/optionlists.h"

#include "core/language/language.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Same order as PeriodListEntries(), entry for entry, and ascending, because
// BoundedAveragingPeriod takes the first and the last as its limits.
constexpr std::array<double, 7> kPeriods = {0.2, 0.5, 1, 2, 4, 8, 10};

FilterListForm& recordedForm() {
    static FilterListForm form = FilterListForm::None;
    return form;
}

} // namespace

QStringList PeriodListEntries() {
    return {QStringLiteral("0,2"), QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("4"),   QStringLiteral("8"),   QStringLiteral("10")};
}

// The periods lie at least 0.3 apart, so at most one can match; NaN matches none and gives -1.
int PeriodToIndex(float seconds) {
    // The threshold is single precision, so 0.21 stored as a float still counts as 0.2.
    const double threshold = static_cast<double>(0.01f);
    int found = -1;
    for (int i = 0; i < static_cast<int>(kPeriods.size()); ++i) {
        if (std::fabs(static_cast<double>(seconds) - kPeriods[i]) < threshold)
            found = i;
    }
    return found;
}

float IndexToPeriod(int index) {
    if (index < 0 || index >= static_cast<int>(kPeriods.size()))
        return 1.0f;
    return static_cast<float>(kPeriods[index]);
}

double BoundedAveragingPeriod(float seconds) {
    const double value = static_cast<double>(seconds);
    // Negated so that NaN, which fails every ordered comparison, also ends at 0.2.
    if (!(value >= kPeriods.front()))
        return kPeriods.front();
    return std::min(value, kPeriods.back());
}

int FilterCodeToIndex(int code) {
    switch (code) {
    case 2:
        return 0;
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return -1;
    }
}

int IndexToFilterCode(int index) {
    switch (index) {
    case 0:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

QString FilterName(int code, const QString& hertzText, const QString& noFilterText) {
    switch (code) {
    case 2:
        return QStringLiteral("100 ") + hertzText;
    case 1:
        return QStringLiteral("1000 ") + hertzText;
    case 3:
        return noFilterText;
    default:
        return LookupMessage(QStringLiteral("msg_UnknownFilter"), QStringLiteral("неизвестный"));
    }
}

// The order must match FilterCodeToIndex; its position 2 for code 3 exists only in the full form.
QStringList FilterListEntries(FilterListForm form, const QString& hertzText, const QString& noFilterText) {
    QStringList entries;
    if (form == FilterListForm::None)
        return entries;
    entries << FilterName(2, hertzText, noFilterText) << FilterName(1, hertzText, noFilterText);
    if (form == FilterListForm::Full)
        entries << noFilterText;
    return entries;
}

FilterListForm RecordedFilterListForm() {
    return recordedForm();
}

void RecordFilterListForm(FilterListForm form) {
    recordedForm() = form;
}

// With position 2 selected, a refill from the full form to the short one leaves count at 2 and
// gives -1.
int ReselectedPosition(int previous, int count) {
    return previous >= 0 && previous < count ? previous : -1;
}

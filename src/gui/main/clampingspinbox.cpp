/*
 * Relaxes QSpinBox's check during typing and moves the number into range when editing ends.
 */
#include "gui/main/clampingspinbox.h"

#include <algorithm>

ClampingSpinBox::ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Text that is no number, or too large for a long long, stays Invalid and is refused.
    bool ok = false;
    input.trimmed().toLongLong(&ok);
    // Out of range but a number: kept while typing, corrected when editing ends.
    return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void ClampingSpinBox::fixup(QString& input) const {
    bool ok = false;
    const long long value = input.trimmed().toLongLong(&ok);
    // Clamped as long long, so a number beyond int still lands on a bound: in a 2-60 box
    // 5000000000 gives 60.
    if (ok)
        input = QString::number(std::clamp<long long>(value, minimum(), maximum()));
    else
        QSpinBox::fixup(input);
}

#pragma once

#include <QSpinBox>

// A spin box that accepts any number typed into it and, when editing ends, brings it to the nearest
// whole number in its range, visibly: typing 1 into a 2-60 box gives 2, 99 gives 60, 5.5 gives 6.
// A plain QSpinBox refuses the keystrokes that leave its range or its whole numbers, so 101 in a
// 1-100 box became 10 and 5.5 became 55: what was typed was silently read as something else.
class CClampingSpinBox final : public QSpinBox {
    Q_OBJECT

public:
    explicit CClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

#pragma once

#include <QSpinBox>

// A spin box that accepts any whole number typed into it and, when editing ends, brings a number
// outside its range to the nearer bound: typing 1 into a 2-60 box gives 2, typing 99 gives 60.
// A plain QSpinBox refuses the keystrokes that leave its range, so 99 could never be typed.
class ClampingSpinBox final : public QSpinBox {
    Q_OBJECT

public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

#pragma once

#include <QDialog>

#include <array>
#include <memory>

#include "core/diagnostics/debugrecord.h"

class QLineEdit;
namespace Ui {
class TfrmComPortErr;
}

// The error-flags window "Ошибки": the twelve port error counters of the slot the diagnostics
// window last refreshed. Created once, a tool window of the main window; keeps its values while hidden.
class TfrmComPortErr final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmComPortErr)

public:
    explicit TfrmComPortErr(QWidget* parent = nullptr);
    ~TfrmComPortErr() override;

    // Counter 1 to 12 in decimal into EditErr1 to EditErr12.
    void ShowCounters(const SPortErrorCounters& counters);

    // EditErr1 .. EditErr12.
    QLineEdit* counterField(int index) const { return m_fields[index]; }

private:
    std::unique_ptr<Ui::TfrmComPortErr> ui;
    std::array<QLineEdit*, SPortErrorCounters::kCount> m_fields{};
};

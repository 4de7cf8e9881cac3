#pragma once

#include <QDialog>

#include <memory>

#include "gui/admin/slotlinks.h"

class QLineEdit;
class QPushButton;
class TfrmComPortErr;
namespace Ui {
class TfrmDiagnostic;
}

// The diagnostics window of one sensor slot: the number of port errors and the bytes waiting in the
// buffer, with the twelve counters in the error-flags window behind "Подробнее >>". Created once,
// a tool window of the main window, shown without blocking; it remembers its slot.
class TfrmDiagnostic final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmDiagnostic)

public:
    static constexpr int kSlotCount = 4;

    TfrmDiagnostic(SSlotLinks links, TfrmComPortErr* errorFlags, QWidget* parent = nullptr);
    ~TfrmDiagnostic() override;

    // Stores the slot (0 to 3) and shows it in the caption "Диагностика - [ДАТЧИК n]".
    void SelectSlot(int slot);
    int selectedSlot() const { return m_slot; }
    // The slot's error count and bytes in buffer, and its counters to the error-flags window.
    void RefreshPortErrors();
    // SelectSlot, then shows the window (not modally) in front: the port setup dialog's
    // "Ошибки >>" buttons and the main menu come here.
    void ShowForSlot(int slot);

public slots:
    void Btn_Update_ComPortErrClick();
    void Btn_DetailsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmDiagnostic> ui;
    SSlotLinks m_links;
    TfrmComPortErr* m_errorFlags;
    int m_slot = 0;
    // The caption before the slot number, in the language in force.
    QString m_sensorWord = QStringLiteral("Диагностика - [ДАТЧИК");
};

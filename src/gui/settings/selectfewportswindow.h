#pragma once

#include <QDialog>
#include <QList>
#include <QSerialPortInfo>
#include <QString>

#include <array>
#include <memory>

#include "core/language/language.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Ui {
class TfrmSelectFewPorts;
}

// The port setup dialog "Настройка порта": for each sensor slot the port number, the serial device
// that number opens and the title of the slot's torque series. Laid out for four slots; as many
// rows are shown as the bench has sensors ("Число датчиков" of the program settings, one unless
// set). Its creation loads the slot setup from the settings file and its destruction
// writes it back, whatever happened in between.
class TfrmSelectFewPorts final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSelectFewPorts)

public:
    static constexpr int kTitleLength = 15;

    explicit TfrmSelectFewPorts(QWidget* parent = nullptr);
    ~TfrmSelectFewPorts() override;

    // Fills the rows from SlotPorts(), SlotTitles() and SlotDevices(), lists the serial ports present
    // and shows the rows of the bench's sensors. The main window calls it right before showing the
    // dialog.
    void FillFromSlots();

    // Rows 1 .. count shown, the others hidden (all four filled and read back all the same).
    void ShowSlotRows(int count);

    // The "Ошибки >>" column, for the roles that may see the port diagnostics; the dialog is as
    // wide as its port panel, plus 100 pixels while the column shows.
    void ShowPortErrorButtons(bool visible);

signals:
    // A "Ошибки >>" button was pressed: the diagnostics of this slot (0..3) are wanted.
    void portErrorsRequested(int slot);

private:
    // Group 10 of the interface text table.
    void applyLanguage(CLanguageReader& r);
    void Btn_OkClick();
    void Btn_ErrorsClick();
    void fillDevices(int slot, const QString& device, const QList<QSerialPortInfo>& ports);
    void showDefaultDevice(int slot);
    // The device box's tool tip: the whole text of its entry, then the hint.
    void showDeviceTip(int slot);
    int portPanelWidth();

    std::unique_ptr<Ui::TfrmSelectFewPorts> ui;
    std::array<QLineEdit*, 4> m_titles{};
    std::array<QSpinBox*, 4> m_ports{};
    std::array<QComboBox*, 4> m_devices{};
    std::array<QPushButton*, 4> m_errorButtons{};
    std::array<QWidget*, 4> m_rowNumbers{};
    int m_shownRows = 1;
    int m_portPanelWidth = 0;
    QString m_deviceHint; // of the device boxes, in the language in force
    CLanguageGroupRegistration m_language;
};

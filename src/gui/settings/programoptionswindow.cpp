#include "gui/settings/programoptionswindow.h"
#include "ui_programoptionswindow.h"

#include "core/settings/benchslots.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

TfrmProgramOptions::TfrmProgramOptions(StayOnTopSetter setStayOnTop, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmProgramOptions>()),
      m_setStayOnTop(std::move(setStayOnTop)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmProgramOptions"));
    connect(ui->btn_OK, &QPushButton::clicked, this, &TfrmProgramOptions::btn_OKClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->EditSensorCount, &QSpinBox::valueChanged, this, &TfrmProgramOptions::EditSensorCountChange);
    connect(ui->CB_InputSlot, &QComboBox::activated, this, [this] { pairChosen(true); });
    connect(ui->CB_OutputSlot, &QComboBox::activated, this, [this] { pairChosen(false); });
    // A one-sensor bench until the file says otherwise (showEvent).
    ui->GroupBox_DerivedPair->hide();
    ui->GroupBox_LinkLoss->hide();
    m_stayOnTop = ReadStayOnTop();
    if (m_setStayOnTop)
        m_setStayOnTop(m_stayOnTop);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_ProgramOptions"},
            {"CheckBoxStayOnTop", "tt_StayOnTop"},
            {"CheckBoxReconnect", "tt_Reconnect"},
            {"title_SensorCount", "tt_SensorCount"},
            {"GroupBox_DerivedPair", "tt_DerivedPair"},
            {"title_InputSlot", "tt_InputSlot"},
            {"title_OutputSlot", "tt_OutputSlot"},
            {"GroupBox_LinkLoss", "tt_LinkLoss"},
            {"RB_StopAll", "tt_StopAll"},
            {"RB_GoOn", "tt_GoOn"},
        };
        KeepCaptions(r, this, rows);
    });
}

TfrmProgramOptions::~TfrmProgramOptions() = default;

void TfrmProgramOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->CheckBoxStayOnTop->setChecked(m_stayOnTop);
    // Read at each showing: the command line's tools may have changed the file meanwhile.
    ui->CheckBoxReconnect->setChecked(ReadReconnect());
    const int count = ReadSensorCount();
    fillPairLists(count, ReadDerivedPair());
    const bool stopAll = ReadStopAllOnLoss();
    ui->RB_StopAll->setChecked(stopAll);
    ui->RB_GoOn->setChecked(!stopAll);
    {
        const QSignalBlocker blocker(ui->EditSensorCount);
        ui->EditSensorCount->setValue(count);
    }
    EditSensorCountChange(count);
}

void TfrmProgramOptions::fillPairLists(int count, const SSlotPair& pair) {
    const bool inRange = pair.valid() && pair.input < count && pair.output < count;
    m_pair = inRange ? pair : SSlotPair{};
    for (QComboBox* box : {ui->CB_InputSlot, ui->CB_OutputSlot}) {
        const QSignalBlocker blocker(box);
        box->clear();
        for (int slot = 0; slot < std::max(count, 2); ++slot)
            box->addItem(QStringLiteral("%1. %2").arg(slot + 1).arg(GetSlotTitle(slot)), slot);
    }
    ui->CB_InputSlot->setCurrentIndex(m_pair.input);
    ui->CB_OutputSlot->setCurrentIndex(m_pair.output);
}

void TfrmProgramOptions::EditSensorCountChange(int count) {
    if (ui->CB_InputSlot->count() != std::max(count, 2))
        fillPairLists(count, shownPair());
    const bool several = count >= 2;
    if (ui->GroupBox_DerivedPair->isHidden() == several) {
        ui->GroupBox_DerivedPair->setVisible(several);
        ui->GroupBox_LinkLoss->setVisible(several);
        adjustSize();
    }
}

SSlotPair TfrmProgramOptions::shownPair() const {
    return SSlotPair{ui->CB_InputSlot->currentData().toInt(), ui->CB_OutputSlot->currentData().toInt()};
}

void TfrmProgramOptions::pairChosen(bool input) {
    SSlotPair pair = shownPair();
    if (pair.input == pair.output) {
        // The other side takes the slot this side held before.
        if (input)
            pair.output = m_pair.input;
        else
            pair.input = m_pair.output;
        const QSignalBlocker in(ui->CB_InputSlot);
        const QSignalBlocker out(ui->CB_OutputSlot);
        ui->CB_InputSlot->setCurrentIndex(ui->CB_InputSlot->findData(pair.input));
        ui->CB_OutputSlot->setCurrentIndex(ui->CB_OutputSlot->findData(pair.output));
    }
    m_pair = pair;
}

void TfrmProgramOptions::btn_OKClick() {
    const bool on = ui->CheckBoxStayOnTop->isChecked();
    const bool reconnect = ui->CheckBoxReconnect->isChecked();
    const int count = ui->EditSensorCount->value();
    const SSlotPair pair = shownPair();
    const bool stopAll = ui->RB_StopAll->isChecked();
    bool benchChanged = false;
    try {
        WriteStayOnTop(on);
        if (reconnect != ReadReconnect())
            WriteReconnect(reconnect);
        // Only what changed is written: the file of a one-sensor bench stays as it was.
        if (count != ReadSensorCount()) {
            WriteSensorCount(count);
            benchChanged = true;
        }
        if (count >= 2 && pair.valid() && pair != ReadDerivedPair()) {
            WriteDerivedPair(pair);
            benchChanged = true;
        }
        if (count >= 2 && stopAll != ReadStopAllOnLoss()) {
            WriteStopAllOnLoss(stopAll);
            benchChanged = true;
        }
    } catch (const CSettingsWriteError& error) {
        ShowExceptionBox(error.message());
        return;
    }
    m_stayOnTop = on;
    if (m_setStayOnTop)
        m_setStayOnTop(on);
    if (benchChanged)
        emit benchSlotsChanged();
    accept();
}

/*
 * Shows the program's options and moves them between the form and the settings file. Each showing
 * refills the fields, so edits left by Cancel are gone the next time; OK checks the broker fields
 * if they changed, writes the settings, and only then applies and announces them. m_pair remembers
 * the two slots last shown, which lets pairChosen swap them, and m_stayOnTop holds the choice in
 * force. Hiding a group is more than looks: OK does not write the broker fields while their group
 * is hidden.
 */
#include "gui/settings/programoptionswindow.h"
#include "ui_programoptionswindow.h"

#include "core/lab/labsettings.h"
#include "core/language/language.h"
#include "core/role/rolerights.h"
#include "core/role/userrole.h"
#include "core/settings/benchslots.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/common/application.h"
#include "gui/common/filedialogs.h"
#include "gui/common/languagerows.h"
#include "gui/common/messagebox.h"

#include <QFileDialog>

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
    connect(ui->btn_MqttPasswordFile, &QToolButton::clicked, this,
            [this] { chooseFile(ui->ED_MqttPasswordFile); });
    connect(ui->btn_MqttCaFile, &QToolButton::clicked, this, [this] { chooseFile(ui->ED_MqttCaFile); });
    // A placeholder is not text: while the field is empty, text() gives an empty bench name, and
    // that is what OK compares and stores.
    ui->ED_Bench->setPlaceholderText(DefaultBenchName());
    // Room for an address or a path of a usual length, at any scale.
    for (QLineEdit* edit :
         {ui->ED_MqttUrl, ui->ED_Bench, ui->ED_MqttUser, ui->ED_MqttPasswordFile, ui->ED_MqttCaFile})
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    // The broker is the installation's business: the Administrator and the Developer see it.
    ui->GB_Network->setVisible(RoleRights(CurrentUserRole()).labNetwork);
    // Follows a change of role while the dialog exists. The lambda holds this, so the number
    // returned is kept for the destructor to end the registration.
    m_roleHook = RegisterRoleHook(
        [this](std::uint8_t, const SRoleRights& rights) { ui->GB_Network->setVisible(rights.labNetwork); });
    connect(ui->EditSensorCount, &QSpinBox::valueChanged, this, &TfrmProgramOptions::EditSensorCountChange);
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the lists
    // or swapping the pair in code does not lead back into pairChosen.
    connect(ui->CB_InputSlot, &QComboBox::activated, this, [this] { pairChosen(true); });
    connect(ui->CB_OutputSlot, &QComboBox::activated, this, [this] { pairChosen(false); });
    // A one-sensor bench until the file says otherwise (showEvent).
    ui->GroupBox_DerivedPair->hide();
    // Must start hidden together with the pair's group: EditSensorCountChange looks at that group
    // alone and then switches both.
    ui->GroupBox_LinkLoss->hide();
    m_stayOnTop = ReadStayOnTop();
    // The setter may be an empty std::function, and calling one throws, hence the test here and in
    // btn_OKClick.
    if (m_setStayOnTop)
        m_setStayOnTop(m_stayOnTop);
    FollowLanguage(this, 170, [this](CLanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_ProgramOptions"},
            {"CheckBoxStayOnTop", "tt_StayOnTop"},
            {"CheckBoxReconnect", "tt_Reconnect"},
            {"GB_Network", "tt_LabNetwork"},
            {"title_MqttUrl", "tt_MqttUrl"},
            {"title_Bench", "tt_Bench"},
            {"title_MqttUser", "tt_MqttUser"},
            {"title_MqttPasswordFile", "tt_MqttPasswordFile"},
            {"title_MqttCaFile", "tt_MqttCaFile"},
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

TfrmProgramOptions::~TfrmProgramOptions() {
    // Without this a later change of role would call the lambda with a destroyed dialog.
    UnregisterRoleHook(m_roleHook);
}

void TfrmProgramOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Taken from the member, not from the check box's last state: a tick changed and then
    // cancelled returns to the choice in force.
    ui->CheckBoxStayOnTop->setChecked(m_stayOnTop);
    // Read at each showing: the command line's tools may have changed the file meanwhile.
    ui->CheckBoxReconnect->setChecked(ReadReconnect());
    const SLabSettings network = ReadLabSettings();
    ui->ED_MqttUrl->setText(network.url);
    ui->ED_Bench->setText(network.bench);
    ui->ED_MqttUser->setText(network.user);
    ui->ED_MqttPasswordFile->setText(network.passwordFile);
    ui->ED_MqttCaFile->setText(network.caFile);
    const int count = ReadSensorCount();
    // The lists are filled before EditSensorCountChange runs, which then finds them at the right
    // length and leaves the stored pair alone. In the other order it could refill them from the
    // pair of the previous showing.
    fillPairLists(count, ReadDerivedPair());
    const bool stopAll = ReadStopAllOnLoss();
    ui->RB_StopAll->setChecked(stopAll);
    ui->RB_GoOn->setChecked(!stopAll);
    {
        // setValue emits valueChanged only when the number differs, so the signal is held back and
        // the handler called once below, whether or not the number changed.
        const QSignalBlocker blocker(ui->EditSensorCount);
        ui->EditSensorCount->setValue(count);
    }
    EditSensorCountChange(count);
}

void TfrmProgramOptions::chooseFile(QLineEdit* edit) {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!edit->text().isEmpty())
        dialog.selectFile(edit->text());
    // An empty path leaves the field as it was.
    if (const QString path = RunFileDialog(dialog); !path.isEmpty())
        edit->setText(path);
}

// The checks run in order and stop at the first problem, so one message is shown at a time. An
// empty address passes and skips the password file, since there is no broker to connect to; an
// empty bench name passes too.
bool TfrmProgramOptions::checkNetwork() {
    QString problem;
    const QString url = ui->ED_MqttUrl->text().trimmed();
    const QString bench = ui->ED_Bench->text().trimmed();
    const QString passwordFile = ui->ED_MqttPasswordFile->text().trimmed();
    if (!url.isEmpty()) {
        if (const auto address = ParseBrokerUrl(url); !address)
            problem = address.error();
    }
    if (problem.isEmpty() && !bench.isEmpty() && !IsBenchName(bench))
        problem = QStringLiteral("\"%1\": %2")
                      .arg(bench, QStringLiteral("letters, digits, '-', '_', '.' (up to 64)"));
    // The file is checked as the connection will read it (its owner and mode); what it holds stays unseen.
    if (problem.isEmpty() && !url.isEmpty() && !passwordFile.isEmpty()) {
        if (const auto password = ReadPasswordFile(passwordFile); !password)
            problem = password.error();
    }
    if (problem.isEmpty())
        return true;
    ShowMessage(this, problem,
                LookupMessage(QStringLiteral("msg_LabSettings"), QStringLiteral("Настройки брокера")),
                QMessageBox::Warning);
    return false;
}

// A pair that does not fit the count is replaced as a whole by the default pair. With count 3, the
// pair 0 and 3 fails 3 < 3 and is dropped, while 0 and 2 stays. At least two entries are listed
// even for one sensor, so both boxes have a slot to show.
void TfrmProgramOptions::fillPairLists(int count, const SSlotPair& pair) {
    const bool inRange = pair.valid() && pair.input < count && pair.output < count;
    m_pair = inRange ? pair : SSlotPair{};
    for (QComboBox* box : {ui->CB_InputSlot, ui->CB_OutputSlot}) {
        const QSignalBlocker blocker(box);
        box->clear();
        for (int slot = 0; slot < std::max(count, 2); ++slot)
            box->addItem(QStringLiteral("%1. %2").arg(slot + 1).arg(GetSlotTitle(slot)), slot);
    }
    // Slots are added in order from 0, so a slot's number is also its row; the visible text counts
    // from 1.
    ui->CB_InputSlot->setCurrentIndex(m_pair.input);
    ui->CB_OutputSlot->setCurrentIndex(m_pair.output);
}

void TfrmProgramOptions::EditSensorCountChange(int count) {
    // Going from one sensor to two changes nothing here, as both give two entries, and the pair on
    // show survives. From four to three the lists are refilled, and a pair that used slot 3 falls
    // back to the default. shownPair() returns a copy, taken before the lists are cleared.
    if (ui->CB_InputSlot->count() != std::max(count, 2))
        fillPairLists(count, shownPair());
    const bool several = count >= 2;
    // True only when the groups' state has to change: hidden with two sensors or more, or shown
    // with one. From two to three nothing happens, so the dialog is not resized. isHidden() tells
    // the group's own flag, whether or not the dialog is on screen.
    if (ui->GroupBox_DerivedPair->isHidden() == several) {
        ui->GroupBox_DerivedPair->setVisible(several);
        ui->GroupBox_LinkLoss->setVisible(several);
        adjustSize();
    }
}

SSlotPair TfrmProgramOptions::shownPair() const {
    return SSlotPair{ui->CB_InputSlot->currentData().toInt(), ui->CB_OutputSlot->currentData().toInt()};
}

// Works from m_pair, which still holds the pair before this choice. With input 0 and output 1,
// choosing 1 as the input makes both 1; the output then takes the old input, giving input 1 and
// output 0.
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
    // Stored after every choice, swapped or not, as the base of the next swap.
    m_pair = pair;
}

void TfrmProgramOptions::btn_OKClick() {
    const bool on = ui->CheckBoxStayOnTop->isChecked();
    const bool reconnect = ui->CheckBoxReconnect->isChecked();
    // All fields but the user name are trimmed, as in checkNetwork, so the values checked are the
    // values stored.
    const SLabSettings network{ui->ED_MqttUrl->text().trimmed(), ui->ED_Bench->text().trimmed(),
                               ui->ED_MqttUser->text(), ui->ED_MqttPasswordFile->text().trimmed(),
                               ui->ED_MqttCaFile->text().trimmed()};
    const SLabSettings before = ReadLabSettings();
    // With the group hidden for this role the result is false whatever the fields hold, so the
    // stored section is neither checked nor rewritten.
    const bool networkChanged =
        !ui->GB_Network->isHidden() &&
        (network.url != before.url || network.bench != before.bench || network.user != before.user ||
         network.passwordFile != before.passwordFile || network.caFile != before.caFile);
    // Runs before the first write: refused broker settings leave the file untouched and the dialog
    // open for correction.
    if (networkChanged && !checkNetwork())
        return;
    const int count = ui->EditSensorCount->value();
    const SSlotPair pair = shownPair();
    const bool stopAll = ui->RB_StopAll->isChecked();
    bool benchChanged = false;
    try {
        WriteStayOnTop(on);
        if (reconnect != ReadReconnect())
            WriteReconnect(reconnect);
        // A bench that never had a network keeps a file without the section.
        if (networkChanged)
            WriteLabSettings(network);
        // Only what changed is written: the file of a one-sensor bench stays as it was.
        if (count != ReadSensorCount()) {
            WriteSensorCount(count);
            benchChanged = true;
        }
        // The boxes give a pair even for one sensor, when their group is hidden, so the count is
        // tested here; the stored pair then stays as it was.
        if (count >= 2 && pair.valid() && pair != ReadDerivedPair()) {
            WriteDerivedPair(pair);
            benchChanged = true;
        }
        if (count >= 2 && stopAll != ReadStopAllOnLoss()) {
            WriteStopAllOnLoss(stopAll);
            benchChanged = true;
        }
    } catch (const CSettingsWriteError& error) {
        // The dialog stays open after a failed write, and the setter, the signals and accept()
        // below are not reached.
        ShowExceptionBox(error.message());
        return;
    }
    // Emitted after all writes, so a receiver that reads the settings finds the new values.
    if (networkChanged)
        emit networkSettingsChanged();
    m_stayOnTop = on;
    if (m_setStayOnTop)
        m_setStayOnTop(on);
    if (benchChanged)
        emit benchSlotsChanged();
    accept();
}

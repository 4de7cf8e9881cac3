#include "gui/settings/selectfewportswindow.h"
#include "ui_selectfewportswindow.h"

#include <algorithm>

#include <QFileInfo>
#include <QSerialPortInfo>

#include "core/settings/benchslots.h"
#include "core/settings/portdevices.h"
#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "core/language/language.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"
#include "gui/common/messagebox.h"
#include "gui/settings/middleelide.h"

namespace {

// A title longer than the limit (from the settings file) is shown whole; the user can shorten it
// but not lengthen it, and once it is within the limit the limit holds.
void setTitleText(QLineEdit* edit, const QString& text) {
    edit->setMaxLength(std::max<int>(TfrmSelectFewPorts::kTitleLength, text.size()));
    edit->setText(text);
}

// One line of the device list: the device, then what the system says about it.
QString describePort(const QSerialPortInfo& port) {
    QStringList about;
    for (const QString& part : {port.description(), port.manufacturer()})
        if (!part.isEmpty())
            about << part;
    if (!port.serialNumber().isEmpty())
        about << QStringLiteral("S/N ") + port.serialNumber();
    QString text = port.systemLocation();
    if (!about.isEmpty())
        text += QStringLiteral(" — ") + about.join(QStringLiteral(", "));
    return text;
}

} // namespace

TfrmSelectFewPorts::TfrmSelectFewPorts(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSelectFewPorts>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectFewPorts"));
    m_titles = {ui->EditTitle0, ui->EditTitle1, ui->EditTitle2, ui->EditTitle3};
    m_ports = {ui->EditPort0, ui->EditPort1, ui->EditPort2, ui->EditPort3};
    m_devices = {ui->CB_Device0, ui->CB_Device1, ui->CB_Device2, ui->CB_Device3};
    m_errorButtons = {ui->Btn_Errors0, ui->Btn_Errors1, ui->Btn_Errors2, ui->Btn_Errors3};
    m_rowNumbers = {ui->Label1, ui->Label2, ui->Label5, ui->Label7};

    QFont titleFont(QStringLiteral("Courier"));
    titleFont.setStyleHint(QFont::TypeWriter);
    titleFont.setPixelSize(13);
    for (int slot = 0; slot < 4; ++slot) {
        QLineEdit* title = m_titles[slot];
        title->setFont(titleFont);
        connect(title, &QLineEdit::textEdited, title,
                [title] { title->setMaxLength(std::max<int>(kTitleLength, title->text().size())); });
        connect(m_ports[slot], &QSpinBox::valueChanged, this, [this, slot] { showDefaultDevice(slot); });
        connect(m_errorButtons[slot], &QPushButton::clicked, this, &TfrmSelectFewPorts::Btn_ErrorsClick);
        // Long device paths are cut in the middle, so a marker at their end stays in sight; the
        // tool tip holds the whole text.
        ElideInTheMiddle(m_devices[slot]);
        connect(m_devices[slot], &QComboBox::currentIndexChanged, this,
                [this, slot] { showDeviceTip(slot); });
    }
    m_deviceHint = ui->CB_Device0->toolTip();
    connect(ui->Btn_Ok, &QPushButton::clicked, this, &TfrmSelectFewPorts::Btn_OkClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadSlotSetup();
    ApplySlotDevices();
    FillFromSlots();
    m_language = CLanguageGroupRegistration(100, [this](CLanguageReader& r) { applyLanguage(r); });
}

void TfrmSelectFewPorts::applyLanguage(CLanguageReader& r) {
    r.setSection(QStringLiteral("Titles"));
    if (const auto text = r.keep(QStringLiteral("tt_PortSettings")))
        setWindowTitle(*text);
    // The title column has a heading of its own: the dialog's caption over it read as nonsense.
    if (const auto text = r.keep(QStringLiteral("tt_PortTitle")))
        ui->title_PortTitle->setText(*text);
    if (const auto text = r.keep(QStringLiteral("tt_PortNumber")))
        ui->title_PortNumber->setText(*text);
    // Beyond the table: the device column and the diagnostics buttons.
    static constexpr SLanguageRow captions[] = {
        {"title_PortDevice", "tt_PortDevice"},  {"Btn_Errors0", "tt_PortErrorsButton"},
        {"Btn_Errors1", "tt_PortErrorsButton"}, {"Btn_Errors2", "tt_PortErrorsButton"},
        {"Btn_Errors3", "tt_PortErrorsButton"}, {"Btn_Ok", "tt_PortOk"},
        {"Btn_Cancel", "tt_PortCancel"},
    };
    KeepCaptions(r, this, captions);
    static constexpr SLanguageRow hints[] = {
        {"EditPort0", "ht_PortNumber"},
        {"EditPort1", "ht_PortNumber"},
        {"EditPort2", "ht_PortNumber"},
        {"EditPort3", "ht_PortNumber"},
    };
    KeepHints(r, this, hints);
    if (const auto text = r.keepIn(QStringLiteral("Hints"), QStringLiteral("ht_PortDevice")))
        m_deviceHint = *text;
    for (int slot = 0; slot < 4; ++slot)
        showDefaultDevice(slot);
}

TfrmSelectFewPorts::~TfrmSelectFewPorts() {
    try {
        SaveSlotSetup();
    } catch (const CSettingsWriteError& error) {
        ShowMessage(nullptr, error.message(), ApplicationTitle(), QMessageBox::Critical);
    }
}

void TfrmSelectFewPorts::FillFromSlots() {
    // One look at the system's ports for the four lists: each look walks the device database.
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (int slot = 0; slot < 4; ++slot) {
        m_ports[slot]->setValue(SlotPorts()[slot]);
        setTitleText(m_titles[slot], SlotTitles()[slot]);
        fillDevices(slot, SlotDevices()[slot], ports);
    }
    ShowSlotRows(ReadSensorCount());
}

void TfrmSelectFewPorts::ShowSlotRows(int count) {
    count = std::clamp(count, 1, 4);
    if (count == m_shownRows)
        return; // a one-sensor bench keeps the dialog as it always was
    m_shownRows = count;
    for (int slot = 1; slot < 4; ++slot) {
        const bool shown = slot < count;
        for (QWidget* w : std::initializer_list<QWidget*>{m_rowNumbers[slot], m_titles[slot], m_ports[slot],
                                                          m_devices[slot], m_errorButtons[slot]})
            w->setVisible(shown);
    }
    // The width is the port panel's (ShowPortErrorButtons); the height follows the rows.
    layout()->activate();
    resize(width(), sizeHint().height());
}

void TfrmSelectFewPorts::fillDevices(int slot, const QString& device, const QList<QSerialPortInfo>& ports) {
    QComboBox* box = m_devices[slot];
    box->clear();
    box->addItem(QString(), QString()); // the library's choice by number; its text follows the number
    QStringList listed;
    for (const QSerialPortInfo& port : ports) {
        // A device stored under either name is this port.
        const QString stable = StableDeviceName(port.systemLocation());
        const QString stored = device == port.systemLocation() ? device : stable;
        box->addItem(describePort(port), stored);
        listed << port.systemLocation() << stable;
    }
    // Simulators and pseudo-terminals reach the program through the environment; offer them too.
    for (int port = 1; port <= 30; ++port) {
        const QString named = EnvironmentPortDevice(port);
        if (!named.isEmpty() && !listed.contains(named)) {
            box->addItem(QStringLiteral("%1 (MOMENTRIX_PORT%2)").arg(named).arg(port), named);
            listed << named;
        }
    }
    if (!device.isEmpty() && !listed.contains(device)) {
        const QString absent =
            QFileInfo::exists(device)
                ? QString()
                : QStringLiteral(" (") +
                      LookupMessage(QStringLiteral("msg_DeviceAbsent"), QStringLiteral("нет")) +
                      QLatin1Char(')');
        box->addItem(device + absent, device);
    }
    for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, box->itemText(i), Qt::ToolTipRole);
    box->setCurrentIndex(std::max(0, box->findData(device)));
    showDefaultDevice(slot);
}

void TfrmSelectFewPorts::showDefaultDevice(int slot) {
    QComboBox* box = m_devices[slot];
    if (box->count() == 0)
        return;
    const int port = m_ports[slot]->value();
    const QString environment = EnvironmentPortDevice(port);
    if (!environment.isEmpty()) {
        // The environment decides for this number; the stored choice waits, untouched.
        box->setItemText(0, QStringLiteral("MOMENTRIX_PORT%1: %2").arg(port).arg(environment));
        box->setCurrentIndex(0);
        box->setEnabled(false);
    } else {
        box->setItemText(
            0, LookupMessage(QStringLiteral("msg_ByPortNumber"), QStringLiteral("По номеру порта")) +
                   QStringLiteral(": ") + DefaultPortDevice(port));
        box->setEnabled(true);
    }
    box->setItemData(0, box->itemText(0), Qt::ToolTipRole);
    showDeviceTip(slot);
}

void TfrmSelectFewPorts::showDeviceTip(int slot) {
    QComboBox* box = m_devices[slot];
    const QString text = box->currentText();
    box->setToolTip(text.isEmpty()           ? m_deviceHint
                    : m_deviceHint.isEmpty() ? text
                                             : text + QLatin1Char('\n') + m_deviceHint);
}

void TfrmSelectFewPorts::Btn_OkClick() {
    for (int slot = 0; slot < 4; ++slot) {
        // An empty field or one that holds no whole number gives the minimum, shown as such.
        QSpinBox* spin = m_ports[slot];
        bool ok = false;
        const int typed = spin->cleanText().trimmed().toInt(&ok);
        spin->setValue(ok ? std::clamp(typed, spin->minimum(), spin->maximum()) : spin->minimum());
        SlotPorts()[slot] = spin->value();
    }
    for (int slot = 0; slot < 4; ++slot)
        SlotTitles()[slot] = m_titles[slot]->text();
    for (int slot = 0; slot < 4; ++slot) {
        // A number the environment decides keeps the device chosen before.
        if (m_devices[slot]->isEnabled())
            SlotDevices()[slot] = m_devices[slot]->currentData().toString();
    }
    ApplySlotDevices();
    accept();
}

void TfrmSelectFewPorts::Btn_ErrorsClick() {
    const auto it = std::find(m_errorButtons.begin(), m_errorButtons.end(), sender());
    if (it != m_errorButtons.end())
        emit portErrorsRequested(static_cast<int>(it - m_errorButtons.begin()));
}

int TfrmSelectFewPorts::portPanelWidth() {
    if (m_portPanelWidth == 0) {
        const bool shown = !ui->Panel_Errors->isHidden();
        ui->Panel_Errors->hide();
        layout()->activate();
        m_portPanelWidth = sizeHint().width();
        ui->Panel_Errors->setVisible(shown);
    }
    return m_portPanelWidth;
}

void TfrmSelectFewPorts::ShowPortErrorButtons(bool visible) {
    const int width = portPanelWidth() + (visible ? 100 : 0);
    ui->Panel_Errors->setVisible(visible);
    setFixedWidth(width);
}

#include "gui/settings/programoptionswindow.h"
#include "ui_programoptionswindow.h"

#include "core/settings/settings.h"
#include "core/settings/settingswriteerror.h"
#include "gui/common/application.h"
#include "gui/common/languagerows.h"

TfrmProgramOptions::TfrmProgramOptions(StayOnTopSetter setStayOnTop, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmProgramOptions>()),
      m_setStayOnTop(std::move(setStayOnTop)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmProgramOptions"));
    connect(ui->btn_OK, &QPushButton::clicked, this, &TfrmProgramOptions::btn_OKClick);
    connect(ui->btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_stayOnTop = ReadStayOnTop();
    if (m_setStayOnTop)
        m_setStayOnTop(m_stayOnTop);
    FollowLanguage(this, 170, [this](LanguageReader& r) {
        static constexpr SLanguageRow rows[] = {
            {"", "tt_ProgramOptions"},
            {"CheckBoxStayOnTop", "tt_StayOnTop"},
            {"CheckBoxReconnect", "tt_Reconnect"},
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
}

void TfrmProgramOptions::btn_OKClick() {
    const bool on = ui->CheckBoxStayOnTop->isChecked();
    const bool reconnect = ui->CheckBoxReconnect->isChecked();
    try {
        WriteStayOnTop(on);
        if (reconnect != ReadReconnect())
            WriteReconnect(reconnect);
    } catch (const SettingsWriteError& error) {
        ShowExceptionBox(error.message());
        return;
    }
    m_stayOnTop = on;
    if (m_setStayOnTop)
        m_setStayOnTop(on);
    accept();
}

#include "gui/admin/diagnosticwindow.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/diagnostics/linkcounters.h"
#include "gui/admin/comporterrwindow.h"
#include "ui_diagnosticwindow.h"

TfrmDiagnostic::TfrmDiagnostic(SSlotLinks links, TfrmComPortErr* errorFlags, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmDiagnostic>()), m_links(std::move(links)), m_errorFlags(errorFlags) {
    ui->setupUi(this);
    connect(ui->Btn_Update_ComPortErr, &QPushButton::clicked, this,
            &TfrmDiagnostic::Btn_Update_ComPortErrClick);
    connect(ui->Btn_Details, &QPushButton::clicked, this, &TfrmDiagnostic::Btn_DetailsClick);
    SelectSlot(0);
}

TfrmDiagnostic::~TfrmDiagnostic() = default;

void TfrmDiagnostic::SelectSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_slot = slot;
    setWindowTitle(QStringLiteral("Диагностика - [ДАТЧИК ") + QString::number(slot + 1) +
                   QStringLiteral("]"));
}

void TfrmDiagnostic::RefreshPortErrors() {
    ui->Edit_NumErrors->clear();
    ui->Edit_ByteInBuff->clear();
    const auto reading = ReadPortErrors(m_links.portHandle(m_slot));
    if (!reading)
        return; // the fields stay empty; the error-flags window keeps what it showed
    ui->Edit_NumErrors->setText(QString::number(reading->errorCount));
    ui->Edit_ByteInBuff->setText(QString::number(reading->bytesInBuffer));
    if (m_errorFlags)
        m_errorFlags->ShowCounters(reading->counters);
}

void TfrmDiagnostic::ShowForSlot(int slot) {
    SelectSlot(slot);
    if (isVisible())
        RefreshPortErrors(); // already shown: no show event to refresh it
    show();
    raise();
    activateWindow();
}

void TfrmDiagnostic::Btn_Update_ComPortErrClick() {
    RefreshPortErrors();
}

void TfrmDiagnostic::Btn_DetailsClick() {
    if (!m_errorFlags)
        return;
    m_errorFlags->show();
    m_errorFlags->raise();
}

void TfrmDiagnostic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RefreshPortErrors();
}
